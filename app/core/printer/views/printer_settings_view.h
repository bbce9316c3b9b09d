#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "core/printer/printer_models.h"
#include "core/utils/screen_message.h"

class BusyButton;
class CircularProgressIndicator;
class DownloadCache;
class PrinterClock;
class PrinterDeviceList;
class PrinterDevicesModel;
class PrinterSettingsController;
class ProviderContainer;
class QBoxLayout;
class QFrame;
class QHBoxLayout;
class ElidedLabel;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ReceiptLogoPreview;
class SegmentGroup;
class ToggleSwitch;

// "Printer Settings", page 11 of the desktop shell: the connection type, the printers found and
// the connection to one, its health and queue, paper width, KOT auto-print, a test page and the
// receipt branding. It watches the printer state and the current branch; from its first frame
// on it scans for printers every 3 seconds until it is destroyed.
class PrinterSettingsView final : public QWidget {
    Q_OBJECT
public:
    // `scanClock` runs the 3-second scan timer (a QTimer clock when null).
    explicit PrinterSettingsView(ProviderContainer& container,
                                 std::shared_ptr<PrinterClock> scanClock = {},
                                 QWidget* parent = nullptr);
    ~PrinterSettingsView() override;

    PrinterSettingsController* controller() const { return _controller; }
    // True while the two-pane layout (850 wide and up) is shown.
    bool isWideLayout() const { return _wide; }

    // Opens the branding dialog for the branch shown on the card.
    void _showOfflineBrandingDialog();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _buildBrandingCard();
    QWidget* _buildTypeSelector();
    QWidget* _buildStatusCard();
    QWidget* _buildQueueCard();
    QWidget* _buildWidthSelector();
    QWidget* _buildAutoPrintRow();
    QWidget* _buildDeviceHeader();
    QWidget* _buildDeviceList();

    void _arrange();
    void _fitSettingsColumn();
    void _render();
    void _renderSegments();
    void _renderBranding();
    void _renderStatus();
    void _renderQueue();
    void _renderDevices();
    QCoro::Task<> _tapDevice(PrinterDevice device);
    // Shows a message of the controller in a snack bar of its tone.
    void _show(const std::optional<ScreenMessage>& message);

    ProviderContainer& _container;
    PrinterSettingsController* _controller;
    std::shared_ptr<DownloadCache> _downloads;
    bool _wide = false;
    bool _arranged = false;

    QVBoxLayout* _body = nullptr;
    QWidget* _content = nullptr;
    QScrollArea* _settingsColumn = nullptr; // the wide layout's left column
    QToolButton* _scanButton = nullptr;

    // Sections, moved between the two layouts.
    QWidget* _brandingCard = nullptr;
    QWidget* _typeSelector = nullptr;
    QWidget* _statusCard = nullptr;
    QWidget* _queueCard = nullptr;
    QWidget* _widthSelector = nullptr;
    QWidget* _autoPrintRow = nullptr;
    QWidget* _narrowDivider = nullptr;
    QWidget* _deviceHeader = nullptr;
    QWidget* _deviceList = nullptr;
    QPushButton* _testPrintButton = nullptr;

    // Branding card.
    ElidedLabel* _restaurantName = nullptr;
    ReceiptLogoPreview* _logoPreview = nullptr;
    // Selectors.
    QPushButton* _bluetoothSegment = nullptr;
    QPushButton* _systemSegment = nullptr;
    QPushButton* _width58Segment = nullptr;
    QPushButton* _width80Segment = nullptr;
    SegmentGroup* _types = nullptr;
    SegmentGroup* _widths = nullptr;
    ToggleSwitch* _autoPrintSwitch = nullptr;
    // Status card.
    QStackedWidget* _statusIcon = nullptr;
    QLabel* _statusIconGlyph = nullptr;
    QFrame* _statusIconDisc = nullptr;
    QLabel* _statusTitle = nullptr;
    QLabel* _statusLine = nullptr;
    QHBoxLayout* _chipRow = nullptr;
    QLabel* _lastPrint = nullptr;
    QPushButton* _reconnectButton = nullptr;
    // Queue card.
    QLabel* _queueLine = nullptr;
    BusyButton* _retryQueueButton = nullptr;
    QLabel* _queueError = nullptr;
    // Devices.
    ElidedLabel* _deviceHeaderLabel = nullptr;
    CircularProgressIndicator* _deviceScanSpinner = nullptr;
    QStackedWidget* _deviceStack = nullptr;
    PrinterDeviceList* _deviceTiles = nullptr;
    PrinterDevicesModel* _devices = nullptr;
    QLabel* _emptyTitle = nullptr;
    QLabel* _emptyHint = nullptr;
    QLabel* _emptyIcon = nullptr;
};
