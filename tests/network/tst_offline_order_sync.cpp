/*
 * Tests the service that replays queued offline orders and changes against a loopback HTTP server,
 * which scripts answers and records every request. Each test builds a provider container with
 * overrides that point the store at a new SQLite file and the client at the server, signs in a
 * test user, queues rows, runs a sync and then checks the recorded requests, the raw queue rows,
 * the sync activity state and the tick counter. `init` and `cleanup` give every test a new server
 * and drop the container, so no state carries over between tests.
 */
#include "core/storage/offline_resource_cache.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "platform/sql/sql_database.h"
#include "support/loopback_http_server.h"
#include "support/offline_test_setup.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

using namespace std::chrono_literals;

namespace {

using Store = std::shared_ptr<OfflineOrderStore>;

// Builds a 200 JSON answer; with no argument it is a bare success body. Tests also use it as the
// server fallback for routes they do not script.
ScriptedResponse ok(const QByteArray& json = R"({"success":true})") {
    return ScriptedResponse::json(200, json);
}

// Builds a create-order payload whose `__offline_meta` object carries status, payment and local-id
// hints. `acceptedOrdersSendTheirFollowUps` expects that object to be left out of the posted body,
// while its fields drive the follow-up requests.
QJsonObject orderPayload(const QJsonObject& meta, int tableNumber = 5) {
    return QJsonObject{{"table_number", QString::number(tableNumber)},
                       {"items", QJsonArray{QJsonObject{{"menu_item_id", 3}, {"quantity", 2}}}},
                       {"__offline_meta", meta}};
}

// Stand-ins for data providers of other parts that a sync refreshes by name.
int refreshedBuilds = 0;
inline const Provider<int> categoriesStandIn{"categoriesProvider",
                                             [](Ref) { return ++refreshedBuilds; }};
inline const Provider<int> kitchenOrdersStandIn{"activeKDSOrdersProvider",
                                                [](Ref) { return ++refreshedBuilds; }};

// A switchable connectivity source that starts offline; `connectivityStartsAndStopsRuns` routes
// the real connectivity provider through it.
inline const StateProvider<AppConnectivityStatus> testConnectivity{
    "testConnectivity", [](Ref) { return AppConnectivityStatus::offline; }};

} // namespace

// Each private slot is a Qt Test case. The `_data` slots feed rows to the slot of the same name.
class TestOfflineOrderSync : public QObject {
    Q_OBJECT

private:
    // Holds every database file and test picture; it lives as long as the test object, so files
    // from earlier tests stay but are never reused.
    QTemporaryDir _dir;
    // Numbers the database files so that each container gets its own file (sync1.db, sync2.db, …),
    // even within one test.
    int _files = 0;
    std::unique_ptr<LoopbackHttpServer> _server;
    std::unique_ptr<ProviderContainer> _container;

    // "unknown" lets runs go ahead without the service starting one on its own.
    std::vector<Override> overrides(AppConnectivityStatus status = AppConnectivityStatus::unknown) {
        // `offlineTestOverrides` points the store at the numbered file and the client at this
        // test's server. The connectivity override is appended after it.
        auto list = offlineTestOverrides(_dir.filePath(QStringLiteral("sync%1.db").arg(++_files)),
                                         _server->baseUrl());
        list.push_back(connectivityStatusProvider.overrideWithValue(status));
        return list;
    }
    // The container must exist before the auth state can be set on it. Tests that need a
    // signed-out or custom container build their own.
    void start(AppConnectivityStatus status = AppConnectivityStatus::unknown) {
        _container = std::make_unique<ProviderContainer>(overrides(status));
        authStateProvider.set(*_container, offlineTestUser());
    }
    Store store() { return _container->read(offlineOrderStoreProvider); }
    std::shared_ptr<OfflineOrderSyncService> service() {
        return _container->read(offlineOrderSyncServiceProvider);
    }
    // Blocks until the whole run finishes, with a 20-second limit.
    void sync() { runTask(service()->syncPendingOrders(), 20s); }
    OfflineSyncActivity activity() { return _container->read(offlineSyncActivityProvider); }
    int tick() { return _container->read(offlineOrderSyncTickProvider); }

    // Returns empty once the row has been deleted, which is how tests see that a change was sent
    // successfully.
    std::optional<OfflineQueuedMutation> mutation(const QString& uuid) {
        return runTask(store()->getQueuedMutationByUuid(uuid));
    }
    // Reads the raw SQL row by `local_uuid`. The table name is joined into the text, so only the
    // fixed queue names are passed. `value(0)` yields an empty row when nothing matches, so
    // `isEmpty()` means the row was removed.
    SqlRow queueRow(const QString& table, const QString& uuid) {
        auto db = runTask(store()->database());
        return runTask(db->rawQuery("SELECT * FROM " + table + " WHERE local_uuid = ?", {uuid}))
            .value(0);
    }
    SqlRow orderRow(const QString& uuid) { return queueRow("offline_order_queue", uuid); }
    // Lists each recorded request as "METHOD path" in arrival order, so tests can compare the
    // exact order of a run.
    QByteArrayList paths() {
        QByteArrayList out;
        for (const RecordedRequest& request : _server->requests()) {
            out << request.method + ' ' + request.path();
        }
        return out;
    }

private Q_SLOTS:
    void everyRefreshedNameIsAProvider_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : offlineSyncRefreshedProviders) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void everyRefreshedNameIsAProvider() {
        QFETCH(QString, name);
        // Fails if a sync would refresh a name that no provider is declared under.
        QVERIFY(ProviderBase::isDeclared(name.toStdString()));
    }

    void init() {
        _server = std::make_unique<LoopbackHttpServer>();
        _server->setFallback(ok());
        refreshedBuilds = 0;
    }
    void cleanup() {
        // The store is closed while its container still exists; tests that already reset the
        // container skip this.
        if (_container) {
            runTask(store()->close());
        }
        _container.reset();
        _server.reset();
    }

    // Checks two cases: signed out while online, and signed in while offline. In both, the run
    // must only clear `isSyncing`, keep the old error and send nothing, even with an order queued.
    void offlineOrSignedOutOnlyStopsTheActivity() {
        for (bool signedIn : {false, true}) {
            _container = std::make_unique<ProviderContainer>(overrides(
                signedIn ? AppConnectivityStatus::offline : AppConnectivityStatus::online));
            if (signedIn) {
                authStateProvider.set(*_container, offlineTestUser());
            }
            runTask(store()->enqueueCreateOrder(1, "o1", orderPayload({})));
            offlineSyncActivityProvider.set(*_container, OfflineSyncActivity{true, {}, "old"});
            sync();
            QCOMPARE(activity(), (OfflineSyncActivity{false, {}, "old"}));
            QCOMPARE(_server->requestCount(), 0);
            // Tears down and rebuilds by hand so the second case gets a new server, container and
            // build counter.
            cleanup();
            init();
        }
    }

    void emptyQueuesRefreshOnlyTheCounters() {
        start();
        const QDateTime earlier = QDateTime::currentDateTime().addSecs(-60);
        offlineSyncActivityProvider.set(*_container, OfflineSyncActivity{false, earlier, "old"});
        // Awaiting the counter here caches 0, so the later 1 can only come from the run's refresh.
        QCOMPARE(runTask(offlinePendingMutationCountProvider.future(*_container)), 0);
        _container->read(categoriesStandIn);
        // A row written behind the counter's back shows after the run's refresh.
        runTask(store()->enqueueMutation(1, "m", "POST", "/taxes", std::nullopt, "taxes"));
        runTask(store()->markMutationBlocked("m", "refused"));

        sync();
        QCOMPARE(_server->requestCount(), 0);
        QCOMPARE(activity(), (OfflineSyncActivity{false, earlier, "old"}));
        QCOMPARE(tick(), 0);
        QCOMPARE(runTask(offlinePendingMutationCountProvider.future(*_container)), 1);
        // Still 1 from the read above; a rebuild would have made it 2.
        QCOMPARE(_container->read(categoriesStandIn), 1); // not rebuilt
    }

    // Queues a completed card order on branch 3 (with a local snapshot) and a preparing order on
    // branch 1. Both creates return id 41 from the same route.
    void acceptedOrdersSendTheirFollowUps() {
        start();
        _server->on("POST", "/api/orders", ok(R"({"success":true,"data":{"id":"41"}})"));
        runTask(store()->enqueueCreateOrder(3, "paid",
                                            orderPayload({{"status", "Completed"},
                                                          {"payment_method", "Card"},
                                                          {"amount_tendered", 500},
                                                          {"transaction_id", "TX-9"},
                                                          {"payment_discount_type", "percentage"},
                                                          {"payment_discount_value", 10},
                                                          {"local_order_id", 900000001}})));
        runTask(store()->upsertLocalOrder(3, 900000001, "paid", R"({"id":900000001})"));
        runTask(
            store()->enqueueCreateOrder(1, "cooking", orderPayload({{"status", "Preparing"}}, 6)));
        _container->read(categoriesStandIn);
        _container->read(kitchenOrdersStandIn);

        sync();
        // All creates go first, in queue order, then the follow-ups: payment for the completed
        // order and a kitchen status patch for the preparing one.
        QCOMPARE(paths(), (QByteArrayList{"POST /api/orders", "POST /api/orders",
                                          "POST /api/orders/41/complete-payment",
                                          "PATCH /api/kds/orders/41/status"}));
        const auto requests = _server->requests();
        QCOMPARE(requests[0].header("X-Branch-ID"), QByteArray("3"));
        QCOMPARE(requests[0].json().object(),
                 (QJsonObject{
                     {"table_number", "5"},
                     {"items", QJsonArray{QJsonObject{{"menu_item_id", 3}, {"quantity", 2}}}}}));
        QCOMPARE(requests[1].header("X-Branch-ID"), QByteArray("1"));
        QCOMPARE(requests[2].header("X-Branch-ID"), QByteArray("3"));
        // The payment body takes its fields from the meta, and `transaction_id` is copied into
        // `reference_number`; status and `local_order_id` are not sent.
        QCOMPARE(requests[2].json().object(), (QJsonObject{{"payment_method", "Card"},
                                                           {"amount_tendered", 500},
                                                           {"transaction_id", "TX-9"},
                                                           {"reference_number", "TX-9"},
                                                           {"payment_discount_type", "percentage"},
                                                           {"payment_discount_value", 10}}));
        QCOMPARE(requests[3].json().object(), (QJsonObject{{"status", "Preparing"}}));
        QCOMPARE(requests[3].header("X-Branch-ID"), QByteArray("1"));

        QVERIFY(runTask(store()->getPendingOrders()).isEmpty());
        QCOMPARE(runTask(store()->countPendingMutations()), 0);
        // The local snapshot named by `local_order_id` is deleted once its order is sent.
        QVERIFY(!runTask(store()->getLocalOrderById(900000001)));
        QCOMPARE(tick(), 1);
        QVERIFY(activity().lastSuccessfulSyncAt);
        // The success time must not be later than now.
        QVERIFY(QDateTime::currentDateTime().msecsTo(*activity().lastSuccessfulSyncAt) <= 0);
        QVERIFY(!activity().isSyncing);
        QCOMPARE(_container->read(categoriesStandIn), 3); // both rebuilt once
        QCOMPARE(_container->read(kitchenOrdersStandIn), 4);
    }

    // The four scripted answers are used in order, one per queued order. They cover an explicit
    // refusal, a 200 with no id in `data`, a 422 and a 503.
    void refusedOrdersAreMarked() {
        start();
        _server->enqueue(
            "POST", "/api/orders",
            ScriptedResponse::json(200, R"({"success":false,"message":"Table busy"})"));
        _server->enqueue("POST", "/api/orders", ScriptedResponse::json(200, R"({"data":{}})"));
        _server->enqueue("POST", "/api/orders",
                         ScriptedResponse::json(422, R"({"message":"Items missing"})"));
        _server->enqueue("POST", "/api/orders", ScriptedResponse::json(503, "{}"));
        for (const char* uuid : {"a", "b", "c", "d"}) {
            runTask(store()->enqueueCreateOrder(1, uuid, orderPayload({})));
        }
        sync();
        QCOMPARE(_server->requestCount(), 4);
        // Only the 422 blocks its row. The others are marked failed, with the server's message
        // when one is given or a fixed text otherwise.
        const QList<std::pair<QString, QString>> expected = {
            {"failed", "Table busy"},
            {"failed", "Order sync failed."},
            {"blocked", "Items missing"},
            {"failed", "Server error. Please try again later."},
        };
        const QStringList uuids{"a", "b", "c", "d"};
        for (int i = 0; i < 4; ++i) {
            const SqlRow row = orderRow(uuids[i]);
            QCOMPARE(row.value("status").toString(), expected[i].first);
            QCOMPARE(row.value("last_error").toString(), expected[i].second);
            QCOMPARE(row.value("attempt_count").toInt(), 1);
        }
        // The activity keeps the error of the last order tried. The tick stays at 0 because
        // nothing was accepted.
        QCOMPARE(activity().lastError, QStringLiteral("Server error. Please try again later."));
        QCOMPARE(tick(), 0);
    }

    // A 401 on the second order ends the order pass: the third order is never sent and keeps 0
    // attempts. The queued change is still sent afterwards and then deleted.
    void unauthorisedOrderStopsTheOrdersOnly() {
        start();
        _server->enqueue("POST", "/api/orders", ok(R"({"success":true,"data":{"id":1}})"));
        _server->enqueue("POST", "/api/orders", ScriptedResponse::json(401, "{}"));
        for (const char* uuid : {"first", "second", "third"}) {
            runTask(store()->enqueueCreateOrder(1, uuid, orderPayload({})));
        }
        runTask(store()->enqueueMutation(1, "m", "DELETE", "/taxes/3", std::nullopt, "taxes"));
        sync();
        // Queued paths have no `/api` prefix; the client adds it when sending.
        QCOMPARE(paths(),
                 (QByteArrayList{"POST /api/orders", "POST /api/orders", "DELETE /api/taxes/3"}));
        QCOMPARE(orderRow("second").value("status").toString(), QStringLiteral("failed"));
        QCOMPARE(orderRow("second").value("last_error").toString(),
                 QStringLiteral("Session expired. Sign in again to sync queued orders."));
        QCOMPARE(orderRow("third").value("status").toString(), QStringLiteral("pending"));
        QCOMPARE(orderRow("third").value("attempt_count").toInt(), 0);
        QVERIFY(!mutation("m"));
        QCOMPARE(activity().lastError,
                 QStringLiteral("Session expired. Sign in again to sync queued orders."));
    }

    // Each change on its own route tests one answer rule. "get" is on branch 1 and never sent; the
    // rest use branch 0, and no `X-Branch-ID` header is sent for them.
    void mutationAnswersAndMethods() {
        start();
        _server->on("POST", "/api/a", ScriptedResponse::json(200, R"({"success":false})"));
        _server->on("POST", "/api/b", ScriptedResponse::json(200, R"({"id":7})"));
        _server->on("POST", "/api/c", ScriptedResponse::text(200, "done"));
        _server->on("POST", "/api/d",
                    ScriptedResponse::json(403, R"({"message":"Not your branch"})"));
        _server->on("POST", "/api/e", ScriptedResponse::json(401, "{}"));
        runTask(store()->enqueueMutation(1, "get", "get", "/api/x", std::nullopt, "x"));
        for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
            runTask(store()->enqueueMutation(0, name, "POST", QStringLiteral("/%1").arg(name),
                                             QJsonObject{{"n", name}}, "x"));
        }
        sync();
        // The method is upper-cased before the check and in the message, so "get" is refused as
        // GET.
        QCOMPARE(mutation("get")->status, QStringLiteral("blocked"));
        QCOMPARE(mutation("get")->lastError,
                 QStringLiteral("Unsupported offline mutation method: GET"));
        QCOMPARE(mutation("a")->lastError, QStringLiteral("Sync failed."));
        QCOMPARE(mutation("a")->status, QStringLiteral("failed"));
        QVERIFY(!mutation("b")); // no "success" key counts as success
        // A 200 whose body is plain text, not a JSON object, counts as failed.
        QCOMPARE(mutation("c")->lastError, QStringLiteral("Sync failed.")); // not a JSON object
        QCOMPARE(mutation("d")->status, QStringLiteral("blocked"));
        QCOMPARE(mutation("d")->lastError, QStringLiteral("Not your branch"));
        QCOMPARE(mutation("e")->lastError,
                 QStringLiteral("Session expired. Sign in again to sync queued changes."));
        QCOMPARE(mutation("f")->status, QStringLiteral("pending")); // the loop ended at "e"
        QVERIFY(!_server->requests("POST", "/api/b").value(0).hasHeader("X-Branch-ID"));
        // The run ticks once even though most changes failed, because "b" went through.
        QCOMPARE(tick(), 1);
    }

    // A refused method blocks the row but sets no activity error.
    void unsupportedMethodLeavesTheLastErrorAlone() {
        start();
        runTask(store()->enqueueMutation(1, "get", "options", "/x", std::nullopt, "x"));
        sync();
        QCOMPARE(mutation("get")->lastError,
                 QStringLiteral("Unsupported offline mutation method: OPTIONS"));
        QVERIFY(!activity().lastError);
    }

    // The create answers id 42. The edit then fails with a 500, so its row stays in the queue and
    // can be read back after the run.
    void temporaryIdsAreReplacedInLaterWrites() {
        start();
        _server->on("POST", "/api/taxes", ok(R"({"success":true,"data":{"id":42}})"));
        _server->on("PUT", "/api/taxes/42", ScriptedResponse::json(500, "{}"));
        runTask(store()->enqueueMutation(1, "create", "POST", "/taxes",
                                         QJsonObject{{"name", "VAT"}, {"_offline_temp_id", -5}},
                                         "taxes"));
        // Only exact matches of the temp id are changed: the number -5 and the string "-5" at any
        // depth. -50, "x-5" and -5.5 stay as they are.
        const QJsonObject edit{{"id", -5},
                               {"ref", "-5"},
                               {"others", QJsonArray{-5, -50, "x-5"}},
                               {"nested", QJsonObject{{"tax_id", -5}, {"rate", -5.5}}}};
        runTask(store()->enqueueMutation(1, "edit", "PUT", "/taxes/-5", edit, "taxes"));
        sync();

        // Sent in the same run with the backend's id, and stored so for the next one.
        const RecordedRequest create = _server->requests("POST", "/api/taxes").value(0);
        // The `_offline_temp_id` key is taken out of the body before posting.
        QCOMPARE(create.json().object(), (QJsonObject{{"name", "VAT"}}));
        const RecordedRequest put = _server->requests("PUT", "/api/taxes/42").value(0);
        const QJsonObject expected{{"id", 42},
                                   {"ref", "42"},
                                   {"others", QJsonArray{42, -50, "x-5"}},
                                   {"nested", QJsonObject{{"tax_id", 42}, {"rate", -5.5}}}};
        QCOMPARE(put.json().object(), expected);
        const auto stored = mutation("edit");
        QCOMPARE(stored->requestPath, QStringLiteral("/taxes/42"));
        QCOMPARE(*stored->payload, expected);
        QCOMPARE(stored->status, QStringLiteral("failed"));
    }

    // The split route answers with real ids; each row gives the paths the two pay changes must end
    // up with.
    void splitIdsArePairedInOrder_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("two splits")
            << QByteArray(R"({"success":true,"data":{"splits":[{"id":7},{"id":"8"}]}})")
            << "/orders/9/splits/7/pay"
            << "/orders/9/splits/8/pay";
        // Only one split comes back, so the second temp id "-2" has no partner and its path keeps
        // -2.
        QTest::newRow("one split") << QByteArray(R"({"success":true,"data":{"splits":[{"id":7}]}})")
                                   << "/orders/9/splits/7/pay"
                                   << "/orders/9/splits/-2/pay";
        // `data` may itself be the list. The non-object "x" is skipped, so 3 and 4 pair with -1
        // and -2.
        QTest::newRow("a list") << QByteArray(R"({"success":true,"data":[{"id":3},"x",{"id":4}]})")
                                << "/orders/9/splits/3/pay"
                                << "/orders/9/splits/4/pay";
    }
    void splitIdsArePairedInOrder() {
        QFETCH(QByteArray, answer);
        start();
        _server->on("POST", "/api/orders/9/splits", ScriptedResponse::json(200, answer));
        // Pay changes fail with 500, so they stay queued and their rewritten paths can be read
        // after the run.
        _server->setFallback(ScriptedResponse::json(500, "{}"));
        runTask(store()->enqueueMutation(1, "split", "POST", "/orders/9/splits",
                                         QJsonObject{{"_offline_temp_ids", QJsonArray{-1, "-2"}}},
                                         "orders"));
        runTask(store()->enqueueMutation(1, "pay1", "POST", "/orders/9/splits/-1/pay",
                                         QJsonObject{}, "orders"));
        runTask(store()->enqueueMutation(1, "pay2", "POST", "/orders/9/splits/-2/pay",
                                         QJsonObject{}, "orders"));
        sync();
        QTEST(mutation("pay1")->requestPath, "first");
        QTEST(mutation("pay2")->requestPath, "second");
    }

    // A local order snapshot is kept while any queued change still names its uuid in
    // `_offline_local_order_uuid`. It is deleted once the last one is sent.
    void snapshotsStayWhileAWriteStillNamesThem() {
        start();
        _server->on("PUT", "/api/orders/5", ok());
        _server->on("POST", "/api/orders/5/complete-payment",
                    ScriptedResponse::json(422, R"({"message":"Already paid"})"));
        runTask(store()->upsertLocalOrder(1, 5, "offline-order-update-5", "{}"));
        const QJsonObject named{{"_offline_local_order_uuid", "offline-order-update-5"}};
        runTask(store()->enqueueMutation(1, "update", "PUT", "/orders/5", named, "orders"));
        runTask(store()->enqueueMutation(1, "pay", "POST", "/orders/5/complete-payment", named,
                                         "orders"));
        sync();
        QCOMPARE(mutation("pay")->status, QStringLiteral("blocked"));
        QVERIFY(runTask(store()->getLocalOrderById(5))); // the blocked write still names it

        // Deleting the blocked change and sending another that names the snapshot leaves no change
        // naming it, so the second run removes it.
        runTask(store()->deleteQueuedMutation("pay"));
        runTask(store()->enqueueMutation(1, "status", "PATCH", "/orders/5", named, "orders"));
        _server->on("PATCH", "/api/orders/5", ok());
        sync();
        QVERIFY(!runTask(store()->getLocalOrderById(5)));
    }

    // Queues a menu item sent as multipart form data with one real file, one missing file and one
    // entry with an empty field name.
    void multipartWritesAttachExistingFiles() {
        start();
        const QString picture = _dir.filePath("dosa.png");
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PNGDATA");
        file.close();
        const QJsonObject payload{
            {"name", "Dosa"},
            {"price", 80.5},
            {"is_available", true},
            {"description", QJsonValue::Null},
            {"variations", QJsonArray{QJsonObject{{"name", "Large"}, {"price", 120}}}},
            {"tags", QJsonArray{"veg", "south"}},
            {"_offline_transport", "multipart_form_data"},
            {"_offline_temp_id", -9},
            {"_offline_file_paths", QJsonObject{{"image", picture},
                                                {"thumb", _dir.filePath("missing.png")},
                                                {"", picture}}},
        };
        runTask(
            store()->enqueueMutation(2, "item", "POST", "/menu-items", payload, "menu_items:0"));
        sync();
        const RecordedRequest sent = _server->lastRequest();
        // Two files are skipped: "missing.png" does not exist, and the entry with an empty key is
        // dropped, so only "image" is attached.
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(sent.header("X-Branch-ID"), QByteArray("2"));
        QMultiMap<QByteArray, QByteArray> fields;
        QByteArray fileName;
        for (const MultipartPart& part : sent.multipartParts()) {
            if (part.fileName.isEmpty()) {
                fields.insert(part.name, part.body);
            } else {
                fileName = part.name + '=' + part.fileName + ':' + part.body;
            }
        }
        QCOMPARE(fileName, QByteArray("image=dosa.png:PNGDATA"));
        QCOMPARE(fields.value("name"), QByteArray("Dosa"));
        QCOMPARE(fields.value("price"), QByteArray("80.5"));
        QCOMPARE(fields.value("is_available"), QByteArray("true"));
        QCOMPARE(fields.value("description"), QByteArray(""));
        QCOMPARE(fields.value("variations[0][name]"), QByteArray("Large"));
        QCOMPARE(fields.value("variations[0][price]"), QByteArray("120"));
        // Scalar arrays repeat the bare key. `QMultiMap::values` returns the latest value first,
        // so "south" before "veg" means "veg" was sent first.
        QCOMPARE(fields.values("tags"), (QByteArrayList{"south", "veg"}));
        // Worked count: name, price, is_available, description, two variations fields and two tags
        // make 8. No `_offline_` key is sent.
        QCOMPARE(fields.size(), 8); // and no private keys
    }

    // The create returns its id under `data.order.id`. The first payment attempt is refused, and
    // the second falls through to the success fallback.
    void followUpFailureNeverRepostsTheOrder() {
        start();
        _server->on("POST", "/api/orders", ok(R"({"success":true,"data":{"order":{"id":77}}})"));
        _server->enqueue(
            "POST", "/api/orders/77/complete-payment",
            ScriptedResponse::json(200, R"({"success":false,"message":"Gateway down"})"));
        runTask(store()->enqueueCreateOrder(
            1, "o", orderPayload({{"status", "Completed"}, {"payment_method", "Cash"}})));
        sync();
        // The order leaves its queue even though payment failed. The payment becomes a queued
        // change with the server's message.
        QVERIFY(runTask(store()->getPendingOrders()).isEmpty());
        const auto pending = runTask(store()->getPendingMutations());
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].requestPath, QStringLiteral("/orders/77/complete-payment"));
        QCOMPARE(pending[0].lastError, QStringLiteral("Gateway down"));
        QCOMPARE(activity().lastError, QStringLiteral("Gateway down"));

        sync();
        // The second run sends only the payment again, never a second create.
        QCOMPARE(paths(),
                 (QByteArrayList{"POST /api/orders", "POST /api/orders/77/complete-payment",
                                 "POST /api/orders/77/complete-payment"}));
        QCOMPARE(runTask(store()->countPendingMutations()), 0);
    }

    // Puts bad JSON into one order and a non-object array into one change, directly in SQL. Both
    // rows must be blocked, each logs one debug line, and the good rows are still sent and
    // deleted.
    void unreadableRowsAreBlockedAndTheRunGoesOn() {
        start();
        runTask(store()->enqueueCreateOrder(1, "bad", orderPayload({})));
        runTask(store()->enqueueCreateOrder(1, "good", orderPayload({})));
        runTask(store()->enqueueMutation(1, "badm", "POST", "/x", QJsonObject{}, "x"));
        runTask(store()->enqueueMutation(1, "goodm", "POST", "/y", QJsonObject{}, "y"));
        auto db = runTask(store()->database());
        runTask(db->execute(
            "UPDATE offline_order_queue SET payload_json = 'x' WHERE local_uuid = 'bad'"));
        runTask(db->execute(
            "UPDATE offline_mutation_queue SET payload_json = '[]' WHERE local_uuid = 'badm'"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Offline Order Sync Error: .+"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Offline Mutation Sync Error: .+"));
        sync();
        QCOMPARE(orderRow("bad").value("status").toString(), QStringLiteral("blocked"));
        QCOMPARE(queueRow("offline_mutation_queue", "badm").value("status").toString(),
                 QStringLiteral("blocked"));
        // The change pass runs after the order pass, so its message is the last error.
        QCOMPARE(activity().lastError, OfflineOrderSyncService::unreadableMutationMessage);
        QVERIFY(orderRow("good").isEmpty());
        QVERIFY(!mutation("goodm"));
        QCOMPARE(paths(), (QByteArrayList{"POST /api/orders", "POST /api/y"}));
    }

    // The first run waits on a 300 ms answer. A second start during it sends nothing and returns
    // within 100 ms; the first run then makes one more pass that picks up "later", so the tick
    // reaches 2.
    void aStartDuringARunRunsAgain() {
        start();
        _server->on("POST", "/api/slow", ScriptedResponse::json(200, "{}").withDelay(300ms));
        runTask(store()->enqueueMutation(1, "slow", "POST", "/slow", std::nullopt, "x"));
        auto first = service()->syncPendingOrders();
        QVERIFY(_server->waitForRequests(1));
        QVERIFY(service()->isInFlight());
        runTask(store()->enqueueMutation(1, "later", "POST", "/later", std::nullopt, "x"));
        runTask(service()->syncPendingOrders(), 100ms); // returns at once
        runTask(std::move(first), 10s);
        QCOMPARE(paths(), (QByteArrayList{"POST /api/slow", "POST /api/later"}));
        QVERIFY(!service()->isInFlight());
        QCOMPARE(tick(), 2);
    }

    void connectivityStartsAndStopsRuns() {
        auto list = offlineTestOverrides(_dir.filePath("connectivity.db"), _server->baseUrl());
        list.push_back(connectivityStatusProvider.overrideWith(
            [](Ref ref) { return ref.watch(testConnectivity); }));
        _container = std::make_unique<ProviderContainer>(list);
        authStateProvider.set(*_container, offlineTestUser());
        runTask(store()->enqueueCreateOrder(1, "o", orderPayload({})));
        service(); // listens from its first read
        // Gives a wrongly started run time to send a request before the count is checked.
        QTest::qWait(20);
        QCOMPARE(_server->requestCount(), 0);

        testConnectivity.set(*_container, AppConnectivityStatus::online);
        QTRY_COMPARE(tick(), 1);
        QCOMPARE(paths(), QByteArrayList{"POST /api/orders"});

        offlineSyncActivityProvider.set(*_container, OfflineSyncActivity{true, {}, {}});
        testConnectivity.set(*_container, AppConnectivityStatus::offline);
        QVERIFY(!activity().isSyncing);
    }

    // With the no-sync service swapped in, a start returns within 50 ms, sends nothing, leaves the
    // activity exactly as set and keeps the order pending.
    void thisEditionNeverSyncs() {
        auto list = overrides(AppConnectivityStatus::online);
        list.push_back(offlineOrderSyncServiceProvider.overrideWith([](Ref ref) {
            return std::shared_ptr<OfflineOrderSyncService>(
                std::make_shared<OfflineDesktopNoSyncOrderService>(ref));
        }));
        _container = std::make_unique<ProviderContainer>(list);
        authStateProvider.set(*_container, offlineTestUser());
        runTask(store()->enqueueCreateOrder(1, "o", orderPayload({})));
        offlineSyncActivityProvider.set(*_container, OfflineSyncActivity{true, {}, "kept"});
        runTask(service()->syncPendingOrders(), 50ms);
        QTest::qWait(20);
        QCOMPARE(_server->requestCount(), 0);
        QCOMPARE(activity(), (OfflineSyncActivity{true, {}, "kept"}));
        QCOMPARE(runTask(store()->countPendingOrders(1)), 1);
    }

    // In the expected column, -1 means no id was read.
    void answerReadingRules_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("orderId"); // -1: none
        QTest::newRow("number") << QByteArray(R"({"data":{"id":41}})") << qint64(41);
        // A fractional id is truncated, not rounded: 41.9 gives 41.
        QTest::newRow("fraction dropped") << QByteArray(R"({"data":{"id":41.9}})") << qint64(41);
        QTest::newRow("text") << QByteArray(R"({"data":{"id":"42"}})") << qint64(42);
        // A non-numeric `data.id` gives no id, and `data.order.id` is not tried.
        QTest::newRow("bad text") << QByteArray(R"({"data":{"id":"x","order":{"id":1}}})")
                                  << qint64(-1);
        // A null `data.id` falls back to `data.order.id`.
        QTest::newRow("nested order")
            << QByteArray(R"({"data":{"id":null,"order":{"id":43}}})") << qint64(43);
        QTest::newRow("data is a list") << QByteArray(R"({"data":[{"id":1}]})") << qint64(-1);
        QTest::newRow("no data") << QByteArray(R"({"id":1})") << qint64(-1);
    }
    void answerReadingRules() {
        QFETCH(QByteArray, body);
        QFETCH(qint64, orderId);
        const auto id =
            OfflineOrderSyncService::_extractOrderId(QJsonDocument::fromJson(body).object());
        QCOMPARE(id.value_or(-1), orderId);
    }

    // Only a whole path segment equal to the temp id is replaced, and every such segment is
    // replaced.
    void pathRules_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("replaced");
        QTest::newRow("end") << "/taxes/-5"
                             << "/taxes/42";
        QTest::newRow("middle, every occurrence") << "/a/-5/b/-5/c"
                                                  << "/a/42/b/42/c";
        QTest::newRow("longer id untouched") << "/taxes/-50"
                                             << "/taxes/-50";
        QTest::newRow("prefix only") << "/taxes/x-5"
                                     << "/taxes/x-5";
        QTest::newRow("query kept") << "/orders/-5/pay"
                                    << "/orders/42/pay";
    }
    void pathRules() {
        QFETCH(QString, path);
        // Replaces -5 with 42 in the row's path.
        QTEST(OfflineOrderSyncService::_replaceOfflineEntityIdInPath(path, -5, 42), "replaced");
    }
};

VANDRELL_TEST_MAIN(TestOfflineOrderSync)
#include "tst_offline_order_sync.moc"
