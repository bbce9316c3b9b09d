/*
 * Turns the platform's network state into lists of connection kinds and exposes them through
 * providers. SystemConnectivityMonitor loads the QNetworkInformation backend on its first check,
 * then emits a fresh reading on each reachability or medium change. ConnectivityStream runs that
 * first check after the monitor's delay and stores each reading as a snapshot. Once a failure is
 * recorded, it disconnects from the monitor. connectivityStatusProvider reduces the stream's state
 * to online, offline or unknown.
 */
#include "core/network/connectivity.h"

#include <algorithm>
#include <stdexcept>

#include <QNetworkInformation>
#include <QTimer>

bool isOfflineResults(const QList<ConnectionKind>& results) {
    return std::all_of(results.begin(), results.end(),
                       [](ConnectionKind kind) { return kind == ConnectionKind::none; });
}

ConnectivitySnapshot ConnectivitySnapshot::fromResults(const QList<ConnectionKind>& results) {
    ConnectivitySnapshot snapshot;
    // The copy and detach leave the snapshot with list storage that is not shared with the
    // caller's list.
    snapshot._results = QList<ConnectionKind>(results.begin(), results.end()); // own copy
    snapshot._results.detach();
    return snapshot;
}

namespace {

std::optional<QList<ConnectionKind>> readInformation(const QNetworkInformation& info) {
    // Unknown reachability gives no reading. Disconnected becomes a single none. Any other
    // reachability level falls through and is read from the transport medium.
    switch (info.reachability()) {
    case QNetworkInformation::Reachability::Unknown:
        return std::nullopt;
    case QNetworkInformation::Reachability::Disconnected:
        return QList<ConnectionKind>{ConnectionKind::none};
    default:
        break;
    }
    switch (info.transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return QList<ConnectionKind>{ConnectionKind::ethernet};
    case QNetworkInformation::TransportMedium::WiFi:
        return QList<ConnectionKind>{ConnectionKind::wifi};
    case QNetworkInformation::TransportMedium::Cellular:
        return QList<ConnectionKind>{ConnectionKind::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return QList<ConnectionKind>{ConnectionKind::bluetooth};
    // An unrecognised medium still counts as a connection (other), so the status stays online.
    default:
        return QList<ConnectionKind>{ConnectionKind::other};
    }
}

} // namespace

QCoro::Task<QList<ConnectionKind>> SystemConnectivityMonitor::checkConnectivity() {
    // Only the first call loads the backend. Later checks reuse the result, including a failed
    // load.
    _loadBackend();
    if (!_loaded) {
        throw std::runtime_error("No network information backend is available.");
    }
    auto results = readInformation(*QNetworkInformation::instance());
    // Unknown reachability makes the check throw. A stream records this as a failure and stops
    // listening.
    if (!results) {
        throw std::runtime_error("The network state is unknown.");
    }
    co_return *results;
}

std::chrono::milliseconds SystemConnectivityMonitor::firstCheckDelay() const {
    // The delay is 400 ms until the backend has been tried and 0 after, so a stream made later
    // checks at once.
    return std::chrono::milliseconds(_tried ? 0 : 400);
}

void SystemConnectivityMonitor::_loadBackend() {
    if (_tried) {
        return;
    }
    // _tried is set before loading, so a failed load is never retried.
    _tried = true;
    _loaded = QNetworkInformation::loadDefaultBackend();
    if (!_loaded) {
        return;
    }
    auto* info = QNetworkInformation::instance();
    // A change into Unknown reachability emits nothing, so the last snapshot stays in place.
    auto announce = [this, info] {
        if (auto results = readInformation(*info)) {
            Q_EMIT connectivityChanged(*results);
        }
    };
    connect(info, &QNetworkInformation::reachabilityChanged, this, announce);
    connect(info, &QNetworkInformation::transportMediumChanged, this, announce);
}

ConnectivityStream::ConnectivityStream(std::shared_ptr<ConnectivityMonitor> monitor)
    : _monitor(std::move(monitor)) {
    const std::chrono::milliseconds delay = _monitor->firstCheckDelay();
    // With no delay, the check starts inside the constructor. Otherwise the single-shot timer uses
    // this stream as its context, so it does not fire once the stream is destroyed.
    if (delay.count() <= 0) {
        start(QPointer<ConnectivityStream>(this), _monitor);
        return;
    }
    QTimer::singleShot(delay, this,
                       [this] { start(QPointer<ConnectivityStream>(this), _monitor); });
}

ConnectivityStream::~ConnectivityStream() {
    if (_monitor) {
        // This removes the connections start() made with this stream as receiver. The shared
        // monitor can outlive any one stream.
        QObject::disconnect(_monitor.get(), nullptr, this, nullptr);
    }
}

// start is static and takes a guarded pointer plus its own monitor reference because the coroutine
// can resume after the stream is destroyed. self is checked again after the await.
QCoro::Task<> ConnectivityStream::start(QPointer<ConnectivityStream> self,
                                        std::shared_ptr<ConnectivityMonitor> monitor) {
    QList<ConnectionKind> first;
    try {
        first = co_await monitor->checkConnectivity();
    } catch (const std::exception& e) {
        if (self) {
            self->fail(QString::fromUtf8(e.what()));
        }
        co_return;
    }
    // The stream may have been destroyed while the check was running.
    if (!self) {
        co_return;
    }
    // Changes are only subscribed to after a successful first reading. A failed first check leaves
    // the stream with no connections at all.
    self->emitResults(first);
    connect(
        monitor.get(), &ConnectivityMonitor::connectivityChanged, self.data(),
        [raw = self.data()](const QList<ConnectionKind>& results) { raw->emitResults(results); });
    connect(monitor.get(), &ConnectivityMonitor::failed, self.data(),
            [raw = self.data()](const QString& error) { raw->fail(error); });
}

void ConnectivityStream::emitResults(const QList<ConnectionKind>& results) {
    // Once an error is set, readings are ignored, so the state keeps its error permanently.
    if (state().error) {
        return;
    }
    setState(ConnectivityStreamState{ConnectivitySnapshot::fromResults(results), std::nullopt});
}

void ConnectivityStream::fail(const QString& error) {
    QObject::disconnect(_monitor.get(), nullptr, this, nullptr);
    // The last good snapshot is kept beside the error. connectivityStatusProvider still reports
    // unknown for this state.
    setState(ConnectivityStreamState{state().snapshot, error});
}

const ServiceProvider<ConnectivityMonitor> connectivityMonitorProvider{
    "connectivityMonitorProvider",
    [](Ref) { return std::shared_ptr<ConnectivityMonitor>(new SystemConnectivityMonitor()); }};
const NotifierProvider<ConnectivityStream> connectivitySnapshotProvider{
    "connectivitySnapshotProvider", [](Ref ref) {
        return std::make_shared<ConnectivityStream>(ref.read(connectivityMonitorProvider));
    }};
const Provider<AppConnectivityStatus> connectivityStatusProvider{
    "connectivityStatusProvider", [](Ref ref) {
        const auto& state = ref.watch(connectivitySnapshotProvider)->state();
        // Before the first reading, or after any failure, the status is unknown.
        if (state.error || !state.snapshot) {
            return AppConnectivityStatus::unknown;
        }
        return state.snapshot->status();
    }};
