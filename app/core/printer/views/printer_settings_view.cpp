/*
 * The printer settings page. Its sections are built once; `_arrange` then places them either in
 * one scrolling column or, on wide windows, in a settings column beside a device pane, and it
 * rebuilds that container each time the breakpoint flips. Each `_render*` method reads the printer
 * service's current state, and the branch where needed, and rewrites its widgets, so rendering can
 * be repeated at any time. `_render` runs them all, but only after the first arrange. Clicks go to
 * the PrinterSettingsController or the service, and segments are redrawn from the state
 * afterwards. Device scanning starts one event-loop pass after construction, pauses when the page
 * is hidden and resumes when it is shown.
 */
#include "core/printer/views/printer_settings_view.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/network/download_cache_provider.h"
#include "core/printer/printer_devices_model.h"
#include "core/printer/printer_service.h"
#include "core/printer/printer_settings_controller.h"
#include "core/printer/views/offline_branding_dialog.h"
#include "core/printer/views/printer_device_list.h"
#include "core/printer/views/receipt_logo_preview.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/widgets/breakpoint_watcher.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/clear_layout.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/page_title_bar.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/segment_group.h"
#include "core/widgets/widget_style.h"
#include "features/admin/providers/branch_provider.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/circular_progress_indicator.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/toggle_switch.h"

namespace {

// The wide layout's settings column takes this share of the window. In the narrow layout the
// device list keeps this minimum height, so it is not squeezed inside the scrolling column.
constexpr double kLeftColumnShare = 0.38;
constexpr int kNarrowDeviceListMinHeight = 240;

// Disconnected and any value the switch does not list fall through to amber.
QColor connectionColor(PrinterConnectionView view) {
    switch (view) {
    case PrinterConnectionView::connected:
        return ScreenColors::green();
    case PrinterConnectionView::notReady:
        return ScreenColors::orange();
    case PrinterConnectionView::reconnecting:
        return ScreenColors::blue();
    case PrinterConnectionView::disconnected:
        break;
    }
    return ScreenColors::amber();
}

// connectionColor() by name, for the sheet.
Tone connectionTone(PrinterConnectionView view) {
    switch (view) {
    case PrinterConnectionView::connected:
        return Tone::green;
    case PrinterConnectionView::notReady:
        return Tone::orange;
    case PrinterConnectionView::reconnecting:
        return Tone::blue;
    case PrinterConnectionView::disconnected:
        break;
    }
    return Tone::amber;
}

// The "card" property is what the style sheet uses to give the frame its card look.
QFrame* card(const QString& objectName, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setProperty("card", true);
    return frame;
}

QPushButton* segment(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    // Expanding width lets the two segments of a row share it equally.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSegmentLook(button, SegmentLook::outlined);
    return button;
}

// Both buttons are moved into the new row, which then owns them.
QWidget* segmentRow(QPushButton* first, QPushButton* second, const QString& objectName,
                    QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    first->setParent(row);
    second->setParent(row);
    layout->addWidget(first);
    layout->addWidget(second);
    return row;
}

} // namespace

PrinterSettingsView::PrinterSettingsView(ProviderContainer& container,
                                         std::shared_ptr<PrinterClock> scanClock, QWidget* parent)
    : QWidget(parent)
    , _container(container)
    , _controller(new PrinterSettingsController(container, std::move(scanClock), this))
    , _downloads(container.read(downloadCacheProvider)) {
    setObjectName(QStringLiteral("printerSettingsView"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleBar = new PageTitleBar(QStringLiteral("Printer Settings"), this);
    _scanButton = iconButton(QStringLiteral("refresh"), AppTheme::textPrimary(),
                             QStringLiteral("scanDevicesButton"), titleBar, 22);
    _scanButton->setToolTip(QStringLiteral("Scan"));
    titleBar->layout()->addWidget(_scanButton);
    connect(_scanButton, &QToolButton::clicked, this, [this] { _controller->scanDevices(); });
    layout->addWidget(titleBar);
    _body = new QVBoxLayout;
    _body->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_body, 1);

    _brandingCard = _buildBrandingCard();
    _typeSelector = _buildTypeSelector();
    _statusCard = _buildStatusCard();
    _queueCard = _buildQueueCard();
    _widthSelector = _buildWidthSelector();
    _autoPrintRow = _buildAutoPrintRow();
    _narrowDivider = divider(this);
    _deviceHeader = _buildDeviceHeader();
    _deviceList = _buildDeviceList();
    _testPrintButton = new QPushButton(QStringLiteral("PRINT TEST PAGE"), this);
    _testPrintButton->setObjectName(QStringLiteral("printTestPageButton"));
    _testPrintButton->setIcon(AppIcons::icon(QStringLiteral("print"), Qt::white, 18));
    setButtonHeight(_testPrintButton, 48);
    // The branch name, when there is one, goes to the test receipt. runDetached lets the click
    // return at once; the string names the task.
    connect(_testPrintButton, &QPushButton::clicked, this, [this] {
        const std::optional<Branch> branch = _container.read(currentBranchProvider);
        runDetached(
            _container.read(printerServiceProvider)
                ->printTestReceipt(branch ? std::optional<QString>(branch->name) : std::nullopt),
            "Print Test Page");
    });

    auto* widths = new BreakpointWatcher(this);
    // `_wide` must be set before the first `_arrange`, which reads it; each later breakpoint
    // change rebuilds the layout.
    _wide = widths->isWide();
    connect(widths, &BreakpointWatcher::wideChanged, this, [this](bool wide) {
        _wide = wide;
        _arrange();
    });
    _arrange();

    // A new printer service value redraws everything; a branch change redraws only the branding
    // card.
    _container.listen(printerServiceProvider, this,
                      [this](const std::shared_ptr<PrinterService>&) { _render(); });
    _container.listen(currentBranchProvider, this,
                      [this](const std::optional<Branch>&) { _renderBranding(); });
    connect(_controller, &PrinterSettingsController::devicesChanged, this,
            [this] { _renderDevices(); });
    _render();

    // The first scan and the scan timer start after the first frame.
    QTimer::singleShot(0, this, [this] { _controller->start(); });
}

PrinterSettingsView::~PrinterSettingsView() = default;

void PrinterSettingsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hiding pauses the controller and showing resumes it, so scanning runs only while the page is
    // visible.
    _controller->pause();
}

// A message the controller returns is shown; no message means nothing is shown.
void PrinterSettingsView::_show(const std::optional<ScreenMessage>& message) {
    if (message) {
        showScreenMessage(this, *message);
    }
}

QWidget* PrinterSettingsView::_buildBrandingCard() {
    QFrame* frame = card(QStringLiteral("brandingCard"), this);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    _logoPreview = new ReceiptLogoPreview(_downloads, frame);
    _logoPreview->setObjectName(QStringLiteral("brandingLogoPreview"));
    layout->addWidget(_logoPreview, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = styledLabel(QStringLiteral("Receipt Branding"), "titleMedium", frame);
    setTextStyle(title, TextStyle::bold16);
    texts->addWidget(title);
    _restaurantName = new ElidedLabel(QString(), frame);
    _restaurantName->setObjectName(QStringLiteral("brandingRestaurantName"));
    _restaurantName->setProperty("textStyle", QStringLiteral("bodyLarge"));
    texts->addWidget(_restaurantName);
    auto* note = styledLabel(QStringLiteral("Stored locally for offline desktop receipts."),
                             "bodySmall", frame);
    note->setWordWrap(true);
    setTextStyle(note, TextStyle::regular12, Tone::secondary);
    texts->addWidget(note);
    layout->addLayout(texts, 1);
    auto* edit = new QPushButton(QStringLiteral("Edit"), frame);
    edit->setObjectName(QStringLiteral("brandingEditButton"));
    edit->setProperty("variant", QStringLiteral("outlined"));
    edit->setIcon(AppIcons::icon(QStringLiteral("edit"), ScreenColors::accent(), 16));
    layout->addWidget(edit, 0, Qt::AlignTop);
    // The dialog starts from the branding shown at the moment Edit is clicked.
    connect(edit, &QPushButton::clicked, this, [this] { _showOfflineBrandingDialog(); });
    return frame;
}

QWidget* PrinterSettingsView::_buildTypeSelector() {
    _bluetoothSegment =
        segment(QStringLiteral("Bluetooth"), QStringLiteral("typeBluetoothSegment"), this);
    _systemSegment = segment(QStringLiteral("System"), QStringLiteral("typeSystemSegment"), this);
    // White on the filled (checked) segment, the accent on the outlined one.
    _bluetoothSegment->setIcon(
        checkableIcon(QStringLiteral("bluetooth"), Qt::white, ScreenColors::accent(), 18));
    _systemSegment->setIcon(
        checkableIcon(QStringLiteral("print"), Qt::white, ScreenColors::accent(), 18));
    _types = new SegmentGroup(this);
    _types->add(_bluetoothSegment, int(PrinterConnectionType::bluetooth));
    // The "System" segment stands for the USB connection type.
    _types->add(_systemSegment, int(PrinterConnectionType::usb));
    connect(_types, &SegmentGroup::chosen, this, [this](int type) {
        // The click is only a request: `_renderSegments` then shows the type the state actually
        // holds.
        _controller->selectType(PrinterConnectionType(type));
        _renderSegments();
    });
    return segmentRow(_bluetoothSegment, _systemSegment, QStringLiteral("typeSelector"), this);
}

QWidget* PrinterSettingsView::_buildStatusCard() {
    QFrame* frame = card(QStringLiteral("statusCard"), this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    // The disc's stack has two pages: 0 is the type icon and 1 is a spinner; `_renderStatus` picks
    // one.
    _statusIconDisc = new QFrame(frame);
    _statusIconDisc->setObjectName(QStringLiteral("statusIconDisc"));
    _statusIconDisc->setFixedSize(48, 48);
    setStyleProperty(_statusIconDisc, "tintedDisc", true);
    auto* discLayout = new QVBoxLayout(_statusIconDisc);
    discLayout->setContentsMargins(0, 0, 0, 0);
    _statusIcon = new QStackedWidget(_statusIconDisc);
    _statusIcon->setObjectName(QStringLiteral("statusIcon"));
    _statusIconGlyph = new QLabel(_statusIcon);
    _statusIconGlyph->setObjectName(QStringLiteral("statusIconGlyph"));
    _statusIconGlyph->setAlignment(Qt::AlignCenter);
    _statusIcon->addWidget(_statusIconGlyph);
    auto* spinnerHolder = new QWidget(_statusIcon);
    auto* spinnerLayout = new QVBoxLayout(spinnerHolder);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    QWidget* spinner = progressIndicator(spinnerHolder, 22, ScreenColors::blue());
    spinner->setObjectName(QStringLiteral("statusSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    _statusIcon->addWidget(spinnerHolder);
    discLayout->addWidget(_statusIcon);
    top->addWidget(_statusIconDisc, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    _statusTitle = styledLabel(QString(), "titleMedium", frame);
    _statusTitle->setObjectName(QStringLiteral("printerStatusTitle"));
    setTextStyle(_statusTitle, TextStyle::bold16);
    texts->addWidget(_statusTitle);
    _statusLine = styledLabel(QString(), "bodyMedium", frame);
    _statusLine->setObjectName(QStringLiteral("printerStatusLine"));
    _statusLine->setWordWrap(true);
    texts->addWidget(_statusLine);
    top->addLayout(texts, 1);
    layout->addLayout(top);
    // The chip row starts empty; `_renderStatus` fills it on every render.
    _chipRow = new QHBoxLayout;
    _chipRow->setSpacing(6);
    layout->addLayout(_chipRow);
    _lastPrint = styledLabel(QString(), "bodySmall", frame);
    _lastPrint->setObjectName(QStringLiteral("lastPrintLabel"));
    setTextStyle(_lastPrint, TextStyle::regular12, Tone::secondary);
    layout->addWidget(_lastPrint);
    _reconnectButton = new QPushButton(QStringLiteral("Reconnect Now"), frame);
    _reconnectButton->setObjectName(QStringLiteral("reconnectNowButton"));
    _reconnectButton->setIcon(AppIcons::icon(QStringLiteral("refresh"), Qt::white, 18));
    setTone(_reconnectButton, Tone::amber);
    setButtonHeight(_reconnectButton, 44);
    // Reconnecting runs detached; the status card changes when the service's state does.
    connect(_reconnectButton, &QPushButton::clicked, this, [this] {
        runDetached(_container.read(printerServiceProvider)->triggerReconnect(),
                    "Reconnect Printer");
    });
    layout->addWidget(_reconnectButton);
    return frame;
}

QWidget* PrinterSettingsView::_buildQueueCard() {
    QFrame* frame = card(QStringLiteral("queueCard"), this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    auto* title = styledLabel(QStringLiteral("Print queue"), "titleSmall", frame);
    setTextStyle(title, TextStyle::bold15);
    layout->addWidget(title);
    _queueLine = styledLabel(QString(), "bodyMedium", frame);
    _queueLine->setObjectName(QStringLiteral("queueLine"));
    _queueLine->setWordWrap(true);
    layout->addWidget(_queueLine);
    // BusyButton shows its spinner before the text while the queue is being processed.
    _retryQueueButton = new BusyButton(QString(), frame, 16, Qt::white);
    _retryQueueButton->setObjectName(QStringLiteral("retryQueueButton"));
    setButtonHeight(_retryQueueButton, 42);
    _retryQueueButton->placeSpinnerLeading(14);
    _retryQueueButton->spinner()->setObjectName(QStringLiteral("retryQueueSpinner"));
    connect(_retryQueueButton, &QPushButton::clicked, this, [this] {
        runDetached(_container.read(printerServiceProvider)->retryQueuedPrints(),
                    "Retry Queued Prints");
    });
    layout->addWidget(_retryQueueButton);
    _queueError = styledLabel(QString(), "bodySmall", frame);
    _queueError->setObjectName(QStringLiteral("queueErrorLabel"));
    _queueError->setWordWrap(true);
    setTextStyle(_queueError, TextStyle::regular12, Tone::red);
    layout->addWidget(_queueError);
    return frame;
}

QWidget* PrinterSettingsView::_buildWidthSelector() {
    _width58Segment = segment(QStringLiteral("58mm"), QStringLiteral("width58Segment"), this);
    _width80Segment = segment(QStringLiteral("80mm"), QStringLiteral("width80Segment"), this);
    _widths = new SegmentGroup(this);
    _widths->add(_width58Segment, 58);
    _widths->add(_width80Segment, 80);
    connect(_widths, &SegmentGroup::chosen, this, [this](int mm) {
        // Only 58 and 80 are registered, so any value other than 58 is treated as 80 mm. The
        // controller may return a message, which is shown.
        _show(_controller->setPrinterWidth(mm == 58 ? PrinterWidth::mm58 : PrinterWidth::mm80));
        _renderSegments();
    });
    return segmentRow(_width58Segment, _width80Segment, QStringLiteral("widthSelector"), this);
}

QWidget* PrinterSettingsView::_buildAutoPrintRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("autoPrintRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = styledLabel(QStringLiteral("Auto-Print KOT"), "titleSmall", row);
    setTextStyle(title, TextStyle::semibold15);
    texts->addWidget(title);
    auto* line = styledLabel(QStringLiteral("Automatically print kitchen tickets for new orders"),
                             "bodyMedium", row);
    line->setWordWrap(true);
    texts->addWidget(line);
    layout->addLayout(texts, 1);
    _autoPrintSwitch = new ToggleSwitch(row);
    _autoPrintSwitch->setObjectName(QStringLiteral("autoPrintSwitch"));
    // The switch's checked state is set from state.autoPrintKOT in `_render`; the click only asks
    // the controller.
    connect(_autoPrintSwitch, &ToggleSwitch::clicked, this,
            [this](bool on) { _show(_controller->setAutoPrintKOT(on)); });
    layout->addWidget(_autoPrintSwitch, 0, Qt::AlignVCenter);
    return row;
}

QWidget* PrinterSettingsView::_buildDeviceHeader() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("deviceHeader"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(10);
    // The devices take the room the settings column leaves them: their words wrap.
    _deviceHeaderLabel = new ElidedLabel(QString(), row);
    _deviceHeaderLabel->setMaximumLines(2);
    _deviceHeaderLabel->setProperty("textStyle", QStringLiteral("labelMedium"));
    _deviceHeaderLabel->setObjectName(QStringLiteral("deviceHeaderLabel"));
    setTextStyle(_deviceHeaderLabel, TextStyle::bold12, Tone::secondary);
    layout->addWidget(_deviceHeaderLabel);
    _deviceScanSpinner =
        static_cast<CircularProgressIndicator*>(progressIndicator(row, 14, ScreenColors::accent()));
    _deviceScanSpinner->setObjectName(QStringLiteral("deviceScanSpinner"));
    layout->addWidget(_deviceScanSpinner);
    layout->addStretch(1);
    return row;
}

QWidget* PrinterSettingsView::_buildDeviceList() {
    // Page 0 is the empty state and page 1 is the tile list; `_renderDevices` switches between
    // them by whether any device was found.
    _deviceStack = new QStackedWidget(this);
    _deviceStack->setObjectName(QStringLiteral("deviceList"));

    auto* empty = new QWidget(_deviceStack);
    empty->setObjectName(QStringLiteral("emptyDevicesState"));
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(24, 24, 24, 24);
    emptyLayout->setSpacing(8);
    emptyLayout->addStretch(1);
    _emptyIcon = new QLabel(empty);
    _emptyIcon->setObjectName(QStringLiteral("emptyDevicesIcon"));
    _emptyIcon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(_emptyIcon);
    _emptyTitle = styledLabel(QString(), "titleSmall", empty);
    _emptyTitle->setObjectName(QStringLiteral("emptyDevicesTitle"));
    _emptyTitle->setAlignment(Qt::AlignCenter);
    setTextStyle(_emptyTitle, TextStyle::semibold15, Tone::secondary);
    _emptyTitle->setWordWrap(true);
    emptyLayout->addWidget(_emptyTitle);
    _emptyHint = styledLabel(QString(), "bodySmall", empty);
    _emptyHint->setObjectName(QStringLiteral("emptyDevicesHint"));
    _emptyHint->setAlignment(Qt::AlignCenter);
    _emptyHint->setWordWrap(true);
    setTextStyle(_emptyHint, TextStyle::regular12, Tone::secondary);
    emptyLayout->addWidget(_emptyHint);
    emptyLayout->addStretch(1);
    _deviceStack->addWidget(empty);

    _deviceTiles = new PrinterDeviceList(_deviceStack);
    _deviceTiles->setObjectName(QStringLiteral("deviceTiles"));
    _devices = new PrinterDevicesModel(_deviceTiles);
    _deviceTiles->setModel(_devices);
    connect(_deviceTiles, &PrinterDeviceList::deviceTapped, this,
            [this](int row) { _tapDevice(_devices->device(row)); });
    _deviceStack->addWidget(_deviceTiles);
    return _deviceStack;
}

void PrinterSettingsView::_arrange() {
    // Every section, in both layouts. Each is moved onto the page first, so deleting the old
    // container below does not delete the sections with it.
    const QList<QWidget*> sections{_brandingCard,  _typeSelector,   _statusCard,    _queueCard,
                                   _widthSelector, _autoPrintRow,   _narrowDivider, _deviceHeader,
                                   _deviceList,    _testPrintButton};
    // The old container stays in place until the new one is added, then it is removed and deleted.
    QWidget* previous = _content;
    for (QWidget* section : sections) {
        section->setParent(this);
    }
    auto* content = new QWidget(this);
    content->setObjectName(_wide ? QStringLiteral("wideLayout") : QStringLiteral("narrowLayout"));

    // A scrolling column of sections.
    const auto column = [content](const QList<QWidget*>& widgets, QWidget* stretchWidget) {
        auto* scroll = new QScrollArea(content);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* inner = new QWidget(scroll);
        inner->setProperty("page", true);
        inner->setAttribute(Qt::WA_StyledBackground);
        auto* layout = new QVBoxLayout(inner);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(14);
        for (QWidget* widget : widgets) {
            widget->setParent(inner);
            layout->addWidget(widget, widget == stretchWidget ? 1 : 0);
        }
        if (!stretchWidget) {
            layout->addStretch(1);
        }
        scroll->setWidget(inner);
        return scroll;
    };

    if (_wide) {
        content->setObjectName(QStringLiteral("wideLayout"));
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // The wide column holds the settings only; the device header and list go to the right-hand
        // pane.
        QScrollArea* left = column({_brandingCard, _typeSelector, _statusCard, _queueCard,
                                    _widthSelector, _autoPrintRow, _testPrintButton},
                                   nullptr);
        left->setObjectName(QStringLiteral("settingsColumn"));
        // `_settingsColumn` is set only in the wide layout; `eventFilter` and `_fitSettingsColumn`
        // do nothing while it is null.
        _settingsColumn = left;
        // A control that changes its size (a longer status, a new chip) or the scroll bar
        // coming may widen the column.
        left->widget()->installEventFilter(this);
        left->verticalScrollBar()->installEventFilter(this);
        _fitSettingsColumn();
        row->addWidget(left);
        row->addWidget(divider(content, Qt::Vertical));
        auto* right = new QWidget(content);
        right->setObjectName(QStringLiteral("devicesPane"));
        auto* rightLayout = new QVBoxLayout(right);
        rightLayout->setContentsMargins(16, 16, 16, 16);
        rightLayout->setSpacing(10);
        _deviceHeader->setParent(right);
        _deviceList->setParent(right);
        rightLayout->addWidget(_deviceHeader);
        rightLayout->addWidget(_deviceList, 1);
        row->addWidget(right, 1);
        // The narrow layout's divider is not used here, and the list's minimum height is dropped,
        // so it fills the pane.
        _narrowDivider->hide();
        _deviceList->setMinimumHeight(0);
    } else {
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        // Inside a scrolling column the list would otherwise shrink to its size hint.
        _deviceList->setMinimumHeight(kNarrowDeviceListMinHeight);
        QScrollArea* scroll =
            column({_brandingCard, _typeSelector, _statusCard, _queueCard, _widthSelector,
                    _autoPrintRow, _narrowDivider, _deviceHeader, _deviceList, _testPrintButton},
                   _deviceList);
        scroll->setObjectName(QStringLiteral("settingsColumn"));
        // The narrow layout has no fixed-width column to fit.
        _settingsColumn = nullptr;
        layout->addWidget(scroll);
        _narrowDivider->show();
    }
    // Changing a widget's parent hides it, so each section is shown again; the divider keeps the
    // visibility set above.
    for (QWidget* section : sections) {
        if (section != _narrowDivider) {
            section->show();
        }
    }
    _content = content;
    _body->addWidget(content);
    if (previous) {
        _body->removeWidget(previous);
        delete previous;
    }
    // From here `_render` runs; after each rebuild it fills the new container with the current
    // state.
    _arranged = true;
    _render();
}

void PrinterSettingsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _fitSettingsColumn();
}

bool PrinterSettingsView::eventFilter(QObject* watched, QEvent* event) {
    // The column is refitted when its inner widget asks for a new layout or its vertical scroll
    // bar appears or disappears. Returning the base result lets the event continue.
    if (_settingsColumn &&
        ((event->type() == QEvent::LayoutRequest && watched == _settingsColumn->widget()) ||
         ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
          watched == _settingsColumn->verticalScrollBar()))) {
        _fitSettingsColumn();
    }
    return QWidget::eventFilter(watched, event);
}

void PrinterSettingsView::_fitSettingsColumn() {
    if (!_settingsColumn) {
        return;
    }
    // 38 % of the window, but never so narrow that the column cuts one of its controls.
    const int share = int(windowWidthOf(this) * kLeftColumnShare);
    const QScrollBar* bar = _settingsColumn->verticalScrollBar();
    const int needed = _settingsColumn->widget()->minimumSizeHint().width() +
                       (bar->isVisibleTo(_settingsColumn) ? bar->width() : 0);
    _settingsColumn->setFixedWidth(std::max(share, needed));
}

void PrinterSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Scanning for devices is for the operator looking at them (lpinfo is slow and busy).
    _controller->resume();
}

void PrinterSettingsView::_render() {
    if (!_arranged) {
        return;
    }
    const PrinterState state = _container.read(printerServiceProvider)->state();
    _scanButton->setEnabled(!state.isScanning);
    _renderSegments();
    _autoPrintSwitch->setChecked(state.autoPrintKOT);
    // The test page can be printed only while a printer is connected.
    _testPrintButton->setVisible(state.isConnected);
    _renderBranding();
    _renderStatus();
    _renderQueue();
    _renderDevices();
}

// The segments show the state, not the click: a choice the service did not take is undone.
void PrinterSettingsView::_renderSegments() {
    const PrinterState state = _container.read(printerServiceProvider)->state();
    _types->setCurrent(int(state.selectedType)); // none for a type without a segment
    // Any width other than 58 mm shows as the 80 mm segment.
    _widths->setCurrent(state.printerWidth == PrinterWidth::mm58 ? 58 : 80);
}

void PrinterSettingsView::_renderBranding() {
    const std::optional<Branch> branch = _container.read(currentBranchProvider);
    const PrinterState state = _container.read(printerServiceProvider)->state();
    _restaurantName->setFullText(PrinterSettingsText::restaurantName(branch, state));
    // Without a branch, the logo letter comes from "Restaurant"; the shown name comes from
    // restaurantName(), which also reads the state.
    const QString letterSource = branch ? branch->name : QStringLiteral("Restaurant");
    _logoPreview->setLogo(PrinterSettingsText::logoPath(branch, state),
                          PrinterSettingsText::logoLetter(letterSource));
}

void PrinterSettingsView::_renderStatus() {
    const PrinterState state = _container.read(printerServiceProvider)->state();
    const PrinterConnectionView view = PrinterSettingsText::connectionView(state);
    const QColor color = connectionColor(view);
    _statusTitle->setText(PrinterSettingsText::statusTitle(state));
    _statusLine->setText(PrinterSettingsText::statusLine(state));
    setTone(_statusIconDisc, connectionTone(view));
    // Reconnecting shows the spinner page. Every other view shows the type icon in that view's
    // colour.
    if (view == PrinterConnectionView::reconnecting) {
        _statusIcon->setCurrentIndex(1);
    } else {
        // The connected device's own type wins over the selected type when both are known.
        PrinterConnectionType type = state.selectedType;
        if (state.isConnected && state.connectedDevice) {
            type = state.connectedDevice->type;
        }
        _statusIconGlyph->setProperty("icon", printerTypeIcon(type));
        _statusIconGlyph->setPixmap(AppIcons::pixmap(printerTypeIcon(type), color, 24,
                                                     _statusIconGlyph->devicePixelRatioF()));
        _statusIcon->setCurrentIndex(0);
    }

    // The chips are rebuilt on each render: the row is emptied, the current chips are added, then
    // a stretch.
    clearLayout(_chipRow, Retire::now);
    QWidget* owner = _statusCard;
    // The chips belong to the status card, so they go away with it.
    const auto chip = [this, owner](const QString& text, const QColor& chipColor,
                                    const QString& name) {
        auto* pill = new Pill(text, chipColor, Pill::Style::tinted, owner);
        pill->setObjectName(name);
        _chipRow->addWidget(pill);
        pill->show(); // at once, not on the layout's later pass
    };
    chip(PrinterSettingsText::connectionChip(state), color, QStringLiteral("connectionChip"));
    if (state.isProcessingPrintQueue) {
        chip(QStringLiteral("Printing queue"), ScreenColors::blue(),
             QStringLiteral("printingQueueChip"));
    }
    // The count appears in the chip; for example, 3 pending jobs read "3 queued".
    if (state.pendingPrintJobs > 0) {
        chip(QString::number(state.pendingPrintJobs) + QStringLiteral(" queued"),
             ScreenColors::purple(), QStringLiteral("queuedChip"));
    }
    _chipRow->addStretch(1);

    // The label shows only once a print has succeeded; while hidden, its text is left as it was.
    _lastPrint->setVisible(state.lastSuccessfulPrintAt.has_value());
    if (state.lastSuccessfulPrintAt) {
        _lastPrint->setText(QStringLiteral("Last print: ") +
                            PrinterSettingsText::lastPrintTime(*state.lastSuccessfulPrintAt));
    }
    // Reconnect Now appears only in the disconnected view.
    _reconnectButton->setVisible(view == PrinterConnectionView::disconnected);
}

void PrinterSettingsView::_renderQueue() {
    const PrinterState state = _container.read(printerServiceProvider)->state();
    // The queue card shows only while jobs are pending, but its texts are updated in every case.
    _queueCard->setVisible(state.pendingPrintJobs > 0);
    _queueLine->setText(PrinterSettingsText::queueLine(state));
    _retryQueueButton->setText(PrinterSettingsText::queueButton(state));
    _retryQueueButton->setEnabled(PrinterSettingsText::queueButtonEnabled(state));
    // While busy the icon is dropped, so the spinner takes the leading place.
    _retryQueueButton->setIcon(state.isProcessingPrintQueue
                                   ? QIcon()
                                   : AppIcons::icon(QStringLiteral("replay"), Qt::white, 18));
    _retryQueueButton->setBusy(state.isProcessingPrintQueue);
    _queueError->setVisible(state.lastPrintError.has_value());
    _queueError->setText(state.lastPrintError.value_or(QString()));
}

void PrinterSettingsView::_renderDevices() {
    const PrinterState state = _container.read(printerServiceProvider)->state();
    _deviceHeaderLabel->setFullText(PrinterSettingsText::deviceHeader(state.selectedType));
    _deviceScanSpinner->setVisible(state.isScanning);

    const QList<PrinterDevice>& devices = _controller->devices();
    // The model gets the state too, so each tile can show whether it is the connected device.
    _devices->show(devices, state);
    // With no devices, the empty page's icon and texts follow the selected type.
    if (devices.isEmpty()) {
        _emptyIcon->setPixmap(AppIcons::pixmap(
            state.selectedType == PrinterConnectionType::bluetooth
                ? QStringLiteral("bluetooth_disabled")
                : QStringLiteral("print_disabled"),
            ScreenColors::withAlpha(ScreenColors::neutral(), 0.7), 48, devicePixelRatioF()));
        _emptyTitle->setText(PrinterSettingsText::emptyDevicesTitle(state.selectedType));
        _emptyHint->setText(PrinterSettingsText::emptyDevicesHint(state.selectedType));
        _deviceStack->setCurrentIndex(0);
    } else {
        _deviceStack->setCurrentIndex(1);
    }
}

QCoro::Task<> PrinterSettingsView::_tapDevice(PrinterDevice device) {
    // The tap can be awaited while the page closes; the message is shown only if the page still
    // exists.
    QPointer<PrinterSettingsView> self(this);
    const std::optional<ScreenMessage> message = co_await _controller->tapDevice(device);
    if (self) {
        self->_show(message);
    }
}

void PrinterSettingsView::_showOfflineBrandingDialog() {
    const std::optional<Branch> branch = _container.read(currentBranchProvider);
    const PrinterState state = _container.read(printerServiceProvider)->state();
    // The dialog is given this page, which it opens over and uses for its snack bars.
    auto* dialog = new OfflineBrandingDialog(
        _container,
        OfflineBrandingForm::forBranch(branch, PrinterSettingsText::restaurantName(branch, state)),
        _downloads, this);
    dialog->open();
}
