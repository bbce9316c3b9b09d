/*
 * Tests the offline resource cache service, the offline mutation queue, the pending-count
 * providers, the failure rule for queueing, and the temporary id generator. Each test starts with
 * the branch_id preference removed and a fresh container over its own database file. The fetch
 * helpers either return a fixed JSON value or throw a connection-error TransportFailure. The idsOf
 * decoder can be made to fail on purpose. Results are checked both through the service and as raw
 * text in the order store.
 */
#include "core/network/api_exception.h"
#include "core/network/transport_failure.h"
#include "core/storage/offline_resource_cache.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "platform/preferences/preferences.h"
#include "support/offline_test_setup.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

using ObjectList = QList<QJsonObject>;

// Wraps a plain value in a coroutine so that it fits the service's Fetch type.
QCoro::Task<QJsonValue> answer(QJsonValue value) {
    co_return value;
}

// The throw sits inside the coroutine body, so it is raised through the task; the unreachable
// co_return only makes the function a coroutine.
QCoro::Task<QJsonValue> failTransport() {
    throw TransportFailure(TransportFailureKind::connectionError, ApiRequestInfo{}, std::nullopt,
                           std::make_shared<NetworkException>());
    co_return QJsonValue();
}

// The value is captured by copy, so every call of the returned fetch yields the same JSON.
OfflineResourceCacheService::Fetch fetching(QJsonValue value) {
    return [value]() { return answer(value); };
}

// A decoder that wants a list of objects each with an integer "id".
QList<int> idsOf(const QJsonValue& value) {
    // A non-array fails here. A non-object element becomes an empty object and then fails in
    // requireInt because it has no id; a non-integer id such as "seven" fails there too.
    if (!value.isArray()) {
        throw JsonParseError(QStringLiteral("not a list"));
    }
    QList<int> ids;
    for (const QJsonValue& element : value.toArray()) {
        ids << json_read::requireInt(element.toObject().value("id"), QStringLiteral("id"));
    }
    return ids;
}

// For example, rows({1, 2}) gives [{"id":1},{"id":2}], the exact text later compared against the
// store.
QJsonArray rows(std::initializer_list<int> ids) {
    QJsonArray array;
    for (int id : ids) {
        array.append(QJsonObject{{"id", id}});
    }
    return array;
}

// A failed QVERIFY here records the failure and returns from this helper only; the calling test
// keeps running.
void setBranchPreference(std::optional<qint64> branch) {
    Preferences& preferences = Preferences::instance();
    if (branch) {
        QVERIFY(preferences.setInt(QStringLiteral("branch_id"), *branch));
    } else {
        QVERIFY(preferences.remove(QStringLiteral("branch_id")));
    }
}

} // namespace

class TestOfflineResourceCache : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _dir;
    int _files = 0;
    std::unique_ptr<ProviderContainer> _container;
    std::shared_ptr<OfflineResourceCacheService> _cache;

    std::shared_ptr<OfflineOrderStore> store() {
        return _container->read(offlineOrderStoreProvider);
    }
    void signIn() { authStateProvider.set(*_container, offlineTestUser()); }

    std::optional<QString> storedText(qint64 branch, const QString& key) {
        const auto row = runTask(store()->getCachedBranchResource(branch, key));
        return row ? std::optional<QString>(row->payloadJson) : std::nullopt;
    }

private Q_SLOTS:
    void init() {
        // Preferences is a process-wide instance, so a branch chosen by an earlier test would
        // otherwise leak into this one.
        setBranchPreference(std::nullopt);
        _container = std::make_unique<ProviderContainer>(
            offlineTestOverrides(_dir.filePath(QStringLiteral("cache%1.db").arg(++_files))));
        _cache = _container->read(offlineResourceCacheServiceProvider);
    }
    void cleanup() {
        runTask(store()->close());
        _cache.reset();
        _container.reset();
    }

    // Signed out, readThrough still returns fresh data but never stores it, and a transport
    // failure has no fallback. Direct caching, cached reads and list edits do nothing. Queueing
    // throws a runtime_error with a user-facing message and leaves the pending count at zero.
    void withoutAUserNothingIsStoredOrFound() {
        QCOMPARE(runTask(_cache->readThrough<QList<int>>(&idsOf, fetching(rows({1})), "tables")),
                 QList<int>{1});
        QVERIFY(!storedText(1, "tables"));
        QVERIFY_THROWS_EXCEPTION(TransportFailure, runTask(_cache->readThrough<QList<int>>(
                                                       &idsOf, &failTransport, "tables")));
        runTask(_cache->cacheResource(rows({2}), "tables"));
        QVERIFY(!storedText(1, "tables"));
        QVERIFY(!runTask(_cache->getCachedResource<QList<int>>(&idsOf, "tables")));
        runTask(_cache->mutateCachedMapList(
            [](ObjectList) {
                return ObjectList{{{"id", 3}}};
            },
            "tables"));
        QVERIFY(!storedText(1, "tables"));

        auto queue = _container->read(offlineMutationQueueServiceProvider);
        try {
            runTask(queue->queueMutation("POST", "/taxes", "taxes"));
            QFAIL("queued without a session");
        } catch (const std::runtime_error& error) {
            QCOMPARE(
                QString::fromUtf8(error.what()),
                QStringLiteral("You need an active signed-in session to save offline changes."));
        }
        QCOMPARE(runTask(store()->countPendingMutations()), 0);
    }

    // Resources are stored under the current branch by default. Passing false stores them under
    // branch 0, where every branch can read them.
    void entriesAreScopedByBranchUnlessShared() {
        signIn();
        runTask(_cache->cacheResource(rows({1}), "tables")); // no preference: branch 1
        QCOMPARE(storedText(1, "tables"), QStringLiteral(R"([{"id":1}])"));
        runTask(_cache->cacheResource(rows({9}), "taxes", false));
        QCOMPARE(storedText(0, "taxes"), QStringLiteral(R"([{"id":9}])"));

        setBranchPreference(2);
        // Under branch 2, the tables cached for branch 1 are hidden, but the shared taxes stay
        // readable.
        QVERIFY(!runTask(_cache->getCachedResource<QList<int>>(&idsOf, "tables")));
        QCOMPARE(runTask(_cache->getCachedResource<QList<int>>(&idsOf, "taxes", false)),
                 QList<int>{9});
        runTask(_cache->cacheResource(rows({2}), "tables"));
        setBranchPreference(1);
        QCOMPARE(runTask(_cache->getCachedResource<QList<int>>(&idsOf, "tables")), QList<int>{1});
        QCOMPARE(storedText(2, "tables"), QStringLiteral(R"([{"id":2}])"));
    }

    // A cached list read as maps keeps only its object elements. A cached non-array is logged and
    // read as empty. A key that was never cached is read as empty without a log line.
    void mapListsKeepOnlyObjects() {
        signIn();
        runTask(_cache->cacheResource(
            QJsonArray{QJsonObject{{"a", 1}}, "text", QJsonObject{{"b", 2}}}, "categories"));
        QCOMPARE(runTask(_cache->getCachedMapList("categories")),
                 (ObjectList{{{"a", 1}}, {{"b", 2}}}));

        runTask(_cache->cacheResource(42, "categories"));
        // The message is registered before the read that logs it; the test fails if the read does
        // not log it.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression("^Offline cache decode failed for categories: .+"));
        QVERIFY(runTask(_cache->getCachedMapList("categories")).isEmpty());
        QVERIFY(runTask(_cache->getCachedMapList("never_cached")).isEmpty());
    }

    // A good fresh read is decoded and stored. A transport failure, a null fresh value or a fresh
    // value that does not decode each return the cached copy instead.
    void readThroughFallsBackOnlyAfterAFailedFreshRead() {
        signIn();
        QCOMPARE(runTask(_cache->readThrough<QList<int>>(&idsOf, fetching(rows({1, 2})), "tables")),
                 (QList<int>{1, 2}));
        QCOMPARE(storedText(1, "tables"), QStringLiteral(R"([{"id":1},{"id":2}])"));

        QCOMPARE(runTask(_cache->readThrough<QList<int>>(&idsOf, &failTransport, "tables")),
                 (QList<int>{1, 2}));
        // A null fresh value counts as a failed read, so the cached ids come back.
        QCOMPARE(runTask(_cache->readThrough<QList<int>>(&idsOf, fetching(QJsonValue()), "tables")),
                 (QList<int>{1, 2}));

        // A fresh value that does not decode is not stored: the good copy stays.
        const QJsonArray broken{QJsonObject{{"id", "seven"}}};
        QCOMPARE(runTask(_cache->readThrough<QList<int>>(&idsOf, fetching(broken), "tables")),
                 (QList<int>{1, 2}));
        QCOMPARE(storedText(1, "tables"), QStringLiteral(R"([{"id":1},{"id":2}])"));

        // Nothing usable cached: the fresh read's own error.
        QVERIFY_THROWS_EXCEPTION(JsonParseError, runTask(_cache->readThrough<QList<int>>(
                                                     &idsOf, fetching(broken), "other")));
        // With no cache to fall back on, the original TransportFailure reaches the caller with its
        // kind unchanged.
        try {
            runTask(_cache->readThrough<QList<int>>(&idsOf, &failTransport, "other"));
            QFAIL("no error");
        } catch (const TransportFailure& failure) {
            QCOMPARE(failure.kind(), TransportFailureKind::connectionError);
        }
    }

    // All three edits are created before any of them is awaited. The final [1,2,3] shows that each
    // edit ran on the list left by the one before it, not on a stale copy.
    void overlappingListEditsAreNotLost() {
        signIn();
        auto append = [](int id) {
            return [id](ObjectList list) {
                list.append(QJsonObject{{"id", id}});
                return list;
            };
        };
        auto first = _cache->mutateCachedMapList(append(1), "tables");
        auto second = _cache->mutateCachedMapList(append(2), "tables");
        auto third = _cache->mutateCachedMapList(append(3), "tables");
        runTask(std::move(first));
        runTask(std::move(second));
        runTask(std::move(third));
        QCOMPARE(storedText(1, "tables"), QStringLiteral(R"([{"id":1},{"id":2},{"id":3}])"));

        // A stored non-list is logged and treated as an empty list, so the next append starts
        // fresh and gives [{"id":4}].
        runTask(_cache->cacheResource("not a list", "tables"));
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression("^Offline cache decode failed for tables: .+"));
        runTask(_cache->mutateCachedMapList(append(4), "tables"));
        QCOMPARE(storedText(1, "tables"), QStringLiteral(R"([{"id":4}])"));
    }

    // Counts the queued work. The mutation count covers queued API calls, the order count covers
    // queued orders for the current branch, and the sync item count is their sum for the signed-in
    // user.
    void queuedMutationsAreCounted() {
        signIn();
        QCOMPARE(runTask(offlinePendingMutationCountProvider.future(*_container)), 0);
        QCOMPARE(runTask(offlinePendingSyncItemCountProvider.future(*_container)), 0);
        auto queue = _container->read(offlineMutationQueueServiceProvider);
        setBranchPreference(4);
        // The method is stored in upper case with status pending, and the row takes branch 4 from
        // the preference. The returned value is the row's UUID.
        const QString uuid =
            runTask(queue->queueMutation("put", "/taxes/3", "taxes", QJsonObject{{"name", "GST"}}));
        QVERIFY(!QUuid::fromString(uuid).isNull());
        const auto row = runTask(store()->getQueuedMutationByUuid(uuid));
        QVERIFY(row);
        QCOMPARE(row->method, QStringLiteral("PUT"));
        QCOMPARE(row->branchId, 4);
        QCOMPARE(row->status, QStringLiteral("pending"));
        QCOMPARE(row->payload, (QJsonObject{{"name", "GST"}}));
        runTask(queue->queueMutation("delete", "/taxes/4", "taxes", std::nullopt, false));
        // Passing false as the last argument queues the mutation under branch 0; value(1) is the
        // second pending mutation.
        QCOMPARE(runTask(store()->getPendingMutations()).value(1).branchId, 0);

        QCOMPARE(runTask(offlinePendingMutationCountProvider.future(*_container)), 2);
        runTask(store()->enqueueCreateOrder(1, "o1", QJsonObject{}));
        runTask(store()->enqueueCreateOrder(2, "o2", QJsonObject{}));
        // The order count is computed again here because the orders were added straight through
        // the store, not through a provider.
        _container->invalidate(offlinePendingOrderCountProvider);
        QCOMPARE(runTask(offlinePendingOrderCountProvider.future(*_container)), 1); // branch 1
        // 3 = two queued mutations plus the one branch-1 order.
        QCOMPARE(runTask(offlinePendingSyncItemCountProvider.future(*_container)), 3);
        Branch branch;
        branch.id = 2;
        currentBranchProvider.set(*_container, branch);
        // With the current branch set to 2, only order o2 is counted.
        QCOMPARE(runTask(offlinePendingOrderCountProvider.future(*_container)), 1);
        authStateProvider.set(*_container, std::nullopt);
        // Signing out brings the combined count to zero, though the rows stay stored.
        QCOMPARE(runTask(offlinePendingSyncItemCountProvider.future(*_container)), 0);
    }

    // Only time-outs, connection errors, and an unknown kind carrying a NetworkException queue a
    // mutation. A bad response never does, whatever exception it carries; neither do cancel, a bad
    // certificate or a bare unknown kind.
    void whichFailuresAreQueued_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("attached");
        QTest::addColumn<bool>("queued");
        const int bad = int(TransportFailureKind::badResponse);
        QTest::newRow("server error") << bad << "server" << false;
        QTest::newRow("unauthorised") << bad << "unauthorized" << false;
        QTest::newRow("validation") << bad << "validation" << false;
        QTest::newRow("404") << bad << "none" << false;
        QTest::newRow("send time-out") << int(TransportFailureKind::sendTimeout) << "none" << true;
        QTest::newRow("receive time-out, typed")
            << int(TransportFailureKind::receiveTimeout) << "network" << true;
        QTest::newRow("connect time-out")
            << int(TransportFailureKind::connectionTimeout) << "none" << true;
        QTest::newRow("connection error")
            << int(TransportFailureKind::connectionError) << "none" << true;
        QTest::newRow("socket error, typed")
            << int(TransportFailureKind::unknown) << "network" << true;
        QTest::newRow("cancelled") << int(TransportFailureKind::cancel) << "none" << false;
        QTest::newRow("bad certificate")
            << int(TransportFailureKind::badCertificate) << "none" << false;
        QTest::newRow("unknown") << int(TransportFailureKind::unknown) << "none" << false;
    }
    // Turns the attached label into the exception the failure carries; "none" leaves it null.
    void whichFailuresAreQueued() {
        QFETCH(int, kind);
        QFETCH(QString, attached);
        std::shared_ptr<const std::exception> error;
        if (attached == "server") {
            error = std::make_shared<ServerException>();
        } else if (attached == "unauthorized") {
            error = std::make_shared<UnauthorizedException>();
        } else if (attached == "validation") {
            error = std::make_shared<ValidationException>();
        } else if (attached == "network") {
            error = std::make_shared<NetworkException>();
        }
        const TransportFailure failure(TransportFailureKind(kind), ApiRequestInfo{}, std::nullopt,
                                       error);
        QTEST(shouldQueueOfflineMutation(failure), "queued");
        // The direct overload and the exception_ptr overload must agree. An exception that is not
        // a TransportFailure is never queued.
        QTEST(shouldQueueOfflineMutation(std::make_exception_ptr(failure)), "queued");
        QVERIFY(!shouldQueueOfflineMutation(std::make_exception_ptr(std::runtime_error("x"))));
    }

    // Ids are negative and fall as time passes. After a 1 ms sleep, the gap must be at least 1000
    // and below 50000, which leaves room for scheduling delay.
    void temporaryIdsFallWithTime() {
        const qint64 first = nextOfflineEntityId();
        QThread::msleep(1);
        const qint64 second = nextOfflineEntityId();
        QVERIFY(first < 0);
        QVERIFY2(first - second >= 1000 && first - second < 50000,
                 qPrintable(QString::number(first - second)));
        // Strictly decreasing even when calls share a microsecond.
        qint64 previous = nextOfflineEntityId();
        // 10000 back-to-back calls make same-microsecond collisions likely, and each id must still
        // be below the one before.
        for (int i = 0; i < 10000; ++i) {
            const qint64 next = nextOfflineEntityId();
            QVERIFY(next < previous);
            previous = next;
        }
    }
};

VANDRELL_TEST_MAIN(TestOfflineResourceCache)
#include "tst_offline_resource_cache.moc"
