#pragma once

#include "runner/desktop_printer/desktop_printer_system.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <future>
#include <memory>
#include <mutex>
#include <optional>

// Stand-ins for the system parts of the desktop printer plug-in that these machines lack or
// that a test must steer: the queue list, the Bluetooth inventory and RFCOMM links.

class FakeQueues final : public PrintQueueLister {
public:
    // A scheduler holding these queues.
    static std::shared_ptr<FakeQueues> holding(QStringList names);
    void set(QStringList names, std::optional<QString> defaultName = std::nullopt);
    // The queue of this name (as set) reports this state from now on.
    void setState(PrintQueueState state);
    // A scheduler that stops answering: every request waits for `gate` (or its time limit, or
    // its cancel flag, whichever comes first) before it answers.
    void hangUntil(std::shared_future<void> gate);
    // The requests asked so far, and the most that ran at once.
    int requests() const;
    int mostAtOnce() const;

    std::optional<QStringList> queueNames(Duration limit, const CancelFlag& cancel) const override;
    std::optional<QString> defaultQueueName(Duration limit,
                                            const CancelFlag& cancel) const override;
    QueueLookup queue(const QString& name, Duration limit, const CancelFlag& cancel) const override;

private:
    // False when the request gave up before the scheduler answered.
    bool _answers(Duration limit, const CancelFlag& cancel) const;

    mutable std::mutex _mutex;
    QStringList _names;
    std::optional<QString> _default;
    QList<PrintQueueState> _states;
    std::optional<std::shared_future<void>> _gate;
    mutable int _requests = 0;
    mutable int _running = 0;
    mutable int _mostAtOnce = 0;
};

class FakeBluetoothInventory final : public BluetoothInventory {
public:
    void setPaired(QList<BluetoothDeviceInfo> devices);
    // Known to deviceWithAddress (paired devices are known too).
    void addKnown(BluetoothDeviceInfo device);
    // deviceWithAddress waits for `gate` before it answers.
    void holdLookupsUntil(std::shared_future<void> gate);

    QList<BluetoothDeviceInfo> pairedDevices() const override;
    std::optional<BluetoothDeviceInfo> deviceWithAddress(const QString& address) const override;

private:
    mutable std::mutex _mutex;
    QList<BluetoothDeviceInfo> _paired;
    QList<BluetoothDeviceInfo> _known;
    std::optional<std::shared_future<void>> _gate;
};

class FakeRfcommLink final : public RfcommLink {
public:
    explicit FakeRfcommLink(int mtu) : _mtu(mtu) {}

    // The write with this index (0 for the first) fails; -1 for none.
    void failWrite(int index);
    QList<QByteArray> chunks() const;
    int writeAttempts() const;
    bool isClosed() const;
    // The device goes away: the link reports itself closed.
    void simulateClosedByDevice();

    int mtu() const override { return _mtu; }
    bool writeSync(const QByteArray& chunk,
                   std::chrono::steady_clock::time_point deadline) override;
    void close() override;
    void setClosedHandler(std::function<void()> handler) override;

private:
    const int _mtu;
    mutable std::mutex _mutex;
    QList<QByteArray> _chunks;
    int _attempts = 0;
    int _failAt = -1;
    bool _closed = false;
    std::function<void()> _closedHandler;
};

class FakeRfcommTransport final : public RfcommTransport {
public:
    int mtu = 0;
    bool refuse = false;
    QList<std::shared_ptr<FakeRfcommLink>> opened;

    std::shared_ptr<RfcommLink> open(const BluetoothDeviceInfo& device) override;
};

// A folder with the fake CUPS tools of tests/runner/fake_tools: "tools/lp", "tools/lpinfo" and
// the backend "backend/usb"; "tmp/" takes the print files. Control and record files sit next
// to each tool (see the scripts).
class FakeCupsTools final {
public:
    FakeCupsTools();

    bool isValid() const { return _dir.isValid(); }
    QString toolsDir() const { return _dir.path() + QStringLiteral("/tools"); }
    QString backendDir() const { return _dir.path() + QStringLiteral("/backend"); }
    QString tempDir() const { return _dir.path() + QStringLiteral("/tmp"); }

    // A file beside the tools (or the backend, for names starting "backend.").
    QString path(const QString& name) const;
    void write(const QString& name, const QByteArray& content) const;
    QByteArray read(const QString& name) const;
    void remove(const QString& name) const;

    // The print files still in tempDir().
    QStringList leftoverPrintFiles() const;

    // A system with these tools, the real command runner and fresh fakes for the rest.
    DesktopPrinterSystem system(std::shared_ptr<FakeQueues> queues,
                                std::shared_ptr<FakeBluetoothInventory> bluetooth,
                                std::shared_ptr<FakeRfcommTransport> rfcomm) const;
    // The same, with Bluetooth parts that know no device.
    DesktopPrinterSystem system(std::shared_ptr<FakeQueues> queues) const;

private:
    QTemporaryDir _dir;
};
