#pragma once

#include "core/printer/desktop_printer.h"

#include "platform/channel/method_call.h"
#include "platform/channel/method_result.h"
#include "runner/desktop_printer/desktop_printer_system.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <chrono>
#include <optional>

class MethodMessenger;
struct DirectUsbDevice;

// The native half of printing: answers the channel "vandrell_mobile/desktop_printer", over
// which the application lists printers, selects one (a CUPS queue, a directly attached USB
// printer or a Bluetooth printer), asks whether it is still there and sends raw bytes to it.
//
// Lives on the main thread; calls arrive and are answered there, exactly once each, and the
// selection is read and written there only. Everything that asks the print system or BlueZ
// (listings, lookups, checks of the selection, print jobs) runs on thread pools, each request
// within its own time limit; print jobs one at a time, in the order they were routed. At most
// one check of the selection runs at a time, and the status calls that come meanwhile share it.
// No call is ever answered with a channel error: failures are false, an empty list or null.
class DesktopPrinterPlugin final : public QObject {
    Q_OBJECT
public:
    // The names the application's printer client uses; declared once on its side.
    static constexpr const QString& channelName = DesktopPrinterChannel::name;
    static constexpr const QString& getAvailablePrintersMethod =
        DesktopPrinterChannel::getAvailablePrinters;
    static constexpr const QString& getDefaultPrinterMethod =
        DesktopPrinterChannel::getDefaultPrinter;
    static constexpr const QString& getBluetoothDevicesMethod =
        DesktopPrinterChannel::getBluetoothDevices;
    static constexpr const QString& connectBluetoothMethod =
        DesktopPrinterChannel::connectBluetooth;
    static constexpr const QString& connectMethod = DesktopPrinterChannel::connect;
    static constexpr const QString& printBytesMethod = DesktopPrinterChannel::printBytes;
    static constexpr const QString& printTextMethod = DesktopPrinterChannel::printText;
    static constexpr const QString& disconnectMethod = DesktopPrinterChannel::disconnect;
    static constexpr const QString& isConnectedMethod = DesktopPrinterChannel::isConnected;
    static constexpr const QString& getConnectedPrinterNameMethod =
        DesktopPrinterChannel::getConnectedPrinterName;
    static constexpr const QString& getPrinterStateMethod = DesktopPrinterChannel::getPrinterState;

    explicit DesktopPrinterPlugin(DesktopPrinterSystem system, QObject* parent = nullptr);
    // Ends what still runs (see shutdown) and leaves the channel.
    ~DesktopPrinterPlugin() override;
    DesktopPrinterPlugin(const DesktopPrinterPlugin&) = delete;
    DesktopPrinterPlugin& operator=(const DesktopPrinterPlugin&) = delete;

    // Answers the channel's calls on `messenger` from now on.
    void registerWith(MethodMessenger* messenger);

    // Dispatches one call by its method name; anything but the eleven names is not implemented.
    void handle(const MethodCall& call, const MethodResult& result);

    // For the end of the program: takes no new background work (such calls are answered with
    // their failure value at once), lets the print jobs already routed run for up to `grace`,
    // then ends the rest, killing their tools. Returns when nothing runs any more; every print
    // file is removed by then. Later calls do nothing.
    void shutdown(std::chrono::milliseconds grace);

    const DesktopPrinterSystem& system() const { return _system; }

private:
    using Clock = std::chrono::steady_clock;

    void _getAvailablePrinters(const MethodResult& result);
    void _getDefaultPrinter(const MethodResult& result);
    void _getBluetoothDevices(const MethodResult& result);
    void _connect(const QString& printerName, const std::optional<QString>& printerUri,
                  const MethodResult& result);
    void _connectBluetooth(const QString& address, const MethodResult& result);
    void _disconnectBluetooth();
    void _disconnect(const MethodResult& result);
    void _rfcommChannelClosed(const RfcommLink* channel);

    // What a check found of the selection.
    struct SelectionStatus {
        bool present = false; // still there; kept while the print system is not answering
        QString name;         // as the system lists it
        QString state;        // one of the channel's printer states
        QString message;      // the print system's own words, if any
    };
    enum class SelectionQuestion { isConnected, name, state };
    struct SelectionWaiter {
        SelectionQuestion question;
        MethodResult result;
        quint64 generation; // the selection asked about
    };
    struct FinishedCheck {
        quint64 generation;
        Clock::time_point endedAt;
        SelectionStatus status;
        QList<SelectionQuestion> answered;
    };
    // isConnected, getConnectedPrinterName and getPrinterState.
    void _askSelection(SelectionQuestion question, const MethodResult& result);
    static void _answerSelection(SelectionQuestion question, const MethodResult& result,
                                 const SelectionStatus& status);
    void _startCheck();
    void _checkEnded(quint64 generation, const SelectionStatus& status);
    // Background.
    SelectionStatus _checkQueue(const QString& queue) const;
    SelectionStatus _checkDevice(const QString& uri) const;

    void _printBytes(const QByteArray& bytes, const MethodResult& result);
    void _printText(const QString& text, const MethodResult& result);
    void _sendBytesViaBluetooth(const QByteArray& bytes, const MethodResult& result);
    void _printDirectUSB(const QByteArray& bytes, const QString& uri, const MethodResult& result);
    void _printToQueue(const QByteArray& bytes, const QString& queue, bool raw,
                       const MethodResult& result);
    // Writes the job's file, runs the tool on it within the print time limit, removes the file.
    // Print pool.
    bool _runPrintTool(const QByteArray& bytes, const QString& program, QStringList arguments,
                       const QMap<QString, QString>& environment) const;

    // The listing tool's output: nothing when it cannot start, runs too long (then
    // `timedOut` is set), or gives empty or non-UTF-8 output. Any thread.
    std::optional<QString> _runCommand(const QString& program, const QStringList& arguments,
                                       bool* timedOut) const;
    // None when the listing tool ran out of time: the print system is not answering.
    std::optional<QList<DirectUsbDevice>> _directUSBPrinters() const;

    // Runs `work` on `pool`, then `done` with its value on the main thread. After shutdown the
    // call is answered `fallback` at once instead.
    template <typename Work, typename Done>
    void _inBackground(QThreadPool& pool, const MethodResult& result, const QVariant& fallback,
                       Work work, Done done);

    const DesktopPrinterSystem _system;
    const QString _userName;
    const CancelFlag _listingCancel;
    const CancelFlag _printCancel;
    QPointer<MethodMessenger> _messenger;
    bool _closed = false;

    // The selection: at most one of a Bluetooth link, a direct device and a queue.
    QString _currentPrinterName;
    QString _currentPrinterURI;
    std::optional<BluetoothDeviceInfo> _btDevice;
    std::shared_ptr<RfcommLink> _btChannel;
    QString _btAddress;
    // Counts the calls that choose a selection, so that a Bluetooth lookup that ends after a
    // newer choice does not take the selection back.
    quint64 _selectionGeneration = 0;

    bool _checkRunning = false;
    QList<SelectionWaiter> _checkWaiters;
    std::optional<FinishedCheck> _lastCheck;

    QThreadPool _workPool;
    QThreadPool _printPool; // one thread: jobs never overlap and keep their order
};
