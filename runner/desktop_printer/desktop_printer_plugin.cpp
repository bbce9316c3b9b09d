/*
 * Serves the desktop printer method channel: it lists CUPS queues, direct USB devices and paired
 * Bluetooth printers, selects one target, and prints bytes or text to it. handle() dispatches on
 * this object's thread. Slow work runs through _inBackground() on _workPool for lookups or
 * _printPool for jobs, and each result comes back to this object's thread by a queued call.
 * Selection fields change only in those queued callbacks or in handle() itself, and
 * _selectionGeneration makes the latest connect, connectBluetooth or disconnect win over any still
 * in flight. shutdown() stops new calls, cancels listing and printing through the shared flags,
 * and drains both pools.
 */
#include "runner/desktop_printer/desktop_printer_plugin.h"

#include "platform/channel/method_channel.h"
#include "runner/desktop_printer/device_uri.h"
#include "runner/desktop_printer/print_file.h"

#include <QDir>
#include <QSet>
#include <QStringDecoder>

#include <pwd.h>
#include <unistd.h>

namespace {

const QString thermalType = QStringLiteral("thermal");
const QString jobTitle = QStringLiteral("Vandrell ESC/POS Job");
const QString rawContentType = QStringLiteral("application/vnd.cups-raw");
const QString unknownBluetoothName = QStringLiteral("Unknown Bluetooth Device");
// Runs lpinfo for usb devices only, letting it search for at most 5 seconds.
const QStringList listingArguments{QStringLiteral("--include-schemes"), QStringLiteral("usb"),
                                   QStringLiteral("--timeout"), QStringLiteral("5"),
                                   QStringLiteral("-v")};
// Upper bound on one Bluetooth write; a smaller positive link MTU takes over.
constexpr int maxChunkSize = 512;

// The login name of the user running the program.
QString loginName() {
    // getpwuid_r writes the entry's strings into buffer; a failed lookup or one with no name falls
    // back to $USER.
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_name) {
        return QString::fromLocal8Bit(found->pw_name);
    }
    return qEnvironmentVariable("USER");
}

QVariantMap queueEntry(const QString& name) {
    // An installed queue is addressed by its name alone, so name, networkName and uri are the
    // same.
    return {{QStringLiteral("name"), name},
            {QStringLiteral("networkName"), name},
            {QStringLiteral("uri"), name},
            {QStringLiteral("isInstalled"), true},
            {QStringLiteral("type"), thermalType}};
}

QVariantMap directUsbEntry(const DirectUsbDevice& device) {
    // A direct USB device keeps its display name apart from the device URI it is printed through.
    return {{QStringLiteral("name"), device.name},
            {QStringLiteral("networkName"), device.uri},
            {QStringLiteral("uri"), device.uri},
            {QStringLiteral("isInstalled"), false},
            {QStringLiteral("type"), thermalType}};
}

// A device the operator would take for a receipt printer.
bool looksLikePrinter(const BluetoothDeviceInfo& device, const QString& name) {
    static const QStringList words{
        QStringLiteral("PRINTER"),  QStringLiteral("THERMAL"), QStringLiteral("POS"),
        QStringLiteral("GPRINTER"), QStringLiteral("EPSON"),   QStringLiteral("STAR"),
        QStringLiteral("HPRT"),     QStringLiteral("SNBC"),    QStringLiteral("GP-")};
    constexpr int imagingMajorClass = 6;
    // An imaging-class device or any device with an RFCOMM profile qualifies whatever its name;
    // otherwise "Mini Gprinter" qualifies because "MINI GPRINTER" contains "PRINTER".
    if (device.majorClass == imagingMajorClass || device.hasRfcommService) {
        return true;
    }
    const QString upper = name.toUpper();
    for (const QString& word : words) {
        if (upper.contains(word)) {
            return true;
        }
    }
    return false;
}

// The call's arguments as a map with text keys, or nothing.
std::optional<QVariantMap> argumentMap(const QVariant& arguments) {
    // Only a real map passes; a list or string argument is rejected rather than converted.
    if (arguments.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return arguments.toMap();
}

std::optional<QString> textArgument(const QVariantMap& arguments, const QString& key) {
    const QVariant value = arguments.value(key);
    // Strict type test, so a number under the key does not pass as text.
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QString> textArgument(const QVariant& arguments, const QString& key) {
    const std::optional<QVariantMap> map = argumentMap(arguments);
    return map ? textArgument(*map, key) : std::nullopt;
}

} // namespace

DesktopPrinterPlugin::DesktopPrinterPlugin(DesktopPrinterSystem system, QObject* parent)
    : QObject(parent)
    , _system(std::move(system))
    , _userName(loginName())
    , _listingCancel(std::make_shared<std::atomic<bool>>(false))
    , _printCancel(std::make_shared<std::atomic<bool>>(false)) {
    // One print thread runs jobs one at a time, in the order they were queued.
    _printPool.setMaxThreadCount(1);
    // Up to four listings, default lookups or selections can run side by side.
    _workPool.setMaxThreadCount(4);
}

DesktopPrinterPlugin::~DesktopPrinterPlugin() {
    // With zero grace, a running print job is cancelled at once rather than awaited.
    shutdown(std::chrono::milliseconds(0));
}

void DesktopPrinterPlugin::registerWith(MethodMessenger* messenger) {
    _messenger = messenger;
    // The handler outlives nothing it needs: calls arriving after this object is gone are dropped.
    QPointer<DesktopPrinterPlugin> self(this);
    MethodChannel(channelName, messenger)
        .setMethodCallHandler([self](MethodCall call, MethodResult result) {
            if (self) {
                self->handle(call, result);
            }
        });
}

void DesktopPrinterPlugin::shutdown(std::chrono::milliseconds grace) {
    // Repeated calls, including the destructor's after an explicit shutdown, do nothing.
    if (_closed) {
        return;
    }
    _closed = true;
    if (_messenger) {
        // Unregisters so no new call reaches this object.
        _messenger->setMethodCallHandler(channelName, {});
    }
    // Running lpinfo and scheduler queries see this flag and stop early, so the work pool drains
    // quickly.
    _listingCancel->store(true);
    if (!_printPool.waitForDone(static_cast<int>(grace.count()))) {
        // The running job's tool is killed and the jobs still waiting answer false at once.
        _printCancel->store(true);
        // A job blocked on the Bluetooth link ends when the link closes.
        _disconnectBluetooth();
        _printPool.waitForDone();
    }
    // Waits without limit; by now listing is cancelled and new work is refused through _closed.
    _workPool.waitForDone();
    _disconnectBluetooth();
}

void DesktopPrinterPlugin::handle(const MethodCall& call, const MethodResult& result) {
    const QString& method = call.method;
    if (method == getAvailablePrintersMethod) {
        _getAvailablePrinters(result);
    } else if (method == getDefaultPrinterMethod) {
        _getDefaultPrinter(result);
    } else if (method == getBluetoothDevicesMethod) {
        _getBluetoothDevices(result);
    } else if (method == connectBluetoothMethod) {
        const std::optional<QString> address =
            textArgument(call.arguments, DesktopPrinterChannel::argAddress);
        if (!address) {
            result.success(false);
            return;
        }
        _connectBluetooth(*address, result);
    } else if (method == connectMethod) {
        const std::optional<QVariantMap> arguments = argumentMap(call.arguments);
        const std::optional<QString> printerName =
            arguments ? textArgument(*arguments, DesktopPrinterChannel::argPrinterName)
                      : std::nullopt;
        if (!printerName) {
            result.success(false);
            return;
        }
        // arguments is known to hold a value here, because printerName could only come from it.
        _connect(*printerName, textArgument(*arguments, DesktopPrinterChannel::argPrinterUri),
                 result);
    } else if (method == printBytesMethod) {
        const std::optional<QVariantMap> arguments = argumentMap(call.arguments);
        const QVariant data =
            arguments ? arguments->value(DesktopPrinterChannel::argData) : QVariant();
        // Only a byte array qualifies; a list of numbers is rejected.
        if (data.typeId() != QMetaType::QByteArray) {
            result.success(false);
            return;
        }
        _printBytes(data.toByteArray(), result);
    } else if (method == printTextMethod) {
        const std::optional<QString> text =
            textArgument(call.arguments, DesktopPrinterChannel::argText);
        if (!text) {
            result.success(false);
            return;
        }
        _printText(*text, result);
    } else if (method == disconnectMethod) {
        _disconnect(result);
    } else if (method == isConnectedMethod) {
        _askSelection(SelectionQuestion::isConnected, result);
    } else if (method == getConnectedPrinterNameMethod) {
        _askSelection(SelectionQuestion::name, result);
    } else if (method == getPrinterStateMethod) {
        _askSelection(SelectionQuestion::state, result);
    } else {
        result.notImplemented();
    }
}

template <typename Work, typename Done>
void DesktopPrinterPlugin::_inBackground(QThreadPool& pool, const MethodResult& result,
                                         const QVariant& fallback, Work work, Done done) {
    // After shutdown, calls answer the fallback at once and start no job.
    if (_closed) {
        result.success(fallback);
        return;
    }
    // The pools are drained before this object goes, so `this` outlives every job.
    pool.start([this, work, done] {
        // work runs on the pool thread; its value is copied into the queued call, and done runs on
        // this object's thread.
        auto value = work();
        QMetaObject::invokeMethod(
            this, [done, value] { done(value); }, Qt::QueuedConnection);
    });
}

// ---- Listing ---------------------------------------------------------------------------------

std::optional<QString> DesktopPrinterPlugin::_runCommand(const QString& program,
                                                         const QStringList& arguments,
                                                         bool* timedOut) const {
    CommandRequest request;
    request.program = program;
    request.arguments = arguments;
    request.timeLimit = _system.listingTimeLimit;
    request.captureOutput = true;
    const CommandOutcome outcome = _system.commands->run(request, _listingCancel);
    *timedOut = outcome.end == CommandOutcome::End::TimedOut ||
                outcome.end == CommandOutcome::End::Cancelled;
    // A crashed tool's output is still used; a timeout, cancel or failure to start gives nothing.
    if (outcome.end != CommandOutcome::End::Exited && outcome.end != CommandOutcome::End::Crashed) {
        return std::nullopt;
    }
    if (outcome.output.isEmpty()) {
        return std::nullopt;
    }
    // Stateless decoding flags any invalid byte sequence, and the whole output is then dropped.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(outcome.output);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

std::optional<QList<DirectUsbDevice>> DesktopPrinterPlugin::_directUSBPrinters() const {
    bool timedOut = false;
    const std::optional<QString> listing =
        _runCommand(_system.lpinfoProgram, listingArguments, &timedOut);
    // nullopt only when lpinfo ran out of time or was cancelled; other failures read as no
    // devices.
    if (timedOut) {
        return std::nullopt;
    }
    return listing ? parseDirectUsbDevices(*listing) : QList<DirectUsbDevice>();
}

void DesktopPrinterPlugin::_getAvailablePrinters(const MethodResult& result) {
    _inBackground(
        _workPool, result, QVariantList(),
        [this] {
            QVariantList entries;
            QSet<QString> queueNames;
            const std::optional<QStringList> queues =
                _system.queues->queueNames(_system.queryTimeLimit, _listingCancel);
            // A scheduler that does not answer gives an empty listing without running lpinfo.
            if (!queues) {
                return entries; // the listing tool would wait on the same scheduler
            }
            for (const QString& queue : *queues) {
                entries.append(queueEntry(queue));
                // Lowercased names for deduplication: a USB device "tm-t20" is skipped when a
                // queue "TM-T20" exists.
                queueNames.insert(queue.toLower());
            }
            const QList<DirectUsbDevice> devices =
                _directUSBPrinters().value_or(QList<DirectUsbDevice>());
            for (const DirectUsbDevice& device : devices) {
                if (!queueNames.contains(device.name.toLower())) {
                    entries.append(directUsbEntry(device));
                }
            }
            return entries;
        },
        [result](const QVariantList& entries) { result.success(entries); });
}

void DesktopPrinterPlugin::_getDefaultPrinter(const MethodResult& result) {
    _inBackground(
        _workPool, result, QVariant(),
        [this] { return _system.queues->defaultQueueName(_system.queryTimeLimit, _listingCancel); },
        [result](const std::optional<QString>& name) {
            if (!name) {
                // No default queue answers null rather than an empty map.
                result.success(QVariant());
                return;
            }
            result.success(QVariantMap{{QStringLiteral("name"), *name},
                                       {QStringLiteral("networkName"), *name},
                                       {QStringLiteral("uri"), *name},
                                       {QStringLiteral("type"), thermalType},
                                       {QStringLiteral("isDefault"), true}});
        });
}

void DesktopPrinterPlugin::_getBluetoothDevices(const MethodResult& result) {
    _inBackground(
        _workPool, result, QVariantList(),
        [this] {
            QVariantList entries;
            const QList<BluetoothDeviceInfo> devices = _system.bluetooth->pairedDevices();
            for (const BluetoothDeviceInfo& device : devices) {
                // An unnamed device takes the placeholder name, which no printer word matches, so
                // it passes only by its class or an RFCOMM profile.
                const QString name = device.name.isEmpty() ? unknownBluetoothName : device.name;
                // Devices with no address are skipped, since connectBluetooth needs one.
                if (device.address.isEmpty() || !looksLikePrinter(device, name)) {
                    continue;
                }
                entries.append(QVariantMap{{QStringLiteral("name"), name},
                                           {QStringLiteral("address"), device.address},
                                           {QStringLiteral("type"), QStringLiteral("bluetooth")}});
            }
            return entries;
        },
        [result](const QVariantList& entries) { result.success(entries); });
}

// ---- Selection -------------------------------------------------------------------------------

void DesktopPrinterPlugin::_connect(const QString& printerName,
                                    const std::optional<QString>& printerUri,
                                    const MethodResult& result) {
    // Bumping the generation makes any earlier selection still in flight answer false when it
    // finishes.
    const quint64 generation = ++_selectionGeneration;
    _disconnectBluetooth();
    // Clearing now makes prints sent before this answer fail instead of going to the old target.
    _currentPrinterName.clear();
    _currentPrinterURI.clear();

    struct Choice {
        QString queue;
        QString uri;
    };
    // Listing queues and asking lpinfo can take seconds: look them up off the main thread so the
    // window never waits. A newer connect, disconnect or connectBluetooth made meanwhile wins.
    _inBackground(
        _workPool, result, false,
        [this, printerName, printerUri]() -> std::optional<Choice> {
            const QueueLookup lookup =
                _system.queues->queue(printerName, _system.queryTimeLimit, _listingCancel);
            if (lookup.outcome == QueueLookup::Outcome::found) {
                // A queue the scheduler knows wins; the URI stays empty so printing goes through
                // lp.
                return Choice{lookup.queue.name, {}};
            }
            if (printerUri && printerUri->startsWith(QStringLiteral("usb://"))) {
                return Choice{{}, *printerUri};
            }
            if (lookup.outcome == QueueLookup::Outcome::notAnswering) {
                return std::nullopt; // the listing tool would wait on the same scheduler
            }
            const QList<DirectUsbDevice> devices =
                _directUSBPrinters().value_or(QList<DirectUsbDevice>());
            for (const DirectUsbDevice& device : devices) {
                if (device.name.compare(printerName, Qt::CaseInsensitive) == 0) {
                    return Choice{{}, device.uri};
                }
            }
            return std::nullopt;
        },
        [this, result, generation](const std::optional<Choice>& choice) {
            // A stale generation answers false even when a target was found, leaving the newer
            // choice in place.
            if (generation != _selectionGeneration || !choice) {
                result.success(false);
                return;
            }
            _currentPrinterName = choice->queue;
            _currentPrinterURI = choice->uri;
            result.success(true);
        });
}

void DesktopPrinterPlugin::_connectBluetooth(const QString& address, const MethodResult& result) {
    const quint64 generation = ++_selectionGeneration;
    // The old link closes at once; the queue or USB selection stays until the new link opens.
    _disconnectBluetooth();
    _inBackground(
        _workPool, result, false,
        [bluetooth = _system.bluetooth, address] { return bluetooth->deviceWithAddress(address); },
        [this, result, address, generation](const std::optional<BluetoothDeviceInfo>& device) {
            // A newer connect, disconnect or connectBluetooth has chosen since: it stands.
            if (generation != _selectionGeneration || !device || !_system.rfcomm) {
                result.success(false);
                return;
            }
            std::shared_ptr<RfcommLink> channel = _system.rfcomm->open(*device);
            if (!channel) {
                result.success(false);
                return;
            }
            QPointer<DesktopPrinterPlugin> self(this);
            std::weak_ptr<RfcommLink> weak = channel;
            // The handler holds the link weakly, so the link does not keep itself alive through
            // its own handler; QPointer drops the call once the plugin is gone.
            channel->setClosedHandler([self, weak] {
                const std::shared_ptr<RfcommLink> closed = weak.lock();
                if (self && closed) {
                    self->_rfcommChannelClosed(closed.get());
                }
            });
            _btDevice = device;
            _btChannel = std::move(channel);
            _btAddress = address;
            // Bluetooth becomes the only target; printing checks _btChannel first anyway.
            _currentPrinterName.clear();
            _currentPrinterURI.clear();
            result.success(true);
        });
}

void DesktopPrinterPlugin::_disconnectBluetooth() {
    if (_btChannel) {
        _btChannel->close();
    }
    _btChannel.reset();
    _btDevice.reset();
    _btAddress.clear();
}

void DesktopPrinterPlugin::_disconnect(const MethodResult& result) {
    // Makes any connect or connectBluetooth still in flight answer false.
    ++_selectionGeneration;
    _disconnectBluetooth();
    _currentPrinterName.clear();
    _currentPrinterURI.clear();
    result.success(true);
}

void DesktopPrinterPlugin::_rfcommChannelClosed(const RfcommLink* channel) {
    // A close reported by a link other than the current one, such as one replaced by a newer
    // connect, is ignored.
    if (channel == nullptr || channel != _btChannel.get()) {
        return;
    }
    _btChannel.reset();
    _btDevice.reset();
    _btAddress.clear();
}

// ---- Printing --------------------------------------------------------------------------------

void DesktopPrinterPlugin::_printBytes(const QByteArray& bytes, const MethodResult& result) {
    // Order of precedence: Bluetooth link, then direct USB URI, then CUPS queue; with none
    // selected the print answers false.
    if (_btChannel) {
        _sendBytesViaBluetooth(bytes, result);
    } else if (!_currentPrinterURI.isEmpty()) {
        _printDirectUSB(bytes, _currentPrinterURI, result);
    } else if (!_currentPrinterName.isEmpty()) {
        // Bytes go to the queue raw, past its filters.
        _printToQueue(bytes, _currentPrinterName, true, result);
    } else {
        result.success(false);
    }
}

void DesktopPrinterPlugin::_printText(const QString& text, const MethodResult& result) {
    // Text goes as UTF-8 bytes, unchanged, to Bluetooth and USB targets.
    const QByteArray bytes = text.toUtf8();
    if (_btChannel) {
        _sendBytesViaBluetooth(bytes, result);
    } else if (!_currentPrinterURI.isEmpty()) {
        _printDirectUSB(bytes, _currentPrinterURI, result);
    } else if (!_currentPrinterName.isEmpty()) {
        // Not raw: the queue's filters lay the text out on the page.
        _printToQueue(bytes, _currentPrinterName, false, result);
    } else {
        result.success(false);
    }
}

void DesktopPrinterPlugin::_sendBytesViaBluetooth(const QByteArray& bytes,
                                                  const MethodResult& result) {
    // The job holds its own reference, so a disconnect while it waits in the pool does not free
    // the link under it.
    std::shared_ptr<RfcommLink> channel = _btChannel;
    if (!channel) {
        result.success(false);
        return;
    }
    _inBackground(
        _printPool, result, false,
        [channel, bytes, limit = _system.printTimeLimit, cancel = _printCancel] {
            // One deadline covers all chunks, not each write.
            const Clock::time_point deadline = Clock::now() + limit;
            const int mtu = channel->mtu();
            // mtu 180 gives chunks of 180, while mtu 0 or 1000 gives 512; empty data sends nothing
            // and answers true.
            const qsizetype chunkSize = mtu > 0 && mtu < maxChunkSize ? mtu : maxChunkSize;
            for (qsizetype offset = 0; offset < bytes.size(); offset += chunkSize) {
                // The cancel flag is checked between chunks, so shutdown stops a job at the next
                // chunk.
                if (cancel->load() || !channel->writeSync(bytes.mid(offset, chunkSize), deadline)) {
                    return false;
                }
            }
            return true;
        },
        [result](bool ok) { result.success(ok); });
}

void DesktopPrinterPlugin::_printDirectUSB(const QByteArray& bytes, const QString& uri,
                                           const MethodResult& result) {
    const std::optional<QString> backend = directBackendPath(uri, _system.backendDirectory);
    // A URI with no matching backend answers false without queueing a job.
    if (!backend) {
        result.success(false);
        return;
    }
    _inBackground(
        _printPool, result, false,
        [this, bytes, uri, program = *backend] {
            // Backend arguments in CUPS order: job id, user, title, copies, options; _runPrintTool
            // appends the file.
            const QStringList arguments{QStringLiteral("1"), _userName, jobTitle,
                                        QStringLiteral("1"), QStringLiteral("raw")};
            const QMap<QString, QString> environment{
                {QStringLiteral("DEVICE_URI"), uri},
                {QStringLiteral("CONTENT_TYPE"), rawContentType}};
            return _runPrintTool(bytes, program, arguments, environment);
        },
        [result](bool ok) { result.success(ok); });
}

void DesktopPrinterPlugin::_printToQueue(const QByteArray& bytes, const QString& queue, bool raw,
                                         const MethodResult& result) {
    _inBackground(
        _printPool, result, false,
        [this, bytes, queue, raw] {
            // Text goes only to a queue the system still has (compared exactly, as lp does).
            if (!raw &&
                _system.queues->queue(queue, _system.queryTimeLimit, _printCancel).queue.name !=
                    queue) {
                return false;
            }
            // The data file is appended by _runPrintTool after these options.
            QStringList arguments{QStringLiteral("-d"), queue};
            if (raw) {
                arguments.append(QStringLiteral("-oraw"));
            }
            return _runPrintTool(bytes, _system.lpProgram, arguments, {});
        },
        [result](bool ok) { result.success(ok); });
}

bool DesktopPrinterPlugin::_runPrintTool(const QByteArray& bytes, const QString& program,
                                         QStringList arguments,
                                         const QMap<QString, QString>& environment) const {
    // Jobs queued behind a cancel answer false without writing a file or starting a tool.
    if (_printCancel->load()) {
        return false;
    }
    // An empty configured directory falls back to the system temporary directory.
    const QString directory =
        _system.temporaryDirectory.isEmpty() ? QDir::tempPath() : _system.temporaryDirectory;
    const std::optional<QString> file = writeRawPrintFile(directory, bytes);
    if (!file) {
        return false;
    }
    // Held for the rest of the function, across the tool's run.
    const PrintFileRemover remover(*file);
    arguments.append(*file);
    CommandRequest request;
    request.program = program;
    request.arguments = std::move(arguments);
    request.environment = environment;
    request.timeLimit = _system.printTimeLimit;
    return _system.commands->run(request, _printCancel).succeeded();
}
