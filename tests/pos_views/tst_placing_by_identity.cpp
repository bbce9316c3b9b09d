// The cart panel placing takeaways through the connected order service, against a loopback
// backend that keeps each order under its client_order_uuid and answers a repeated identity
// with the order it already keeps. A retry of a failed placement is that order: what its answer
// does not hold stays in the cart as that order's edit; a takeaway cart of its own is another
// order.
#include "pos_views_fixture.h"
#include "services/service_fixture.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonObject>

#include "features/pos/controllers/cart_place.h"
#include "features/pos/controllers/order_cart_controller.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"

namespace {

const MenuItem tea = posMenuItem(1, QStringLiteral("Tea"), 20);
const MenuItem dal = posMenuItem(2, QStringLiteral("Dal"), 150);

// Keeps every order it is sent under its client_order_uuid; a repeated identity is answered
// with the order kept, whatever the request holds. Its first `failures` stores fail after the
// order is kept, as a backend that falls over before it answers.
class IdentityKeepingBackend {
public:
    static constexpr qint64 firstId = 100;
    int failures = 1;
    QStringList sentUuids; // of every placement, in order

    explicit IdentityKeepingBackend(LoopbackHttpServer& server) {
        server.on("POST", "/api/orders",
                  [this](const RecordedRequest& request) { return _place(request); });
        for (qint64 id = firstId; id < firstId + 5; ++id) {
            server.on(
                "GET", "/api/orders/" + QByteArray::number(id), [this, id](const RecordedRequest&) {
                    const QJsonObject order = byId(id);
                    return order.isEmpty() ? ScriptedResponse::json(404, "{}") : answer(200, order);
                });
        }
    }

    QJsonObject byId(qint64 id) const {
        for (const QJsonObject& order : _orders) {
            if (order.value(QLatin1String("id")).toInteger() == id) {
                return order;
            }
        }
        return {};
    }
    int orderCount() const { return int(_orders.size()); }
    static Units unitsOf(const QJsonObject& order) {
        Units units;
        for (const QJsonValue item : order.value(QLatin1String("items")).toArray()) {
            units[item[QLatin1String("menu_item")][QLatin1String("name")].toString()] +=
                item[QLatin1String("quantity")].toInt();
        }
        return units;
    }

private:
    static ScriptedResponse answer(int status, const QJsonObject& order) {
        return ScriptedResponse::json(status,
                                      QJsonDocument(QJsonObject{{QStringLiteral("success"), true},
                                                                {QStringLiteral("data"), order}}));
    }

    ScriptedResponse _place(const RecordedRequest& request) {
        const QJsonObject sent = request.json().object();
        const QString uuid = sent.value(QLatin1String("client_order_uuid")).toString();
        sentUuids << uuid;
        if (const auto kept = _orders.constFind(uuid); kept != _orders.cend()) {
            return answer(201, *kept);
        }
        const qint64 id = firstId + _orders.size();
        QJsonArray items;
        for (const QJsonValue line : sent.value(QLatin1String("items")).toArray()) {
            const MenuItem& dish = line[QLatin1String("id")].toInteger() == tea.id ? tea : dal;
            const int quantity = line[QLatin1String("quantity")].toInt();
            items.append(QJsonObject{
                {QStringLiteral("id"), id * 10 + items.size()},
                {QStringLiteral("menu_item_id"), dish.id},
                {QStringLiteral("quantity"), quantity},
                {QStringLiteral("price"), dish.price},
                {QStringLiteral("line_subtotal"), dish.price * quantity},
                {QStringLiteral("round"), 1},
                {QStringLiteral("menu_item"), QJsonObject{{QStringLiteral("id"), dish.id},
                                                          {QStringLiteral("name"), dish.name},
                                                          {QStringLiteral("price"), dish.price}}}});
        }
        const QJsonObject order{
            {QStringLiteral("id"), id},
            {QStringLiteral("client_order_uuid"), uuid},
            {QStringLiteral("status"), QStringLiteral("Pending")},
            {QStringLiteral("payment_status"), QStringLiteral("Unpaid")},
            {QStringLiteral("order_type"), QStringLiteral("Takeaway")},
            {QStringLiteral("table_number"), QJsonValue::Null},
            {QStringLiteral("created_at"), QStringLiteral("2024-05-01T10:00:00Z")},
            {QStringLiteral("items"), items}};
        _orders.insert(uuid, order);
        if (failures > 0) {
            --failures;
            return ScriptedResponse::json(500, R"({"message":"boom"})");
        }
        return answer(201, order);
    }

    QHash<QString, QJsonObject> _orders;
};

const QString serverError = QStringLiteral("Server error. Please try again later.");

// What the operator does to the cart between the failed try and the retry.
enum class Change { secondDish, oneMoreOfTheDish, dishSwapped };

} // namespace

Q_DECLARE_METATYPE(Change)

class TestPlacingByIdentity : public QObject {
    Q_OBJECT

    ServiceFixture f;
    std::unique_ptr<IdentityKeepingBackend> _backend;

    ProviderContainer& c() { return *f.container; }
    std::shared_ptr<OrderCartController> controller() {
        return c().read(orderCartControllerProvider);
    }
    std::shared_ptr<CartNotifier> cart() { return c().read(cartProvider); }

    // A takeaway of one Tea whose placement the backend kept but answered with a failure.
    void aFailedTakeaway() {
        controller()->setOrderType(OrderCartController::takeaway);
        cart()->addToCart(tea);
        const auto failed = runTask(controller()->placeOrder());
        QCOMPARE(failed->message, (ScreenMessage{serverError, MessageTone::error}));
        QVERIFY(!failed->succeeded);
        QCOMPARE(unitsOf(cart()->state()), (Units{{tea.name, 1}}));
        QVERIFY(!anyStoring(cart()->state()));
        QCOMPARE(_backend->orderCount(), 1);
    }

private Q_SLOTS:
    void init() {
        f.start();
        f.signIn();
        _backend = std::make_unique<IdentityKeepingBackend>(*f.server);
    }
    void cleanup() {
        f.stop();
        _backend.reset();
    }

    // The retry goes with the cart as the operator changed it; the answer is the order kept
    // from the first try. What it holds leaves the cart; the rest stays as New lines of that
    // order's edit, and the operator is told so, not merely that the order was placed.
    void aRetryAnsweredWithTheKeptOrder_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<Units>("kept"); // the New lines after the retry
        QTest::newRow("a second dish") << Change::secondDish << Units{{dal.name, 1}};
        QTest::newRow("one more of the dish") << Change::oneMoreOfTheDish << Units{{tea.name, 1}};
        QTest::newRow("the dish swapped for another")
            << Change::dishSwapped << Units{{dal.name, 1}};
    }
    void aRetryAnsweredWithTheKeptOrder() {
        QFETCH(Change, change);
        QFETCH(Units, kept);
        aFailedTakeaway();
        if (QTest::currentTestFailed()) {
            return;
        }
        const QString teaLine = cart()->state().first().lineId;
        if (change == Change::oneMoreOfTheDish) {
            cart()->updateQuantity(teaLine, 1);
        } else {
            if (change == Change::dishSwapped) {
                cart()->removeItem(teaLine);
            }
            cart()->addToCart(dal);
        }

        const auto outcome = runTask(controller()->placeOrder());
        QCOMPARE(_backend->sentUuids.size(), 2);
        QCOMPARE(_backend->sentUuids.at(1), _backend->sentUuids.at(0));
        QCOMPARE(_backend->orderCount(), 1);
        QVERIFY2(outcome->message.text.contains(OrderCartController::notStoredMessage),
                 qPrintable(outcome->message.text));
        QCOMPARE(outcome->message.tone, MessageTone::warning);

        const QJsonObject stored = _backend->byId(IdentityKeepingBackend::firstId);
        QCOMPARE(IdentityKeepingBackend::unitsOf(stored), (Units{{tea.name, 1}}));
        QCOMPARE(c().read(editingOrderProvider)->id, IdentityKeepingBackend::firstId);
        QCOMPARE(c().read(orderTypeProvider), OrderCartController::takeaway);
        const QList<CartItem> lines = cart()->state();
        QVERIFY(!anyStoring(lines));
        QList<CartItem> fromOrder;
        for (const CartItem& line : lines) {
            if (!line.isNew()) {
                fromOrder << line;
            }
        }
        QCOMPARE(unitsOf(fromOrder), IdentityKeepingBackend::unitsOf(stored));
        const QList<CartItem> added = addedLines(lines);
        QCOMPARE(unitsOf(added), kept);
        // The takeaway's edit keeps its New lines as its saved cart, and they go to that order.
        QCOMPARE(c().read(tableCartDraftsProvider).value(-IdentityKeepingBackend::firstId).lines,
                 added);
        const QByteArray edited = "/api/orders/" + QByteArray::number(stored[u"id"].toInteger());
        f.server->on("PUT", edited, ScriptedResponse::json(200, R"({"success":true})"));
        QVERIFY(runTask(controller()->handleOrderAction())->succeeded);
        QCOMPARE(f.server->requests("PUT", edited).size(), 1);
        Units updated;
        for (const QJsonValue line :
             f.server->requests("PUT", edited).first().json()[u"new_items"].toArray()) {
            const MenuItem& dish = line[u"id"].toInteger() == tea.id ? tea : dal;
            updated[dish.name] += line[u"quantity"].toInt();
        }
        QCOMPARE(updated, kept);
        QCOMPARE(_backend->sentUuids.size(), 2);
    }

    // The identity kept after a failure is its cart's: once that cart is placed, cleared or
    // given way to another, the next takeaway is an order of its own with its own lines.
    void anotherTakeawayCartIsAnotherOrder_data() {
        QTest::addColumn<QString>("after");
        QTest::newRow("placed") << "placed";
        QTest::newRow("cleared") << "cleared";
        QTest::newRow("a table's cart shown") << "table";
    }
    void anotherTakeawayCartIsAnotherOrder() {
        QFETCH(QString, after);
        aFailedTakeaway();
        if (QTest::currentTestFailed()) {
            return;
        }
        if (after == u"placed") {
            const auto placed = runTask(controller()->placeOrder());
            QVERIFY(placed->succeeded);
            QVERIFY(!placed->message.text.contains(OrderCartController::notStoredMessage));
            QVERIFY(cart()->state().isEmpty());
            QCOMPARE(_backend->sentUuids.size(), 2);
            QCOMPARE(_backend->sentUuids.at(1), _backend->sentUuids.at(0));
        } else if (after == u"cleared") {
            cart()->clearCart();
        } else {
            cart_place::serveTable(c(), posTable(5, QStringLiteral("5"), QStringLiteral("Free")),
                                   {});
        }

        controller()->setOrderType(OrderCartController::takeaway);
        cart()->addToCart(dal);
        const auto outcome = runTask(controller()->placeOrder());
        QVERIFY(_backend->sentUuids.constLast() != _backend->sentUuids.constFirst());
        QVERIFY(outcome->succeeded);
        QVERIFY2(!outcome->message.text.contains(OrderCartController::notStoredMessage),
                 qPrintable(outcome->message.text));
        QCOMPARE(_backend->orderCount(), 2);
        QCOMPARE(
            IdentityKeepingBackend::unitsOf(_backend->byId(IdentityKeepingBackend::firstId + 1)),
            (Units{{dal.name, 1}}));
        QVERIFY(cart()->state().isEmpty());
        QVERIFY(!c().read(editingOrderProvider));
    }
};

VANDRELL_TEST_MAIN(TestPlacingByIdentity)
#include "tst_placing_by_identity.moc"
