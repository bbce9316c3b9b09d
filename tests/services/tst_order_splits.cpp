// Bill splits, split payments and transfers: through the backend, as this edition uses them,
// and on the queue path for orders the connected-mode stores know.
#include "core/storage/offline_keys.h"
#include "features/pos/providers/order_service.h"
#include "services/service_fixture.h"
#include "support/test_environment.h"

#include <QApplication>

using namespace std::chrono_literals;

namespace {
// Builds a minimal order body with a fixed status, creation time and total of 100, placing any
// extra fields before the closing brace. For example, orderJson(40, R"("table_number":"T2")") ends
// with "total_price":100,"table_number":"T2"}. The extra fields must come without a leading comma,
// because the comma is added here.
QByteArray orderJson(qint64 id, const QByteArray& extra = {}) {
    return R"({"id":)" + QByteArray::number(id) +
           R"(,"status":"Pending","created_at":"2024-05-01T10:00:00Z","total_price":100)" +
           (extra.isEmpty() ? QByteArray() : "," + extra) + "}";
}

// Builds one split of order 40 with the given id, amount and paid flag. Amounts such as 50 and
// 30.25 print as written, so they come back unchanged as the doubles the tests compare.
QByteArray splitJson(qint64 id, double amount, bool paid = false) {
    return R"({"id":)" + QByteArray::number(id) +
           R"(,"order_id":40,"label":"Guest","split_type":"equal","amount":)" +
           QByteArray::number(amount) + R"(,"paid":)" + (paid ? "true" : "false") + "}";
}

// A backend order the connected-mode cache knows: its detail copy, at table T2.
OrderData knownOrder(qint64 id = 40) {
    // The detail copy is parsed from orderJson, so it sits at table T2. Its single item has a
    // subtotal of 100, which matches the total_price of 100 that orderJson always sets.
    OrderData order = OrderData::fromJson(jsonObject(orderJson(id, R"("table_number":"T2")")));
    OrderItemData item;
    item.id = 11;
    item.menuItemId = 7;
    item.quantity = 2;
    item.lineSubtotal = 100;
    order.items = {item};
    return order;
}

// Gives count empty objects. With two guests the request carries "guests":[{},{}], as the first
// check in splitsThroughTheBackend shows.
QList<QJsonObject> guests(int count) {
    return QList<QJsonObject>(count);
}
} // namespace

// Drives OrderService against the fixture's scripted server and its cache and queue views. Each
// slot checks the returned JSON, the requests sent, the cache contents or the queued mutations.
class OrderSplitsTest : public QObject {
    Q_OBJECT

    ServiceFixture f;

    std::shared_ptr<OrderService> service() { return f.container->read(orderServiceProvider); }
    // Writes the order under its orderDetail cache key. That cached copy is what makes an order
    // known, so offline splits, payments and transfers of it are queued instead of failing.
    void knowOrder(const OrderData& order) {
        f.putCached(OfflineResourceKeys::orderDetail(order.id), order.toJson());
    }

private Q_SLOTS:
    // Each test starts from a freshly started fixture; withoutTheBackendNothingIsQueued restarts
    // it with its own settings.
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    // The five scripted answers are used in order by the five createSplits calls below: a bare
    // array, a nested {"splits":[...]} object, a failure without a message, a failure with one,
    // and a success whose data is a list of plain numbers instead of split objects.
    void splitsThroughTheBackend() {
        f.signIn();
        f.answerOnce("POST", "/orders/40/splits",
                     R"({"success":true,"data":[)" + splitJson(1, 50) + "," + splitJson(2, 50) +
                         "]}");
        f.answerOnce("POST", "/orders/40/splits",
                     R"({"success":true,"data":{"splits":[)" + splitJson(3, 100) + "]}}");
        f.answerOnce("POST", "/orders/40/splits", R"({"success":false})");
        f.answerOnce("POST", "/orders/40/splits", R"({"success":false,"message":"Already split"})");
        f.answerOnce("POST", "/orders/40/splits", R"({"success":true,"data":[7]})");

        const QJsonObject listed =
            runTask(service()->createSplits(40, QStringLiteral("equal"), guests(2)));
        // A bare array from the backend is returned wrapped under "splits".
        QCOMPARE(listed.value(QStringLiteral("splits")).toArray().size(), 2);
        // The body sent is exactly the split type plus the guests list.
        QCOMPARE(f.requests("POST", "/orders/40/splits").first().json().object(),
                 jsonObject(R"({"split_type":"equal","guests":[{},{}]})"));
        const QJsonObject nested =
            runTask(service()->createSplits(40, QStringLiteral("equal"), guests(1)));
        QCOMPARE(
            nested.value(QStringLiteral("splits")).toArray().first().toObject().value("id").toInt(),
            3);
        // A failure that carries no message reads back as "Failed".
        QCOMPARE(runTask(service()->createSplits(40, QStringLiteral("equal"), guests(2))),
                 jsonObject(R"({"success":false,"message":"Failed"})"));
        QCOMPARE(runTask(service()->createSplits(40, QStringLiteral("equal"), guests(2))),
                 jsonObject(R"({"success":false,"message":"Already split"})"));
        // Success that cannot be read: a failure, although the backend did the work.
        QCOMPARE(runTask(service()->createSplits(40, QStringLiteral("equal"), guests(2))),
                 jsonObject(R"({"success":false,"message":"An unexpected error occurred."})"));
    }

    // This edition's orders are unknown to the connected-mode stores: a missing backend is a
    // failed result and nothing is queued, whatever the connectivity says. A slow backend says
    // so, as a time-out, rather than that the connection is gone.
    void withoutTheBackendNothingIsQueued_data() {
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::addColumn<QString>("message");
        const QString timedOut = QStringLiteral("Request timed out. Please try again.");
        // A closed port gives the connection message. Both rows whose server accepts the request
        // but never finishes it give the time-out message instead.
        QTest::newRow("no connection")
            << true << ScriptedResponse::neverAnswer() << QStringLiteral("No internet connection.");
        QTest::newRow("never answers") << false << ScriptedResponse::neverAnswer() << timedOut;
        // The reply is a 200 that promises 100 bytes through Content-Length but sends only a few,
        // so the body never completes.
        QTest::newRow("the body stalls")
            << false
            << ScriptedResponse::json(200, QByteArray(R"({"success":)"))
                   .withHeader("Content-Length", "100")
            << timedOut;
    }
    void withoutTheBackendNothingIsQueued() {
        QFETCH(bool, closedPort);
        QFETCH(ScriptedResponse, answer);
        QFETCH(QString, message);
        f.stop();
        // A closed-port URL is used only for the no-connection row. The 300ms passed here is what
        // the two stalled rows run into.
        f.start(closedPort ? closedPortUrl() : QUrl(), 300ms);
        // The fallback answers every request that has no scripted answer, so all three calls meet
        // the same behaviour.
        f.server->setFallback(answer);
        f.signIn();
        f.setOffline(true);
        const QJsonObject expected{{QStringLiteral("success"), false},
                                   {QStringLiteral("message"), message}};
        // Order 5 was never cached, so even with offline set, all three calls must go to the
        // backend and return its failure.
        QCOMPARE(runTask(service()->createSplits(5, QStringLiteral("equal"), guests(2))), expected);
        QCOMPARE(runTask(service()->paySplit(5, 1, QStringLiteral("Cash"))), expected);
        QCOMPARE(runTask(service()->transferOrder(5, 3, QStringLiteral("T3"))), expected);
        // Nothing was queued and no local copy of order 5 was created.
        QVERIFY(f.mutations().isEmpty());
        QVERIFY(!runTask(service()->_getLocalOrderById(5)));
    }

    // The order gets a localUuid and is saved as a local order, and the test never goes offline.
    // Both split calls are still refused, and the zero request count shows the refusal happens
    // before any network call.
    void unsyncedOfflineOrdersAreRefused() {
        f.signIn();
        OrderData offline = knownOrder(900000123);
        offline.localUuid = QStringLiteral("local-1");
        runTask(service()->_saveLocalOrder(offline));
        QCOMPARE(
            runTask(service()->createSplits(900000123, QStringLiteral("equal"), guests(2))),
            jsonObject(
                R"({"success":false,"message":"Split billing for unsynced offline orders is not supported yet."})"));
        QCOMPARE(
            runTask(service()->paySplit(900000123, 1, QStringLiteral("Cash"))),
            jsonObject(
                R"({"success":false,"message":"Split payment for unsynced offline orders is not supported yet."})"));
        QCOMPARE(f.server->requestCount(), 0);
    }

    // Three equal guests share a total of 100 as 33.33, 33.33 and 33.34, with the last split
    // taking the remainder so the sum stays 100. Each split gets its own negative temporary id,
    // counting down. The three ids are also carried in the queued payload's _offline_temp_ids, and
    // the local order gains three billSplits.
    void splitsOfAKnownOrderOfflineAreQueued() {
        f.signIn();
        knowOrder(knownOrder());
        f.setOffline(true);
        const QJsonObject result =
            runTask(service()->createSplits(40, QStringLiteral("equal"), guests(3)));
        QCOMPARE(result.value(QStringLiteral("success")), QJsonValue(true));
        QList<double> amounts;
        QList<qint64> ids;
        for (const QJsonValue& split : result.value(QStringLiteral("splits")).toArray()) {
            amounts.append(split.toObject().value("amount").toDouble());
            ids.append(split.toObject().value("id").toInteger());
        }
        QCOMPARE(amounts, (QList<double>{33.33, 33.33, 33.34}));
        QVERIFY(ids[0] < 0 && ids[0] > ids[1] && ids[1] > ids[2]); // distinct temporary ids
        const OfflineQueuedMutation queued = f.mutations().first();
        QCOMPARE(queued.requestPath, QStringLiteral("/orders/40/splits"));
        QCOMPARE(queued.payload->value(QStringLiteral("split_type")).toString(),
                 QStringLiteral("equal"));
        QCOMPARE(queued.payload->value(QStringLiteral("_offline_temp_ids")).toArray().size(), 3);
        QCOMPARE(runTask(service()->_getLocalOrderById(40))->billSplits.size(), 3);
        QCOMPARE(f.server->requestCount(), 0);
    }

    // The known order has a total of 60.5, made of two splits of 30.25. Split 9 is not among its
    // billSplits, so that payment is refused and queues nothing. The final mutation count of 2
    // bears this out.
    void splitPaymentOfAKnownOrderOffline() {
        f.signIn();
        OrderData order = knownOrder();
        order.totalPrice = 60.5;
        order.billSplits = {BillSplitData::fromJson(jsonObject(splitJson(1, 30.25))),
                            BillSplitData::fromJson(jsonObject(splitJson(2, 30.25)))};
        knowOrder(order);
        f.setOffline(true);
        QCOMPARE(
            runTask(service()->paySplit(40, 9, QStringLiteral("Cash"))),
            jsonObject(R"({"success":false,"message":"Split details are unavailable offline."})"));
        // A tender of 50 against a split of 30.25 gives change of 50 − 30.25 = 19.75. The order's
        // paid_amount becomes 30.25.
        const QJsonObject first = runTask(service()->paySplit(40, 1, QStringLiteral("Cash"), 50));
        QCOMPARE(first.value(QStringLiteral("change")).toDouble(), 19.75);
        QCOMPARE(first.value(QStringLiteral("split")).toObject().value("paid"), QJsonValue(true));
        QCOMPARE(first.value(QStringLiteral("order")).toObject().value("paid_amount").toDouble(),
                 30.25);
        // The second payment builds on the overlay the first one left.
        const QJsonObject last = runTask(service()->paySplit(40, 2, QStringLiteral("UPI")));
        const QJsonObject paidOrder = last.value(QStringLiteral("order")).toObject();
        QCOMPARE(paidOrder.value(QStringLiteral("payment_status")).toString(),
                 QStringLiteral("Paid"));
        QCOMPARE(paidOrder.value(QStringLiteral("status")).toString(), QStringLiteral("Completed"));
        QCOMPARE(f.mutations().size(), 2);
        QCOMPARE(f.mutations().last().requestPath, QStringLiteral("/orders/40/splits/2/pay"));
    }

    void splitPaymentThroughTheBackendReleasesAPaidTable() {
        f.signIn();
        knowOrder(knownOrder());
        // The tables cache holds T2 as Occupied, so the test can watch when it is released.
        f.putCached(
            OfflineResourceKeys::tables,
            jsonArray(
                R"([{"id":2,"table_number":"T2","status":"Occupied","active_order_total":100}])"));
        f.answerOnce("POST", "/orders/40/splits/1/pay",
                     R"({"success":true,"data":{"split":)" + splitJson(1, 50, true) +
                         R"(,"order":)" +
                         orderJson(40, R"("payment_status":"Partial","table_number":"T2")") + "}}");
        f.answerOnce("POST", "/orders/40/splits/2/pay",
                     R"({"success":true,"data":{"split":)" + splitJson(2, 50, true) +
                         R"(,"order":)" + orderJson(40, R"("payment_status":"Paid")") +
                         R"(,"change":5}})");
        // This is a Card payment with no tender and reference R7. The body sends R7 as both
        // transaction_id and reference_number. A Partial answer returns change 0 and leaves T2
        // Occupied.
        const QJsonObject partial =
            runTask(service()->paySplit(40, 1, QStringLiteral("Card"), {}, QStringLiteral("R7")));
        QCOMPARE(partial.value(QStringLiteral("change")).toDouble(), 0.0);
        QCOMPARE(f.requests("POST", "/orders/40/splits/1/pay").first().json().object(),
                 jsonObject(
                     R"({"payment_method":"Card","transaction_id":"R7","reference_number":"R7"})"));
        QCOMPARE(
            f.cached(OfflineResourceKeys::tables)->toArray().first().toObject().value("status"),
            QJsonValue(QStringLiteral("Occupied")));
        // The change of 5 comes from the backend's answer, not from 55 minus 50.
        const QJsonObject paid = runTask(service()->paySplit(40, 2, QStringLiteral("Cash"), 55));
        QCOMPARE(paid.value(QStringLiteral("change")).toDouble(), 5.0);
        // The answered order has no table number: the known order's table is freed.
        QCOMPARE(
            f.cached(OfflineResourceKeys::tables)->toArray().first().toObject().value("status"),
            QJsonValue(QStringLiteral("Available")));
    }

    void transferThroughTheBackend() {
        f.signIn();
        knowOrder(knownOrder());
        // Before the transfer, T2 is Occupied with the order's 100 and T3 is Available with no
        // total.
        f.putCached(
            OfflineResourceKeys::tables,
            jsonArray(
                R"([{"id":2,"table_number":"T2","status":"Occupied","active_order_total":100},)"
                R"({"id":3,"table_number":"T3","status":"Available","active_order_total":null}])"));
        f.answerOnce("POST", "/orders/40/transfer", R"({"success":true,"data":{"moved":true}})");
        f.answerOnce("POST", "/orders/40/transfer", R"({"success":false})");
        // The backend's data is returned under "order", together with a fixed message. The request
        // body holds only target_table_id.
        const QJsonObject moved = runTask(service()->transferOrder(40, 3, QStringLiteral("T3")));
        QCOMPARE(
            moved,
            jsonObject(R"({"success":true,"order":{"moved":true},"message":"Order transferred"})"));
        QCOMPARE(f.requests("POST", "/orders/40/transfer").first().json().object(),
                 jsonObject(R"({"target_table_id":3})"));
        // After the move, T2 is Available with a null total, and T3 is Occupied, taking over the
        // 100.
        QCOMPARE(
            *f.cached(OfflineResourceKeys::tables),
            QJsonValue(jsonArray(
                R"([{"id":2,"table_number":"T2","status":"Available","active_order_total":null},)"
                R"({"id":3,"table_number":"T3","status":"Occupied","active_order_total":100}])")));
        QCOMPARE(f.cached(OfflineResourceKeys::orderDetail(40))
                     ->toObject()
                     .value("table_number")
                     .toString(),
                 QStringLiteral("T3"));
        // A failure without a message reads back as "Transfer failed".
        QCOMPARE(runTask(service()->transferOrder(40, 3, QStringLiteral("T3"))),
                 jsonObject(R"({"success":false,"message":"Transfer failed"})"));
    }

    // Offline, a transfer of a known order queues a mutation on its transfer path. It also moves
    // the local copy to table T3 straight away.
    void transferOfAKnownOrderOfflineIsQueued() {
        f.signIn();
        knowOrder(knownOrder());
        f.setOffline(true);
        QCOMPARE(runTask(service()->transferOrder(40, 3, QStringLiteral("T3")))
                     .value("message")
                     .toString(),
                 QStringLiteral("Order transfer saved offline."));
        QCOMPARE(f.mutations().first().requestPath, QStringLiteral("/orders/40/transfer"));
        QCOMPARE(runTask(service()->_getLocalOrderById(40))->tableNumber,
                 std::optional<QString>(QStringLiteral("T3")));
    }

    // An order placed while offline exists only as a queued create, found through
    // __offline_meta.local_order_id. After going back online, transferring it still sends no
    // request. Instead it rewrites table_id and table_number in that queued create.
    void transferOfAnOfflineOrderRewritesItsQueuedCreate() {
        f.signIn();
        f.setOffline(true);
        // The cached tax list holds a single inactive entry before the order is placed.
        f.putCached(OfflineResourceKeys::activeTaxes, jsonArray(R"([{"is_active":false}])"), false);
        CartItem dish;
        dish.menuItem.id = 7;
        dish.menuItem.name = QStringLiteral("Dosa");
        dish.lineId = QStringLiteral("7_base_no-addon");
        dish.quantity = 1;
        dish.unitPrice = 80;
        runTask(service()->placeOrder({dish}, QStringLiteral("Dine-in"), 2, QStringLiteral("T2")));
        const qint64 id = f.queuedOrders()
                              .first()
                              .payload.value("__offline_meta")
                              .toObject()
                              .value("local_order_id")
                              .toInteger();
        f.setOffline(false);
        const QJsonObject moved = runTask(service()->transferOrder(id, 3, QStringLiteral("T3")));
        QCOMPARE(moved.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Order transfer saved offline."));
        const QJsonObject payload = f.queuedOrders().first().payload;
        QCOMPARE(payload.value(QStringLiteral("table_id")).toInt(), 3);
        QCOMPARE(payload.value(QStringLiteral("table_number")).toString(), QStringLiteral("T3"));
        QCOMPARE(f.server->requestCount(), 0);
    }
};

VANDRELL_TEST_MAIN(OrderSplitsTest)
#include "tst_order_splits.moc"
