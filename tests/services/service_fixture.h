/*
 * Builds a test provider container whose offline store lives in a temporary directory, whose
 * backend client points at a loopback HTTP server or at any URL given, and whose connectivity
 * monitor and order sync service are doubles the test drives and inspects. A test calls start()
 * first, then optionally signIn(), scripts answers with answer() or answerOnce(), reads through
 * store(), cache() and the other accessors, and calls stop() last. The accessors dereference the
 * container, so they work only between start() and stop(). start() may run again after stop(), and
 * each run opens a fresh database file.
 */
#pragma once

// A provider container for the connected-mode services: a real store file, the backend client
// pointed at a loopback server (or at a closed port), and a connectivity monitor the test sets.

#include <chrono>
#include <memory>

#include <QCoro/QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QTemporaryDir>

#include "core/network/api_client.h"
#include "core/network/connectivity.h"
#include "core/storage/offline_order_store.h"
#include "core/storage/offline_resource_cache.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "platform/sql/sql_database.h"
#include "support/closed_port.h"
#include "support/loopback_http_server.h"
#include "support/offline_test_setup.h"
#include "support/task_runner.h"

// Each connectivity check returns `results`, or throws when `fails` is set, so a test can script a
// known connection or a failing check.
class FakeConnectivityMonitor final : public ConnectivityMonitor {
public:
    QList<ConnectionKind> results{ConnectionKind::wifi};
    bool fails = false;

    QCoro::Task<QList<ConnectionKind>> checkConnectivity() override {
        if (fails) {
            throw std::runtime_error("no connectivity backend");
        }
        co_return results;
    }
    // Changes the answer of later checks and also emits connectivityChanged with the same list, so
    // listeners see the change without polling.
    void set(const QList<ConnectionKind>& next) {
        results = next;
        Q_EMIT connectivityChanged(next);
    }
};

// Stands in for the sync service: counts the runs the order service starts, sends nothing.
class CountingSyncService final : public OfflineOrderSyncService {
public:
    using OfflineOrderSyncService::OfflineOrderSyncService;
    int runs = 0;
    QCoro::Task<void> syncPendingOrders() override {
        ++runs;
        co_return;
    }
};

// As with QJsonDocument, invalid text or a top level that is not an object gives an empty object
// here, not a parse error.
inline QJsonObject jsonObject(const QByteArray& text) {
    return QJsonDocument::fromJson(text).object();
}
inline QJsonArray jsonArray(const QByteArray& text) {
    return QJsonDocument::fromJson(text).array();
}
// Each array element becomes an object, and an element that is not an object becomes an empty one
// rather than being dropped, so the count matches the array's length.
inline QList<QJsonObject> objects(const QByteArray& text) {
    QList<QJsonObject> list;
    for (const QJsonValue& v : jsonArray(text)) {
        list.append(v.toObject());
    }
    return list;
}

// Lets queued work (the deferred follow-ups) run.
inline void settle(std::chrono::milliseconds time = std::chrono::milliseconds(20)) {
    // Waits on a QCoro sleep of `time`, 20 ms unless given, so deferred work due within that span
    // runs before the test continues.
    runTask(QCoro::sleepFor(time));
}

class ServiceFixture {
public:
    QTemporaryDir dir;
    std::unique_ptr<LoopbackHttpServer> server;
    std::shared_ptr<FakeConnectivityMonitor> monitor;
    // Set only when the container first builds the sync service provider, so it stays null until
    // something reads that provider.
    std::shared_ptr<CountingSyncService> sync;
    std::unique_ptr<ProviderContainer> container;

    // `backend`: the loopback server when empty. `timeout`: every phase of the shared client.
    void start(QUrl backend = QUrl(),
               std::chrono::milliseconds timeout = std::chrono::milliseconds(15000),
               std::vector<Override> extra = {}) {
        server = std::make_unique<LoopbackHttpServer>();
        monitor = std::make_shared<FakeConnectivityMonitor>();
        // A default-constructed QUrl is invalid, so a call with no backend reaches the loopback
        // server just created.
        const QUrl endpoint = backend.isValid() ? backend : server->baseUrl();
        // The counter gives each start its own file, offline1.db, then offline2.db and so on, so a
        // restart inside one test never reopens the earlier store.
        std::vector<Override> overrides =
            offlineTestOverrides(dir.filePath(QStringLiteral("offline%1.db").arg(++_files)));
        overrides.push_back(ApiClient::provider.overrideWith([endpoint, timeout](Ref) {
            ApiClientOptions options;
            options.endpoint = endpoint.toString();
            options.frontendOrigin = QStringLiteral("https://front.example.test");
            options.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
            options.connectTimeout = timeout;
            options.sendTimeout = timeout;
            options.receiveTimeout = timeout;
            return std::make_shared<ApiClient>(options);
        }));
        // The provider hands out the same object the fixture keeps in `monitor`, so setOffline()
        // reaches what the services see.
        std::shared_ptr<FakeConnectivityMonitor> fake = monitor;
        overrides.push_back(connectivityMonitorProvider.overrideWith(
            [fake](Ref) { return std::shared_ptr<ConnectivityMonitor>(fake); }));
        sync.reset();
        // The lambda writes through a pointer to this fixture's member, so the fixture must
        // outlive the container; stop() resets the container before `sync`.
        std::shared_ptr<CountingSyncService>* syncSlot = &sync;
        overrides.push_back(offlineOrderSyncServiceProvider.overrideWith([syncSlot](Ref ref) {
            auto service = std::make_shared<CountingSyncService>(ref);
            *syncSlot = service;
            return std::shared_ptr<OfflineOrderSyncService>(service);
        }));
        for (Override& o : extra) {
            overrides.push_back(std::move(o));
        }
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    void stop() {
        if (container) {
            // Settling lets pending deferred work finish first. The store is read from the
            // container, so it must be closed before the container is reset.
            settle();
            runTask(store()->close());
            container.reset();
        }
        // These run even without a container, so stop() may be called twice or before any start.
        sync.reset();
        server.reset();
    }

    void signIn() { authStateProvider.set(*container, offlineTestUser()); }
    // Goes through the monitor's set(), so a change signal fires as well as later checks changing.
    void setOffline(bool offline) {
        monitor->set(offline ? QList<ConnectionKind>{ConnectionKind::none}
                             : QList<ConnectionKind>{ConnectionKind::wifi});
    }

    std::shared_ptr<OfflineOrderStore> store() {
        return container->read(offlineOrderStoreProvider);
    }
    std::shared_ptr<OfflineResourceCacheService> cache() {
        return container->read(offlineResourceCacheServiceProvider);
    }
    std::shared_ptr<SqlDatabase> database() { return runTask(store()->database()); }

    // Reads the cached value back unchanged through an identity conversion; it is empty when no
    // entry exists for that key and scope.
    std::optional<QJsonValue> cached(const QString& key, bool branchScoped = true) {
        return runTask(cache()->getCachedResource<QJsonValue>([](const QJsonValue& v) { return v; },
                                                              key, branchScoped));
    }
    void putCached(const QString& key, const QJsonValue& value, bool branchScoped = true) {
        runTask(cache()->cacheResource(value, key, branchScoped));
    }
    QList<OfflineQueuedMutation> mutations() { return runTask(store()->getActiveMutations()); }
    QList<OfflineQueuedOrder> queuedOrders() { return runTask(store()->getPendingOrders()); }

    // Answers `method path` under "/api" with a JSON body.
    void answer(const QByteArray& method, const QByteArray& path, const QByteArray& json,
                int status = 200) {
        // Registers the answer with server->on, while answerOnce enqueues it; tests here register
        // the same route again to change its answer.
        server->on(method, "/api" + path, ScriptedResponse::json(status, json));
    }
    void answerOnce(const QByteArray& method, const QByteArray& path, const QByteArray& json,
                    int status = 200) {
        server->enqueue(method, "/api" + path, ScriptedResponse::json(status, json));
    }
    QList<RecordedRequest> requests(const QByteArray& method, const QByteArray& path) const {
        return server->requests(method, "/api" + path);
    }

private:
    int _files = 0;
};
