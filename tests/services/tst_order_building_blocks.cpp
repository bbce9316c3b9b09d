// The pure parts of the order service: payment and split arithmetic, request bodies, offline
// identities, order filters and merges.
#include "core/network/api_exception.h"
#include "core/network/transport_failure.h"
#include "features/pos/providers/order_service.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Returns an empty object when the text is not a JSON object.
QJsonObject parse(const QByteArray& text) {
    return QJsonDocument::fromJson(text).object();
}

// Each order starts Pending at noon on 1 May 2024; the paid amount defaults to 0.
OrderData order(qint64 id, double total, double paid = 0) {
    OrderData o;
    o.id = id;
    o.status = QStringLiteral("Pending");
    o.totalPrice = total;
    o.paidAmount = paid;
    o.createdAt = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
    return o;
}

// The line id follows the pattern "<menuItemId>_base_no-addon" (for example "12_base_no-addon"),
// and the base price equals the unit price. sourceOrderItemId ties the cart line to an existing
// order line; locked marks a line the cart may not edit.
CartItem line(qint64 menuItemId, int quantity, double unitPrice,
              std::optional<qint64> sourceOrderItemId = std::nullopt, bool locked = false) {
    CartItem item;
    item.menuItem.id = menuItemId;
    item.menuItem.name = QStringLiteral("Item ") + QString::number(menuItemId);
    item.lineId = QString::number(menuItemId) + QStringLiteral("_base_no-addon");
    item.quantity = quantity;
    item.unitPrice = unitPrice;
    item.basePrice = unitPrice;
    item.sourceOrderItemId = sourceOrderItemId;
    item.isLocked = locked;
    return item;
}

OrderItemData orderLine(qint64 id, int quantity, double subtotal, int round = 1) {
    OrderItemData item;
    item.id = id;
    item.menuItemId = id * 10;
    item.quantity = quantity;
    item.lineSubtotal = subtotal;
    item.round = round;
    return item;
}

// The lambda's copies share the count through the shared pointer, so they return -1, -2, -3 and so
// on. Each call to counter() starts a fresh sequence.
std::function<qint64()> counter() {
    auto next = std::make_shared<qint64>(0);
    return [next] { return --*next; };
}
} // namespace

using Opt = std::optional<double>;
using OptText = std::optional<QString>;

class OrderBuildingBlocksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected results say that only connection failures, time-outs or an attached
    // NetworkException lead to queueing. Server errors, unauthorised responses, certificate
    // failures, cancellations and unknown failures with no attached error are all expected to
    // surface instead.
    void queueDecision_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("attached"); // 0 none, 1 network, 2 server, 3 unauthorised
        QTest::addColumn<bool>("queued");
        using K = TransportFailureKind;
        QTest::newRow("connection error") << int(K::connectionError) << 0 << true;
        QTest::newRow("connect time-out") << int(K::connectionTimeout) << 0 << true;
        QTest::newRow("send time-out") << int(K::sendTimeout) << 0 << true;
        QTest::newRow("receive time-out") << int(K::receiveTimeout) << 0 << true;
        QTest::newRow("network exception") << int(K::unknown) << 1 << true;
        QTest::newRow("server error") << int(K::badResponse) << 2 << false;
        QTest::newRow("unauthorised") << int(K::badResponse) << 3 << false;
        QTest::newRow("bad certificate") << int(K::badCertificate) << 0 << false;
        QTest::newRow("cancelled") << int(K::cancel) << 0 << false;
        QTest::newRow("unknown") << int(K::unknown) << 0 << false;
    }
    void queueDecision() {
        QFETCH(int, kind);
        QFETCH(int, attached);
        QFETCH(bool, queued);
        // The error stays null when attached is 0, so those rows test the failure kind on its own.
        std::shared_ptr<const std::exception> error;
        if (attached == 1) {
            error = std::make_shared<NetworkException>();
        } else if (attached == 2) {
            error = std::make_shared<ServerException>();
        } else if (attached == 3) {
            error = std::make_shared<UnauthorizedException>();
        }
        const TransportFailure failure(static_cast<TransportFailureKind>(kind), ApiRequestInfo{},
                                       std::nullopt, error);
        QCOMPARE(OrderService::_shouldQueueOffline(failure), queued);
    }

    // Worked rows: a 10% discount on 250 leaves 225 due, and 300 tendered gives 75 change. For a
    // total of 300 with 100 already paid, 200 is due, the settled total stays 300, and 250
    // tendered gives 50 change. A discount type without a value, or a value without a type,
    // applies no discount.
    void payment_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<OptText>("kind");
        QTest::addColumn<Opt>("value");
        QTest::addColumn<Opt>("tendered");
        QTest::addColumn<double>("due");
        QTest::addColumn<double>("settledTotal");
        QTest::addColumn<double>("discountAdded");
        QTest::addColumn<double>("change");
        const OptText pct = QStringLiteral("percentage");
        const OptText fixed = QStringLiteral("fixed");
        QTest::newRow("10% of 250")
            << 250.0 << 0.0 << pct << Opt(10) << Opt(300) << 225.0 << 225.0 << 25.0 << 75.0;
        QTest::newRow("fixed 30 of 100")
            << 100.0 << 0.0 << fixed << Opt(30) << Opt(100) << 70.0 << 70.0 << 30.0 << 30.0;
        QTest::newRow("kind without value")
            << 100.0 << 0.0 << pct << Opt() << Opt(100) << 100.0 << 100.0 << 0.0 << 0.0;
        QTest::newRow("value without kind")
            << 100.0 << 0.0 << OptText() << Opt(10) << Opt() << 100.0 << 100.0 << 0.0 << 0.0;
        QTest::newRow("paid in part")
            << 300.0 << 100.0 << OptText() << Opt() << Opt(250) << 200.0 << 300.0 << 0.0 << 50.0;
        QTest::newRow("no amount tendered")
            << 80.0 << 0.0 << OptText() << Opt() << Opt() << 80.0 << 80.0 << 0.0 << 0.0;
        // Mends: a discount stays within [0, amount due]; the change is rounded.
        QTest::newRow("fixed above due")
            << 100.0 << 0.0 << fixed << Opt(150) << Opt(10) << 0.0 << 0.0 << 100.0 << 10.0;
        // The 200 still due caps the 120% discount (which would be 240) at 200. Nothing is left
        // due, and the settled total is 300 − 200 = 100.
        QTest::newRow("120 percent")
            << 300.0 << 100.0 << pct << Opt(120) << Opt() << 0.0 << 100.0 << 200.0 << 0.0;
        QTest::newRow("negative discount")
            << 100.0 << 0.0 << fixed << Opt(-20) << Opt(100) << 100.0 << 100.0 << 0.0 << 0.0;
        // Without rounding, 20.3 − 10.1 in doubles would not compare equal to 10.2.
        QTest::newRow("change rounded")
            << 10.1 << 0.0 << OptText() << Opt() << Opt(20.3) << 10.1 << 10.1 << 0.0 << 10.2;
    }
    void payment() {
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(OptText, kind);
        QFETCH(Opt, value);
        QFETCH(Opt, tendered);
        QFETCH(double, due);
        QFETCH(double, settledTotal);
        QFETCH(double, discountAdded);
        QFETCH(double, change);

        OrderData o = order(5, total, paid);
        // Preset so the test can check that the payment discount is added on top of the earlier
        // discount total.
        o.discountTotal = 4;
        const double amountDue =
            OrderService::_resolveRemainingAfterPaymentDiscount(o, kind, value);
        QCOMPARE(amountDue, due);
        const OrderData settled = OrderService::_buildCompletedOrderAfterPayment(
            tendered, o, kind, value, QStringLiteral("Cash"), std::nullopt);
        QCOMPARE(settled.status, QStringLiteral("Completed"));
        QCOMPARE(settled.paymentStatus, OptText(QStringLiteral("Paid")));
        QCOMPARE(settled.totalPrice, settledTotal);
        // The settled order counts as fully paid at its discounted total, whatever amount was
        // tendered.
        QCOMPARE(settled.paidAmount, settledTotal);
        QCOMPARE(settled.discountTotal, 4 + discountAdded);
        QCOMPARE(settled.offlinePaymentMethod, OptText(QStringLiteral("Cash")));
        // With no amount tendered, the expected change is 0.
        QCOMPARE(OrderService::_paymentChange(tendered, amountDue), change);
    }

    // A discount value of 0 keeps the order's earlier discount fields (fixed, 5); a non-zero value
    // replaces them. The transaction id is copied through either way.
    void discountFieldsOnlyWhenADiscountApplies() {
        OrderData o = order(5, 100);
        o.offlinePaymentDiscountType = QStringLiteral("fixed");
        o.offlinePaymentDiscountValue = 5;
        const OrderData zero = OrderService::_buildCompletedOrderAfterPayment(
            std::nullopt, o, QStringLiteral("percentage"), 0, QStringLiteral("UPI"),
            QStringLiteral("T-1"));
        QCOMPARE(zero.offlinePaymentDiscountType, OptText(QStringLiteral("fixed")));
        QCOMPARE(zero.offlinePaymentDiscountValue, Opt(5));
        QCOMPARE(zero.offlineTransactionId, OptText(QStringLiteral("T-1")));
        const OrderData applied = OrderService::_buildCompletedOrderAfterPayment(
            std::nullopt, o, QStringLiteral("percentage"), 10, QStringLiteral("UPI"), {});
        QCOMPARE(applied.offlinePaymentDiscountType, OptText(QStringLiteral("percentage")));
        QCOMPARE(applied.offlinePaymentDiscountValue, Opt(10));
    }

    void paymentPayload() {
        // With no discount type, the discount value 5 is left out, and absent optional fields
        // produce no keys.
        QCOMPARE(OrderService::_buildCompletePaymentPayload(QStringLiteral("Cash"), {}, {}, {}, 5),
                 parse(R"({"payment_method":"Cash"})"));
        // The transaction id is written under both transaction_id and reference_number.
        QCOMPARE(OrderService::_buildCompletePaymentPayload(
                     QStringLiteral("Card"), 300, QStringLiteral("R9"), QStringLiteral("fixed"), 5),
                 parse(R"({"payment_method":"Card","amount_tendered":300,"transaction_id":"R9",)"
                       R"("reference_number":"R9","payment_discount_type":"fixed",)"
                       R"("payment_discount_value":5})"));
    }

    // variation_id and addons appear only on lines that have them, and each addon carries just its
    // id and quantity. Table id 0 and empty guest fields give no keys, while table_number is sent
    // as null.
    void createPayload() {
        CartItem withExtras = line(12, 2, 50);
        withExtras.variationId = 3;
        withExtras.addons = {CartAddon{9, QStringLiteral("Cheese"), 10, 2}};
        const QList<CartItem> cart{withExtras, line(13, 1, 20)};
        QCOMPARE(OrderService::_buildCreateOrderPayload(cart, QStringLiteral("u-1"),
                                                        QStringLiteral("Takeaway"), 0, std::nullopt,
                                                        QString(), QString()),
                 parse(R"({"client_order_uuid":"u-1","order_type":"Takeaway","table_number":null,)"
                       R"("items":[{"id":12,"quantity":2,"variation_id":3,)"
                       R"("addons":[{"id":9,"quantity":2}]},{"id":13,"quantity":1}]})"));
        const QJsonObject withTable = OrderService::_buildCreateOrderPayload(
            cart, QStringLiteral("u-2"), QStringLiteral("Dine-in"), 4, QStringLiteral("T4"),
            QStringLiteral("Asha"), QStringLiteral("98"));
        QCOMPARE(withTable.value(QStringLiteral("table_id")).toInt(), 4);
        QCOMPARE(withTable.value(QStringLiteral("table_number")).toString(), QStringLiteral("T4"));
        QCOMPARE(withTable.value(QStringLiteral("guest_name")).toString(), QStringLiteral("Asha"));
        // A negative table id also produces no table_id key.
        QVERIFY(!OrderService::_buildCreateOrderPayload(cart, QString(), QString(), -1, {})
                     .contains(QStringLiteral("table_id")));
    }

    void updatePayload() {
        OrderData o = order(40, 100);
        o.items = {orderLine(1, 1, 50, 1), orderLine(2, 1, 50, 2)}; // round 1 locked
        // The editable line was removed: an empty list says so.
        const QJsonObject removed = OrderService::_buildUpdateOrderPayload(
            o, {line(10, 1, 50, 1, true), line(30, 1, 10)}, 0);
        QCOMPARE(removed, parse(R"({"existing_items":[],"new_items":[{"id":30,"quantity":1}]})"));
        // Kept lines under existing_items, additions under new_items, locked lines in neither.
        const QJsonObject edited = OrderService::_buildUpdateOrderPayload(
            o, {line(10, 1, 50, 1, true), line(20, 3, 50, 2), line(30, 2, 10)}, 7);
        QCOMPARE(edited,
                 parse(R"({"table_id":7,"existing_items":[{"order_item_id":2,"quantity":3}],)"
                       R"("new_items":[{"id":30,"quantity":2}]})"));
        // Without an order the list is sent only when a cart line qualifies.
        QCOMPARE(OrderService::_buildUpdateOrderPayload(std::nullopt, {line(30, 1, 10)}, {}),
                 parse(R"({"new_items":[{"id":30,"quantity":1}]})"));
        // With the order Served and a cart holding only the locked line, the body is an empty
        // object, with neither list present.
        OrderData served = o;
        served.status = QStringLiteral("Served");
        QCOMPARE(OrderService::_buildUpdateOrderPayload(served, {line(10, 1, 50, 1, true)}, {}),
                 QJsonObject());
    }

    // The order is taken from data.order when present, otherwise from data itself when data is an
    // object. An array in data, or a body that is not an object, gives no result.
    void placedOrderMap() {
        auto extract = [](const QByteArray& body) {
            return OrderService::_extractPlacedOrderMap(QJsonDocument::fromJson(body).object());
        };
        QCOMPARE(extract(R"({"success":true,"data":{"order":{"id":1}}})"), parse(R"({"id":1})"));
        QCOMPARE(extract(R"({"success":true,"data":{"id":2}})"), parse(R"({"id":2})"));
        QCOMPARE(extract(R"({"success":true,"data":[{"id":3}]})"), std::nullopt);
        QCOMPARE(OrderService::_extractPlacedOrderMap(QJsonValue(5)), std::nullopt);
    }

    void offlineMeta() {
        OrderData unpaid = order(900000001, 100);
        unpaid.offlineTransactionId = QString();
        unpaid.offlinePaymentDiscountType = QString();
        // Empty transaction-id and discount-type strings are left out of the meta, as are unset
        // optionals.
        QCOMPARE(OrderService::_buildOfflineMeta(unpaid),
                 parse(R"({"local_order_id":900000001,"status":"Pending"})"));
        OrderData paid = unpaid;
        paid.paymentStatus = QStringLiteral("Paid");
        paid.offlineAmountTendered = 150;
        paid.offlinePaymentDiscountValue = 10;
        // A paid order reports payment_method "Cash" even though no offline payment method was set
        // on it.
        QCOMPARE(OrderService::_buildOfflineMeta(paid),
                 parse(R"({"local_order_id":900000001,"status":"Pending","payment_method":"Cash",)"
                       R"("amount_tendered":150,"payment_discount_value":10})"));
        // The meta is nested under the "__offline_meta" key of the given body.
        QVERIFY(OrderService::_attachOfflineMeta(parse(R"({"a":1})"), paid)
                    .value(QStringLiteral("__offline_meta"))
                    .isObject());
    }

    // Each addon's quantity is taken from "quantity" when present, otherwise from
    // "quantity_per_unit", otherwise it is 1. Hence the expected quantities 2, 1 and 3.
    void payloadRebuiltFromAnOrder() {
        OrderData o = order(900000002, 100);
        o.localUuid = QStringLiteral("u-9");
        o.orderType = QStringLiteral("Dine-in");
        o.tableNumber = QStringLiteral("T1");
        OrderItemData item = orderLine(1, 2, 100);
        item.menuItemVariationId = 4;
        item.addons = {parse(R"({"id":5,"quantity_per_unit":2})"), parse(R"({"id":6})"),
                       parse(R"({"id":7,"quantity":3,"quantity_per_unit":1})")};
        o.items = {item};
        QCOMPARE(OrderService::_buildCreateOrderPayloadFromOrderWithTable(o),
                 parse(R"({"client_order_uuid":"u-9","order_type":"Dine-in","table_number":"T1",)"
                       R"("items":[{"id":10,"quantity":2,"variation_id":4,"addons":[)"
                       R"({"id":5,"quantity":2},{"id":6,"quantity":1},{"id":7,"quantity":3}]}]})"));
        // table_id is added only when a table id is passed in.
        QCOMPARE(OrderService::_buildCreateOrderPayloadFromOrderWithTable(o, 8)
                     .value(QStringLiteral("table_id"))
                     .toInt(),
                 8);
    }

    void offlineIdentities() {
        // The synthetic ids for these inputs are fixed negative numbers, so the same line id
        // always maps to the same item id.
        QCOMPARE(OrderService::_syntheticOrderItemId(QString()), -17);
        QCOMPARE(OrderService::_syntheticOrderItemId(QStringLiteral("abc")), -602801);
        const qint64 id = OrderService::_nextLocalOrderId();
        // Local order ids fall between 900000000 and 999999999 inclusive.
        QVERIFY(id >= 900000000 && id < 900000000 + 99999999);
        QCOMPARE(OrderService::_offlineOrderUpdateUuid(42),
                 QStringLiteral("offline-order-update-42"));
        // The overlay's local uuid comes from _offlineOrderUpdateUuid, and its display id is
        // prefixed "OFF-".
        const OrderData overlay = OrderService::_buildRemoteOrderOverlay(order(42, 10));
        QCOMPARE(overlay.localUuid, OptText(QStringLiteral("offline-order-update-42")));
        QCOMPARE(overlay.displayId(), QStringLiteral("OFF-42"));
    }

    // The added line has no source order item, so its id is the synthetic id of its line id, and
    // its subtotal is 2 × 55.5 = 111. The kept line reuses its source id 77 and sits in round 1.
    // The totals come from the quote.
    void snapshotFromCart() {
        CartItem added = line(12, 2, 55.5);
        added.addons = {CartAddon{9, QStringLiteral("Cheese"), 5.5, 1}};
        const CartItem kept = line(13, 1, 20, 77);
        OfflineOrderSnapshotFields fields;
        fields.items = {added, kept};
        fields.id = 900000003;
        fields.localUuid = QStringLiteral("u-3");
        fields.orderType = QStringLiteral("Dine-in");
        fields.quote = PricingQuote{131, 0, 6.55, 137.55};
        fields.paymentStatus = QStringLiteral("Paid");
        const OrderData snapshot = OrderService::_buildOfflineOrderSnapshot(fields);
        QVERIFY(snapshot.isOffline);
        QCOMPARE(snapshot.status, QStringLiteral("Pending"));
        QCOMPARE(snapshot.totalPrice, 137.55);
        QCOMPARE(snapshot.paidAmount, 137.55);
        QCOMPARE(snapshot.taxAmount, 6.55);
        QCOMPARE(snapshot.items.size(), 2);
        QCOMPARE(snapshot.items[0].id, OrderService::_syntheticOrderItemId(added.lineId));
        QCOMPARE(snapshot.items[0].lineSubtotal, 111.0);
        QCOMPARE(
            snapshot.items[0].addons.first(),
            parse(R"({"id":9,"name":"Cheese","price":5.5,"quantity":1,"quantity_per_unit":1})"));
        QCOMPARE(snapshot.items[0].sourceOrderItemId, std::optional<qint64>());
        QCOMPARE(snapshot.items[1].id, 77);
        QCOMPARE(snapshot.items[1].round, 1);
        // The payment status is matched case-sensitively, so "paid" leaves the paid amount at 0.
        fields.paymentStatus = QStringLiteral("paid"); // exact comparison
        QCOMPARE(OrderService::_buildOfflineOrderSnapshot(fields).paidAmount, 0.0);
    }

    void filters_data() {
        QTest::addColumn<OrderListQuery>("query");
        QTest::addColumn<QList<qint64>>("kept");
        auto q = [](OrderListQuery query) { return query; };
        // The orders (built in filters) are: 1, Pending at 23:59 on 1 May with no payment status;
        // 2, Preparing and Unpaid at 00:00 on 2 May for Asha; 3, Served and "paid" at 23:59 on 2
        // May; 4, offline and Cancelled on 3 May; 5, "Paid " and "cancelled" on 30 April. Order 1
        // counting as unpaid shows that a missing status is treated as unpaid.
        QTest::newRow("unpaid") << q({.paymentStatus = QStringLiteral("unpaid")})
                                << QList<qint64>{1, 2};
        // The payment filter ignores case and surrounding spaces on both sides, so " Paid " keeps
        // both "paid" and "Paid ".
        QTest::newRow("paid, any case")
            << q({.paymentStatus = QStringLiteral(" Paid ")}) << QList<qint64>{3, 5};
        // The status list splits on commas, trims each entry and ignores case.
        QTest::newRow("statuses") << q({.status = QStringLiteral("Pending, served")})
                                  << QList<qint64>{1, 3};
        QTest::newRow("search") << q({.search = QStringLiteral(" asha ")}) << QList<qint64>{2};
        // The search also matches the "OFF-4" display id of offline order 4.
        QTest::newRow("search display id")
            << q({.search = QStringLiteral("off-4")}) << QList<qint64>{4};
        // A one-day range covers both 00:00 and 23:59 on that day.
        QTest::newRow("one day") << q({.dateFrom = QStringLiteral("2024-05-02"),
                                       .dateTo = QStringLiteral("2024-05-02")})
                                 << QList<qint64>{2, 3};
        // An end date that cannot be parsed removes the upper bound but keeps the start date.
        QTest::newRow("bad end date")
            << q({.dateFrom = QStringLiteral("2024-05-02"), .dateTo = QStringLiteral("soon")})
            << QList<qint64>{2, 3, 4};
    }
    void filters() {
        QFETCH(OrderListQuery, query);
        QFETCH(QList<qint64>, kept);
        QList<OrderData> orders;
        for (int i = 1; i <= 5; ++i) {
            orders.append(order(i, 10));
        }
        orders[0].createdAt = QDateTime(QDate(2024, 5, 1), QTime(23, 59));
        orders[1].createdAt = QDateTime(QDate(2024, 5, 2), QTime(0, 0));
        orders[1].guestName = QStringLiteral("Asha");
        orders[1].paymentStatus = QStringLiteral("Unpaid");
        orders[1].status = QStringLiteral("Preparing");
        orders[2].createdAt = QDateTime(QDate(2024, 5, 2), QTime(23, 59));
        orders[2].status = QStringLiteral("Served");
        orders[2].paymentStatus = QStringLiteral("paid");
        orders[3].createdAt = QDateTime(QDate(2024, 5, 3), QTime(0, 0));
        orders[3].status = QStringLiteral("Cancelled");
        orders[3].isOffline = true;
        orders[4].paymentStatus = QStringLiteral("Paid ");
        orders[4].createdAt = QDateTime(QDate(2024, 4, 30), QTime(9, 0));
        orders[4].status = QStringLiteral("cancelled");
        const LocalOrderFilters filters = LocalOrderFilters::fromQuery(query);
        QList<qint64> actual;
        for (const OrderData& o : orders) {
            if (filters.matches(o)) {
                actual.append(o.id);
            }
        }
        QCOMPARE(actual, kept);
    }

    // The query's statuses are trimmed, but the order's own status is not, so " Pending" fails to
    // match.
    void statusesWithASpaceDoNotMatch() {
        OrderData o = order(1, 10);
        o.status = QStringLiteral(" Pending");
        QVERIFY(!LocalOrderFilters::fromQuery({.status = QStringLiteral("pending")}).matches(o));
    }

    // Order 40 (the backend order and its Completed overlay) shares t0; the two offline copies
    // share an id but differ in local uuid; order 41 appears twice, with different creation times.
    void merging() {
        const QDateTime t0(QDate(2024, 5, 1), QTime(10, 0));
        OrderData backend = order(40, 100);
        backend.createdAt = t0;
        OrderData overlay = OrderService::_buildRemoteOrderOverlay(backend);
        overlay.status = QStringLiteral("Completed");
        OrderData offlineA = order(900000010, 10);
        offlineA.localUuid = QStringLiteral("a");
        offlineA.createdAt = t0.addSecs(60);
        OrderData offlineB = offlineA;
        offlineB.localUuid = QStringLiteral("b");
        offlineB.createdAt = t0.addSecs(120);
        OrderData newer = order(41, 10);
        newer.createdAt = t0.addSecs(30);
        OrderData older41 = newer;
        older41.createdAt = t0.addSecs(-30);
        older41.status = QStringLiteral("Served");

        // The result keeps both offline copies because their local uuids differ. It keeps one copy
        // each of orders 40 and 41, so 4 orders come out, sorted newest first.
        const QList<OrderData> merged = OrderService::_mergeOrderLists(
            {overlay, offlineA, offlineB, older41}, {backend, newer});
        QCOMPARE(merged.size(), 4);
        QCOMPARE(merged[0].localUuid, OptText(QStringLiteral("b"))); // newest first
        QCOMPARE(merged[1].localUuid, OptText(QStringLiteral("a")));
        QCOMPARE(merged[2].id, 41);
        QCOMPARE(merged[2].status, QStringLiteral("Pending"));   // the later copy wins
        QCOMPARE(merged[3].status, QStringLiteral("Completed")); // ties keep the first list's
    }

    // The non-object entry 7 is skipped, a last_page of 0 is read as 1, and the string total "12"
    // is read as a number.
    void persistedPages() {
        const QJsonObject stored{
            {QStringLiteral("orders"), QJsonArray{order(1, 5).toJson(), 7, order(2, 5).toJson()}},
            {QStringLiteral("last_page"), 0},
            {QStringLiteral("total"), QStringLiteral("12")}};
        const OrderListing page = OrderService::_decodePersistedOrderPage(stored);
        QCOMPARE(page.orders.size(), 2);
        QCOMPARE(page.lastPage, 1);
        QCOMPARE(page.total, 12);
        const OrderListing again =
            OrderService::_decodePersistedOrderPage(OrderService::_encodeOrderPage(page));
        QCOMPARE(again.orders, page.orders);
    }

    void pageKeys() {
        // The key is compact JSON with a fixed field order. Unset filters are written as null, and
        // per_page defaults to 20.
        QCOMPARE(OrderService::_ordersCacheKey(1, {.search = QStringLiteral("T4"), .page = 2}),
                 QStringLiteral(R"({"branch_id":1,"search":"T4","table_number":null,"status":null,)"
                                R"("payment_status":null,"date_from":null,"date_to":null,"page":2,)"
                                R"("per_page":20})"));
        QVERIFY(OrderService::_ordersCacheKey(std::nullopt, {})
                    .startsWith(QStringLiteral(R"({"branch_id":null,)")));
    }

    // A target id of 5 matches the numeric 5, the string "5" and 5.7, but not "x".
    void kitchenListAfterStatus() {
        const QList<QJsonObject> cached{
            parse(R"({"id":5,"status":"Pending"})"), parse(R"({"id":"5","status":"Pending"})"),
            parse(R"({"id":5.7,"status":"Pending"})"), parse(R"({"id":"x","status":"Pending"})"),
            parse(R"({"id":6,"status":"Pending"})")};
        QCOMPARE(OrderService::_kdsActiveOrdersAfterStatus(cached, 5, QStringLiteral("Preparing")),
                 (QList<QJsonObject>{parse(R"({"id":5,"status":"Preparing"})"),
                                     parse(R"({"id":"5","status":"Preparing"})"),
                                     parse(R"({"id":5.7,"status":"Preparing"})"), cached[3],
                                     cached[4]}));
        // A Served status, in any case, removes the matching rows instead of updating them.
        for (const QString& status : {QStringLiteral("Served"), QStringLiteral("served")}) {
            QCOMPARE(OrderService::_kdsActiveOrdersAfterStatus(cached, 5, status),
                     (QList<QJsonObject>{cached[3], cached[4]}));
        }
        // With a target id of 0, only the row whose id is "x" is removed, so that id reads as 0.
        QCOMPARE(OrderService::_kdsActiveOrdersAfterStatus(cached, 0, QStringLiteral("Served")),
                 (QList<QJsonObject>{cached[0], cached[1], cached[2], cached[4]}));
    }

    // 100 split three ways gives 33.33, 33.33 and 33.34; the last share takes the rounding
    // remainder. Labels run "Guest 1" to "Guest 3".
    void offlineSplits() {
        const OrderData o = order(40, 100);
        QList<QJsonObject> three(3);
        const auto equal =
            OrderService::_buildOfflineSplits(three, o, QStringLiteral("equal"), counter());
        QCOMPARE(equal.size(), 3);
        QCOMPARE(equal[0].amount, 33.33);
        QCOMPARE(equal[1].amount, 33.33);
        QCOMPARE(equal[2].amount, 33.34);
        QCOMPARE(equal[2].label, QStringLiteral("Guest 3"));
        QCOMPARE(equal[0].orderId, 40);
        QVERIFY(!equal[0].paid);

        // When more has been paid than the total (120 against 100), nothing is left, so every
        // share is 0.
        const auto overpaid = OrderService::_buildOfflineSplits(three, order(40, 100, 120),
                                                                QStringLiteral("equal"), counter());
        for (const BillSplitData& split : overpaid) {
            QCOMPARE(split.amount, 0.0);
        }
        // A string amount "10.005" is read and rounded to 10.01, and each entry's label is used as
        // given.
        const auto custom = OrderService::_buildOfflineSplits(
            {parse(R"({"label":"Ravi","amount":"10.005"})"), parse(R"({"amount":500})")}, o,
            QStringLiteral("custom"), counter());
        QCOMPARE(custom[0].label, QStringLiteral("Ravi"));
        QCOMPARE(custom[0].amount, 10.01);
        QCOMPARE(custom[1].amount, 500.0); // not checked against what is due
        // An unknown split type, or an empty list of entries, gives no splits.
        QVERIFY(OrderService::_buildOfflineSplits(three, o, QStringLiteral("weird"), counter())
                    .isEmpty());
        QVERIFY(
            OrderService::_buildOfflineSplits({}, o, QStringLiteral("equal"), counter()).isEmpty());
    }

    void splitsByItems() {
        OrderData o = order(40, 120);
        o.items = {orderLine(1, 3, 90), orderLine(2, 0, 30)};
        const auto splits = OrderService::_buildOfflineSplits(
            {parse(
                 R"({"items":[{"order_item_id":1,"quantity":1.5},{"order_item_id":9,"quantity":1},)"
                 R"({"order_item_id":1,"quantity":0},7,{"order_item_id":"2","quantity":1}]})"),
             parse(R"({"items":[{"order_item_id":1,"quantity":-1}]})")},
            o, QStringLiteral("by_items"), counter());
        QCOMPARE(splits.size(), 2);
        QCOMPARE(splits[0].items.size(), 2);
        QCOMPARE(splits[0].items[0].amount, 45.0);
        QCOMPARE(splits[0].items[0].quantity, 1.5);
        QCOMPARE(splits[0].items[0].billSplitId, splits[0].id);
        QCOMPARE(splits[0].items[0].orderItem, std::optional<OrderItemData>(o.items[0]));
        QCOMPARE(splits[0].items[1].amount, 0.0); // a line of quantity 0 has a unit of 0
        QCOMPARE(splits[0].amount, 45.0);
        QCOMPARE(splits[1].amount, 0.0);
        QVERIFY(splits[1].items.isEmpty());
        // Every split and split line has its own id.
        QSet<qint64> ids{splits[0].id, splits[1].id};
        for (const BillSplitItemData& item : splits[0].items) {
            ids.insert(item.id);
        }
        QCOMPARE(ids.size(), 4);
    }

    void offlineSplitPayment() {
        OrderData o = order(40, 60.5);
        // 60.5 is split into two shares of 30.25.
        auto splits = OrderService::_buildOfflineSplits(QList<QJsonObject>(2), o,
                                                        QStringLiteral("equal"), counter());
        o.billSplits = splits;
        // An id that matches no split gives no result.
        QCOMPARE(OrderService::_applyOfflineSplitPayment(o, 99, QStringLiteral("Cash"), {}, {}),
                 std::nullopt);
        const auto first = OrderService::_applyOfflineSplitPayment(o, splits[0].id,
                                                                   QStringLiteral("Cash"), 50, {});
        QVERIFY(first);
        // 50 tendered against a share of 30.25 gives 19.75 change. The order stays Pending with no
        // payment method until every share is paid.
        QCOMPARE(first->change, 19.75);
        QCOMPARE(first->split.payment, std::optional<QJsonObject>(parse(
                                           R"({"payment_method":"Cash","amount_tendered":50})")));
        QCOMPARE(first->order.paidAmount, 30.25);
        QCOMPARE(first->order.status, QStringLiteral("Pending"));
        QCOMPARE(first->order.offlinePaymentMethod, OptText());
        const auto last = OrderService::_applyOfflineSplitPayment(
            first->order, splits[1].id, QStringLiteral("UPI"), std::nullopt, QStringLiteral("U7"));
        // With nothing tendered the change is 0. Paying the last share marks the order Paid and
        // Completed and records its method and transaction id.
        QCOMPARE(last->change, 0.0);
        QCOMPARE(last->order.paidAmount, 60.5);
        QCOMPARE(last->order.paymentStatus, OptText(QStringLiteral("Paid")));
        QCOMPARE(last->order.status, QStringLiteral("Completed"));
        QCOMPARE(last->order.offlinePaymentMethod, OptText(QStringLiteral("UPI")));
        QCOMPARE(last->order.offlineTransactionId, OptText(QStringLiteral("U7")));
        // Tendering less than the share (20 against 30.25) gives a change of 0 rather than a
        // negative amount.
        QCOMPARE(
            OrderService::_applyOfflineSplitPayment(o, splits[0].id, QStringLiteral("Cash"), 20, {})
                ->change,
            0.0);
    }

    void cachedTablesAfterTransferAndRelease() {
        const QList<QJsonObject> tables{
            parse(R"({"id":1,"table_number":"T1","status":"Occupied","active_order_total":90})"),
            parse(R"({"id":2,"table_number":2,"status":"Available","active_order_total":null})"),
            parse(R"({"id":"3","table_number":"T3","status":"Available","active_order_total":5})")};
        // The source T1 becomes Available with a null total. The target, whose id is the string
        // "3", still matches 3 and becomes Occupied with the moved total of 90.
        const auto moved = OrderService::_tablesAfterTransfer(tables, 90, QStringLiteral("T1"), 3,
                                                              QStringLiteral("T3"));
        QCOMPARE(moved[0], parse(R"({"id":1,"table_number":"T1","status":"Available",)"
                                 R"("active_order_total":null})"));
        QCOMPARE(moved[1], tables[1]);
        QCOMPARE(moved[2], parse(R"({"id":"3","table_number":"T3","status":"Occupied",)"
                                 R"("active_order_total":90})"));
        // An order that is not known moves only the target, which keeps its total.
        const auto unknown = OrderService::_tablesAfterTransfer(tables, std::nullopt, std::nullopt,
                                                                3, QStringLiteral("T3"));
        QCOMPARE(unknown[0], tables[0]);
        QCOMPARE(unknown[2].value(QStringLiteral("active_order_total")).toDouble(), 5.0);

        // The table number " 2 " is trimmed and matches the numeric table_number 2.
        const auto released = OrderService::_tablesAfterRelease(tables, QStringLiteral(" 2 "));
        QCOMPARE(released[1].value(QStringLiteral("status")).toString(),
                 QStringLiteral("Available"));
        QCOMPARE(released[0], tables[0]);
        // A blank table number leaves every table unchanged.
        QCOMPARE(OrderService::_tablesAfterRelease(tables, QStringLiteral("  ")), tables);
    }
};

VANDRELL_TEST_MAIN(OrderBuildingBlocksTest)
#include "tst_order_building_blocks.moc"
