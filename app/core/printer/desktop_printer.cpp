/*
 * Talks to the desktop printer service over a MethodChannel. Each public method sends one named
 * call, with any arguments in a map, and reads the answer with a reader that checks the answer's
 * type. The call template turns any thrown error into a printer log line and the result type's
 * empty value, so callers see false, none or an empty list instead of an exception. The error may
 * come from the channel or from a reader refusing a wrong type. An invalid answer gives that same
 * empty value without a log line.
 */
#include "core/printer/desktop_printer.h"

#include <stdexcept>

#include "core/printer/printer_exception.h"

namespace {

// Builds the text for a type mismatch, for example "answer of type int is not a boolean". A type
// without a name is written as unknown.
std::runtime_error wrongAnswer(const QVariant& answer, const char* expected) {
    return std::runtime_error(std::string("answer of type ") +
                              (answer.metaType().name() ? answer.metaType().name() : "unknown") +
                              " is not " + expected);
}

bool readBool(const QVariant& answer) {
    // An absent answer means false rather than an error. Any non-boolean type throws, so the
    // caller logs it.
    if (!answer.isValid()) {
        return false;
    }
    if (answer.typeId() != QMetaType::Bool) {
        throw wrongAnswer(answer, "a boolean");
    }
    return answer.toBool();
}

std::optional<QString> readText(const QVariant& answer) {
    if (!answer.isValid()) {
        return std::nullopt;
    }
    if (answer.typeId() != QMetaType::QString) {
        throw wrongAnswer(answer, "text");
    }
    return answer.toString();
}

std::optional<PrinterReadiness> readReadiness(const QVariant& answer) {
    namespace C = DesktopPrinterChannel;
    if (!answer.isValid()) {
        return std::nullopt;
    }
    if (answer.typeId() != QMetaType::QVariantMap) {
        throw wrongAnswer(answer, "a map");
    }
    const QVariantMap map = answer.toMap();
    const QString state = map.value(C::keyState).toString();
    PrinterReadiness readiness;
    // A state text matching none of the three constants, or a missing one, leaves readiness.state
    // at PrinterReadiness's initial value.
    if (state == C::stateStopped) {
        readiness.state = PrinterReadiness::State::stopped;
    } else if (state == C::stateRejecting) {
        readiness.state = PrinterReadiness::State::rejecting;
    } else if (state == C::stateNotAnswering) {
        readiness.state = PrinterReadiness::State::notAnswering;
    }
    const QVariant message = map.value(C::keyMessage);
    // A message that is not text is dropped quietly instead of failing the whole answer.
    if (message.typeId() == QMetaType::QString) {
        readiness.message = message.toString();
    }
    return readiness;
}

QList<QVariantMap> readMaps(const QVariant& answer) {
    QList<QVariantMap> maps;
    if (!answer.isValid()) {
        return maps;
    }
    if (answer.typeId() != QMetaType::QVariantList) {
        throw wrongAnswer(answer, "a list");
    }
    for (const QVariant& entry : answer.toList()) {
        // Entries that are not maps are skipped silently. For example, a list of two maps and a
        // string gives two maps.
        if (entry.typeId() == QMetaType::QVariantMap) {
            maps.append(entry.toMap());
        }
    }
    return maps;
}

// One call: the answer as `read` takes it; on any failure the log line and T's empty value
// (false, none, an empty list).
template <typename T>
QCoro::Task<T> call(MethodChannel channel, QString method, QVariant arguments,
                    T (*read)(const QVariant&), QString logPrefix) {
    // All parameters are taken by value because the coroutine frame must own them after the
    // caller's temporaries are gone.
    try {
        const QVariant answer = co_await channel.invokeMethod(method, arguments);
        co_return read(answer);
    } catch (...) {
        // The prefix names the call that failed, and printerErrorText adds the caught error's
        // text.
        printerLog(logPrefix + printerErrorText(std::current_exception()));
    }
    co_return T();
}

QCoro::Task<bool> callBool(MethodChannel channel, QString method, QVariant arguments,
                           QString logPrefix) {
    // callBool is not itself a coroutine. It returns call's task, and moving its by-value
    // parameters is fine because call keeps its own copies in its frame.
    return call<bool>(std::move(channel), std::move(method), std::move(arguments), &readBool,
                      std::move(logPrefix));
}

} // namespace

DesktopPrinter::DesktopPrinter(MethodMessenger* messenger)
    : _channel(DesktopPrinterChannel::name, messenger) {}

QCoro::Task<bool> DesktopPrinter::connect(QString printerName,
                                          std::optional<QString> printerUri) const {
    // A missing URI is still sent under its key, as an invalid QVariant, rather than being left
    // out.
    QVariantMap arguments{
        {DesktopPrinterChannel::argPrinterName, printerName},
        {DesktopPrinterChannel::argPrinterUri, printerUri ? QVariant(*printerUri) : QVariant()}};
    return callBool(_channel, DesktopPrinterChannel::connect, arguments,
                    QStringLiteral("Error connecting to printer: "));
}

QCoro::Task<bool> DesktopPrinter::connectBluetooth(QString address) const {
    return callBool(_channel, DesktopPrinterChannel::connectBluetooth,
                    QVariantMap{{DesktopPrinterChannel::argAddress, address}},
                    QStringLiteral("[DesktopPrinter] Error connecting Bluetooth: "));
}

// This sends nothing and always completes with false. The argument is ignored.
QCoro::Task<bool> DesktopPrinter::connectUsb(QString) const {
    co_return false;
}

QCoro::Task<bool> DesktopPrinter::disconnect() const {
    // {} is an invalid QVariant, so the call carries no arguments.
    return callBool(_channel, DesktopPrinterChannel::disconnect, {},
                    QStringLiteral("Error disconnecting printer: "));
}

QCoro::Task<bool> DesktopPrinter::printBytes(QByteArray data) const {
    return callBool(_channel, DesktopPrinterChannel::printBytes,
                    QVariantMap{{DesktopPrinterChannel::argData, data}},
                    QStringLiteral("Error sending print data: "));
}

QCoro::Task<bool> DesktopPrinter::isConnected() const {
    return callBool(_channel, DesktopPrinterChannel::isConnected, {},
                    QStringLiteral("Error checking connection: "));
}

QCoro::Task<std::optional<QString>> DesktopPrinter::getConnectedPrinterName() const {
    return call<std::optional<QString>>(_channel, DesktopPrinterChannel::getConnectedPrinterName,
                                        {}, &readText,
                                        QStringLiteral("Error getting connected printer name: "));
}

QCoro::Task<std::optional<PrinterReadiness>> DesktopPrinter::getPrinterState() const {
    return call<std::optional<PrinterReadiness>>(_channel, DesktopPrinterChannel::getPrinterState,
                                                 {}, &readReadiness,
                                                 QStringLiteral("Error getting printer state: "));
}

QCoro::Task<QList<QVariantMap>> DesktopPrinter::getAvailablePrinters() const {
    return call<QList<QVariantMap>>(_channel, DesktopPrinterChannel::getAvailablePrinters, {},
                                    &readMaps,
                                    QStringLiteral("Error getting available printers: "));
}

QCoro::Task<QList<QVariantMap>> DesktopPrinter::getBluetoothDevices() const {
    // The channel is copied into the frame before the await, so the coroutine does not read the
    // member after resuming.
    const MethodChannel channel = _channel;
    try {
        const QVariant answer =
            co_await channel.invokeMethod(DesktopPrinterChannel::getBluetoothDevices);
        QString raw;
        // QDebug writes the answer's debug form into raw, and noquote keeps strings unquoted.
        QDebug(&raw).noquote() << answer;
        printerLog(QStringLiteral("[DesktopPrinter] getBluetoothDevices raw result: ") + raw);
        // readMaps still throws on an answer that is not a list. That throw lands in the catch
        // below, which logs it and yields an empty list.
        const QList<QVariantMap> devices = readMaps(answer);
        printerLog(
            QStringLiteral("[DesktopPrinter] Found %1 Bluetooth devices").arg(devices.size()));
        co_return devices;
    } catch (...) {
        printerLog(QStringLiteral("[DesktopPrinter] Error getting Bluetooth devices: ") +
                   printerErrorText(std::current_exception()));
    }
    co_return QList<QVariantMap>();
}
