#pragma once

// Shared pieces of the printer tests: a clock the test advances by hand, a scripted printer
// plug-in on a private messenger, and a capture of the printer log.

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <optional>

#include "core/printer/desktop_printer.h"
#include "core/printer/printer_clock.h"
#include "core/printer/printer_service.h"
#include "platform/channel/method_messenger.h"
#include "platform/preferences/preferences.h"
#include "support/task_runner.h"

// A placed order's JSON as KOT auto-print gets it: two teas at table T4.
inline QJsonObject placedOrder(int id) {
    return QJsonObject{
        {"id", id},
        {"table_number", "T4"},
        {"items", QJsonArray{QJsonObject{{"menu_item", QJsonObject{{"id", 7}, {"name", "Tea"}}},
                                         {"quantity", 2}}}}};
}

// Lets queued channel answers and continuations run.
inline void settle() {
    for (int i = 0; i < 40; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Time stands still until advance() moves it; due timers fire in order of due time.
class ManualPrinterClock final : public PrinterClock {
public:
    ~ManualPrinterClock() override { stop(); }

    // Moves time forward by `step`, firing every timer that falls due on the way and letting
    // the event loop settle after each.
    void advance(Duration step) {
        const Duration target = _now + step;
        settle();
        while (true) {
            auto next = _timers.end();
            for (auto it = _timers.begin(); it != _timers.end(); ++it) {
                if (it->second.due <= target &&
                    (next == _timers.end() || it->second.due < next->second.due)) {
                    next = it;
                }
            }
            if (next == _timers.end()) {
                break;
            }
            const int id = next->first;
            _now = next->second.due;
            if (next->second.repeating) {
                next->second.due += next->second.interval;
            }
            fire(id);
            settle();
        }
        _now = target;
        settle();
    }

    Duration now() const { return _now; }
    // The intervals of the timers armed so far, in order.
    const QList<qint64>& armedIntervals() const { return _armed; }
    int activeTimers() const { return int(_timers.size()); }

protected:
    void armTimer(int id, Duration interval, bool repeating) override {
        _timers[id] = Timer{_now + interval, interval, repeating};
        _armed.append(interval.count());
    }
    void disarmTimer(int id) override { _timers.erase(id); }

private:
    struct Timer {
        Duration due;
        Duration interval;
        bool repeating;
    };
    std::map<int, Timer> _timers;
    Duration _now{0};
    QList<qint64> _armed;
};

// A printer plug-in with scripted answers that records every call.
class FakePrinterPlugin final {
public:
    enum class PrintMode { Succeed, Fail, Hold };

    explicit FakePrinterPlugin(MethodMessenger& messenger) : _messenger(messenger) {
        messenger.setMethodCallHandler(
            DesktopPrinterChannel::name,
            [this](MethodCall call, MethodResult result) { _handle(call, result); });
    }
    ~FakePrinterPlugin() { _messenger.setMethodCallHandler(DesktopPrinterChannel::name, {}); }

    // Script.
    QVariantList printers;         // answer of getAvailablePrinters
    QVariantList bluetoothDevices; // answer of getBluetoothDevices
    bool acceptConnect = true;     // answer of connect / connectBluetooth
    PrintMode printMode = PrintMode::Succeed;
    // Answer of getPrinterState while connected (null while not).
    QVariantMap printerState{{DesktopPrinterChannel::keyState, DesktopPrinterChannel::stateReady}};
    // The status questions (isConnected, getConnectedPrinterName, getPrinterState) get no
    // answer while set: they collect in heldStatus.
    bool holdStatus = false;

    // Native state.
    bool connected = false;
    QString connectedName;

    // Record.
    QStringList calls;
    QList<QVariantMap> arguments;
    QList<QByteArray> printed;
    QList<MethodResult> heldPrints;
    QList<MethodResult> heldStatus;

    int count(const QString& method) const { return int(calls.count(method)); }
    void clearRecord() {
        calls.clear();
        arguments.clear();
    }
    // The printer is unplugged: the native side no longer reports it.
    void unplug() {
        connected = false;
        connectedName.clear();
    }

private:
    void _handle(const MethodCall& call, const MethodResult& result) {
        namespace C = DesktopPrinterChannel;
        calls.append(call.method);
        const QVariantMap args = call.arguments.toMap();
        arguments.append(args);
        if (call.method == C::getAvailablePrinters) {
            result.success(printers);
        } else if (call.method == C::getBluetoothDevices) {
            result.success(bluetoothDevices);
        } else if (call.method == C::connect) {
            if (acceptConnect) {
                connected = true;
                connectedName = args.value(C::argPrinterName).toString();
            }
            result.success(acceptConnect);
        } else if (call.method == C::connectBluetooth) {
            if (acceptConnect) {
                connected = true;
                connectedName = args.value(C::argAddress).toString();
                for (const QVariant& device : bluetoothDevices) {
                    const QVariantMap map = device.toMap();
                    if (map.value(C::argAddress) == args.value(C::argAddress)) {
                        connectedName = map.value(QStringLiteral("name")).toString();
                    }
                }
            }
            result.success(acceptConnect);
        } else if (call.method == C::disconnect) {
            unplug();
            result.success(true);
        } else if (holdStatus &&
                   (call.method == C::isConnected || call.method == C::getConnectedPrinterName ||
                    call.method == C::getPrinterState)) {
            heldStatus.append(result);
        } else if (call.method == C::isConnected) {
            result.success(connected);
        } else if (call.method == C::getConnectedPrinterName) {
            result.success(connected ? QVariant(connectedName) : QVariant());
        } else if (call.method == C::getPrinterState) {
            result.success(connected ? QVariant(printerState) : QVariant());
        } else if (call.method == C::printBytes) {
            switch (printMode) {
            case PrintMode::Succeed:
                printed.append(args.value(C::argData).toByteArray());
                result.success(true);
                break;
            case PrintMode::Fail:
                result.success(false);
                break;
            case PrintMode::Hold:
                heldPrints.append(result);
                break;
            }
        } else {
            result.notImplemented();
        }
    }

    MethodMessenger& _messenger;
};

// Collects the debug lines written while it lives.
class LogCapture final {
public:
    // With a clock, each line also records the clock's time in `stamps`.
    explicit LogCapture(const ManualPrinterClock* clock = nullptr) : _clock(clock) {
        _current = this;
        _previous = qInstallMessageHandler(&LogCapture::_handler);
    }
    ~LogCapture() {
        qInstallMessageHandler(_previous);
        _current = nullptr;
    }
    QStringList lines;
    QList<qint64> stamps;
    // The time of each line that starts with `prefix`.
    QList<qint64> stampsOf(const QString& prefix) const {
        QList<qint64> out;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).startsWith(prefix)) {
                out.append(stamps.at(i));
            }
        }
        return out;
    }
    QStringList matching(const QString& prefix) const {
        QStringList out;
        for (const QString& line : lines) {
            if (line.startsWith(prefix)) {
                out.append(line);
            }
        }
        return out;
    }

private:
    static void _handler(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
        if (_current && type == QtDebugMsg) {
            _current->lines.append(msg);
            _current->stamps.append(_current->_clock ? _current->_clock->now().count() : 0);
            return;
        }
        if (_current && _current->_previous) {
            _current->_previous(type, context, msg);
        }
    }
    static inline LogCapture* _current = nullptr;
    const ManualPrinterClock* _clock = nullptr;
    QtMessageHandler _previous = nullptr;
};

// A printer service over a fake plug-in, a manual clock and private preferences.
struct PrinterRig {
    QTemporaryDir dir;
    MethodMessenger messenger;
    FakePrinterPlugin plugin{messenger};
    Preferences preferences{dir.filePath(QStringLiteral("preferences.ini"))};
    std::shared_ptr<ManualPrinterClock> clock = std::make_shared<ManualPrinterClock>();
    std::shared_ptr<PrinterService> service;

    void start(RemoteLogoReader readRemoteLogo = {}) {
        service = PrinterService::create(
            PrinterServiceOptions{&messenger, &preferences, clock, std::move(readRemoteLogo)});
        settle();
    }
    const PrinterState& state() const { return service->state(); }

    // Saves a system printer as the last used one (as a successful connect would).
    void saveSystemPrinter(const QString& name) {
        QVERIFY(
            preferences.setString(PrinterPreferenceKeys::lastPrinterType, QStringLiteral("usb")));
        QVERIFY(preferences.setString(PrinterPreferenceKeys::lastPrinterName, name));
    }

    ~PrinterRig() {
        if (service) {
            service->dispose();
            settle();
        }
    }
};

// Connects the rig's service to a system printer named `name` (which the plug-in accepts).
inline void connectSystemPrinter(PrinterRig& rig, const QString& name = QStringLiteral("Kitchen")) {
    PrinterDevice device;
    device.name = name;
    device.address = name;
    device.type = PrinterConnectionType::usb;
    rig.plugin.acceptConnect = true;
    runTask(rig.service->connect(device));
    QVERIFY(rig.state().isConnected);
}
