#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "core/printer/printer_models.h"
#include "platform/channel/method_channel.h"

// The desktop printer channel between the application and the program's printer plug-in:
// its name, method names and argument keys, shared by both sides.
namespace DesktopPrinterChannel {
inline const QString name = QStringLiteral("vandrell_mobile/desktop_printer");

inline const QString getAvailablePrinters = QStringLiteral("getAvailablePrinters");
inline const QString getDefaultPrinter = QStringLiteral("getDefaultPrinter");
inline const QString getBluetoothDevices = QStringLiteral("getBluetoothDevices");
inline const QString connectBluetooth = QStringLiteral("connectBluetooth");
inline const QString connect = QStringLiteral("connect");
inline const QString printBytes = QStringLiteral("printBytes");
inline const QString printText = QStringLiteral("printText");
inline const QString disconnect = QStringLiteral("disconnect");
inline const QString isConnected = QStringLiteral("isConnected");
inline const QString getConnectedPrinterName = QStringLiteral("getConnectedPrinterName");
// Whether the selected printer can print now: a map of `keyState` (one of the states below) and,
// when the print system gave one, `keyMessage` (its own words); null with nothing selected.
inline const QString getPrinterState = QStringLiteral("getPrinterState");

inline const QString argAddress = QStringLiteral("address");
inline const QString argPrinterName = QStringLiteral("printerName");
inline const QString argPrinterUri = QStringLiteral("printerUri");
inline const QString argData = QStringLiteral("data");
inline const QString argText = QStringLiteral("text");

inline const QString keyState = QStringLiteral("state");
inline const QString keyMessage = QStringLiteral("message");
inline const QString stateReady = QStringLiteral("ready");
// The queue keeps new jobs but prints none until it is started again.
inline const QString stateStopped = QStringLiteral("stopped");
// The queue refuses new jobs.
inline const QString stateRejecting = QStringLiteral("rejecting");
// The print system did not answer within its time limit; the selection is kept.
inline const QString stateNotAnswering = QStringLiteral("notAnswering");
} // namespace DesktopPrinterChannel

// The application's client of the desktop printer channel. Stateless: every operation is one
// method call, and no operation fails; a failure of any kind (error answer, no plug-in, an
// answer of the wrong type) is logged and replaced by false, none or an empty list.
// Use on the main thread; several calls may be in flight at once.
class DesktopPrinter final {
public:
    // Without a messenger the channel uses the default messenger at the time of each call.
    explicit DesktopPrinter(MethodMessenger* messenger = nullptr);

    // `printerUri` travels as null when there is none.
    QCoro::Task<bool> connect(QString printerName, std::optional<QString> printerUri) const;
    QCoro::Task<bool> connectBluetooth(QString address) const;
    // No transport exists for directly addressed USB printers: always false, no call.
    QCoro::Task<bool> connectUsb(QString address) const;
    QCoro::Task<bool> disconnect() const;
    QCoro::Task<bool> printBytes(QByteArray data) const;
    QCoro::Task<bool> isConnected() const;
    QCoro::Task<std::optional<QString>> getConnectedPrinterName() const;
    // None when nothing is selected (or the plug-in cannot say); a state this client does not
    // know counts as ready.
    QCoro::Task<std::optional<PrinterReadiness>> getPrinterState() const;
    // The map entries of the answer, in order; other entries are left out.
    QCoro::Task<QList<QVariantMap>> getAvailablePrinters() const;
    QCoro::Task<QList<QVariantMap>> getBluetoothDevices() const;

private:
    MethodChannel _channel;
};
