#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The system parts the desktop printer plug-in talks to, each behind a small interface so that
// tests can stand in for it. The real ones are built by DesktopPrinterSystem::platform().

// Set from another thread to end a running command or request early.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// One print queue as the print system reports it.
struct PrintQueueState {
    QString name;              // as the system spells it
    bool acceptingJobs = true; // false: new jobs are refused
    bool stopped = false;      // jobs are kept but not printed until the queue is started again
    QString message;           // the system's own words on the state; may be empty
};

// What the print system said of one queue.
struct QueueLookup {
    enum class Outcome { found, missing, notAnswering };
    Outcome outcome = Outcome::missing;
    PrintQueueState queue; // when found
};

// The system's print queues. Every call makes one small request and waits for the answer at
// most `limit`, or until `cancel` is set: the print system is then not answering. A system that
// cannot be reached at all (no scheduler, no client library) answers at once, with nothing.
// Any thread.
class PrintQueueLister {
public:
    using Duration = std::chrono::milliseconds;

    virtual ~PrintQueueLister() = default;
    // Queue names in the system's order; none when the system did not answer.
    virtual std::optional<QStringList> queueNames(Duration limit,
                                                  const CancelFlag& cancel) const = 0;
    // The default queue; none when there is none or the system did not answer.
    virtual std::optional<QString> defaultQueueName(Duration limit,
                                                    const CancelFlag& cancel) const = 0;
    // The queue of this name, compared without case.
    virtual QueueLookup queue(const QString& name, Duration limit,
                              const CancelFlag& cancel) const = 0;
};

struct CommandRequest {
    QString program;
    QStringList arguments;
    // Added to (or replacing in) the program's inherited environment.
    QMap<QString, QString> environment;
    std::chrono::milliseconds timeLimit{5000};
    // True: standard output is collected and standard error discarded. False: both are the
    // program's own (inherited). Standard input is always closed.
    bool captureOutput = false;
};

struct CommandOutcome {
    enum class End { FailedToStart, Exited, Crashed, TimedOut, Cancelled };
    End end = End::FailedToStart;
    int exitCode = -1;
    QByteArray output; // standard output, when it was collected

    bool succeeded() const { return end == End::Exited && exitCode == 0; }
};

// Runs external programs with an argument list, never through a shell.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // Blocks until the program ends, its time limit passes or `cancel` is set; a program that
    // does not end in time is killed together with everything it started. Any thread.
    virtual CommandOutcome run(const CommandRequest& request, const CancelFlag& cancel) const = 0;
};

// A Bluetooth device as the system knows it.
struct BluetoothDeviceInfo {
    QString address;               // "AA:BB:CC:DD:EE:FF"; empty when unknown
    QString name;                  // null when the device has none
    int majorClass = -1;           // major class of its class of device; -1 when unknown
    bool hasRfcommService = false; // a service it is known to offer runs over RFCOMM
};

// The devices the system already knows; never starts an inquiry or a service discovery.
class BluetoothInventory {
public:
    virtual ~BluetoothInventory() = default;
    // Paired devices in the system's order. Any thread.
    virtual QList<BluetoothDeviceInfo> pairedDevices() const = 0;
    // The device with this address text, or nothing for a text that names no device.
    // Any thread.
    virtual std::optional<BluetoothDeviceInfo> deviceWithAddress(const QString& address) const = 0;
};

// One RFCOMM channel to a device. Shared between the plug-in and the jobs writing to it.
class RfcommLink {
public:
    virtual ~RfcommLink() = default;
    // The channel's MTU; 0 when unknown. Any thread.
    virtual int mtu() const = 0;
    // Writes all of `chunk` before returning; false on any failure, also when the link is or
    // becomes closed, or the deadline passes first. Any thread.
    virtual bool writeSync(const QByteArray& chunk,
                           std::chrono::steady_clock::time_point deadline) = 0;
    // Closes the channel. Main thread. The closed handler is not called for it.
    virtual void close() = 0;
    // Called on the main thread when the channel closes on its own (the device went away or
    // the opening failed after it was started). Main thread.
    virtual void setClosedHandler(std::function<void()> handler) = 0;
};

// Opens RFCOMM channels. Main thread.
class RfcommTransport {
public:
    virtual ~RfcommTransport() = default;
    // Starts opening a channel to the device and gives the channel at once, or nullptr when
    // the opening cannot be started. The opening may still fail later: the link then reports
    // itself closed.
    virtual std::shared_ptr<RfcommLink> open(const BluetoothDeviceInfo& device) = 0;
};
