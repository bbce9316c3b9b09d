// The order service against a loopback backend and a real connected-mode store: placing,
// updating, listing, detail, kitchen status and payment, online and offline.
#include "core/storage/offline_keys.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/selected_table_provider.h"
#include "services/service_fixture.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QElapsedTimer>

using namespace std::chrono_literals;

namespace {
// Builds a cart line for the given menu item, with the same base and unit price and a lineId such
// as "12_base_no-addon" for item 12. A sourceOrderItemId marks the line as an existing item of a
// backend order, and updateOrder sends such a line under existing_items instead of new_items, as
// updatingOnline asserts.
CartItem line(qint64 menuItemId, int quantity, double unitPrice,
              std::optional<qint64> sourceOrderItemId = std::nullopt) {
    CartItem item;
    item.menuItem.id = menuItemId;
    item.menuItem.name = QStringLiteral("Dish ") + QString::number(menuItemId);
    item.menuItem.price = unitPrice;
    item.lineId = QString::number(menuItemId) + QStringLiteral("_base_no-addon");
    item.quantity = quantity;
    item.unitPrice = unitPrice;
    item.basePrice = unitPrice;
    item.sourceOrderItemId = sourceOrderItemId;
    return item;
}

// Builds the JSON text of a Pending order with a fixed created_at and total_price 100. extra must
// be one or more complete "key":value members without braces; it is joined on after a comma, and
// an empty extra adds nothing.
QByteArray orderJson(qint64 id, const QByteArray& extra = {}) {
    return R"({"id":)" + QByteArray::number(id) +
           R"(,"status":"Pending","created_at":"2024-05-01T10:00:00Z","total_price":100)" +
           (extra.isEmpty() ? QByteArray() : "," + extra) + "}";
}

// A decoded backend order given table T2, Dine-in type, the given total and one round-1 item with
// id 11 for menu item 7. Tests that pass 11 as sourceOrderItemId to line() refer to this item.
OrderData backendOrder(qint64 id, double total = 100) {
    OrderData order = OrderData::fromJson(jsonObject(orderJson(id)));
    order.totalPrice = total;
    order.tableNumber = QStringLiteral("T2");
    order.orderType = QStringLiteral("Dine-in");
    OrderItemData item;
    item.id = 11;
    item.menuItemId = 7;
    item.quantity = 1;
    item.lineSubtotal = total;
    item.round = 1;
    order.items = {item};
    return order;
}
} // namespace

// Each test gets a fresh fixture from init and cleanup. The tests drive its server, monitor,
// store, database, container and sync members, and assert on the requests, cached resources and
// queues it exposes.
class OrderServiceTest : public QObject {
    Q_OBJECT

    ServiceFixture f;

    // Reads the service from the container on every call, so after
    // invalidate(orderServiceProvider) the next call gets a fresh service. detail and
    // offlineListing use this to check what survives beyond one service instance.
    std::shared_ptr<OrderService> service() { return f.container->read(orderServiceProvider); }
    // The local copy the store keeps for the order, decoded.
    std::optional<OrderData> localCopy(qint64 id) {
        // Gives nullopt when the store has no local copy; the failure tests use this to prove
        // nothing was left claiming an order.
        return runTask(service()->_getLocalOrderById(id));
    }

private Q_SLOTS:
    // Tests that restart the fixture against closedPortUrl call stop and start themselves, and
    // cleanup then stops the second instance.
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    // Each row gives the connection kinds the monitor reports, whether its check fails, and the
    // expected answer. By these rows, a report of only none, or no report at all, is offline; any
    // other kind counts as online; a failing check counts as online rather than offline.
    void offlineDecision_data() {
        QTest::addColumn<QList<ConnectionKind>>("results");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("offline");
        using K = ConnectionKind;
        QTest::newRow("none") << QList<K>{K::none} << false << true;
        QTest::newRow("no results") << QList<K>{} << false << true;
        QTest::newRow("wifi") << QList<K>{K::wifi} << false << false;
        QTest::newRow("none and ethernet") << QList<K>{K::none, K::ethernet} << false << false;
        QTest::newRow("check fails") << QList<K>{K::none} << true << false;
    }
    // The question is asked before and after settle(), so the same answer must hold from the
    // service's first check and after the monitor's snapshot or failure has arrived.
    void offlineDecision() {
        QFETCH(QList<ConnectionKind>, results);
        QFETCH(bool, fails);
        QFETCH(bool, offline);
        f.monitor->results = results;
        f.monitor->fails = fails;
        QCOMPARE(runTask(service()->_isDeviceOffline()), offline);
        settle(); // the snapshot has arrived (or the stream has failed)
        QCOMPARE(runTask(service()->_isDeviceOffline()), offline);
    }

    // The rows pair a backend status and body with the expected result. The order comes from
    // data.order when present, otherwise from data when data is an object; a list in data gives no
    // order but still succeeds. Only the JSON boolean true counts as success: the string "true" is
    // a refusal that carries the backend's message. Statuses 500 and 404 map to fixed messages
    // whatever the body says.
    void placingOnline_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QJsonObject>("order");
        const QString placed = QStringLiteral("Order placed successfully! \U0001F37D\uFE0F");
        QTest::newRow("inner order")
            << 200 << QByteArray(R"({"success":true,"data":{"order":{"id":5}}})") << true << placed
            << jsonObject(R"({"id":5})");
        QTest::newRow("data itself") << 201 << QByteArray(R"({"success":true,"data":{"id":6}})")
                                     << true << placed << jsonObject(R"({"id":6})");
        QTest::newRow("data a list") << 200 << QByteArray(R"({"success":true,"data":[1]})") << true
                                     << placed << QJsonObject();
        QTest::newRow("refused") << 200 << QByteArray(R"({"success":false})") << false
                                 << QStringLiteral("Failed to place order.") << QJsonObject();
        QTest::newRow("success as text")
            << 200 << QByteArray(R"({"success":"true","message":"No"})") << false
            << QStringLiteral("No") << QJsonObject();
        QTest::newRow("server error")
            << 500 << QByteArray(R"({"message":"boom"})") << false
            << QStringLiteral("Server error. Please try again later.") << QJsonObject();
        QTest::newRow("not found")
            << 404 << QByteArray("{}") << false
            << QStringLiteral("Something went wrong. Please try again.") << QJsonObject();
    }
    // Places a Takeaway order of two of item 12 at 50, with table id 0 and no table number, then
    // checks the result and the body that was sent.
    void placingOnline() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(QJsonObject, order);
        f.signIn();
        f.answer("POST", "/orders", answer, status);
        const OrderPlacementResult result = runTask(
            service()->placeOrder({line(12, 2, 50)}, QStringLiteral("Takeaway"), 0, std::nullopt));
        QCOMPARE(result.success, success);
        // The backend answered in every row, so none of them is treated as offline, failures
        // included.
        QVERIFY(!result.queuedOffline);
        QCOMPARE(result.message, message);
        QCOMPARE(result.order.value_or(QJsonObject()), order);

        // The body carries table_number as an explicit null, omits table_id for table 0 and
        // guest_name when none is given, and lists each item by menu item id and quantity only.
        // Prices are left to the backend.
        const QJsonObject sent = f.requests("POST", "/orders").first().json().object();
        QCOMPARE(sent.value(QStringLiteral("table_number")), QJsonValue(QJsonValue::Null));
        QVERIFY(!sent.contains(QStringLiteral("table_id")));
        QVERIFY(!sent.contains(QStringLiteral("guest_name")));
        QCOMPARE(sent.value(QStringLiteral("items")),
                 QJsonValue(jsonArray(R"([{"id":12,"quantity":2}])")));
        // A refusal or an error status is never queued.
        QVERIFY(f.queuedOrders().isEmpty());
        // An online placement saves no local copy, whatever the answer.
        QVERIFY(runTask(f.store()->getLocalOrders(1)).isEmpty());
    }

    // Offline placement prices the order from cached taxes, queues the payload with
    // __offline_meta, saves a local copy and updates the cached table grid and analytics summary.
    void placingOfflineQueuesAndProjects() {
        f.signIn();
        f.setOffline(true);
        f.putCached(OfflineResourceKeys::activeTaxes,
                    jsonArray(R"([{"name":"GST","rate":5,"type":"percentage"}])"), false);
        f.putCached(OfflineResourceKeys::tables,
                    jsonArray(R"([{"id":4,"table_number":"T4","status":"Available"}])"));
        const int tickBefore = f.container->read(offlineOrderSyncTickProvider);
        // Two of item 12 at 50 plus one of item 13 at 20 make 120. The cached 5 percent GST adds
        // 6, so the total is 126, as asserted on the local copy and on table T4.
        const OrderPlacementResult result =
            runTask(service()->placeOrder({line(12, 2, 50), line(13, 1, 20)},
                                          QStringLiteral("Dine-in"), 4, QStringLiteral("T4")));
        QVERIFY(result.success);
        QVERIFY(result.queuedOffline);
        QCOMPARE(
            result.message,
            QStringLiteral("No internet connection. Order saved offline and queued for sync."));
        QCOMPARE(f.server->requestCount(), 0); // the cached taxes priced it

        const QList<OfflineQueuedOrder> queued = f.queuedOrders();
        QCOMPARE(queued.size(), 1);
        const QJsonObject payload = queued.first().payload;
        QCOMPARE(payload.value(QStringLiteral("table_id")).toInt(), 4);
        const QJsonObject meta = payload.value(QStringLiteral("__offline_meta")).toObject();
        QCOMPARE(meta.value(QStringLiteral("status")).toString(), QStringLiteral("Pending"));
        // The local id is read from __offline_meta and must be at least 900000000. Later tests
        // read it the same way to address an offline order.
        const qint64 localId = meta.value(QStringLiteral("local_order_id")).toInteger();
        QVERIFY(localId >= 900000000);

        const std::optional<OrderData> copy = localCopy(localId);
        QVERIFY(copy);
        // The local copy and the queue entry share one localUuid, which links the copy to its
        // queued create.
        QCOMPARE(copy->localUuid, std::optional<QString>(queued.first().localUuid));
        QCOMPARE(copy->totalPrice, 126.0);
        QCOMPARE(copy->taxAmount, 6.0);
        QCOMPARE(copy->tableNumber, std::optional<QString>(QStringLiteral("T4")));
        QVERIFY(copy->isOffline);

        // The sale shows in the cached table grid and dashboard.
        const QJsonObject table =
            f.cached(OfflineResourceKeys::tables)->toArray().first().toObject();
        QCOMPARE(table.value(QStringLiteral("status")).toString(), QStringLiteral("Occupied"));
        QCOMPARE(table.value(QStringLiteral("active_order_total")).toDouble(), 126.0);
        const QJsonObject summary = f.cached(OfflineResourceKeys::analyticsSummary)->toObject();
        QCOMPARE(summary.value(QStringLiteral("orders_today")).toInt(), 1);
        // Items sold counts quantities, 2 + 1 = 3, not the number of lines.
        QCOMPARE(summary.value(QStringLiteral("total_items_sold_today")).toInt(), 3);

        // settle() lets the follow-up work run: the sync tick provider goes up by exactly one and
        // the sync stub runs once.
        settle();
        QCOMPARE(f.container->read(offlineOrderSyncTickProvider), tickBefore + 1);
        QCOMPARE(f.sync->runs, 1); // the follow-up tries to send it
    }

    // There is no signIn here, so there is no session, and offline placement fails before it
    // writes anything.
    void placingOfflineWithoutSession() {
        f.setOffline(true);
        const OrderPlacementResult result = runTask(service()->placeOrder(
            {line(12, 1, 50)}, QStringLiteral("Takeaway"), std::nullopt, std::nullopt));
        QVERIFY(!result.success);
        QCOMPARE(result.message,
                 QStringLiteral("You need an active signed-in session to save offline orders."));
        authStateProvider.set(*f.container, offlineTestUser()); // to read the store as the user
        QVERIFY(f.queuedOrders().isEmpty());
        QVERIFY(runTask(f.store()->getLocalOrders(1)).isEmpty());
        QVERIFY(!f.cached(OfflineResourceKeys::analyticsSummary));
    }

    // Restarting against closedPortUrl makes the request fail with no answer at all. Unlike an
    // error status in placingOnline, this falls back to the queue and reports success with
    // queuedOffline.
    void placingWithoutAnswerQueues() {
        f.stop();
        f.start(closedPortUrl());
        f.signIn();
        const OrderPlacementResult result =
            runTask(service()->placeOrder({line(12, 1, 50)}, QStringLiteral("Takeaway"), {}, {}));
        QVERIFY(result.success);
        QVERIFY(result.queuedOffline);
        QCOMPARE(f.queuedOrders().size(), 1);
    }

    void placingThatTimesOutQueues() {
        f.signIn();
        // neverAnswer holds the request open, so the placement has to give up on its own deadline
        // and then queue the order.
        f.server->on("POST", "/api/orders", ScriptedResponse::neverAnswer());
        QElapsedTimer timer;
        timer.start();
        // runTask gets a 20 s limit so that a slow placement fails on the timer check below rather
        // than in the harness.
        const OrderPlacementResult result = runTask(
            service()->placeOrder({line(12, 1, 50)}, QStringLiteral("Takeaway"), {}, {}), 20s);
        QVERIFY(result.queuedOffline);
        QVERIFY2(timer.elapsed() < 9000, "the placement waits 4 seconds, not 15");
    }

    // Mend: a failure inside the offline queueing is a failed result, and leaves no local copy.
    void queueingFailureIsAFailedResult() {
        f.signIn();
        f.setOffline(true);
        // Dropping the queue table makes the queue write fail after the service has already chosen
        // the offline path.
        runTask(f.database()->execute(QStringLiteral("DROP TABLE offline_order_queue")));
        const OrderPlacementResult result =
            runTask(service()->placeOrder({line(12, 1, 50)}, QStringLiteral("Takeaway"), {}, {}));
        QVERIFY(!result.success);
        // The result is the generic failure message, and no local copy is kept for the order that
        // failed to queue.
        QCOMPARE(result.message, QStringLiteral("An unexpected error occurred."));
        QVERIFY(runTask(f.store()->getLocalOrders(1)).isEmpty());
    }

    // Two one-shot answers for the same route: the first PUT is accepted and the second refused,
    // so the same call returns true and then false.
    void updatingOnline() {
        f.signIn();
        f.answerOnce("PUT", "/orders/40", R"({"success":true})");
        f.answerOnce("PUT", "/orders/40", R"({"success":false})");
        OrderData order = backendOrder(40);
        // Item 7 with source 11 is an existing line and is sent as order_item_id 11 with quantity
        // 3. Item 30 has no source, so it is new and is sent by menu item id. Table 5 goes out as
        // table_id.
        const QList<CartItem> cart{line(7, 3, 100, 11), line(30, 1, 10)};
        QVERIFY(runTask(service()->updateOrder(order, cart, 40, 5)));
        QCOMPARE(f.requests("PUT", "/orders/40").first().json().object(),
                 jsonObject(R"({"table_id":5,"existing_items":[{"order_item_id":11,"quantity":3}],)"
                            R"("new_items":[{"id":30,"quantity":1}]})"));
        QVERIFY(!runTask(service()->updateOrder(order, cart, 40, 5)));
        // An online update, whether accepted or refused, queues no mutation.
        QVERIFY(f.mutations().isEmpty());
    }

    // An offline update of a backend order saves an overlay copy and queues one PUT. The second
    // update replaces that queued mutation rather than adding a second one or sending the PUT,
    // even though the device is online again.
    void updatesOfABackendOrderQueueOneChange() {
        f.signIn();
        f.setOffline(true);
        const OrderData order = backendOrder(40);
        QVERIFY(runTask(service()->updateOrder(order, {line(7, 2, 100, 11)}, 40, std::nullopt)));
        // Once it has a local copy, the order is queued behind it even online.
        f.setOffline(false);
        // A nullopt order works here because the local copy from the first update supplies the
        // order. Table 3 is passed, but the copy keeps table number T2.
        QVERIFY(runTask(service()->updateOrder(std::nullopt, {line(7, 5, 100, 11)}, 40, 3)));
        QVERIFY(f.requests("PUT", "/orders/40").isEmpty());
        const QList<OfflineQueuedMutation> queued = f.mutations();
        QCOMPARE(queued.size(), 1);
        // The queue key comes from the order id: order 40 gives "offline-order-update-40". The
        // same key is stamped into the payload as _offline_local_order_uuid.
        QCOMPARE(queued.first().localUuid, QStringLiteral("offline-order-update-40"));
        QCOMPARE(queued.first().method, QStringLiteral("PUT"));
        QCOMPARE(queued.first().requestPath, QStringLiteral("/orders/40"));
        QCOMPARE(queued.first().payload->value(QStringLiteral("existing_items")),
                 QJsonValue(jsonArray(R"([{"order_item_id":11,"quantity":5}])")));
        QCOMPARE(
            queued.first().payload->value(QStringLiteral("_offline_local_order_uuid")).toString(),
            QStringLiteral("offline-order-update-40"));
        const std::optional<OrderData> copy = localCopy(40);
        QCOMPARE(copy->items.first().quantity, 5);
        // The overlay copy's display id is "OFF-" followed by the backend id.
        QCOMPARE(copy->displayId(), QStringLiteral("OFF-40"));
        QCOMPARE(copy->tableNumber, std::optional<QString>(QStringLiteral("T2")));
    }

    // For an order that exists only offline, an update rewrites the items of the queued create,
    // keeping its localUuid and client_order_uuid. It sends no PUT and queues no mutation.
    void updateOfAnOfflineOrderRewritesItsQueuedCreate() {
        f.signIn();
        f.setOffline(true);
        runTask(service()->placeOrder({line(12, 1, 50)}, QStringLiteral("Dine-in"), 4,
                                      QStringLiteral("T4")));
        const OfflineQueuedOrder queued = f.queuedOrders().first();
        const qint64 id = queued.payload.value(QStringLiteral("__offline_meta"))
                              .toObject()
                              .value("local_order_id")
                              .toInteger();
        f.setOffline(false);
        QVERIFY(runTask(
            service()->updateOrder(std::nullopt, {line(12, 1, 50), line(13, 2, 20)}, id, 4)));
        QCOMPARE(f.requests("PUT", "/orders/" + QByteArray::number(id)).size(), 0);
        const OfflineQueuedOrder rewritten = f.queuedOrders().first();
        QCOMPARE(rewritten.localUuid, queued.localUuid);
        QCOMPARE(rewritten.payload.value(QStringLiteral("items")).toArray().size(), 2);
        QCOMPARE(rewritten.payload.value(QStringLiteral("client_order_uuid")).toString(),
                 queued.localUuid);
        // One of item 12 at 50 plus two of item 13 at 20 make 90. The total equals that subtotal
        // with no tax added.
        QCOMPARE(localCopy(id)->totalPrice, 90.0);
    }

    // Mend: when the new queued update cannot be written, the earlier one and its local copy
    // stand; when even the earlier one cannot be put back, no local copy claims it.
    void updateQueueFailureRestoresTheLocalCopy() {
        f.signIn();
        f.setOffline(true);
        // The first offline update puts quantity 2 into both the queued mutation and the local
        // copy.
        QVERIFY(runTask(service()->updateOrder(backendOrder(40), {line(7, 2, 100, 11)}, 40, {})));
        // This trigger aborts only inserts whose payload contains "quantity":9. The update to 9
        // therefore cannot be written, while the earlier quantity-2 mutation can still be put
        // back.
        runTask(f.database()->execute(
            QStringLiteral("CREATE TRIGGER refuse_nine BEFORE INSERT ON offline_mutation_queue "
                           "WHEN NEW.payload_json LIKE '%\"quantity\":9%' BEGIN SELECT "
                           "RAISE(ABORT, 'refused'); END")));
        QVERIFY(!runTask(service()->updateOrder(std::nullopt, {line(7, 9, 100, 11)}, 40, {})));
        // Both the local copy and the queue still show the earlier quantity of 2.
        QCOMPARE(localCopy(40)->items.first().quantity, 2);
        QCOMPARE(f.mutations().size(), 1);
        QCOMPARE(f.mutations()
                     .first()
                     .payload->value("existing_items")
                     .toArray()
                     .first()
                     .toObject()
                     .value("quantity")
                     .toInt(),
                 2);

        // The second trigger refuses every insert, so the new mutation and the restore of the
        // earlier one both fail. The queue ends up empty and no local copy remains.
        runTask(f.database()->execute(
            QStringLiteral("CREATE TRIGGER refuse_all BEFORE INSERT ON offline_mutation_queue "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        QVERIFY(!runTask(service()->updateOrder(std::nullopt, {line(7, 4, 100, 11)}, 40, {})));
        QVERIFY(f.mutations().isEmpty());
        QVERIFY(!localCopy(40));
    }

    // The quoted subtotal arrives as the string "100" and still parses to 100. Table id 0 is left
    // out of the request, a refusal yields nullopt, and table 3 is sent as table_id.
    void quotes() {
        f.answerOnce(
            "POST", "/pricing/quote",
            R"({"success":true,"data":{"subtotal":"100","discount_total":0,"tax_amount":5,"total":105}})");
        f.answerOnce("POST", "/pricing/quote", R"({"success":false})");
        QCOMPARE(runTask(service()->quotePricing({line(12, 2, 50)}, 0)),
                 std::optional<PricingQuote>(PricingQuote{100, 0, 5, 105}));
        QVERIFY(!f.requests("POST", "/pricing/quote").first().json().object().contains("table_id"));
        QCOMPARE(runTask(service()->quotePricing({line(12, 2, 50)}, 3)), std::nullopt);
        QCOMPARE(
            f.requests("POST", "/pricing/quote").last().json().object().value("table_id").toInt(),
            3);
    }

    // Backend page one holds orders 1 and 2, with a total of 30 over two pages. Three local copies
    // are added: an overlay of order 1 marked Served and two offline orders. Page one shows four
    // orders because the overlay replaces backend order 1, and its total is 30 + 3 = 33, since
    // every local copy is counted.
    void listingMergesLocalCopiesIntoPageOne() {
        f.signIn();
        f.answer("GET", "/orders",
                 R"({"success":true,"data":{"orders":{"data":[)" + orderJson(1) + "," +
                     orderJson(2, R"("created_at":"2024-05-01T09:00:00Z")") +
                     R"(],"last_page":2,"total":30}}})");
        // Three local copies: one shadows backend order 1.
        OrderData overlay =
            OrderService::_buildRemoteOrderOverlay(OrderData::fromJson(jsonObject(orderJson(1))));
        // The overlay gets a status no backend order has. Exactly one Served order in the listing
        // then shows the overlay replaced order 1 rather than appearing beside it.
        overlay.status = QStringLiteral("Served");
        runTask(service()->_saveLocalOrder(overlay));
        for (int i = 0; i < 2; ++i) {
            OrderData offline = OrderData::fromJson(jsonObject(orderJson(900000100 + i)));
            offline.localUuid = QStringLiteral("local-%1").arg(i);
            runTask(service()->_saveLocalOrder(offline));
        }
        const OrderListing first = runTask(service()->fetchOrders({}));
        QCOMPARE(first.total, 33);
        QCOMPARE(first.lastPage, 2);
        QCOMPARE(first.orders.size(), 4);
        QCOMPARE(
            std::count_if(first.orders.cbegin(), first.orders.cend(),
                          [](const OrderData& o) { return o.status == QStringLiteral("Served"); }),
            1);
        // With an empty filter the request uses a page size of 20 and carries no search term.
        const QUrlQuery query = f.requests("GET", "/orders").first().query();
        QCOMPARE(query.queryItemValue(QStringLiteral("per_page")), QStringLiteral("20"));
        QVERIFY(!query.hasQueryItem(QStringLiteral("search")));

        // Page two carries no local copies, so the total stays at 30. The stub answers the same
        // two orders for every page.
        const OrderListing second = runTask(service()->fetchOrders({.page = 2}));
        QCOMPARE(second.total, 30);
        QCOMPARE(second.orders.size(), 2);
        // Each backend order got a detail copy.
        QVERIFY(f.cached(OfflineResourceKeys::orderDetail(2)));
    }

    // Offline, the list is built from local copies. The unreadable row is skipped, which leaves
    // one order, one page and a total of 1; page two is empty.
    void offlineListing() {
        f.signIn();
        OrderData offline = OrderData::fromJson(jsonObject(orderJson(900000100)));
        offline.localUuid = QStringLiteral("local-1");
        runTask(service()->_saveLocalOrder(offline));
        // Mend: an unreadable row is skipped, not fatal to the list.
        runTask(f.store()->upsertLocalOrder(1, 900000101, QStringLiteral("broken"),
                                            QStringLiteral("not json")));
        f.setOffline(true);
        const OrderListing nothingCached = runTask(service()->fetchOrders({}));
        QCOMPARE(nothingCached.orders.size(), 1);
        QCOMPARE(nothingCached.lastPage, 1);
        QCOMPARE(nothingCached.total, 1);
        QVERIFY(runTask(service()->fetchOrders({.page = 2})).orders.isEmpty());

        // A page fetched online is answered from its persisted copy by a later service.
        f.setOffline(false);
        // Online, a last_page of 0 from the backend is passed through unchanged.
        f.answer("GET", "/orders",
                 R"({"success":true,"data":{"orders":{"data":[)" + orderJson(3) +
                     R"(],"last_page":0}}})");
        QCOMPARE(runTask(service()->fetchOrders({.status = QStringLiteral("Pending")})).lastPage,
                 0);
        // A fresh service has to answer the Pending page offline from what was persisted, not from
        // memory. Backend order 3 plus local-1 give two orders, and lastPage becomes 1.
        f.container->invalidate(orderServiceProvider);
        f.setOffline(true);
        const OrderListing persisted =
            runTask(service()->fetchOrders({.status = QStringLiteral("Pending")}));
        QCOMPARE(persisted.orders.size(), 2);
        QCOMPARE(persisted.lastPage, 1);
        QCOMPARE(persisted.total, 2);
    }

    // A 500 on the listing falls back to the local list instead of failing.
    void backendFailureListsOffline() {
        f.signIn();
        f.answer("GET", "/orders", "{}", 500);
        OrderData offline = OrderData::fromJson(jsonObject(orderJson(900000100)));
        offline.localUuid = QStringLiteral("local-1");
        runTask(service()->_saveLocalOrder(offline));
        const OrderListing listing = runTask(service()->fetchOrders({}));
        QCOMPARE(listing.orders.size(), 1);
        QCOMPARE(listing.total, 1);
    }

    // Both ids are fetched online, but only order 42 gets a cached detail copy. Offline, on a
    // fresh service, order 42 is answered from the cache without a second GET, while 900000001 has
    // nothing to fall back on and gives nullopt.
    void detail() {
        f.signIn();
        f.answer("GET", "/orders/42", R"({"success":true,"data":)" + orderJson(42) + "}");
        f.answer("GET", "/orders/900000001",
                 R"({"success":true,"data":)" + orderJson(900000001) + "}");
        QCOMPARE(runTask(service()->fetchOrderDetail(42))->id, 42);
        QCOMPARE(runTask(service()->fetchOrderDetail(900000001))->id, 900000001);
        QVERIFY(f.cached(OfflineResourceKeys::orderDetail(42)));
        QVERIFY(!f.cached(OfflineResourceKeys::orderDetail(900000001)));
        f.setOffline(true);
        f.container->invalidate(orderServiceProvider);
        QCOMPARE(runTask(service()->fetchOrderDetail(42))->id, 42);
        QCOMPARE(runTask(service()->fetchOrderDetail(900000001)), std::nullopt);
        QCOMPARE(f.requests("GET", "/orders/42").size(), 1);
    }

    // Both changes are sent to the backend. On the cached kitchen board, order 7 takes its new
    // status, while order 8, marked Served, is removed. Accepted changes queue nothing.
    void kitchenStatusEditsTheCachedBoard() {
        f.signIn();
        f.putCached(OfflineResourceKeys::kdsActiveOrders,
                    jsonArray(R"([{"id":7,"status":"Pending"},{"id":8,"status":"Pending"}])"));
        f.answer("PATCH", "/kds/orders/7/status", R"({"success":true})");
        f.answer("PATCH", "/kds/orders/8/status", R"({"success":true})");
        QVERIFY(runTask(service()->updateOrderStatus(7, QStringLiteral("Preparing"))));
        QVERIFY(runTask(service()->updateOrderStatus(8, QStringLiteral("Served"))));
        QCOMPARE(f.requests("PATCH", "/kds/orders/8/status").first().json().object(),
                 jsonObject(R"({"status":"Served"})"));
        QCOMPARE(*f.cached(OfflineResourceKeys::kdsActiveOrders),
                 QJsonValue(jsonArray(R"([{"id":7,"status":"Preparing"}])")));
        QVERIFY(f.mutations().isEmpty());
    }

    // Reading orderDetailProvider(42) fetches the detail once. After an accepted status change and
    // settle(), reading it again sends a second GET, so the change made the cached detail stale.
    void anOrderDetailIsReadAgainAfterAChange() {
        f.answer("GET", "/orders/42", R"({"success":true,"data":)" + orderJson(42) + "}");
        f.answer("PATCH", "/kds/orders/42/status", R"({"success":true})");
        QCOMPARE(runTask(orderDetailProvider(42).future(*f.container))->id, 42);
        QCOMPARE(f.requests("GET", "/orders/42").size(), 1);
        QVERIFY(runTask(service()->updateOrderStatus(42, QStringLiteral("Preparing"))));
        settle();
        runTask(orderDetailProvider(42).future(*f.container));
        QCOMPARE(f.requests("GET", "/orders/42").size(), 2);
        QCOMPARE(f.sync ? f.sync->runs : 0, 0); // an accepted change starts no sync
    }

    // The cached detail makes order 40 known, so an offline status change is queued as a PATCH
    // mutation and applied to a local copy.
    void kitchenStatusOfAKnownOrderOfflineIsQueued() {
        f.signIn();
        f.putCached(OfflineResourceKeys::orderDetail(40), backendOrder(40).toJson());
        f.setOffline(true);
        QVERIFY(runTask(service()->updateOrderStatus(40, QStringLiteral("Served"))));
        QVERIFY(f.requests("PATCH", "/kds/orders/40/status").isEmpty());
        QCOMPARE(f.mutations().first().method, QStringLiteral("PATCH"));
        QCOMPARE(localCopy(40)->status, QStringLiteral("Served"));
    }

    // Order 77 has no cached detail and no local copy, and the server is unreachable, so the
    // change fails and nothing is queued.
    void kitchenStatusOfAnUnknownOrderIsNeverQueued() {
        f.stop();
        f.start(closedPortUrl());
        f.signIn();
        f.setOffline(true);
        QVERIFY(!runTask(service()->updateOrderStatus(77, QStringLiteral("Served"))));
        QVERIFY(f.mutations().isEmpty());
    }

    // Three one-shot answers are consumed in order. The first pays an order on table T2, so the
    // cached table becomes Available and the selected table is cleared. That answer carries no
    // change, and the result reports 0 even though 300 was tendered.
    void paymentOnline() {
        f.signIn();
        f.putCached(
            OfflineResourceKeys::tables,
            jsonArray(
                R"([{"id":2,"table_number":"T2","status":"Occupied","active_order_total":90}])"));
        RestaurantTable selected;
        selected.id = 2;
        selected.tableNumber = QStringLiteral("T2");
        selectedTableProvider.set(*f.container, selected);
        f.answerOnce("POST", "/orders/42/complete-payment",
                     R"({"success":true,"data":{"order":)" +
                         orderJson(42, R"("table_number":"T2")") + "}}");
        f.answerOnce("POST", "/orders/42/complete-payment",
                     R"({"success":true,"data":{"order":"done","change":12.5}})");
        f.answerOnce("POST", "/orders/42/complete-payment", R"({"success":false})");
        const QJsonObject paid = runTask(service()->completePayment(
            42, QStringLiteral("Card"), 300, QStringLiteral("R1"), QStringLiteral("fixed"), 10));
        QCOMPARE(paid.value(QStringLiteral("success")), QJsonValue(true));
        QCOMPARE(paid.value(QStringLiteral("change")).toDouble(), 0.0);
        QCOMPARE(paid.value(QStringLiteral("order")).toObject().value("id").toInt(), 42);
        // The reference R1 is sent as both transaction_id and reference_number, and the discount
        // type and value are sent as given.
        QCOMPARE(
            f.requests("POST", "/orders/42/complete-payment").first().json().object(),
            jsonObject(R"({"payment_method":"Card","amount_tendered":300,"transaction_id":"R1",)"
                       R"("reference_number":"R1","payment_discount_type":"fixed",)"
                       R"("payment_discount_value":10})"));
        QCOMPARE(
            f.cached(OfflineResourceKeys::tables)->toArray().first().toObject().value("status"),
            QJsonValue(QStringLiteral("Available")));
        QCOMPARE(f.container->read(selectedTableProvider), std::nullopt);

        // The second answer's order is a plain string, and both it and the backend's change of
        // 12.5 pass through unchanged. The third answer's refusal becomes a fixed failure object.
        const QJsonObject odd = runTask(service()->completePayment(42, QStringLiteral("Cash")));
        QCOMPARE(odd.value(QStringLiteral("order")), QJsonValue(QStringLiteral("done")));
        QCOMPARE(odd.value(QStringLiteral("change")).toDouble(), 12.5);
        QCOMPARE(runTask(service()->completePayment(42, QStringLiteral("Cash"))),
                 jsonObject(R"({"success":false,"message":"Payment failed"})"));
    }

    // With no network and nothing known locally about order 42, the payment fails with a
    // no-connection message and queues nothing.
    void paymentOfAnUnknownOrderWithoutNetworkFails() {
        f.stop();
        f.start(closedPortUrl());
        f.signIn();
        QCOMPARE(runTask(service()->completePayment(42, QStringLiteral("Cash"))),
                 jsonObject(R"({"success":false,"message":"No internet connection."})"));
        QVERIFY(f.mutations().isEmpty());
    }

    // Order 40 has an overlay from an offline update, so its payment is queued behind that update
    // even online. A total of 250 less a 10 percent discount is 225; 300 tendered gives 75 change.
    // The queue then holds two mutations, the update and the payment, under one key.
    void paymentOfAnOverlaidOrderIsQueuedEvenOnline() {
        f.signIn();
        f.setOffline(true);
        QVERIFY(
            runTask(service()->updateOrder(backendOrder(40, 250), {line(7, 1, 250, 11)}, 40, {})));
        f.setOffline(false);
        const QJsonObject paid = runTask(service()->completePayment(
            40, QStringLiteral("Cash"), 300, std::nullopt, QStringLiteral("percentage"), 10));
        QVERIFY(f.requests("POST", "/orders/40/complete-payment").isEmpty());
        QCOMPARE(paid.value(QStringLiteral("success")), QJsonValue(true));
        QCOMPARE(paid.value(QStringLiteral("change")).toDouble(), 75.0);
        const QJsonObject settled = paid.value(QStringLiteral("order")).toObject();
        QCOMPARE(settled.value(QStringLiteral("total_price")).toDouble(), 225.0);
        QCOMPARE(settled.value(QStringLiteral("status")).toString(), QStringLiteral("Completed"));
        const QList<OfflineQueuedMutation> queued = f.mutations();
        QCOMPARE(queued.size(), 2);
        QCOMPARE(queued.last().requestPath, QStringLiteral("/orders/40/complete-payment"));
        QCOMPARE(
            queued.last().payload->value(QStringLiteral("_offline_local_order_uuid")).toString(),
            QStringLiteral("offline-order-update-40"));
        // The payment also marks the local copy Paid and the cached detail Completed.
        QCOMPARE(localCopy(40)->paymentStatus, std::optional<QString>(QStringLiteral("Paid")));
        QCOMPARE(
            f.cached(OfflineResourceKeys::orderDetail(40))->toObject().value("status").toString(),
            QStringLiteral("Completed"));
    }

    // Paying an order that exists only offline writes the status, method and transaction id into
    // the __offline_meta of its queued create and queues no mutation. No tender is given, so the
    // change is 0.
    void paymentOfAnOfflineOrderGoesIntoItsQueuedCreate() {
        f.signIn();
        f.setOffline(true);
        runTask(service()->placeOrder({line(12, 2, 50)}, QStringLiteral("Takeaway"), {}, {}));
        const qint64 id = f.queuedOrders()
                              .first()
                              .payload.value("__offline_meta")
                              .toObject()
                              .value("local_order_id")
                              .toInteger();
        const QJsonObject paid = runTask(service()->completePayment(
            id, QStringLiteral("UPI"), std::nullopt, QStringLiteral("U9")));
        QCOMPARE(paid.value(QStringLiteral("change")).toDouble(), 0.0);
        const QJsonObject meta =
            f.queuedOrders().first().payload.value(QStringLiteral("__offline_meta")).toObject();
        QCOMPARE(
            meta,
            jsonObject(R"({"local_order_id":)" + QByteArray::number(id) +
                       R"(,"status":"Completed","payment_method":"UPI","transaction_id":"U9"})"));
        QVERIFY(f.mutations().isEmpty());
    }

    // Mend: a payment that cannot be queued leaves no overlay claiming it.
    void paymentQueueFailureLeavesNothingBehind() {
        // The cached detail makes order 40 known. Once the mutation table is dropped, the queue
        // write fails, and the cached detail keeps its Pending status.
        f.signIn();
        f.putCached(OfflineResourceKeys::orderDetail(40), backendOrder(40).toJson());
        f.setOffline(true);
        runTask(f.database()->execute(QStringLiteral("DROP TABLE offline_mutation_queue")));
        QCOMPARE(runTask(service()->completePayment(40, QStringLiteral("Cash"))),
                 jsonObject(R"({"success":false,"message":"Failed to queue payment offline."})"));
        QVERIFY(!localCopy(40));
        QCOMPARE(
            f.cached(OfflineResourceKeys::orderDetail(40))->toObject().value("status").toString(),
            QStringLiteral("Pending"));
    }
};

// The .moc include that follows is needed because this Q_OBJECT class is declared in the .cpp file
// itself.
VANDRELL_TEST_MAIN(OrderServiceTest)
#include "tst_order_service.moc"
