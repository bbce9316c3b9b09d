#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include "core/printer/printer_models.h"
#include "core/utils/screen_message.h"
#include "features/admin/models/branch.h"

class FilePicker;
class PrinterClock;
class PrinterService;
class ProviderContainer;

// How the printer settings screen shows the connection. `notReady`: connected, but the print
// system says the printer cannot print now, or does not answer.
enum class PrinterConnectionView { connected, notReady, reconnecting, disconnected };

// What the printer settings screen shows, worked out from the printer state and the branch so
// that the texts can be checked without a window.
namespace PrinterSettingsText {

PrinterConnectionView connectionView(const PrinterState& state);
// "Printer Connected", "Reconnecting…", "No Printer Connected"; when not ready, as
// printerReadinessTitle says ("Printer Not Answering").
QString statusTitle(const PrinterState& state);
// "Active: " and the device's name; when not ready, the print system's words after a dash.
QString statusLine(const PrinterState& state);
// "Connected", "Reconnecting", "Disconnected"; when not ready "Not Answering", "Stopped" or
// "Not Accepting Jobs".
QString connectionChip(const PrinterState& state);
// "2024-03-07 09:05" in local time.
QString lastPrintTime(const QDateTime& at);
QString queueLine(const PrinterState& state);
// "Retry 2 queued jobs" while the printer takes jobs, "Waiting for the printer" while it is
// connected but does not, else "Reconnect printer to flush queue".
QString queueButton(const PrinterState& state);
bool queueButtonEnabled(const PrinterState& state);
// "AVAILABLE USB DEVICES".
QString deviceHeader(PrinterConnectionType type);
// "No usb printers found" and the hint below it.
QString emptyDevicesTitle(PrinterConnectionType type);
QString emptyDevicesHint(PrinterConnectionType type);
// The branding card: the branch's name, else the printer's restaurant name, else "Restaurant".
QString restaurantName(const std::optional<Branch>& branch, const PrinterState& state);
// The branch's logo path, else the printer's, trimmed; empty when there is none.
QString logoPath(const std::optional<Branch>& branch, const PrinterState& state);
// The first letter of the trimmed name in upper case; "R" for an empty name.
QString logoLetter(const QString& name);

} // namespace PrinterSettingsText

// The behaviour of the printer settings screen: its own device list, filled by scans (one at
// once, then one every 3 seconds while the screen is shown), and the device taps. Main thread.
class PrinterSettingsController final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds scanInterval{3000};

    // `clock` runs the scan timer; a QTimer clock when null.
    explicit PrinterSettingsController(ProviderContainer& container,
                                       std::shared_ptr<PrinterClock> clock = {},
                                       QObject* parent = nullptr);
    ~PrinterSettingsController() override;

    // Starts one scan without waiting, then the scan timer. Once only.
    void start();
    // The screen went out of sight: no more scans until resume(), which scans at once and starts
    // the timer again. Nothing before start().
    void pause();
    void resume();

    const QList<PrinterDevice>& devices() const { return _devices; }
    bool isScanningDevices() const { return _isScanningDevices; }

    // One scan: nothing while one of ours runs; else the list empties, the printer's devices of
    // the selected type are asked for and become the list.
    QCoro::Task<> _scanDevices();
    // Started without waiting (the scan button, the ticks).
    void scanDevices();
    // Chooses the listed connection type and scans again.
    void selectType(PrinterConnectionType type);

    // The printer is connected, has a connected device, and it has this device's name or address.
    static bool isConnectedDevice(const PrinterState& state, const PrinterDevice& device);
    // Disconnects the connected device (no message), else connects to this one: "Connected to "
    // and the name, or "Failed to connect: " and the error's text. A failed disconnect says
    // "Failed to disconnect: " and the error, in red. Never throws.
    QCoro::Task<std::optional<ScreenMessage>> tapDevice(PrinterDevice device);
    // The paper width and the auto-print switch. A setting that cannot be stored holds for this
    // session and says "Failed to save printer settings: " and the error, in red.
    std::optional<ScreenMessage> setPrinterWidth(PrinterWidth width);
    std::optional<ScreenMessage> setAutoPrintKOT(bool on);

Q_SIGNALS:
    void devicesChanged();

private:
    std::shared_ptr<PrinterService> _printer() const;

    ProviderContainer& _container;
    std::shared_ptr<PrinterClock> _clock;
    QList<PrinterDevice> _devices;
    bool _isScanningDevices = false;
    int _scanTimer = 0;
    bool _started = false;
    bool _paused = false;
};

// The branding dialog's state while it is open.
struct OfflineBrandingForm {
    QString name;                        // the text of the name field
    std::optional<QString> pickedFile{}; // the chosen logo file
    bool removeLogo = false;             // "Remove" was chosen
    bool saving = false;
    std::optional<QString> branchLogoPath{}; // the branch's logo path when the dialog opened
    std::optional<QString> branchSlug{};     // none without a branch

    // For the branch shown on the card; the name field starts with `shownName`.
    static OfflineBrandingForm forBranch(const std::optional<Branch>& branch,
                                         const QString& shownName);

    bool branchHadLogo() const;
    // "Choose Logo" while the branch had no logo and nothing is picked, else "Replace Logo".
    QString chooseButtonText() const;
    bool showsRemove() const;
    // The picked file, else the branch's logo; none after "Remove".
    std::optional<QString> previewPath() const;

    // A chosen path that is not blank becomes the picked file and undoes "Remove"; a cancelled
    // pick changes nothing. True when the form changed.
    bool takePick(const std::optional<QString>& chosen);
    void remove();
};

enum class BrandingSaveStatus { ignored, saved, failed };

struct BrandingSaveOutcome {
    BrandingSaveStatus status = BrandingSaveStatus::ignored;
    QString message; // "Failed to save branding: " and the error, on failure
};

// Saves the form: a blank name does nothing; otherwise the logo is stored in the receipt-logo
// folder, the branch profile saved (which hands name and logo to the printer), and only then
// the replaced or removed logo file deleted, so a failed save never leaves the profile
// pointing at a deleted file. Never throws.
QCoro::Task<BrandingSaveOutcome> saveOfflineBranding(ProviderContainer& container,
                                                     OfflineBrandingForm form);
