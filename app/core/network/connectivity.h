#pragma once

#include <chrono>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include "platform/providers/provider_container.h"

enum class AppConnectivityStatus { online, offline, unknown };

// A kind of link the connectivity monitor reports; `none` means no connection.
enum class ConnectionKind { none, wifi, ethernet, mobile, bluetooth, vpn, other };

// True when the list is empty or holds only `none`.
bool isOfflineResults(const QList<ConnectionKind>& results);

// One reading of the connectivity monitor; never `unknown`.
class ConnectivitySnapshot {
public:
    static ConnectivitySnapshot fromResults(const QList<ConnectionKind>& results);

    const QList<ConnectionKind>& results() const { return _results; }
    bool isOffline() const { return isOfflineResults(_results); }
    AppConnectivityStatus status() const {
        return isOffline() ? AppConnectivityStatus::offline : AppConnectivityStatus::online;
    }

private:
    QList<ConnectionKind> _results;
};

// The platform's network connectivity monitor.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The current connection kinds; throws when the monitor cannot tell.
    virtual QCoro::Task<QList<ConnectionKind>> checkConnectivity() = 0;
    // How long after it is made a stream should wait before its first check; none unless the
    // monitor's first check is slow enough to hold up the window's first frame.
    virtual std::chrono::milliseconds firstCheckDelay() const { return {}; }
Q_SIGNALS:
    void connectivityChanged(const QList<ConnectionKind>& results);
    void failed(const QString& error);
};

// The monitor over QNetworkInformation (reachability and transport medium). Its backend is a
// plug-in that takes a while to load: the first check loads it, and a stream makes that check
// once the window has had time to show.
class SystemConnectivityMonitor final : public ConnectivityMonitor {
    Q_OBJECT
public:
    using ConnectivityMonitor::ConnectivityMonitor;
    QCoro::Task<QList<ConnectionKind>> checkConnectivity() override;
    std::chrono::milliseconds firstCheckDelay() const override;

private:
    void _loadBackend();

    bool _tried = false;
    bool _loaded = false;
};

struct ConnectivityStreamState {
    std::optional<ConnectivitySnapshot> snapshot; // none until the first reading
    std::optional<QString> error;                 // set once the monitor failed; the stream ends
};

// Turns the monitor's readings into snapshots: the first check (after the monitor's
// firstCheckDelay), then every change, until the monitor fails (then it stops listening for
// good).
class ConnectivityStream final : public Notifier<ConnectivityStreamState> {
public:
    explicit ConnectivityStream(std::shared_ptr<ConnectivityMonitor> monitor);
    ~ConnectivityStream() override;

private:
    static QCoro::Task<> start(QPointer<ConnectivityStream> self,
                               std::shared_ptr<ConnectivityMonitor> monitor);
    void emitResults(const QList<ConnectionKind>& results);
    void fail(const QString& error);

    std::shared_ptr<ConnectivityMonitor> _monitor;
};

extern const ServiceProvider<ConnectivityMonitor> connectivityMonitorProvider;

extern const NotifierProvider<ConnectivityStream> connectivitySnapshotProvider;

extern const Provider<AppConnectivityStatus> connectivityStatusProvider;
