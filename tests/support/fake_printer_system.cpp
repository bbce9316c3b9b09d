#include "support/fake_printer_system.h"

#include "runner/desktop_printer/process_command_runner.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>

std::shared_ptr<FakeQueues> FakeQueues::holding(QStringList names) {
    auto queues = std::make_shared<FakeQueues>();
    queues->set(std::move(names));
    return queues;
}

void FakeQueues::set(QStringList names, std::optional<QString> defaultName) {
    std::lock_guard lock(_mutex);
    _names = std::move(names);
    _default = std::move(defaultName);
}

void FakeQueues::setState(PrintQueueState state) {
    std::lock_guard lock(_mutex);
    // Replaces any earlier state for the same name, so the last call wins; names match exactly
    // here, unlike the case-insensitive lookup in queue().
    _states.removeIf([&state](const PrintQueueState& s) { return s.name == state.name; });
    _states.append(std::move(state));
}

void FakeQueues::hangUntil(std::shared_future<void> gate) {
    std::lock_guard lock(_mutex);
    _gate = std::move(gate);
}

int FakeQueues::requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

int FakeQueues::mostAtOnce() const {
    std::lock_guard lock(_mutex);
    return _mostAtOnce;
}

// When a gate is set, polls it every 10 ms until it is ready, the cancel flag is set or limit has
// passed. The gate is copied under the lock and waited on outside it, so other requests and the
// test's setters are not blocked meanwhile.
bool FakeQueues::_answers(Duration limit, const CancelFlag& cancel) const {
    std::optional<std::shared_future<void>> gate;
    {
        std::lock_guard lock(_mutex);
        ++_requests;
        // _running rises before the wait and falls after it: two requests waiting on the same gate
        // make _mostAtOnce 2.
        _mostAtOnce = std::max(_mostAtOnce, ++_running);
        gate = _gate;
    }
    bool answered = true;
    if (gate) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (gate->wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            // An empty cancel flag never cancels; only the deadline can end the wait then.
            if ((cancel && cancel->load()) || std::chrono::steady_clock::now() >= deadline) {
                answered = false;
                break;
            }
        }
    }
    // Reached on both outcomes, so a request that gave up no longer counts as running.
    std::lock_guard lock(_mutex);
    --_running;
    return answered;
}

std::optional<QStringList> FakeQueues::queueNames(Duration limit, const CancelFlag& cancel) const {
    if (!_answers(limit, cancel)) {
        return std::nullopt;
    }
    std::lock_guard lock(_mutex);
    return _names;
}

std::optional<QString> FakeQueues::defaultQueueName(Duration limit,
                                                    const CancelFlag& cancel) const {
    if (!_answers(limit, cancel)) {
        return std::nullopt;
    }
    std::lock_guard lock(_mutex);
    return _default;
}

QueueLookup FakeQueues::queue(const QString& name, Duration limit, const CancelFlag& cancel) const {
    QueueLookup lookup;
    // When no listed name matches, the lookup goes back as it was default-constructed.
    if (!_answers(limit, cancel)) {
        lookup.outcome = QueueLookup::Outcome::notAnswering;
        return lookup;
    }
    std::lock_guard lock(_mutex);
    for (const QString& queue : _names) {
        // Matched ignoring case, but reported with the spelling given to set(): asking for
        // "office" while "Office" is listed yields the name "Office".
        if (queue.compare(name, Qt::CaseInsensitive) == 0) {
            lookup.outcome = QueueLookup::Outcome::found;
            lookup.queue.name = queue;
            // A state set for this exact name replaces the bare name; if several were set,
            // setState keeps only the last.
            for (const PrintQueueState& state : _states) {
                if (state.name == queue) {
                    lookup.queue = state;
                }
            }
            break;
        }
    }
    return lookup;
}

void FakeBluetoothInventory::setPaired(QList<BluetoothDeviceInfo> devices) {
    std::lock_guard lock(_mutex);
    _paired = std::move(devices);
}

void FakeBluetoothInventory::addKnown(BluetoothDeviceInfo device) {
    std::lock_guard lock(_mutex);
    _known.append(std::move(device));
}

void FakeBluetoothInventory::holdLookupsUntil(std::shared_future<void> gate) {
    std::lock_guard lock(_mutex);
    _gate = std::move(gate);
}

QList<BluetoothDeviceInfo> FakeBluetoothInventory::pairedDevices() const {
    std::lock_guard lock(_mutex);
    return _paired;
}

std::optional<BluetoothDeviceInfo>
FakeBluetoothInventory::deviceWithAddress(const QString& address) const {
    std::optional<std::shared_future<void>> gate;
    {
        std::lock_guard lock(_mutex);
        gate = _gate;
    }
    if (gate) {
        // Waited on outside the lock and with no time limit: lookups block until the test makes
        // the gate ready.
        gate->wait();
    }
    std::lock_guard lock(_mutex);
    // Paired devices are searched before known ones, so for an address in both lists the paired
    // entry is returned; addresses match ignoring case.
    for (const QList<BluetoothDeviceInfo>* list : {&_paired, &_known}) {
        for (const BluetoothDeviceInfo& device : *list) {
            if (device.address.compare(address, Qt::CaseInsensitive) == 0) {
                return device;
            }
        }
    }
    return std::nullopt;
}

void FakeRfcommLink::failWrite(int index) {
    std::lock_guard lock(_mutex);
    _failAt = index;
}

QList<QByteArray> FakeRfcommLink::chunks() const {
    std::lock_guard lock(_mutex);
    return _chunks;
}

int FakeRfcommLink::writeAttempts() const {
    std::lock_guard lock(_mutex);
    return _attempts;
}

bool FakeRfcommLink::isClosed() const {
    std::lock_guard lock(_mutex);
    return _closed;
}

void FakeRfcommLink::simulateClosedByDevice() {
    std::function<void()> handler;
    {
        std::lock_guard lock(_mutex);
        _closed = true;
        // The handler is taken out under the lock and called after the lock is released, so a
        // handler that calls back into the link (close, isClosed) does not block on the mutex;
        // exchange also makes it run at most once.
        handler = std::exchange(_closedHandler, nullptr);
    }
    if (handler) {
        handler();
    }
}

bool FakeRfcommLink::writeSync(const QByteArray& chunk, std::chrono::steady_clock::time_point) {
    std::lock_guard lock(_mutex);
    // Every call counts as an attempt, failed ones included: failWrite(1) makes the second call
    // fail, and writeAttempts() then reports 2. The deadline is not looked at.
    const int index = _attempts++;
    // A failed write records no chunk; later writes succeed again unless the link is closed.
    if (_closed || index == _failAt) {
        return false;
    }
    _chunks.append(chunk);
    return true;
}

void FakeRfcommLink::close() {
    std::lock_guard lock(_mutex);
    _closed = true;
    // Dropping the handler means that a later simulateClosedByDevice finds none, so a close from
    // the program's side is never reported back as a close by the device.
    _closedHandler = nullptr;
}

void FakeRfcommLink::setClosedHandler(std::function<void()> handler) {
    std::lock_guard lock(_mutex);
    _closedHandler = std::move(handler);
}

std::shared_ptr<RfcommLink> FakeRfcommTransport::open(const BluetoothDeviceInfo&) {
    if (refuse) {
        return nullptr;
    }
    // Each link takes the transport's current mtu and is kept in opened, so a test can look at its
    // writes after the program has let it go.
    auto link = std::make_shared<FakeRfcommLink>(mtu);
    opened.append(link);
    return link;
}

namespace {

QString fakeToolsSource() {
    return testSourceDir() + QStringLiteral("/runner/fake_tools/");
}

void installScript(const QString& from, const QString& to) {
    // The permissions come to rwxr-xr-x, so the command runner can start the copied script as a
    // program.
    QFile::copy(from, to);
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther);
}

} // namespace

// The folders sit inside the temporary directory, which goes with the object; the fake backend is
// installed under the name usb.
FakeCupsTools::FakeCupsTools() {
    QDir root(_dir.path());
    root.mkpath(QStringLiteral("tools"));
    root.mkpath(QStringLiteral("backend"));
    root.mkpath(QStringLiteral("tmp"));
    const QString source = fakeToolsSource();
    installScript(source + QStringLiteral("lp"), toolsDir() + QStringLiteral("/lp"));
    installScript(source + QStringLiteral("lpinfo"), toolsDir() + QStringLiteral("/lpinfo"));
    installScript(source + QStringLiteral("backend"), backendDir() + QStringLiteral("/usb"));
}

QString FakeCupsTools::path(const QString& name) const {
    // A name starting "backend." resolves inside backendDir(), any other name inside toolsDir():
    // "backend.x" gives backendDir()/backend.x.
    const QString& dir = name.startsWith(QStringLiteral("backend.")) ? backendDir() : toolsDir();
    return dir + u'/' + name;
}

void FakeCupsTools::write(const QString& name, const QByteArray& content) const {
    QFile file(path(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(content);
    }
}

QByteArray FakeCupsTools::read(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void FakeCupsTools::remove(const QString& name) const {
    QFile::remove(path(name));
}

QStringList FakeCupsTools::leftoverPrintFiles() const {
    // Only files whose names begin escpos_print_ are counted; folders are left out.
    return QDir(tempDir()).entryList({QStringLiteral("escpos_print_*")}, QDir::Files);
}

DesktopPrinterSystem FakeCupsTools::system(std::shared_ptr<FakeQueues> queues,
                                           std::shared_ptr<FakeBluetoothInventory> bluetooth,
                                           std::shared_ptr<FakeRfcommTransport> rfcomm) const {
    DesktopPrinterSystem system;
    system.queues = std::move(queues);
    // The real process runner starts the fake scripts as separate processes, the way the plug-in
    // starts the real tools.
    system.commands = std::make_shared<ProcessCommandRunner>();
    system.bluetooth = std::move(bluetooth);
    system.rfcomm = std::move(rfcomm);
    system.lpinfoProgram = toolsDir() + QStringLiteral("/lpinfo");
    system.lpProgram = toolsDir() + QStringLiteral("/lp");
    system.backendDirectory = backendDir();
    system.temporaryDirectory = tempDir();
    return system;
}

// The Bluetooth fakes start with no devices, and the transport starts with mtu 0 and does not
// refuse links.
DesktopPrinterSystem FakeCupsTools::system(std::shared_ptr<FakeQueues> queues) const {
    return system(std::move(queues), std::make_shared<FakeBluetoothInventory>(),
                  std::make_shared<FakeRfcommTransport>());
}
