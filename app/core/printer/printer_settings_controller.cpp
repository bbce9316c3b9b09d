/*
 * Turns PrinterState into the text of the printer settings screen and drives that screen's
 * actions. The PrinterSettingsText functions are pure: each maps state to one of four connection
 * views through connectionView and picks its wording from that. PrinterSettingsController fetches
 * the PrinterService from the provider container on each use, scans devices once at start and then
 * on a clock timer that pause and resume cancel and restart, and toggles connections when a device
 * is tapped. OfflineBrandingForm holds the branding form's choices, and saveOfflineBranding stores
 * the logo, then the profile, then deletes any replaced logo.
 */
#include "core/printer/printer_settings_controller.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "core/printer/printer_clock.h"
#include "core/printer/printer_exception.h"
#include "core/printer/printer_service.h"
#include "core/utils/detached_task.h"
#include "features/offline_desktop/data/offline_local_files.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "platform/providers/provider_container.h"
#include "platform/sql/accepted_writes.h"

namespace PrinterSettingsText {

// Connected wins over reconnecting: a connected printer whose readiness is anything but ready
// shows as notReady even if isAutoReconnecting is set.
PrinterConnectionView connectionView(const PrinterState& state) {
    if (state.isConnected) {
        return state.readiness.state == PrinterReadiness::State::ready
                   ? PrinterConnectionView::connected
                   : PrinterConnectionView::notReady;
    }
    return state.isAutoReconnecting ? PrinterConnectionView::reconnecting
                                    : PrinterConnectionView::disconnected;
}

QString statusTitle(const PrinterState& state) {
    switch (connectionView(state)) {
    case PrinterConnectionView::connected:
        return QStringLiteral("Printer Connected");
    case PrinterConnectionView::notReady:
        return printerReadinessTitle(state.readiness);
    case PrinterConnectionView::reconnecting:
        return QStringLiteral("Reconnecting…");
    case PrinterConnectionView::disconnected:
        break;
    }
    return QStringLiteral("No Printer Connected");
}

QString statusLine(const PrinterState& state) {
    switch (connectionView(state)) {
    case PrinterConnectionView::connected:
    case PrinterConnectionView::notReady:
        // Connected and notReady share this line, e.g. "Active: Kitchen — <readiness message>";
        // the dash part is left out when the message is empty, and the name when there is no
        // device.
        return QStringLiteral("Active: ") +
               (state.connectedDevice ? state.connectedDevice->name : QString()) +
               (state.readiness.message.isEmpty()
                    ? QString()
                    : QStringLiteral(" — ") + state.readiness.message);
    case PrinterConnectionView::reconnecting:
        return QStringLiteral("Searching for the last used printer…");
    case PrinterConnectionView::disconnected:
        break;
    }
    return QStringLiteral("Select a system printer installed on this computer");
}

QString connectionChip(const PrinterState& state) {
    switch (connectionView(state)) {
    case PrinterConnectionView::connected:
        return QStringLiteral("Connected");
    case PrinterConnectionView::notReady:
        // Strips every "Printer " occurrence from the readiness title, so a title "Printer X"
        // shows as "X" on the chip.
        return printerReadinessTitle(state.readiness).remove(QStringLiteral("Printer "));
    case PrinterConnectionView::reconnecting:
        return QStringLiteral("Reconnecting");
    case PrinterConnectionView::disconnected:
        break;
    }
    return QStringLiteral("Disconnected");
}

QString lastPrintTime(const QDateTime& at) {
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString queueLine(const PrinterState& state) {
    if (!state.isConnected) {
        return QStringLiteral("Jobs will print automatically after reconnect");
    }
    // A connected printer that does not take jobs gets a waiting message, matching _sendBytes,
    // which refuses to send in that state.
    return state.readiness.takesJobs()
               ? QStringLiteral("Queued jobs will print now")
               : QStringLiteral("Jobs will print automatically once the printer takes them");
}

QString queueButton(const PrinterState& state) {
    if (!state.isConnected) {
        return QStringLiteral("Reconnect printer to flush queue");
    }
    if (!state.readiness.takesJobs()) {
        return QStringLiteral("Waiting for the printer");
    }
    const int jobs = state.pendingPrintJobs;
    // For example 1 gives "Retry 1 queued job" and 3 gives "Retry 3 queued jobs"; with 0 the text
    // reads "Retry 0 queued jobs", but queueButtonEnabled keeps the button disabled.
    return QStringLiteral("Retry %1 queued job%2")
        .arg(jobs)
        .arg(jobs == 1 ? QString() : QStringLiteral("s"));
}

bool queueButtonEnabled(const PrinterState& state) {
    return state.isConnected && state.readiness.takesJobs() && state.pendingPrintJobs > 0;
}

QString deviceHeader(PrinterConnectionType type) {
    return QStringLiteral("AVAILABLE ") + printerConnectionTypeName(type).toUpper() +
           QStringLiteral(" DEVICES");
}

QString emptyDevicesTitle(PrinterConnectionType type) {
    return QStringLiteral("No ") + printerConnectionTypeName(type) +
           QStringLiteral(" printers found");
}

QString emptyDevicesHint(PrinterConnectionType type) {
    if (type == PrinterConnectionType::bluetooth) {
        return QStringLiteral("Make sure your printer is paired\nwith this computer.");
    }
    return QStringLiteral("Connect your USB printer and make sure it is installed.");
}

QString restaurantName(const std::optional<Branch>& branch, const PrinterState& state) {
    // A branch's name is used even when empty; the state's name, then "Restaurant", apply only
    // without a branch.
    if (branch) {
        return branch->name;
    }
    return state.restaurantName.value_or(QStringLiteral("Restaurant"));
}

QString logoPath(const std::optional<Branch>& branch, const PrinterState& state) {
    // A branch without a logo path falls back to the state's path, so the result is empty only
    // when neither has one or the chosen one is blank.
    if (branch && branch->logoPath) {
        return branch->logoPath->trimmed();
    }
    return state.restaurantLogoPath.value_or(QString()).trimmed();
}

QString logoLetter(const QString& name) {
    const QString trimmed = name.trimmed();
    // For "  pizza house" this gives "P"; a blank name gives "R".
    return trimmed.isEmpty() ? QStringLiteral("R") : trimmed.left(1).toUpper();
}

} // namespace PrinterSettingsText

PrinterSettingsController::PrinterSettingsController(ProviderContainer& container,
                                                     std::shared_ptr<PrinterClock> clock,
                                                     QObject* parent)
    : QObject(parent)
    , _container(container)
    , _clock(clock ? std::move(clock) : std::make_shared<QtPrinterClock>()) {}

PrinterSettingsController::~PrinterSettingsController() {
    if (_scanTimer != 0) {
        _clock->cancel(_scanTimer);
    }
}

std::shared_ptr<PrinterService> PrinterSettingsController::_printer() const {
    return _container.read(printerServiceProvider);
}

void PrinterSettingsController::start() {
    // Repeated calls do nothing, so start creates the timer only once; pause and resume handle
    // later toggling.
    if (_started) {
        return;
    }
    _started = true;
    scanDevices();
    _scanTimer = _clock->start(scanInterval, true, [this] { scanDevices(); });
}

void PrinterSettingsController::pause() {
    if (!_started || _paused) {
        return;
    }
    _paused = true;
    _clock->cancel(_scanTimer);
    _scanTimer = 0;
}

void PrinterSettingsController::resume() {
    // _paused only becomes true after start followed by pause, so resume cannot start a timer
    // before start has run.
    if (!_paused) {
        return;
    }
    _paused = false;
    scanDevices();
    _scanTimer = _clock->start(scanInterval, true, [this] { scanDevices(); });
}

void PrinterSettingsController::scanDevices() {
    runDetached(_scanDevices(), "Scan Devices");
}

QCoro::Task<> PrinterSettingsController::_scanDevices() {
    // Only one scan runs at a time; a scan requested meanwhile, from the timer or selectType, is
    // skipped rather than queued.
    if (_isScanningDevices) {
        co_return;
    }
    _isScanningDevices = true;
    // The list is emptied and announced before the await, so the screen shows no stale devices
    // while scanning and stays empty if the scan fails.
    _devices.clear();
    Q_EMIT devicesChanged();
    // The controller may be destroyed while getDevices is pending; QPointer becomes null then, and
    // the code after the await touches nothing through a dangling this.
    QPointer<PrinterSettingsController> self(this);
    std::shared_ptr<PrinterService> printer = _printer();
    QList<PrinterDevice> found;
    std::exception_ptr error;
    try {
        found = co_await printer->getDevices();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // The flag is cleared before rethrowing so a failed scan does not block every later one.
    self->_isScanningDevices = false;
    if (error) {
        std::rethrow_exception(error);
    }
    self->_devices = std::move(found);
    Q_EMIT self->devicesChanged();
}

void PrinterSettingsController::selectType(PrinterConnectionType type) {
    // Scanning again after the type is set refreshes the list for the newly selected type.
    _printer()->setSelectedType(type);
    scanDevices();
}

bool PrinterSettingsController::isConnectedDevice(const PrinterState& state,
                                                  const PrinterDevice& device) {
    if (!state.isConnected || !state.connectedDevice) {
        return false;
    }
    const PrinterDevice& connected = *state.connectedDevice;
    // Two devices without an address are not the same device for that.
    return connected.name == device.name ||
           (connected.address && device.address && *connected.address == *device.address);
}

QCoro::Task<std::optional<ScreenMessage>>
PrinterSettingsController::tapDevice(PrinterDevice device) {
    std::shared_ptr<PrinterService> printer = _printer();
    std::exception_ptr error;
    // Tapping the connected device disconnects it and any other device connects; a successful
    // disconnect returns no message.
    if (isConnectedDevice(printer->state(), device)) {
        try {
            co_await printer->disconnect();
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            co_return ScreenMessage{QStringLiteral("Failed to disconnect: ") +
                                        printerErrorText(error),
                                    MessageTone::error};
        }
        co_return std::nullopt;
    }
    try {
        co_await printer->connect(device);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        co_return ScreenMessage{QStringLiteral("Failed to connect: ") + printerErrorText(error)};
    }
    co_return ScreenMessage{QStringLiteral("Connected to ") + device.name};
}

namespace {

// Only std::exception is turned into an error message; other thrown types pass through to the
// caller.
template <typename F> std::optional<ScreenMessage> storedOrMessage(F change) {
    try {
        change();
    } catch (const std::exception& e) {
        return ScreenMessage{QStringLiteral("Failed to save printer settings: ") +
                                 printerErrorText(e),
                             MessageTone::error};
    }
    return std::nullopt;
}

} // namespace

std::optional<ScreenMessage> PrinterSettingsController::setPrinterWidth(PrinterWidth width) {
    return storedOrMessage([&] { _printer()->setPrinterWidth(width); });
}

std::optional<ScreenMessage> PrinterSettingsController::setAutoPrintKOT(bool on) {
    return storedOrMessage([&] { _printer()->setAutoPrintKOT(on); });
}

OfflineBrandingForm OfflineBrandingForm::forBranch(const std::optional<Branch>& branch,
                                                   const QString& shownName) {
    OfflineBrandingForm form;
    form.name = shownName;
    if (branch) {
        form.branchLogoPath = branch->logoPath;
        form.branchSlug = branch->slug;
    }
    return form;
}

bool OfflineBrandingForm::branchHadLogo() const {
    return branchLogoPath && !branchLogoPath->trimmed().isEmpty();
}

QString OfflineBrandingForm::chooseButtonText() const {
    return !branchHadLogo() && !pickedFile ? QStringLiteral("Choose Logo")
                                           : QStringLiteral("Replace Logo");
}

bool OfflineBrandingForm::showsRemove() const {
    return branchHadLogo() || pickedFile.has_value();
}

std::optional<QString> OfflineBrandingForm::previewPath() const {
    // Removal hides any logo; otherwise a freshly picked file is previewed before the branch's
    // existing one.
    if (removeLogo) {
        return std::nullopt;
    }
    return pickedFile ? pickedFile : branchLogoPath;
}

bool OfflineBrandingForm::takePick(const std::optional<QString>& chosen) {
    // A cancelled or blank pick returns false and leaves the form unchanged; a real pick also
    // cancels a pending removal.
    if (!chosen || chosen->trimmed().isEmpty()) {
        return false;
    }
    pickedFile = chosen->trimmed();
    removeLogo = false;
    return true;
}

void OfflineBrandingForm::remove() {
    // Clearing the pick means that removing and then saving deletes the branch logo instead of
    // storing a new one.
    pickedFile.reset();
    removeLogo = true;
}

namespace {

// Two spellings of one local file ("a//b.png", "a/./b.png") must not count as different
// files, or the logo just saved would be deleted as the old one.
bool samePath(const QString& a, const std::optional<QString>& b) {
    if (!b) {
        return false;
    }
    const auto clean = [](const QString& path) {
        const QString trimmed = path.trimmed();
        if (trimmed.startsWith(u"http://") || trimmed.startsWith(u"https://")) {
            return trimmed;
        }
        // Local paths are made absolute against the current directory and cleaned, so "a//b.png"
        // and "a/./b.png" both become <current dir>/a/b.png; URLs are compared only after
        // trimming.
        return QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
    };
    return clean(a) == clean(*b);
}

} // namespace

QCoro::Task<BrandingSaveOutcome> saveOfflineBranding(ProviderContainer& container,
                                                     OfflineBrandingForm form) {
    const QString name = form.name.trimmed();
    // A blank name ends here without writing anything and returns a default-constructed outcome.
    if (name.isEmpty()) {
        co_return BrandingSaveOutcome{};
    }
    // The logo's copy and the profile are two steps: held from the first, so that closing the
    // window between them loses neither.
    const AcceptedWrites::Hold hold;
    std::exception_ptr error;
    try {
        std::optional<QString> stored;
        // With removeLogo set, stored stays empty, so the profile is saved without a logo.
        if (!form.removeLogo) {
            // Either the new pick or the branch's current logo is persisted, so saving without a
            // pick still passes the existing logo through persistReceiptLogo.
            stored = co_await persistReceiptLogo(form.pickedFile ? form.pickedFile
                                                                 : form.branchLogoPath);
        }
        co_await saveOfflineDesktopBranchProfile(
            container, name, form.branchSlug.value_or(QStringLiteral("offline-branch")), stored);
        // The old file goes only once the profile no longer names it.
        if (form.pickedFile && form.branchLogoPath && !samePath(*form.branchLogoPath, stored)) {
            co_await deleteReceiptLogo(form.branchLogoPath);
        }
        if (form.removeLogo) {
            co_await deleteReceiptLogo(form.branchLogoPath);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        const QString message =
            QStringLiteral("Failed to save branding: ") + printerErrorText(error);
        // Steps completed before the failure are not undone; the message is passed to hold.fail
        // and returned for the screen.
        hold.fail(message);
        co_return BrandingSaveOutcome{BrandingSaveStatus::failed, message};
    }
    co_return BrandingSaveOutcome{BrandingSaveStatus::saved, {}};
}
