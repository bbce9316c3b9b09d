/*
 * Runs the receipt printer's connection and settings. create() builds the service and _start wires
 * the app lifecycle, loads the stored settings, starts a start-up auto-connect, and starts the
 * status-poll and silent-reconnect timers on the clock. Every state change goes through _update,
 * which copies a partial change into the watched state. The status poll asks the desktop printer
 * under a time limit, matches the native printer name against known or listed devices, and records
 * readiness; a printer that starts taking jobs again drains the queue. Each coroutine holds
 * shared_from_this() while it waits, and _disposed together with the clock's stop winds all of
 * them down.
 */
#include "core/printer/printer_service.h"

#include <QGuiApplication>

#include "core/printer/printer_clock.h"
#include "core/printer/printer_exception.h"
#include "platform/preferences/preferences.h"

namespace Keys = PrinterPreferenceKeys;

// Ignores case and surrounding spaces: a device named "Kitchen " matches the native name
// "kitchen". The address is tried when the name does not match.
bool matchesDesktopPrinter(const PrinterDevice& device, const QString& nativeName) {
    const QString wanted = nativeName.trimmed().toLower();
    if (device.name.trimmed().toLower() == wanted) {
        return true;
    }
    return device.address && device.address->trimmed().toLower() == wanted;
}

// Each option left empty falls back to a default here; an empty readRemoteLogo stays empty.
PrinterService::PrinterService(Options options)
    : _desktopPrinter(options.messenger)
    , _preferences(options.preferences ? *options.preferences : Preferences::instance())
    , _clock(options.clock ? std::move(options.clock) : std::make_shared<QtPrinterClock>())
    , _readRemoteLogo(std::move(options.readRemoteLogo)) {}

// Stopping the clock ends its pending waits, as dispose() also does.
PrinterService::~PrinterService() {
    _clock->stop();
}

// shared_from_this() only works once a shared pointer owns the object, so _start cannot run inside
// the private constructor.
std::shared_ptr<PrinterService> PrinterService::create(Options options) {
    std::shared_ptr<PrinterService> service(new PrinterService(std::move(options)));
    service->_start();
    return service;
}

// The auto-connect is started without being awaited, so _start returns while it waits. The timers
// start after the preferences are loaded, so their first ticks see the saved settings.
void PrinterService::_start() {
    // Without a QGuiApplication, for example in a console run, no resume refresh is wired.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, this,
                         [this](Qt::ApplicationState state) { didChangeAppLifecycleState(state); });
    }
    _update({.selectedType = PrinterConnectionType::usb});
    _loadPreferences();
    _startupAutoConnect();
    _startDesktopConnectionPolling();
    _startAutoReconnectLoop();
}

// Every change yields one new state through setState, so watchers see each _update as a single
// step.
void PrinterService::_update(const PrinterStateChange& change) {
    setState(state().copyWith(change));
}

// Resets readiness as well, keeping the rule that readiness is ready while nothing is connected;
// connectedDevice is kept.
void PrinterService::_markDisconnected() {
    _update({.isConnected = false, .readiness = PrinterReadiness{}});
}

bool PrinterService::_canPrint() const {
    return state().isConnected && state().readiness.takesJobs();
}

// couldPrint is taken before the update, so the queue drains only on the step from not printing to
// printing. For example, going from notAnswering to ready with two queued jobs starts one drain,
// while going from ready to ready starts none. A change of message alone is not logged.
void PrinterService::_setReadiness(const PrinterReadiness& readiness) {
    if (!state().isConnected) {
        return; // said of a printer that is no longer connected
    }
    const PrinterReadiness before = state().readiness;
    const bool couldPrint = _canPrint();
    _update({.readiness = readiness});
    if (readiness.state != before.state) {
        printerLog(
            QStringLiteral("[Printer] Printer ") + printerReadinessPhrase(readiness) +
            (readiness.message.isEmpty() ? QString() : QStringLiteral(": ") + readiness.message));
    }
    if (!couldPrint && _canPrint() && !_printQueue.empty()) {
        _detachedDrain();
    }
}

void PrinterService::_store(bool written) {
    if (!written) {
        throw PrinterException(QStringLiteral("Could not save the printer settings to ") +
                               _preferences.filePath());
    }
}

// An absent key differs from any value, so it is written.
void PrinterService::_storeText(const QString& key, const QString& value) {
    if (_preferences.getString(key) != value) {
        _store(_preferences.setString(key, value));
    }
}

void PrinterService::_storeNumber(const QString& key, qint64 value) {
    if (_preferences.getInt(key) != value) {
        _store(_preferences.setInt(key, value));
    }
}

// A missing or unknown type gives usb. Any width other than exactly "mm80" gives mm58, and a
// missing auto-print gives false. A missing name or logo path leaves the state's value unchanged,
// because take skips absent values.
void PrinterService::_loadPreferences() {
    const std::optional<QString> width = _preferences.getString(Keys::printerWidth);
    const std::optional<bool> autoPrint = _preferences.getBool(Keys::autoPrintKot);
    const std::optional<QString> name = _preferences.getString(Keys::restaurantName);
    const std::optional<QString> logoPath = _preferences.getString(Keys::restaurantLogoPath);
    const std::optional<QString> type = _preferences.getString(Keys::lastPrinterType);

    _update({
        .selectedType =
            type ? printerConnectionTypeFromName(*type).value_or(PrinterConnectionType::usb)
                 : PrinterConnectionType::usb,
        .printerWidth = width == QStringLiteral("mm80") ? PrinterWidth::mm80 : PrinterWidth::mm58,
        .autoPrintKOT = autoPrint.value_or(false),
        .restaurantName = name,
        .restaurantLogoPath = logoPath,
    });
    // Warms the logo cache so the first receipt does not wait for the file or download; blank
    // paths are skipped.
    if (logoPath && !logoPath->trimmed().isEmpty()) {
        _preloadLogo(*logoPath);
    }
}

QCoro::Task<> PrinterService::_preloadLogo(QString path) {
    const auto self = shared_from_this();
    co_await _loadReceiptLogoImage(path);
}

// A timer id of 0 means no timer. Cancelling the old one first keeps a single poll timer even when
// this is called again.
void PrinterService::_startDesktopConnectionPolling() {
    if (_connectionPollTimer != 0) {
        _clock->cancel(_connectionPollTimer);
    }
    _connectionPollTimer =
        _clock->start(connectionPollInterval, true, [this] { _detachedRefresh(); });
}

// disconnect() calls this again; the earlier timer is cancelled so ticks do not double.
void PrinterService::_startAutoReconnectLoop() {
    if (_reconnectTimer != 0) {
        _clock->cancel(_reconnectTimer);
    }
    _reconnectTimer =
        _clock->start(reconnectInterval, true, [this] { _detachedSilentReconnect(); });
    printerLog(QStringLiteral("[Printer] Auto-reconnect loop started (10 s interval)"));
}

// Three retries means four attempts. Errors are logged here because no caller awaits this task.
QCoro::Task<> PrinterService::_startupAutoConnect() {
    const auto self = shared_from_this();
    try {
        co_await autoConnect(3);
    } catch (...) {
        printerLog(QStringLiteral("[Printer] Auto-connect failed: ") +
                   printerErrorText(std::current_exception()));
    }
}

QCoro::Task<> PrinterService::_detachedRefresh() {
    // A poll behind a check that still runs would only wait on the same printer.
    if (_disposed || _isPollingStatus) {
        co_return;
    }
    const auto self = shared_from_this();
    _isPollingStatus = true;
    try {
        // _isPollingStatus is cleared after the catch, so a failed refresh does not block later
        // polls.
        co_await _refreshDesktopConnectionStatus();
    } catch (...) {
        printerLog(QStringLiteral("[Printer] Status refresh failed: ") +
                   printerErrorText(std::current_exception()));
    }
    _isPollingStatus = false;
}

QCoro::Task<> PrinterService::_detachedDrain() {
    if (_disposed) {
        co_return;
    }
    const auto self = shared_from_this();
    co_await _drainQueuedPrintJobs();
}

QCoro::Task<> PrinterService::_detachedSilentReconnect() {
    if (_disposed) {
        co_return;
    }
    const auto self = shared_from_this();
    try {
        co_await _attemptSilentReconnect();
    } catch (...) {
        printerLog(QStringLiteral("[Printer] Silent reconnect failed: ") +
                   printerErrorText(std::current_exception()));
    }
}

// With nothing saved it returns without an error. A stored type name that is not known is treated
// as usb.
QCoro::Task<> PrinterService::autoConnect(int retries) {
    const auto self = shared_from_this();
    const std::optional<QString> typeName = _preferences.getString(Keys::lastPrinterType);
    if (!typeName) {
        co_return;
    }
    const PrinterConnectionType type =
        printerConnectionTypeFromName(*typeName).value_or(PrinterConnectionType::usb);
    _update({.selectedType = type});

    const std::optional<QString> name = _preferences.getString(Keys::lastPrinterName);
    if (!name || name->isEmpty()) {
        co_return;
    }
    PrinterDevice device;
    device.name = *name;
    // A system printer is reached by its name, which is why connect() stores no address for usb.
    // Other types use the stored address, which may be absent; connect() then fails.
    device.address = type == PrinterConnectionType::usb
                         ? name
                         : _preferences.getString(Keys::lastPrinterAddress);
    device.type = type;

    std::exception_ptr lastError;
    // retries = 3 gives attempts 0 to 3, with waits of retryStep × 1, × 2 and × 3 (2 s, 4 s, 6 s)
    // before the later ones. A negative count makes no attempt and throws nothing.
    for (int attempt = 0; attempt <= retries; ++attempt) {
        if (attempt > 0) {
            printerLog(QStringLiteral("[Printer] Auto-connect retry %1/%2 in %3s…")
                           .arg(attempt)
                           .arg(retries)
                           .arg(2 * attempt));
            co_await _clock->delay(retryStep * attempt);
            // The wait can end because dispose() stopped the clock, or because a poll or the
            // operator connected in the meantime; neither case tries again.
            if (_disposed || state().isConnected) {
                co_return;
            }
        }
        bool connected = false;
        try {
            co_await connect(device);
            connected = true;
        } catch (...) {
            lastError = std::current_exception();
        }
        if (connected) {
            printerLog(
                QStringLiteral("[Printer] Auto-connect succeeded on attempt %1.").arg(attempt + 1));
            co_await _drainQueuedPrintJobs();
            co_return;
        }
        printerLog(QStringLiteral("[Printer] Auto-connect attempt %1/%2 failed: ")
                       .arg(attempt + 1)
                       .arg(retries + 1) +
                   printerErrorText(lastError));
    }
    if (lastError) {
        std::rethrow_exception(lastError);
    }
}

// A Bluetooth or direct-USB device without an address leaves ok false and fails with the type's
// message and the device name. A failed settings write after the state has been set to connected
// also lands in the catch below. In every failure the state goes back to disconnected and the
// error is rethrown.
QCoro::Task<> PrinterService::connect(PrinterDevice device) {
    const auto self = shared_from_this();
    std::exception_ptr error;
    try {
        bool ok = false;
        QString failure;
        switch (device.type) {
        case PrinterConnectionType::bluetooth:
            failure = QStringLiteral("Failed to connect to Bluetooth printer: ");
            if (device.address) {
                ok = co_await _desktopPrinter.connectBluetooth(*device.address);
            }
            break;
        case PrinterConnectionType::usb:
            failure = QStringLiteral("Failed to connect to desktop printer: ");
            ok = co_await _desktopPrinter.connect(device.name, device.address);
            break;
        case PrinterConnectionType::usb_direct:
            failure = QStringLiteral("Failed to connect to direct USB printer: ");
            if (device.address) {
                ok = co_await _desktopPrinter.connectUsb(*device.address);
            }
            break;
        }
        if (!ok) {
            throw PrinterException(failure + device.name);
        }
        // The print system has just answered; the next status poll says whether it takes jobs.
        _update({.isConnected = true, .connectedDevice = device, .readiness = PrinterReadiness{}});

        // A reconnect to the saved printer finds these stored already: no file is written then.
        _storeText(Keys::lastPrinterType, printerConnectionTypeName(device.type));
        _storeText(Keys::lastPrinterName, device.name);
        // Vendor and product ids are stored only when both are known.
        if (device.type == PrinterConnectionType::usb) {
            if (device.vendorId && device.productId) {
                _storeNumber(Keys::lastPrinterVendorId, *device.vendorId);
                _storeNumber(Keys::lastPrinterProductId, *device.productId);
            }
        } else {
            _storeText(Keys::lastPrinterAddress, device.address.value_or(QString()));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        _markDisconnected();
        std::rethrow_exception(error);
    }
}

// Removing the saved type makes later silent reconnects return at once, until connect() saves a
// printer again.
QCoro::Task<> PrinterService::disconnect() {
    const auto self = shared_from_this();
    co_await _desktopPrinter.disconnect();
    _update({.isConnected = false, .isAutoReconnecting = false, .readiness = PrinterReadiness{}});
    _clearConnectionSettings();
    _startAutoReconnectLoop();
}

void PrinterService::_clearConnectionSettings() {
    for (const QString& key :
         {Keys::lastPrinterType, Keys::lastPrinterAddress, Keys::lastPrinterName,
          Keys::lastPrinterVendorId, Keys::lastPrinterProductId}) {
        // Throws on the first removal that fails, leaving the keys after it in place.
        _store(_preferences.remove(key));
    }
}

namespace {

// A listed value: none when absent or null; present but not text fails the listing.
std::optional<QString> listedText(const QVariantMap& entry, const QString& key) {
    // For example, "name": 42 throws. getDevices catches the error and returns an empty list.
    const QVariant value = entry.value(key);
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    if (value.typeId() != QMetaType::QString) {
        throw PrinterException(
            QStringLiteral("Printer entry has a \"%1\" that is not text").arg(key));
    }
    return value.toString();
}

QList<PrinterDevice> bluetoothDevices(const QList<QVariantMap>& entries) {
    QList<PrinterDevice> devices;
    for (const QVariantMap& entry : entries) {
        PrinterDevice device;
        device.name =
            listedText(entry, QStringLiteral("name")).value_or(QStringLiteral("Bluetooth Printer"));
        device.address = listedText(entry, QStringLiteral("address"));
        device.type = PrinterConnectionType::bluetooth;
        devices.append(device);
    }
    return devices;
}

// The address is taken from the uri, else the networkName, else the name. An entry with only
// "name": "Kitchen" gets the address "Kitchen".
QList<PrinterDevice> systemPrinters(const QList<QVariantMap>& entries) {
    QList<PrinterDevice> devices;
    for (const QVariantMap& entry : entries) {
        PrinterDevice device;
        device.name =
            listedText(entry, QStringLiteral("name")).value_or(QStringLiteral("Unknown Printer"));
        device.address = listedText(entry, QStringLiteral("uri"));
        if (!device.address) {
            device.address = listedText(entry, QStringLiteral("networkName"));
        }
        if (!device.address) {
            device.address = listedText(entry, QStringLiteral("name"));
        }
        device.type = PrinterConnectionType::usb;
        devices.append(device);
    }
    return devices;
}

} // namespace

// isScanning is cleared on both the success and failure paths. The list found is handed to the
// status refresh so that the refresh does not call getDevices again.
QCoro::Task<QList<PrinterDevice>> PrinterService::getDevices() {
    const auto self = shared_from_this();
    _update({.isScanning = true});
    std::exception_ptr error;
    QList<PrinterDevice> devices;
    try {
        if (state().selectedType == PrinterConnectionType::bluetooth) {
            devices = bluetoothDevices(co_await _desktopPrinter.getBluetoothDevices());
        } else {
            devices = systemPrinters(co_await _desktopPrinter.getAvailablePrinters());
        }
        co_await _refreshDesktopConnectionStatus(devices);
    } catch (...) {
        error = std::current_exception();
    }
    _update({.isScanning = false});
    if (error) {
        printerLog(QStringLiteral("Error getting devices: ") + printerErrorText(error));
        co_return QList<PrinterDevice>();
    }
    co_return devices;
}

// An unanswered question counts as not answering. A native connection whose name matches the known
// device, or a listed device, marks the service connected and refreshes readiness. A name that
// matches no device makes the service close the native connection. A blank name, a native
// connection that is gone, or an unmatched name marks the service disconnected and starts a silent
// reconnect.
QCoro::Task<> PrinterService::_refreshDesktopConnectionStatus(
    std::optional<QList<PrinterDevice>> availableDevices) {
    const auto self = shared_from_this();
    const PrinterReadiness notAnswering{PrinterReadiness::State::notAnswering, {}};
    // withinLimit gives none when the time limit passes first.
    auto askingStatus = _clock->withinLimit(_desktopPrinter.isConnected(), statusTimeLimit);
    const std::optional<bool> nativeConnected = co_await askingStatus;
    if (!nativeConnected) {
        _setReadiness(notAnswering);
        co_return;
    }
    if (*nativeConnected) {
        auto askingName =
            _clock->withinLimit(_desktopPrinter.getConnectedPrinterName(), statusTimeLimit);
        const std::optional<std::optional<QString>> answered = co_await askingName;
        if (!answered) {
            _setReadiness(notAnswering);
            co_return;
        }
        const std::optional<QString>& name = *answered;
        if (name && !name->trimmed().isEmpty()) {
            const std::optional<PrinterDevice> known = state().connectedDevice;
            if (known && matchesDesktopPrinter(*known, *name)) {
                _update({.isConnected = true});
                co_await _refreshReadiness();
                co_return;
            }
            QList<PrinterDevice> devices;
            if (availableDevices) {
                devices = *availableDevices;
            } else {
                devices = co_await getDevices();
            }
            for (const PrinterDevice& device : devices) {
                if (matchesDesktopPrinter(device, *name)) {
                    _update({.isConnected = true, .connectedDevice = device});
                    co_await _refreshReadiness();
                    co_return;
                }
            }
            co_await _desktopPrinter.disconnect();
        }
    } else if (!state().isConnected && !state().connectedDevice) {
        _detachedSilentReconnect();
        co_return;
    }
    _markDisconnected();
    _detachedSilentReconnect();
}

// The outer none means the time limit passed; the inner none means the print system had nothing to
// tell.
QCoro::Task<> PrinterService::_refreshReadiness() {
    auto asking = _clock->withinLimit(_desktopPrinter.getPrinterState(), statusTimeLimit);
    const std::optional<std::optional<PrinterReadiness>> answer = co_await asking;
    if (!answer) {
        _setReadiness(PrinterReadiness{PrinterReadiness::State::notAnswering, {}});
    } else {
        // Nothing to tell (the selection went meanwhile): the next poll finds out.
        _setReadiness(answer->value_or(PrinterReadiness{}));
    }
}

// Returns when disposed, when already connected, when a reconnect is already running, or when no
// printer is saved. The flag is set before the first wait so that overlapping ticks skip.
// autoConnect(1) makes two attempts 2 s apart.
QCoro::Task<> PrinterService::_attemptSilentReconnect() {
    if (_disposed || state().isConnected || _isSilentReconnecting) {
        co_return;
    }
    const auto self = shared_from_this();
    if (!_preferences.getString(Keys::lastPrinterType)) {
        co_return;
    }
    _isSilentReconnecting = true;
    _update({.isAutoReconnecting = true});
    printerLog(QStringLiteral("[Printer] Silent reconnect attempt started…"));
    std::exception_ptr error;
    try {
        co_await autoConnect(1);
    } catch (...) {
        error = std::current_exception();
    }
    // The isConnected check is needed because autoConnect also returns without an error when no
    // printer name is saved.
    if (!error && state().isConnected) {
        printerLog(QStringLiteral("[Printer] Silent reconnect succeeded."));
        co_await _drainQueuedPrintJobs();
    }
    if (error) {
        printerLog(QStringLiteral("[Printer] Silent reconnect failed: ") + printerErrorText(error));
    }
    _isSilentReconnecting = false;
    _update({.isAutoReconnecting = false});
}

// Subject to the same guards; errors are logged inside and never reach the caller.
QCoro::Task<> PrinterService::triggerReconnect() {
    const auto self = shared_from_this();
    co_await _attemptSilentReconnect();
}

// Not written to the preferences; the type is stored only by a successful connect().
void PrinterService::setSelectedType(PrinterConnectionType type) {
    _update({.selectedType = type});
}

// The cached logo is sized for the paper width, so it is dropped only when the width changes. The
// state is updated before the write, so a failed write throws after the state has already changed.
void PrinterService::setPrinterWidth(PrinterWidth width) {
    if (width != state().printerWidth) {
        _clearReceiptLogoCache();
    }
    _update({.printerWidth = width});
    _store(_preferences.setString(Keys::printerWidth, printerWidthName(width)));
}

void PrinterService::setAutoPrintKOT(bool value) {
    _update({.autoPrintKOT = value});
    _store(_preferences.setBool(Keys::autoPrintKot, value));
}

// A blank name goes into the state but leaves the stored name as it was. With no path given and
// clearLogo false, the state's current logo is stored again. For example, ("Cafe", none, false)
// over "/a.png" rewrites "/a.png". A blank path, or clearLogo, removes the stored key.
void PrinterService::setRestaurantBranding(const QString& restaurantName,
                                           const std::optional<QString>& restaurantLogoPath,
                                           bool clearLogo) {
    _update({.restaurantName = restaurantName,
             .restaurantLogoPath = restaurantLogoPath,
             .clearRestaurantLogoPath = clearLogo});
    if (!restaurantName.trimmed().isEmpty()) {
        _store(_preferences.setString(Keys::restaurantName, restaurantName));
    }
    const std::optional<QString> pathToStore =
        clearLogo ? std::nullopt : state().restaurantLogoPath;
    if (pathToStore && !pathToStore->trimmed().isEmpty()) {
        _store(_preferences.setString(Keys::restaurantLogoPath, *pathToStore));
    } else {
        _store(_preferences.remove(Keys::restaurantLogoPath));
    }
    _clearReceiptLogoCache();
}

void PrinterService::didChangeAppLifecycleState(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive && !_disposed) {
        _detachedRefresh();
    }
}

// A second call does nothing. The timer ids are zeroed because _start… and the timer functions
// treat 0 as "no timer".
void PrinterService::dispose() {
    if (_disposed) {
        return;
    }
    _disposed = true;
    if (auto* app = QCoreApplication::instance()) {
        QObject::disconnect(app, nullptr, this, nullptr);
    }
    _clock->cancel(_connectionPollTimer);
    _clock->cancel(_reconnectTimer);
    _connectionPollTimer = 0;
    _reconnectTimer = 0;
    // Ends the waits of retries and sends, so every running operation winds down.
    _clock->stop();
}

// onDispose holds only a weak pointer, so the dispose hook itself does not keep the service alive.
const NotifierProvider<PrinterService> printerServiceProvider{
    "printerServiceProvider", [](Ref ref) {
        PrinterServiceOptions options;
        // The download cache is reached only when a web logo is first printed.
        options.readRemoteLogo = [ref](QString url) {
            return readLogoThroughDownloadCache(ref.read(downloadCacheProvider), url);
        };
        std::shared_ptr<PrinterService> service = PrinterService::create(std::move(options));
        ref.onDispose([weak = std::weak_ptr<PrinterService>(service)] {
            if (auto alive = weak.lock()) {
                alive->dispose();
            }
        });
        return service;
    }};
