/*
 * Checks the offline order store against a fresh local database in each test. It covers placing
 * orders from cart lines, pricing them with stored taxes, editing them, changing their status,
 * taking payments, and listing history with filters and search. Each test builds a LocalDbFixture,
 * drives the repository's coroutine tasks to completion with runTask, and then checks both the
 * returned OrderData and the raw rows. Several tests damage a stored row by hand first, to show
 * that reads fall back to the columns and that writes keep what they cannot read. Large-order
 * tests hold the background pool with a BackgroundPoolGate, which fixes the order in which
 * concurrent writes land.
 */
#include "core/utils/iso_date_time.h"
#include "core/utils/money.h"
#include "features/offline_desktop/data/json_members.h"
#include "features/offline_desktop/data/local_order_rows.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/offline_desktop/data/offline_desktop_pricing_service.h"
#include "features/orders/models/partial_order.h"
#include "features/orders/models/settled_order.h"
#include "local_db/local_db_fixture.h"
#include "platform/sql/sql_exception.h"
#include "support/background_pool_gate.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <ctime>
#include <limits>

namespace {

// Ten hours behind UTC all year: a local evening is the next UTC day, which the date filters
// must see through.
const bool kTimeZoneSet = [] {
    // This runs during static initialisation, before main and before any QDateTime is built. tzset
    // makes the C library reread TZ, so every test converts local time at the same fixed offset.
    // In this POSIX form there is no daylight-saving rule, so the offset never shifts during a
    // run.
    qputenv("TZ", "HST10");
    tzset();
    return true;
}();

using Taxes = QList<QJsonObject>;

// This goes through the repository's own create path, so its rate checks apply. Rows that must
// bypass those checks, such as negative or huge rates, are written with f.insert instead.
void addTax(LocalDbFixture& f, const QJsonObject& tax) {
    runTask(f.repository.createTax(tax));
}

// Each number becomes a table row through createTable. The tests later expect these rows to read
// Available again after failed or settling writes.
void addTables(LocalDbFixture& f, const QStringList& numbers) {
    for (const QString& number : numbers) {
        runTask(f.repository.createTable(QJsonObject{{"table_number", number}}));
    }
}

// Tests pass only what differs from a dine-in order with no table. A table number with no matching
// table row is still accepted; later tests place orders at T9 or "Patio 2" without creating them.
OrderData place(LocalDbFixture& f, const QList<CartItem>& lines,
                const std::optional<QString>& table = std::nullopt,
                const QString& type = QStringLiteral("Dine-in")) {
    return runTask(f.repository.createOrderFromCart(lines, type, table));
}

// Two thalis and three teas at T1.
OrderData placeTwoLines(LocalDbFixture& f) {
    // The subtotal is 2 × 200 + 3 × 20 = 460, with no taxes unless the test adds some. Later tests
    // pay or edit against this figure.
    return place(
        f,
        {testLine(1, QStringLiteral("Thali"), 2, 200), testLine(2, QStringLiteral("Tea"), 3, 20)},
        QStringLiteral("T1"));
}

// placeTwoLines, then its row changed by `assignments` (what an UPDATE sets).
OrderData placeDamaged(LocalDbFixture& f, const QString& assignments) {
    // The table is created first so that the order occupies it, and the damaged-payload tests can
    // check it being freed by a payment.
    addTables(f, {"T1"});
    const OrderData placed = placeTwoLines(f);
    // The assignments text is spliced into the statement as it stands, while the id is bound.
    // Callers pass SQL expressions, such as json_set over payload_json, as well as plain values.
    f.rows(QStringLiteral("UPDATE local_orders SET %1 WHERE id = ?").arg(assignments), {placed.id});
    return placed;
}

// With no taxes stored, the default price of 100 gives a total of 100. Taxed tests pass their own
// price.
OrderData placeSimple(LocalDbFixture& f, const std::optional<QString>& table, double price = 100) {
    return place(f, {testLine(1, QStringLiteral("Tea"), 1, price)}, table);
}

// ISO text without an offset is read as local time, so with TZ pinned it means wall-clock time ten
// hours behind UTC.
QDateTime local(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODate);
}

// This keeps the repository's order, so tests can compare it directly with an expected
// newest-first list.
QList<qint64> ids(const QList<OrderData>& orders) {
    QList<qint64> result;
    for (const OrderData& order : orders) {
        result << order.id;
    }
    return result;
}

// The message of a write that must fail; empty when it succeeds.
template <typename Write> QString writeFailure(Write write) {
    // Only exceptions derived from std::exception become messages. Anything else escapes and fails
    // the test.
    try {
        write();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// The payload and the columns of an order row must tell the same story.
void verifyColumnsMatchPayload(LocalDbFixture& f, qint64 id) {
    // This reads the whole row once. The payload is parsed from payload_json, and each column
    // copied out of it is compared with the payload member of the same name.
    const SqlRow row =
        f.rows(QStringLiteral("SELECT * FROM local_orders WHERE id = ?"), {id}).first();
    const QJsonObject payload =
        QJsonDocument::fromJson(row.value(QStringLiteral("payload_json")).toString().toUtf8())
            .object();
    // The id lives in the row key and in the payload, so it is checked on its own, separate from
    // the loops below.
    QCOMPARE(payload.value(QStringLiteral("id")).toInteger(), id);
    for (const char* column : {"local_uuid", "table_number", "status", "payment_status",
                               "order_type", "guest_name", "guest_phone", "created_at"}) {
        // Text columns compare as strings, so a null column and an absent payload member both
        // become empty text and still match.
        QCOMPARE(row.value(QLatin1String(column)).toString(),
                 payload.value(QLatin1String(column)).toString());
    }
    for (const char* column :
         {"total_price", "paid_amount", "subtotal", "tax_amount", "discount_total"}) {
        // Money columns compare as doubles, so a REAL column and a JSON number agree however
        // either was written.
        QCOMPARE(row.value(QLatin1String(column)).toDouble(),
                 payload.value(QLatin1String(column)).toDouble());
    }
    // is_offline is an integer column but a JSON boolean in the payload, hence the mapping of true
    // to 1 and false to 0.
    QCOMPARE(row.value(QStringLiteral("is_offline")).toInt(),
             payload.value(QStringLiteral("is_offline")).toBool() ? 1 : 0);
}

} // namespace

// Each private slot is one test. A slot ending in _data feeds the slot of the same name, row by
// row, through QFETCH.
class TestLocalOrders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Checks a freshly placed order in full: its priced figures, its default statuses, its
    // identifiers, its lines with their sources, the table it occupies, and a stored row that
    // reads back as the same order.
    void aNewOrderIsStoredWholeAndOccupiesItsTable() {
        LocalDbFixture f;
        addTables(f, {"T1", "T2"});
        // With 5% exclusive GST on 2 × 100 + 1 × 50 = 250, the tax is 12.5 and the total 262.5, as
        // asserted below.
        addTax(f, QJsonObject{{"name", "GST"}, {"rate", 5}, {"is_active", true}});
        CartAddon cheese{77, QStringLiteral("Cheese"), 15, 2};
        CartItem pizza = testLine(testMenuItem(9, QStringLiteral("Pizza"), 70), 2, 100, {cheese});
        CartItem edited = testLine(10, QStringLiteral("Soup"), 1, 50);
        // A line carried over from an earlier order keeps that order's item id, round and lock.
        // The first line has no source, so it gets id 1 and round 1, and its own id becomes its
        // source.
        edited.sourceOrderItemId = 555;
        edited.sourceRound = 2;
        edited.isLocked = true;

        // Subtracting one millisecond means a createdAt equal to the current time at millisecond
        // precision still counts as after.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        const OrderData order = place(f, {pizza, edited}, QStringLiteral("T1"));
        QVERIFY(order.id > 0);
        QCOMPARE(order.subtotal, 250.0);
        QCOMPARE(order.taxAmount, 12.5);
        QCOMPARE(order.totalPrice, 262.5);
        QCOMPARE(order.discountTotal, 0.0);
        QCOMPARE(order.paidAmount, 0.0);
        QCOMPARE(order.status, QStringLiteral("Pending"));
        QCOMPARE(order.paymentStatus, std::optional<QString>(QStringLiteral("Unpaid")));
        QCOMPARE(order.orderType, std::optional<QString>(QStringLiteral("Dine-in")));
        QVERIFY(order.isOffline);
        // An offline order is shown as OFF- followed by its numeric id. The search tests find
        // orders by this text.
        QCOMPARE(order.displayId(), QStringLiteral("OFF-%1").arg(order.id));
        // Only the format is checked: thirty-six lowercase hex digits and dashes, not any
        // particular value.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}$"))
                    .match(order.localUuid.value_or(QString()))
                    .hasMatch());
        QVERIFY(order.createdAt > before && order.createdAt <= QDateTime::currentDateTime());
        QVERIFY(order.billSplits.isEmpty());

        QCOMPARE(order.items.size(), 2);
        const OrderItemData first = order.items.at(0);
        QCOMPARE(first.id, 1);
        QCOMPARE(first.menuItemId, 9);
        QCOMPARE(first.name, QStringLiteral("Pizza"));
        QCOMPARE(first.quantity, 2);
        QCOMPARE(first.price, 100.0);
        QCOMPARE(first.lineSubtotal, 200.0);
        QCOMPARE(first.round, 1);
        QCOMPARE(first.sourceOrderItemId, std::optional<qint64>(1));
        QCOMPARE(first.lineId, std::optional<QString>(pizza.lineId));
        QCOMPARE(first.addons.size(), 1);
        QCOMPARE(first.addons.first().value(QStringLiteral("menu_item_id")).toInteger(), 77);
        QCOMPARE(first.addons.first().value(QStringLiteral("unit_price")).toDouble(), 15.0);
        QCOMPARE(first.addons.first().value(QStringLiteral("quantity")).toInt(), 2);
        const OrderItemData second = order.items.at(1);
        // The carried line keeps 555 as its id instead of taking the next position.
        QCOMPARE(second.id, 555);
        QCOMPARE(second.sourceOrderItemId, std::optional<qint64>(555));
        QCOMPARE(second.round, 2);
        QVERIFY(second.isLocked);

        // Only the chosen table turns Occupied; the one beside it stays Available.
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Occupied"));
        QCOMPARE(f.tableStatus(QStringLiteral("T2")), QStringLiteral("Available"));
        verifyColumnsMatchPayload(f, order.id);
        // The payload holds the order (add-on entries gain their normalised keys on reading).
        QCOMPARE(runTask(f.repository.getOrderDetail(order.id)),
                 std::optional<OrderData>(OrderData::fromJson(order.toJson())));
    }

    // Each row gives a cart, the tax rows to store, and the expected tax and total. The same
    // figures must come out of a placed order and out of a standalone quote.
    void theStoredOrderAndTheQuoteAgreeOnTaxes_data() {
        QTest::addColumn<QList<CartItem>>("lines");
        QTest::addColumn<Taxes>("taxes");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("total");
        const auto lines = [](double unitPrice, int quantity) {
            return QList<CartItem>{testLine(1, QStringLiteral("X"), quantity, unitPrice)};
        };
        const auto tax = [](double rate, const char* type, bool inclusive, bool active = true) {
            return QJsonObject{{"name", "T"},
                               {"rate", rate},
                               {"type", type},
                               {"is_inclusive", inclusive},
                               {"is_active", active}};
        };
        // Exclusive: 5% of 250 is 12.5, added on top to make 262.5.
        QTest::newRow("exclusive 5% of 250")
            << QList<CartItem>{testLine(1, "A", 2, 100), testLine(2, "B", 1, 50)}
            << Taxes{tax(5, "percentage", false)} << 12.5 << 262.5;
        // An inclusive tax sits inside the price: 105 − 105 / 1.05 = 5, and the total stays 105.
        QTest::newRow("inclusive 5% in 105")
            << lines(105, 1) << Taxes{tax(5, "percentage", true)} << 5.0 << 105.0;
        // Upper-case type text still counts as percentage: 118 − 118 / 1.18 = 18.
        QTest::newRow("inclusive 18% in 118")
            << lines(118, 1) << Taxes{tax(18, "PERCENTAGE", true)} << 18.0 << 118.0;
        // An inclusive fixed amount cannot exceed the subtotal it sits inside, so 30 is capped at
        // 20 and the total does not change.
        QTest::newRow("inclusive fixed above the subtotal")
            << lines(20, 1) << Taxes{tax(30, "fixed", true)} << 20.0 << 20.0;
        // "flat" counts as a fixed type. An exclusive fixed 30 is added whole to a subtotal of 20,
        // giving 50.
        QTest::newRow("exclusive fixed in full")
            << lines(20, 1) << Taxes{tax(30, "flat", false)} << 30.0 << 50.0;
        // On a subtotal of 200, the exclusive 5% adds 10 and the inclusive fixed 10 sits inside,
        // so the tax is 20 and the total 210.
        QTest::newRow("both kinds")
            << lines(100, 2) << Taxes{tax(5, "percentage", false), tax(10, "fixed", true)} << 20.0
            << 210.0;
        // Inactive, zero and negative rates add nothing. The negative row can only be stored by a
        // direct insert; see the test body.
        QTest::newRow("inactive, zero and negative rates")
            << lines(100, 1)
            << Taxes{tax(5, "percentage", false, false), tax(0, "percentage", false),
                     tax(-3, "fixed", false)}
            << 0.0 << 100.0;
        // 7.5% of 33.33 is 2.49975, which rounds to 2.50, so the total is 33.33 + 2.50 = 35.83.
        QTest::newRow("rounded to cents")
            << lines(33.33, 1) << Taxes{tax(7.5, "percentage", false)} << 2.5 << 35.83;
        // Parts that end in half a paisa: the bill adds up (subtotal + rounded tax = total).
        QTest::newRow("half paisa, 460.50 at 5%")
            << lines(460.5, 1) << Taxes{tax(5, "percentage", false)} << 23.03 << 483.53;
        // Each 2.5% tax on 60.30 is 1.5075, 3.015 together, asserted as 3.02, for a total of
        // 63.32. Likewise, 5% of 460.50 above is 23.025, asserted as 23.03, for a total of 483.53.
        QTest::newRow("half paisa, two taxes")
            << lines(60.3, 1) << Taxes{tax(2.5, "percentage", false), tax(2.5, "percentage", false)}
            << 3.02 << 63.32;
        // With no tax rows at all, the total is the plain cart value: 3 × 10.25 = 30.75.
        QTest::newRow("no taxes") << lines(10.25, 3) << Taxes{} << 0.0 << 30.75;
        // A cart worth nothing carries no tax, in the quote and in the stored order alike.
        QTest::newRow("zero value, exclusive fixed")
            << lines(0, 2) << Taxes{tax(30, "fixed", false)} << 0.0 << 0.0;
    }
    // Stores the taxes and places the order, then prices the same lines through a pricing service
    // built over a second repository on the same database holder.
    void theStoredOrderAndTheQuoteAgreeOnTaxes() {
        QFETCH(QList<CartItem>, lines);
        QFETCH(Taxes, taxes);
        QFETCH(double, tax);
        QFETCH(double, total);
        LocalDbFixture f;
        for (const QJsonObject& row : taxes) {
            // A rate below 0 is refused on its way in; older files may still hold one.
            if (row.value(QStringLiteral("rate")).toDouble() < 0) {
                // f.insert writes the row straight into the table, bypassing the check createTax
                // applies.
                f.insert(QStringLiteral("taxes"), row.toVariantMap());
            } else {
                addTax(f, row);
            }
        }
        const OrderData order = place(f, lines);
        QCOMPARE(order.taxAmount, tax);
        QCOMPARE(order.totalPrice, total);
        // The stored subtotal must be the cart value as the test helper computes it.
        QCOMPARE(order.subtotal, cartValue(lines));

        // This second repository shares the fixture's holder, so the quote reads the tax rows the
        // loop above just wrote.
        auto repository = std::make_shared<OfflineDesktopLocalRepository>(f.holder);
        OfflineDesktopPricingService pricing(repository);
        const PricingQuote quote = runTask(pricing.quote(lines));
        QCOMPARE(quote.taxAmount, tax);
        QCOMPARE(quote.total, total);
        QCOMPARE(quote.discountTotal, 0.0);
        // A quote's subtotal is the cart value, or 0 when that value is not above zero.
        QCOMPARE(quote.subtotal, cartValue(lines) > 0 ? cartValue(lines) : 0.0);
        // A quote of other lines prices these by the rules it kept, as the order was stored.
        const PricingQuote other = runTask(pricing.quote({testLine(9, "Other", 1, 1)}));
        // forLines reprices the first lines using the rules kept inside the quote of other lines.
        // It must give exactly the quote computed directly, wrapped in an optional.
        QCOMPARE(other.forLines(lines), std::optional(quote));
    }

    // The rows are in the loose shapes a database can hand back. Flags count only as the integer 1
    // or true; rate text is parsed as a number; a type that is unknown or not text does not count
    // as percentage.
    void taxRowsAreReadByTheirColumnRules_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<bool>("active");
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("percentage");
        QTest::addColumn<bool>("inclusive");
        // With no type at all, the rule reads as percentage; with no is_inclusive, it reads as
        // exclusive.
        QTest::newRow("plain") << QJsonObject{{"is_active", 1}, {"rate", 5}} << true << 5.0 << true
                               << false;
        // Text "5" still gives a rate of 5, but text "1" counts as neither active nor inclusive.
        QTest::newRow("text one is inactive")
            << QJsonObject{{"is_active", "1"}, {"rate", "5"}, {"is_inclusive", "1"}} << false << 5.0
            << true << false;
        // Type names are compared without case. A missing rate reads as 0.
        QTest::newRow("true flags")
            << QJsonObject{{"is_active", true}, {"is_inclusive", true}, {"type", "Percentage"}}
            << true << 0.0 << true << true;
        // Without is_active the rule is inactive. Rate text that is not a number gives 0, and
        // fixed_amount does not count as percentage.
        QTest::newRow("absent active") << QJsonObject{{"rate", "abc"}, {"type", "fixed_amount"}}
                                       << false << 0.0 << false << false;
        // A number in the type column is not read as any type name, so the rule is not percentage.
        QTest::newRow("numeric type")
            << QJsonObject{{"is_active", 1}, {"type", 5}} << true << 0.0 << false << false;
    }
    void taxRowsAreReadByTheirColumnRules() {
        QFETCH(QJsonObject, row);
        QFETCH(bool, active);
        QFETCH(double, rate);
        QFETCH(bool, percentage);
        QFETCH(bool, inclusive);
        // taxRuleFromRow is static, so these rows need no database.
        const TaxRule rule = OfflineDesktopLocalRepository::taxRuleFromRow(row);
        QCOMPARE(rule.isActive, active);
        QCOMPARE(rule.rate, rate);
        QCOMPARE(rule.isPercentage, percentage);
        QCOMPARE(rule.isInclusive, inclusive);
    }

    // Shows that a quote of lines worth nothing returns before reading any taxes, while any priced
    // line does read them.
    void theQuoteOfAnEmptyCartReadsNoTaxes() {
        LocalDbFixture f;
        auto repository = std::make_shared<OfflineDesktopLocalRepository>(f.holder);
        OfflineDesktopPricingService pricing(repository);
        // Without the taxes table the tax read fails: an empty cart never gets there.
        runTask(f.db()->execute(QStringLiteral("DROP TABLE taxes")));
        // An empty cart and three lines at price 0 both give the zero fallback quote without
        // touching the dropped table.
        QCOMPARE(runTask(pricing.quote({})), PricingQuote::fallback(0));
        QCOMPARE(runTask(pricing.quote({testLine(1, "Free", 3, 0)})), PricingQuote::fallback(0));
        // A line worth 10 needs the taxes, so the dropped table comes out as an SqlException from
        // the quote.
        QVERIFY_THROWS_EXCEPTION(SqlException, runTask(pricing.quote({testLine(1, "Tea", 1, 10)})));
    }

    // A quote of lines worth nothing reads no taxes: it carries the rules of the last quote
    // priced, so that the first dish of the next order is priced at once by them. None before
    // any quote, nor after one that met a tax out of range.
    void theQuoteOfNothingCarriesTheLastRules() {
        LocalDbFixture f;
        addTax(f, QJsonObject{{"name", "GST"}, {"rate", 5}, {"is_active", 1}});
        OfflineDesktopPricingService pricing(
            std::make_shared<OfflineDesktopLocalRepository>(f.holder));
        const QList<CartItem> lines{testLine(1, "Tea", 2, 10)};
        // taxRules is optional, and before any priced quote there are no rules to carry.
        QVERIFY(!runTask(pricing.quote({})).taxRules);
        const PricingQuote priced = runTask(pricing.quote(lines));
        const PricingQuote nothing = runTask(pricing.quote({}));
        QCOMPARE(nothing, PricingQuote::fallback(0));
        // The empty quote equals the plain fallback, yet it still carries the rules that the
        // priced quote read.
        QCOMPARE(nothing.taxRules, priced.taxRules);

        // A rate of 1e308 can only arrive by a direct insert. Once a quote meets it and sets
        // taxOutOfRange, the empty quote that follows carries no rules.
        f.insert(QStringLiteral("taxes"), {{"name", "Old"}, {"rate", 1e308}, {"is_active", 1}});
        QVERIFY(runTask(pricing.quote(lines)).taxOutOfRange);
        QVERIFY(!runTask(pricing.quote({})).taxRules);
    }

    // Covers updateOrderFromCart. The lines and figures are recomputed with the current taxes, the
    // order moves tables and both tables' statuses are recomputed, fields left out of the call are
    // kept, and table names are compared without case.
    void updatesRewriteTheOrderAndRecomputeBothTables() {
        LocalDbFixture f;
        addTables(f, {"T1", "T2", "t3"});
        // Tables kept from before numbers were compared without case.
        f.insert(QStringLiteral("restaurant_tables"), {{"table_number", "T3"}});
        addTax(f, QJsonObject{{"name", "Service"}, {"rate", 10}, {"is_active", 1}});
        // Placed at price 100 under a 10% service tax, so its first total is 110.
        OrderData order = placeSimple(f, QStringLiteral("T1"));
        runTask(f.repository.updateOrderStatus(order.id, QStringLiteral("Preparing")));

        // New lines; taxes changed since the order was placed are read inside the write.
        addTax(f, QJsonObject{{"name", "Fee"}, {"rate", 5}, {"type", "fixed"}, {"is_active", 1}});
        // Coffee 3 × 40 = 120. The 10% service adds 12 and the fixed fee 5, so the tax is 17 and
        // the total 137, which shows the fee added after placement was read inside the write.
        QVERIFY(runTask(f.repository.updateOrderFromCart(
            order.id, {testLine(2, QStringLiteral("Coffee"), 3, 40)}, QStringLiteral("T2"),
            QStringLiteral("Asha"), QStringLiteral("98765"))));
        const OrderData moved = *runTask(f.repository.getOrderDetail(order.id));
        QCOMPARE(moved.tableNumber, std::optional<QString>(QStringLiteral("T2")));
        QCOMPARE(moved.guestName, std::optional<QString>(QStringLiteral("Asha")));
        QCOMPARE(moved.guestPhone, std::optional<QString>(QStringLiteral("98765")));
        QCOMPARE(moved.subtotal, 120.0);
        QCOMPARE(moved.taxAmount, 17.0);
        QCOMPARE(moved.totalPrice, 137.0);
        // Status, payment status, uuid and creation time survive the rewrite. Only the lines,
        // figures, table and guest fields change.
        QCOMPARE(moved.status, QStringLiteral("Preparing"));
        QCOMPARE(moved.paymentStatus, order.paymentStatus);
        QCOMPARE(moved.localUuid, order.localUuid);
        QCOMPARE(moved.createdAt, order.createdAt);
        QCOMPARE(moved.items.size(), 1);
        QCOMPARE(moved.items.first().name, QStringLiteral("Coffee"));
        // The old table has no other active order, so the move frees it.
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Available"));
        QCOMPARE(f.tableStatus(QStringLiteral("T2")), QStringLiteral("Occupied"));
        verifyColumnsMatchPayload(f, order.id);

        // Without a table, guest name or phone the order keeps its own.
        QVERIFY(runTask(f.repository.updateOrderFromCart(
            order.id, {testLine(2, QStringLiteral("Coffee"), 1, 40)})));
        // The second edit passes no table, guest name or phone, so all three stay as the first
        // edit set them.
        const OrderData kept = *runTask(f.repository.getOrderDetail(order.id));
        QCOMPARE(kept.tableNumber, moved.tableNumber);
        QCOMPARE(kept.guestName, moved.guestName);

        // "t3" and "T3" name one table, as uniqueness has it: both rows follow its orders.
        const OrderData other = placeSimple(f, QStringLiteral("t3"));
        // Placing at lower-case t3 also marks the upper-case row kept from before, since both name
        // one table.
        QCOMPARE(f.tableStatus(QStringLiteral("T3")), QStringLiteral("Occupied"));
        QVERIFY(runTask(f.repository.updateOrderFromCart(
            other.id, {testLine(1, QStringLiteral("Tea"), 1, 10)}, QStringLiteral("T3"))));
        // Moving the order to T3 changes nothing under a comparison without case, so both rows
        // stay Occupied.
        QCOMPARE(f.tableStatus(QStringLiteral("t3")), QStringLiteral("Occupied"));
        QCOMPARE(f.tableStatus(QStringLiteral("T3")), QStringLiteral("Occupied"));
        QVERIFY(runTask(f.repository.updateOrderStatus(other.id, QStringLiteral("Served"))));
        // The payment completes the order, leaving no active order under either spelling, so both
        // rows are freed.
        runTask(f.repository.completePayment(other.id, QStringLiteral("cash")));
        QCOMPARE(f.tableStatus(QStringLiteral("t3")), QStringLiteral("Available"));
        QCOMPARE(f.tableStatus(QStringLiteral("T3")), QStringLiteral("Available"));

        // Unknown ids are answered with false rather than an exception, for edits and for status
        // changes alike.
        QVERIFY(!runTask(f.repository.updateOrderFromCart(9999, {})));
        QVERIFY(!runTask(f.repository.updateOrderStatus(9999, QStringLiteral("Served"))));
    }

    // What a restart asks to know what an update took from a saved cart: each stored order's
    // highest line round; an order whose lines cannot be read is stored with round 0.
    void storedRoundsTellWhatAnUpdateStored() {
        // Two orders share T1: the first is edited with a carried line from round 3, and the
        // second has its payload's items turned into text below.
        LocalDbFixture f;
        addTables(f, {"T1"});
        const OrderData order = placeSimple(f, QStringLiteral("T1"));
        const OrderData damaged = placeSimple(f, QStringLiteral("T1"));
        CartItem added = testLine(2, QStringLiteral("Coffee"), 1, 40);
        added.sourceRound = 3;
        QVERIFY(runTask(f.repository.updateOrderFromCart(order.id, {added})));
        // This sets items to a string instead of a list, so the lines of that order cannot be
        // read.
        runTask(f.db()->rawUpdate(
            QStringLiteral("UPDATE local_orders SET payload_json = '{\"items\": \"oops\"}' "
                           "WHERE id = ?"),
            {damaged.id}));
        // The unknown id 9999 gets no entry in the map at all, rather than a round.
        const QMap<qint64, int> rounds =
            runTask(f.repository.storedOrderRounds({order.id, damaged.id, 9999}));
        // The edited order's highest round is the carried line's 3.
        QCOMPARE(rounds, (QMap<qint64, int>{{order.id, 3}, {damaged.id, 0}}));
    }

    // Shows that a status change frees a table only once no order at it is still active, with
    // status text compared without case.
    void statusChangesFreeTheTableOnlyWhenNoActiveOrderIsLeft() {
        LocalDbFixture f;
        addTables(f, {"T1"});
        const OrderData a = placeSimple(f, QStringLiteral("T1"));
        const OrderData b = placeSimple(f, QStringLiteral("T1"));
        // Reserved is overwritten by the recomputation: the first status change below already
        // shows the table as Occupied.
        runTask(
            f.db()->execute(QStringLiteral("UPDATE restaurant_tables SET status = 'Reserved'")));
        // Lower-case served: order a is still active, so the table is recomputed as Occupied.
        QVERIFY(runTask(f.repository.updateOrderStatus(a.id, QStringLiteral("served"))));
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Occupied"));
        // Order a is cancelled but b is still pending, so the table stays Occupied.
        QVERIFY(runTask(f.repository.updateOrderStatus(a.id, QStringLiteral("Cancelled"))));
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Occupied"));
        // Upper-case COMPLETED on the last active order frees the table, and the status text is
        // stored exactly as given.
        QVERIFY(runTask(f.repository.updateOrderStatus(b.id, QStringLiteral("COMPLETED"))));
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Available"));
        QCOMPARE(runTask(f.repository.getOrderDetail(b.id))->status, QStringLiteral("COMPLETED"));
        verifyColumnsMatchPayload(f, b.id);

        // A takeaway order touches no table.
        const OrderData takeaway = placeSimple(f, QStringLiteral("   "));
        // A table number of only spaces counts as no table, so T1 stays Available.
        QVERIFY(runTask(f.repository.updateOrderStatus(takeaway.id, QStringLiteral("Served"))));
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Available"));
    }

    // An order's id is never one given before, even when that order's row is gone.
    void orderIdsAreNeverGivenTwice() {
        LocalDbFixture f;
        const OrderData first = placeSimple(f, QStringLiteral("   "));
        const OrderData second = placeSimple(f, QStringLiteral("   "));
        QCOMPARE(second.id, first.id + 1);
        runTask(
            f.db()->execute(QStringLiteral("DELETE FROM local_orders WHERE id = ?"), {second.id}));
        // The next id is one above the deleted one, not one above the highest row left.
        QCOMPARE(placeSimple(f, QStringLiteral("   ")).id, second.id + 1);
    }

    // A banquet's order is settled and written out away from the SQL worker: a takeaway placed
    // while it is paid and served is stored first, and the payment and the status change, both
    // worked out from the unpaid order, each land on what the other wrote.
    void aLargeOrdersWritesHoldNoOtherBackAndLoseNothing() {
        LocalDbFixture f;
        addTables(f, {"T9"});
        const QList<CartItem> lines = banquetLines(1000);
        const OrderData banquet =
            runTask(f.repository.createOrderFromCart(lines, QStringLiteral("Dine-in"), "T9"));
        QCOMPARE(banquet.items.size(), 1000);
        // This assertion makes sure the banquet's payload really is large, so the test exercises
        // the large-order path it is about.
        QVERIFY(f.scalar(QStringLiteral("SELECT length(payload_json) FROM local_orders WHERE id "
                                        "= ?"),
                         {banquet.id})
                    .toLongLong() >= offline_local::kLargePayload);

        QStringList finished;
        // Records a label as each task finishes, so the order of completion can be checked. The
        // lambda takes its task by value and awaits it to the end.
        const auto note = [&finished](QString what, auto task) -> QCoro::Task<> {
            co_await std::move(task);
            finished << what;
        };
        // All three tasks are created before any is driven: a payment with 50000 tendered, a
        // change to Served, and a one-line takeaway.
        QCoro::Task<> paying =
            note(QStringLiteral("paid"),
                 f.repository.completePayment(banquet.id, QStringLiteral("Cash"), 50000.0));
        QCoro::Task<> serving =
            note(QStringLiteral("served"), f.repository.updateOrderStatus(banquet.id, "Served"));
        QCoro::Task<> takeaway = note(QStringLiteral("takeaway"),
                                      f.repository.createOrderFromCart({testLine(1, "Chai", 1, 20)},
                                                                       "Takeaway", std::nullopt));
        // Although driven last, the takeaway must still finish first; it is not held behind the
        // banquet's two writes.
        runTask(std::move(paying));
        runTask(std::move(serving));
        runTask(std::move(takeaway));
        QCOMPARE(finished.size(), 3);
        QCOMPARE(finished.first(), QStringLiteral("takeaway"));

        const std::optional<OrderData> stored = runTask(f.repository.getOrderDetail(banquet.id));
        QVERIFY(stored);
        QCOMPARE(stored->paymentStatus, QStringLiteral("Paid"));
        QCOMPARE(stored->paidAmount, banquet.totalPrice);
        // Which write landed last decides the status: Completed if the payment did, Served if the
        // status change did. The payment's figures must survive either way.
        QVERIFY(stored->status == u"Completed" || stored->status == u"Served");
        QCOMPARE(stored->items.size(), 1000);
        verifyColumnsMatchPayload(f, banquet.id);
        // A Served order is still active and holds T9; a Completed one frees it.
        QCOMPARE(f.tableStatus(QStringLiteral("T9")), stored->status == u"Served"
                                                          ? QStringLiteral("Occupied")
                                                          : QStringLiteral("Available"));
        // The banquet's search row must have its exact column set to 1 even after both writes.
        QCOMPARE(f.scalar(QStringLiteral("SELECT exact FROM local_order_search WHERE order_id = ?"),
                          {banquet.id}),
                 QVariant(1));
    }

    // A payment settles the total the operator confirmed or nothing: an order whose total
    // changed after the sheet showed it (before the payment's read, or while a large order's
    // payment was being worked out) is refused with its new figures; a change that leaves the
    // total alone lets the payment through.
    void aPaymentSettlesOnlyTheTotalTheOperatorConfirmed_data() {
        // Eight rows: a small or large order, with or without 10% off, and a concurrent write that
        // either alters the total or only changes the status.
        QTest::addColumn<bool>("large");
        QTest::addColumn<QString>("discountType");
        QTest::addColumn<bool>("totalChanged");
        for (const bool large : {false, true}) {
            for (const char* discount : {"", "percentage"}) {
                for (const bool changed : {true, false}) {
                    // An empty discount string stands for no discount. The %s arguments build the
                    // row names from the three choices.
                    QTest::addRow("%s%s, %s", large ? "large" : "small",
                                  *discount ? ", 10 % off" : "",
                                  changed ? "total changed" : "status changed")
                        << large << QString::fromLatin1(discount) << changed;
                }
            }
        }
    }
    void aPaymentSettlesOnlyTheTotalTheOperatorConfirmed() {
        QFETCH(bool, large);
        QFETCH(QString, discountType);
        QFETCH(bool, totalChanged);
        LocalDbFixture f;
        addTables(f, {"T1"});
        // banquetLines(1000) takes the large path and 3 the direct one. The total shown here is
        // the one the operator confirms.
        const OrderData shown = place(f, banquetLines(large ? 1000 : 3), QStringLiteral("T1"));
        const std::optional<QString> type =
            discountType.isEmpty() ? std::nullopt : std::optional<QString>(discountType);
        // A value of 10 is passed only together with a discount type.
        const std::optional<double> value =
            type ? std::optional<double>(10) : std::optional<double>();
        // Another screen's write lands after the sheet showed the order.
        const auto changeMeanwhile = [&] {
            // The total-changing write adds one more banquet line; the other write serves the
            // order and leaves the total alone.
            if (totalChanged) {
                QVERIFY(runTask(
                    f.repository.updateOrderFromCart(shown.id, banquetLines(large ? 1001 : 4))));
            } else {
                QVERIFY(runTask(f.repository.updateOrderStatus(shown.id, "Served")));
            }
        };
        QJsonObject answer;
        if (large) {
            // The gate is taken before the call, so the payment reads the order but cannot finish
            // its preparation until the gate is released.
            std::optional<BackgroundPoolGate> gate(std::in_place);
            auto paying =
                f.repository.completePayment(shown.id, QStringLiteral("Cash"), std::nullopt,
                                             std::nullopt, type, value, shown.totalPrice);
            f.scalar(QStringLiteral("SELECT 1")); // the payment has read the order
            // Its preparation waits for the pool; the change is worked out on the SQL worker.
            f.rows(totalChanged ? QStringLiteral("UPDATE local_orders SET total_price = "
                                                 "total_price + 40, payload_json = json_set("
                                                 "payload_json, '$.total_price', total_price + "
                                                 "40) WHERE id = ?")
                                : QStringLiteral("UPDATE local_orders SET status = 'Served', "
                                                 "payload_json = json_set(payload_json, "
                                                 "'$.status', 'Served') WHERE id = ?"),
                   {shown.id});
            // Releasing the gate lets the payment finish, against a row already changed underneath
            // it.
            gate.reset();
            answer = runTask(std::move(paying));
        } else {
            // For a small order, the other screen's write simply lands before the payment is asked
            // for.
            changeMeanwhile();
            answer =
                runTask(f.repository.completePayment(shown.id, QStringLiteral("Cash"), std::nullopt,
                                                     std::nullopt, type, value, shown.totalPrice));
        }
        const OrderData stored = *runTask(f.repository.getOrderDetail(shown.id));
        // The confirmed total is the one passed last to completePayment. When the stored total
        // differs, the payment must be refused and must answer with the stored order's new
        // figures.
        if (totalChanged) {
            QVERIFY(stored.totalPrice != shown.totalPrice);
            QCOMPARE(answer.value("success"), QJsonValue(false));
            // The message quotes the new total, formatted as rupees, so the operator can check it
            // and confirm again.
            QCOMPARE(answer.value("message").toString(),
                     QStringLiteral("The order's total changed to %1: check the amount and "
                                    "confirm again.")
                         .arg(formatRupees(stored.totalPrice)));
            QCOMPARE(OrderData::fromJson(answer.value("order").toObject()).totalPrice,
                     stored.totalPrice);
            QCOMPARE(stored.paymentStatus, std::optional<QString>(QStringLiteral("Unpaid")));
            QCOMPARE(stored.paidAmount, 0.0);
            // Nothing was paid, so the table is still held.
            QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Occupied"));
        } else {
            QVERIFY2(answer.value("success").toBool(),
                     qPrintable(answer.value("message").toString()));
            // The discount is 10% of the shown total, rounded; the paid amount is what remains,
            // rounded again.
            const double discount = type ? roundMoney(shown.totalPrice * 0.1) : 0.0;
            QCOMPARE(stored.paymentStatus, std::optional<QString>(QStringLiteral("Paid")));
            QCOMPARE(stored.status, QStringLiteral("Completed"));
            QCOMPARE(stored.paidAmount, roundMoney(shown.totalPrice - discount));
            // After payment, the stored total equals what was paid, because the discount is taken
            // off the total.
            QCOMPARE(stored.totalPrice, stored.paidAmount);
            QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Available"));
        }
        verifyColumnsMatchPayload(f, shown.id);
    }

    // A status change or a payment writes the fields it changes and leaves every stored line as
    // it was, byte for byte: a line without its menu item record, one with a short record, keys
    // in the stored order and spacing, a number written as 200.0.
    void statusChangesAndPaymentsLeaveTheStoredLinesAsTheyWere() {
        // Builds a payload by hand whose lines differ in form from what the repository writes,
        // then checks that a status change and a payment leave that text untouched.
        LocalDbFixture f;
        addTables(f, {"T1"});
        const OrderData placed = placeTwoLines(f);
        // The first line has no menu_item record, the second has one holding only an id, and
        // numbers and spacing are written unusually on purpose.
        const QByteArray lines =
            R"([{"name": "Thali", "quantity": 2, "price": 200.0, "menu_item_id": 5, )"
            R"("line_subtotal": 400},  {"menu_item": {"id": 6}, "name":"Tea","quantity":3,)"
            R"("price":20,"menu_item_id":6,"line_subtotal":60, "note": "no sugar"}])";
        QJsonObject rest =
            QJsonDocument::fromJson(
                f.scalar("SELECT payload_json FROM local_orders WHERE id = ?", {placed.id})
                    .toByteArray())
                .object();
        rest.remove(QStringLiteral("items"));
        const QByteArray others = QJsonDocument(rest).toJson(QJsonDocument::Compact);
        // Puts the hand-written items in front of the rest of the real payload. mid(1) drops the
        // opening brace of the compact rest, so the two join into one object.
        const QByteArray payload = "{\"items\": " + lines + ", " + others.mid(1);
        // The CAST keeps the column a text value, not a blob, for the byte parameter.
        f.rows("UPDATE local_orders SET payload_json = CAST(? AS TEXT) WHERE id = ?",
               {payload, placed.id});
        // Reading as a blob makes the comparison see the exact stored bytes, not a text conversion
        // of them.
        const auto storedPayload = [&] {
            return f
                .scalar("SELECT CAST(payload_json AS BLOB) FROM local_orders WHERE id = ?",
                        {placed.id})
                .toByteArray();
        };
        // A line without its menu item record makes the order refuse edits. This refusal is
        // compared again after payment.
        const std::optional<QString> editRefusal =
            PartialOrder::editRefusal(*runTask(f.repository.getOrderDetail(placed.id)));
        QVERIFY(editRefusal); // a line without its record

        QVERIFY(runTask(f.repository.updateOrderStatus(placed.id, QStringLiteral("Served"))));
        // The stored text must still open with the items exactly as written by hand.
        QVERIFY(storedPayload().startsWith("{\"items\": " + lines + ","));
        QCOMPARE(runTask(f.repository.getOrderDetail(placed.id))->status, QStringLiteral("Served"));
        QVERIFY(
            runTask(f.repository.completePayment(placed.id, QStringLiteral("UPI"), {}, {},
                                                 QStringLiteral("fixed"), 10.0, placed.totalPrice))
                .value("success")
                .toBool());
        QVERIFY(storedPayload().startsWith("{\"items\": " + lines + ","));
        const OrderData paid = *runTask(f.repository.getOrderDetail(placed.id));
        QCOMPARE(PartialOrder::editRefusal(paid), editRefusal);
        QCOMPARE(paid.status, QStringLiteral("Completed"));
        QCOMPARE(paid.offlinePaymentMethod, std::optional<QString>(QStringLiteral("UPI")));
        // A fixed 10 off the 460 total leaves 450 paid.
        QCOMPARE(paid.paidAmount, roundMoney(placed.totalPrice - 10));
        verifyColumnsMatchPayload(f, placed.id);
    }

    // A write replaces the members it names in the stored text and keeps the rest as they stand:
    // strings holding braces, quotes and escapes, nested values, odd spacing and an escaped key
    // are passed over whole; a key stored twice is written once; text that is no object is none.
    void payloadMembersAreReplacedInPlace_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("written"); // empty: not an object
        // A closing brace inside a string, and nested arrays and objects, do not end the scan;
        // only the status member changes.
        QTest::newRow("plain") << QByteArray("{'a':1,'status':'Pending','z':[1,{'b':'}'}]}")
                               << QByteArray("{'a':1,'status':'Paid','z':[1,{'b':'}'}]}");
        // The escaped key spells status, so it is found and replaced. Spacing between members and
        // around the whole text is dropped, while the first member keeps its inner spacing and
        // -1.50e2 keeps its written form.
        QTest::newRow("spacing and escapes")
            << QByteArray(" { 's' : 'a \\' ] } \\\\' ,\n 'st\\u0061tus': null , 'n': -1.50e2 } ")
            << QByteArray("{'s' : 'a \\' ] } \\\\','status':'Paid','n': -1.50e2}");
        // The first occurrence is replaced where it stands, and the later duplicate is removed.
        QTest::newRow("stored twice") << QByteArray("{'status':'A','x':{},'status':'B'}")
                                      << QByteArray("{'status':'Paid','x':{}}");
        // A member the object lacks is appended.
        QTest::newRow("added") << QByteArray("{}") << QByteArray("{'status':'Paid'}");
        // A top-level array gives no result, which the test compares as an empty byte array.
        QTest::newRow("no object") << QByteArray("['status']") << QByteArray();
        // A truncated object also gives no result.
        QTest::newRow("cut short") << QByteArray("{'status':'A','x':[1,2") << QByteArray();
    }
    // Each row is spliced with one member and the outcome compared with the expected text.
    void payloadMembersAreReplacedInPlace() {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, written);
        // Written with ' for " above, to keep the table readable.
        stored.replace('\'', '"');
        written.replace('\'', '"');
        // Only the status member is named, so every other member must come through unchanged.
        const std::optional<QByteArray> result =
            offline_local::withJsonMembers(stored, {{QStringLiteral("status"), "Paid"}});
        QCOMPARE(result.value_or(QByteArray()), written);
    }

    // A status write over a payload the splice cannot take as an object is refused: writing the
    // order out whole instead would rewrite its stored lines.
    void aPayloadTheSpliceCannotTakeIsNotWrittenOut() {
        offline_local::StoredOrder stored;
        stored.payloadIsObject = true;
        // The flag says the payload is an object while the text is an array. This is the mismatch
        // the splice cannot take.
        stored.payloadText = R"(["items", {"id": 1}])";
        stored.order.status = QStringLiteral("Pending");
        OrderData order = stored.order;
        order.status = QStringLiteral("Preparing");
        // OrderLines::kept asks for the stored lines to be kept, which needs a splice. With no
        // object to splice into, storedOrderValues throws logic_error instead of writing the order
        // out whole.
        QVERIFY_THROWS_EXCEPTION(
            std::logic_error,
            offline_local::storedOrderValues(order, stored, offline_local::OrderLines::kept));
    }

    // Ids come from above every id given, bounded as SQLite's own AUTOINCREMENT is: a sequence
    // at the largest id refuses the order, and none is ever below 1.
    void orderIdsStayWithinTheirBounds_data() {
        QTest::addColumn<qlonglong>("sequence");
        QTest::addColumn<qlonglong>("expected"); // 0: refused
        const qlonglong largest = std::numeric_limits<qint64>::max();
        // At the largest 64-bit value there is no next id, so the placement is refused.
        QTest::newRow("at the bound") << largest << 0LL;
        // One below leaves exactly one id to give: the largest.
        QTest::newRow("one below") << largest - 1 << largest;
        // A negative sequence never yields an id below 1; the next is 1.
        QTest::newRow("negative") << -5LL << 1LL;
    }
    void orderIdsStayWithinTheirBounds() {
        QFETCH(qlonglong, sequence);
        QFETCH(qlonglong, expected);
        LocalDbFixture f;
        runTask(f.repository.getActiveTaxes()); // the tables exist
        // Replaces the sequence row for local_orders, so the next placement starts from the chosen
        // value.
        f.rows("DELETE FROM sqlite_sequence WHERE name = 'local_orders'");
        f.rows("INSERT INTO sqlite_sequence (name, seq) VALUES ('local_orders', ?)", {sequence});
        // An empty string means the placement succeeded.
        const QString refusal = writeFailure([&] { placeSimple(f, std::nullopt); });
        if (expected == 0) {
            QCOMPARE(refusal, QStringLiteral("The order was not saved: this data file has no "
                                             "order number left to give."));
            // The refusal leaves the table empty.
            QCOMPARE(f.scalar("SELECT COUNT(*) FROM local_orders"), QVariant(0));
            return;
        }
        QCOMPARE(refusal, QString());
        const qint64 id = f.scalar("SELECT id FROM local_orders").toLongLong();
        QCOMPARE(id, expected);
        verifyColumnsMatchPayload(f, id);
    }

    // A large order is worked out before its id is known: an order placed meanwhile takes the
    // next id, the large one the one after, in its row, payload and search text alike.
    void aLargeOrderPlacedWhileAnotherLandsTakesTheNextId() {
        LocalDbFixture f;
        const OrderData first = placeSimple(f, std::nullopt);
        // The gate is taken before the call, so the banquet reads the taxes but cannot finish its
        // preparation.
        std::optional<BackgroundPoolGate> gate(std::in_place);
        auto placing = f.repository.createOrderFromCart(banquetLines(1000), "Takeaway", {});
        f.scalar(QStringLiteral("SELECT 1")); // the banquet has read the taxes
        // This small order is written and takes its id while the banquet waits.
        const OrderData takeaway = placeSimple(f, std::nullopt);
        gate.reset();
        const OrderData banquet = runTask(std::move(placing));
        QCOMPARE(takeaway.id, first.id + 1);
        // The banquet's id is given when it is written, not when it began.
        QCOMPARE(banquet.id, takeaway.id + 1);
        verifyColumnsMatchPayload(f, banquet.id);
        QCOMPARE(runTask(f.repository.getOrderDetail(banquet.id))->items.size(), 1000);
        QCOMPARE(f.scalar("SELECT exact FROM local_order_search WHERE order_id = ?", {banquet.id}),
                 QVariant(1));
        // The search text begins with the lower-case display id and a space, carrying the id the
        // banquet finally took.
        QVERIFY(
            f.scalar("SELECT search_text FROM local_order_search WHERE order_id = ?", {banquet.id})
                .toString()
                .startsWith(QStringLiteral("off-%1 ").arg(banquet.id)));
    }

    // A placement may answer the stored order as JSON, made where the order is worked out: the
    // order as stored, a large one under the id it took although another order landed meanwhile.
    void aPlacementAnswersTheStoredOrderAsJson_data() {
        QTest::addColumn<int>("lines");
        // Two lines are worked out and written at once; 1000 go through the background pool.
        QTest::newRow("written at once") << 2;
        QTest::newRow("worked out aside") << 1000;
    }
    void aPlacementAnswersTheStoredOrderAsJson() {
        QFETCH(int, lines);
        LocalDbFixture f;
        addTables(f, {"T3"});
        addTax(f, QJsonObject{{"name", "GST"}, {"rate", 5}, {"is_active", true}});
        std::optional<BackgroundPoolGate> gate(std::in_place);
        // cart-7 is a local uuid chosen by the caller and must be stored as given.
        auto placing = f.repository.createOrderFromCartAsJson(
            banquetLines(lines), QStringLiteral("Dine-in"), "T3", QStringLiteral("cart-7"));
        f.scalar(QStringLiteral("SELECT 1")); // the order has read the taxes
        const OrderData takeaway = placeSimple(f, std::nullopt);
        gate.reset();
        const QJsonObject answer = runTask(std::move(placing));
        const qint64 id = answer.value(QStringLiteral("id")).toInteger();
        // The small placement finishes before the takeaway, so it takes the id before it. The
        // large one waits for the gate and takes the id after.
        QCOMPARE(id, lines == 2 ? takeaway.id - 1 : takeaway.id + 1);
        QCOMPARE(answer.value(QStringLiteral("local_uuid")).toString(), QStringLiteral("cart-7"));
        QCOMPARE(answer.value(QStringLiteral("items")).toArray().size(), lines);
        // The JSON answer must parse to the very order the repository reads back.
        QCOMPARE(runTask(f.repository.getOrderDetail(id)),
                 std::optional<OrderData>(OrderData::fromJson(answer)));
        QCOMPARE(f.tableStatus(QStringLiteral("T3")), QStringLiteral("Occupied"));
    }

    // Reading an order of a large payload leaves its parsing to the background pool, so the
    // caller's (the window's) thread never parses it: with the pool held, the large order waits
    // while a small one read after it is answered at once.
    void aLargeOrderIsParsedAwayFromTheCallersThread() {
        LocalDbFixture f;
        const OrderData banquet =
            runTask(f.repository.createOrderFromCart(banquetLines(1000), "Takeaway", std::nullopt));
        const OrderData small = placeSimple(f, std::nullopt);
        QVERIFY(f.scalar(QStringLiteral("SELECT length(payload_json) FROM local_orders WHERE id "
                                        "= ?"),
                         {banquet.id})
                    .toLongLong() >= offline_local::kLargePayload);
        // From here on, work sent to the background pool waits.
        std::optional<BackgroundPoolGate> gate(std::in_place);
        QCoro::Task<std::optional<OrderData>> large = f.repository.getOrderDetail(banquet.id);
        QCoro::Task<std::optional<OrderData>> plain = f.repository.getOrderDetail(small.id);
        f.scalar(QStringLiteral("SELECT 1")); // both rows have been read and handed back
        // The small order was parsed where it was read, so its task is already done.
        QVERIFY(plain.isReady());
        // The large order's parsing is still waiting for the pool.
        QVERIFY(!large.isReady());
        gate.reset();
        const std::optional<OrderData> read = runTask(std::move(large));
        QVERIFY(read);
        QCOMPARE(read->items.size(), 1000);
        QCOMPARE(read->items.last().name, QStringLiteral("Banquet dish 1000"));
        QCOMPARE(runTask(std::move(plain))->id, small.id);
        // An id past the last order gives nullopt.
        QVERIFY(!runTask(f.repository.getOrderDetail(small.id + 1)));
    }

    void paymentAppliesTheDiscountOnceAndFreesTheTable_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<std::optional<double>>("tendered");
        QTest::addColumn<double>("payable");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("change");
        using OS = std::optional<QString>;
        using OD = std::optional<double>;
        // 10% of 200 is 20, so 180 is payable and 500 − 180 = 320 is returned as change.
        QTest::newRow("10% of 200, 500 given")
            << 200.0 << OS("percentage") << OD(10) << OD(500) << 180.0 << 20.0 << 320.0;
        // Discount type names are matched with case here, unlike tax types, so nothing is taken
        // off and 500 − 200 = 300.
        QTest::newRow("capital P applies nothing")
            << 200.0 << OS("Percentage") << OD(10) << OD(500) << 200.0 << 0.0 << 300.0;
        // A fixed discount above the total is capped at it: 50 off, 0 payable, and the full 100
        // tendered returned.
        QTest::newRow("fixed above the total")
            << 50.0 << OS("fixed") << OD(80) << OD(100) << 0.0 << 50.0 << 100.0;
        // With no amount tendered, the change is 0; 90 − 15.5 = 74.5 is payable.
        QTest::newRow("fixed_amount")
            << 90.0 << OS("fixed_amount") << OD(15.5) << OD() << 74.5 << 15.5 << 0.0;
        // 80 tendered for 80 payable gives no change.
        QTest::newRow("flat, exact money")
            << 90.0 << OS("flat") << OD(10) << OD(80) << 80.0 << 10.0 << 0.0;
        // 33.333% of 100 is applied as 33.33, leaving 66.67 payable and 33.33 change.
        QTest::newRow("rounded as shown")
            << 100.0 << OS("percentage") << OD(33.333) << OD(100) << 66.67 << 33.33 << 33.33;
        // A value without a type applies nothing, and 50 tendered on 60 gives change 0, not a
        // negative figure.
        QTest::newRow("no type") << 60.0 << OS() << OD(10) << OD(50) << 60.0 << 0.0 << 0.0;
        // A negative value applies nothing, so 70 − 60 = 10 is returned.
        QTest::newRow("negative value")
            << 60.0 << OS("fixed") << OD(-10) << OD(70) << 60.0 << 0.0 << 10.0;
        // An unknown type applies nothing.
        QTest::newRow("unknown type") << 60.0 << OS("bogo") << OD(10) << OD() << 60.0 << 0.0 << 0.0;
    }
    void paymentAppliesTheDiscountOnceAndFreesTheTable() {
        QFETCH(double, price);
        QFETCH(std::optional<QString>, type);
        QFETCH(std::optional<double>, value);
        QFETCH(std::optional<double>, tendered);
        QFETCH(double, payable);
        QFETCH(double, discount);
        QFETCH(double, change);
        LocalDbFixture f;
        addTables(f, {"T1"});
        const OrderData order = placeSimple(f, QStringLiteral("T1"), price);
        const QJsonObject result = runTask(f.repository.completePayment(
            order.id, QStringLiteral("Cash"), tendered, QStringLiteral("txn-1"), type, value));
        QCOMPARE(result.value(QStringLiteral("success")).toBool(), true);
        QCOMPARE(result.value(QStringLiteral("change")).toDouble(), change);
        const OrderData paid =
            OrderData::fromJson(result.value(QStringLiteral("order")).toObject());
        // The total and the paid amount both become the payable figure after the discount.
        QCOMPARE(paid.totalPrice, payable);
        QCOMPARE(paid.paidAmount, payable);
        QCOMPARE(paid.discountTotal, discount);
        QCOMPARE(paid.status, QStringLiteral("Completed"));
        QCOMPARE(paid.paymentStatus, std::optional<QString>(QStringLiteral("Paid")));
        QCOMPARE(paid.offlinePaymentMethod, std::optional<QString>(QStringLiteral("Cash")));
        // The payment details are stored as given, including the raw type and value even when they
        // applied nothing.
        QCOMPARE(paid.offlineAmountTendered, tendered);
        QCOMPARE(paid.offlineTransactionId, std::optional<QString>(QStringLiteral("txn-1")));
        QCOMPARE(paid.offlinePaymentDiscountType, type);
        QCOMPARE(paid.offlinePaymentDiscountValue, value);
        // The order returned by the payment is exactly what a fresh read gives.
        QCOMPARE(runTask(f.repository.getOrderDetail(order.id)), std::optional<OrderData>(paid));
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Available"));
        verifyColumnsMatchPayload(f, order.id);
    }

    // ₹66.66 of ₹1,785 taken before: 10 % falls on the ₹1,718.34 still owed, and what was paid
    // stays counted.
    void aPartPaidOrderIsDiscountedOnWhatItStillOwes() {
        LocalDbFixture f;
        addTax(f, QJsonObject{{"name", "GST"}, {"rate", 5}, {"is_active", 1}});
        const OrderData order = placeSimple(f, std::nullopt, 1700);
        QCOMPARE(order.totalPrice, 1785.0);
        // Sets the paid amount in the column and in the payload together, as though part had been
        // paid earlier.
        runTask(f.db()->rawUpdate(
            QStringLiteral("UPDATE local_orders SET paid_amount = 66.66, payload_json = "
                           "json_set(payload_json, '$.paid_amount', 66.66) WHERE id = ?"),
            {order.id}));
        const QJsonObject result = runTask(f.repository.completePayment(
            order.id, QStringLiteral("Cash"), 1600.0, {}, QStringLiteral("percentage"), 10.0));
        // Owed is 1785 − 66.66 = 1718.34. 10% of that is 171.834, rounded to 171.83, so 1546.51 is
        // due now and 1600 − 1546.51 = 53.49 is returned.
        QCOMPARE(result.value(QStringLiteral("change")).toDouble(), 53.49);
        const OrderData paid = *runTask(f.repository.getOrderDetail(order.id));
        QCOMPARE(paid.discountTotal, 171.83);
        QCOMPARE(paid.totalPrice, 1613.17);
        QCOMPARE(paid.paidAmount, 1613.17); // 66.66 before and 1,546.51 now
        verifyColumnsMatchPayload(f, order.id);
    }

    void paymentRefusesMissingPaidAndCancelledOrders() {
        LocalDbFixture f;
        addTables(f, {"T1"});
        const OrderData order = placeSimple(f, QStringLiteral("T1"), 200);
        const auto pay = [&](qint64 id) {
            return runTask(f.repository.completePayment(id, QStringLiteral("Card"), 500.0,
                                                        std::nullopt, QStringLiteral("percentage"),
                                                        10.0));
        };
        QCOMPARE(pay(order.id).value(QStringLiteral("success")).toBool(), true);
        // A snapshot of every row, to show that the refused second payment writes nothing.
        const SqlRows afterFirst = f.rows(QStringLiteral("SELECT * FROM local_orders"));
        QCOMPARE(pay(order.id),
                 QJsonObject({{"success", false}, {"message", "Order already paid."}}));
        QCOMPARE(f.rows(QStringLiteral("SELECT * FROM local_orders")), afterFirst);

        const OrderData cancelled = placeSimple(f, QStringLiteral("T1"));
        // Lower-case cancelled is enough for the order to count as cancelled.
        runTask(f.repository.updateOrderStatus(cancelled.id, QStringLiteral("cancelled")));
        QCOMPARE(pay(cancelled.id),
                 QJsonObject({{"success", false}, {"message", "Order is cancelled."}}));
        // An unknown id is answered with a message, not an exception.
        QCOMPARE(pay(424242), QJsonObject({{"success", false}, {"message", "Order not found."}}));
    }

    // A paid, completed or cancelled order keeps its lines and figures whoever asks; its status
    // may still move.
    void settledOrdersRefuseNewLines_data() {
        QTest::addColumn<QString>("settle");
        QTest::addColumn<QString>("state");
        QTest::newRow("paid") << "pay"
                              << "already paid";
        // Status text with spaces and mixed case still counts as completed, and the message names
        // the state in lower case.
        QTest::newRow("completed, unpaid") << " completed "
                                           << "completed";
        QTest::newRow("cancelled") << "Cancelled"
                                   << "cancelled";
    }
    void settledOrdersRefuseNewLines() {
        QFETCH(QString, settle);
        QFETCH(QString, state);
        LocalDbFixture f;
        addTables(f, {"T1", "T2"});
        const OrderData order = placeSimple(f, QStringLiteral("T1"), 110);
        // The paid row pays with 10 off; the other rows set the status directly.
        if (settle == u"pay") {
            runTask(f.repository.completePayment(order.id, QStringLiteral("Cash"), 200.0, {},
                                                 QStringLiteral("fixed"), 10.0));
        } else {
            runTask(f.repository.updateOrderStatus(order.id, settle));
        }
        const SqlRows settled = f.rows(QStringLiteral("SELECT * FROM local_orders"));
        // T2 is the edit's target table, and the refused edit must not touch it.
        const QString tables = f.tableStatus(QStringLiteral("T2"));
        try {
            runTask(f.repository.updateOrderFromCart(
                order.id, {testLine(2, QStringLiteral("Biryani"), 3, 189)}, QStringLiteral("T2")));
            QFAIL("a settled order was rewritten");
        } catch (const SettledOrderError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Order OFF-%1 is %2: its items and amounts can no longer be "
                                    "changed.")
                         .arg(order.id)
                         .arg(state));
        }
        QCOMPARE(f.rows(QStringLiteral("SELECT * FROM local_orders")), settled);
        QCOMPARE(f.tableStatus(QStringLiteral("T2")), tables);

        // A settled order's status may still change.
        QVERIFY(runTask(f.repository.updateOrderStatus(order.id, QStringLiteral("Completed"))));
        QCOMPARE(runTask(f.repository.getOrderDetail(order.id))->status,
                 QStringLiteral("Completed"));
    }

    // Figures no restaurant reaches, whatever the caller: nothing of the write stays.
    void figuresBeyondAnyBillAreNotStored_data() {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<QString>("refusal");
        const double inf = std::numeric_limits<double>::infinity();
        // Amounts are bounded at ten million rupees, written with Indian digit grouping, and
        // quantities at one million.
        const QString beyond =
            QStringLiteral("The order was not saved: its amounts must lie within "
                           "₹1,00,00,000.00 and its quantities within 10,00,000.");
        // 2 × 1e308 overflows to infinity.
        QTest::newRow("price 1e308 twice") << 2 << 1e308 << beyond;
        QTest::newRow("price infinite") << 1 << inf << beyond;
        // NaN gets a message of its own.
        QTest::newRow("price not a number")
            << 1 << std::numeric_limits<double>::quiet_NaN()
            << QStringLiteral("The order was not saved: one of its amounts is not a number.");
        // One paisa above the bound.
        QTest::newRow("total just over") << 1 << 10'000'000.01 << beyond;
        // One unit above the quantity bound, at price 1.
        QTest::newRow("quantity over") << 1'000'001 << 1.0 << beyond;
        // Negative amounts are bounded too.
        QTest::newRow("negative price beyond") << 1 << -1e9 << beyond;
    }
    void figuresBeyondAnyBillAreNotStored() {
        QFETCH(int, quantity);
        QFETCH(double, unitPrice);
        QFETCH(QString, refusal);
        LocalDbFixture f;
        addTables(f, {"T1"});
        const QList<CartItem> lines{testLine(1, QStringLiteral("Tea"), quantity, unitPrice)};
        // The refused placement leaves no row behind and the table still free.
        QCOMPARE(writeFailure([&] { place(f, lines, QStringLiteral("T1")); }), refusal);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM local_orders")).toInt(), 0);
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Available"));

        const OrderData order = placeSimple(f, QStringLiteral("T1"), 100);
        const SqlRows before = f.rows(QStringLiteral("SELECT * FROM local_orders"));
        // The same lines, sent as an edit, are refused and leave the existing row untouched.
        QCOMPARE(writeFailure([&] { runTask(f.repository.updateOrderFromCart(order.id, lines)); }),
                 refusal);
        QCOMPARE(f.rows(QStringLiteral("SELECT * FROM local_orders")), before);
    }

    // A tax stored before rates were bounded would price the order beyond any bill: the
    // placement and the edit fail naming it, and nothing is stored.
    void aTaxBeyondItsBoundsIsNamedWhenAnOrderIsPriced() {
        LocalDbFixture f;
        addTables(f, {"T1"});
        const OrderData order = placeSimple(f, QStringLiteral("T1"));
        // The insert bypasses the rate check that createTax applies.
        f.insert(QStringLiteral("taxes"),
                 {{"name", "Old GST"}, {"rate", 1e308}, {"type", "percentage"}, {"is_active", 1}});
        const QString refusal =
            QStringLiteral("The order was not saved: the tax \"Old GST\" has a rate out of "
                           "range. A percentage rate must be between 0 and 100.");
        const SqlRows before = f.rows(QStringLiteral("SELECT * FROM local_orders"));
        // Placement and edit must fail with the same message naming the tax.
        QCOMPARE(writeFailure([&] { placeSimple(f, QStringLiteral("T1")); }), refusal);
        QCOMPARE(writeFailure([&] {
                     runTask(f.repository.updateOrderFromCart(
                         order.id, {testLine(1, QStringLiteral("Tea"), 2, 10)}));
                 }),
                 refusal);
        QCOMPARE(f.rows(QStringLiteral("SELECT * FROM local_orders")), before);
        // Inactive, it prices nothing and refuses nothing.
        f.rows(QStringLiteral("UPDATE taxes SET is_active = 0"));
        // This succeeds now, because an inactive tax is skipped even with a rate out of range.
        placeSimple(f, QStringLiteral("T1"));
    }

    void aPercentageDiscountBeyondAHundredIsRefused() {
        LocalDbFixture f;
        const OrderData order = placeSimple(f, std::nullopt, 100);
        const SqlRows before = f.rows(QStringLiteral("SELECT * FROM local_orders"));
        // 101% is refused before anything is written.
        QCOMPARE(runTask(f.repository.completePayment(order.id, QStringLiteral("Cash"), 100.0,
                                                      std::nullopt, QStringLiteral("percentage"),
                                                      101.0)),
                 QJsonObject(
                     {{"success", false}, {"message", "Discount percentage cannot exceed 100%."}}));
        QCOMPARE(f.rows(QStringLiteral("SELECT * FROM local_orders")), before);
        // Exactly 100% is allowed and brings the total to 0.
        QCOMPARE(
            runTask(f.repository.completePayment(order.id, QStringLiteral("Cash"), 0.0,
                                                 std::nullopt, QStringLiteral("percentage"), 100.0))
                .value(QStringLiteral("order"))
                .toObject()
                .value(QStringLiteral("total_price"))
                .toDouble(),
            0.0);
    }

    void paymentFiguresBeyondAnyBillAreRefused() {
        LocalDbFixture f;
        const OrderData order = placeSimple(f, std::nullopt, 100);
        const SqlRows before = f.rows(QStringLiteral("SELECT * FROM local_orders"));
        const QString refusal = QStringLiteral(
            "The order was not saved: its amounts must lie within ₹1,00,00,000.00 and its "
            "quantities within 10,00,000.");
        // Tendered amounts above the bound, or negative, are refused with the same message as
        // placement.
        for (const double tendered : {1e99, 10'000'000.01, -5.0}) {
            QCOMPARE(
                runTask(f.repository.completePayment(order.id, QStringLiteral("Cash"), tendered)),
                QJsonObject({{"success", false}, {"message", refusal}}));
        }
        // A fixed discount of 1e300 is beyond the bound as well.
        QCOMPARE(
            runTask(f.repository.completePayment(order.id, QStringLiteral("Cash"), 100.0,
                                                 std::nullopt, QStringLiteral("fixed"), 1e300)),
            QJsonObject({{"success", false}, {"message", refusal}}));
        QCOMPARE(f.rows(QStringLiteral("SELECT * FROM local_orders")), before);
        // The top of the range is taken.
        QCOMPARE(
            runTask(f.repository.completePayment(order.id, QStringLiteral("Cash"), 10'000'000.0))
                .value(QStringLiteral("change"))
                .toDouble(),
            9'999'900.0);
    }

    void aFailedTableWriteLeavesNoOrderBehind() {
        LocalDbFixture f;
        addTables(f, {"T1"});
        // The trigger aborts any status change on tables, so occupying T1 fails.
        runTask(f.db()->execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF status ON restaurant_tables "
                           "BEGIN SELECT RAISE(ABORT, 'table locked'); END")));
        // The failed table write leaves no order row, so the order and its table are written as
        // one.
        QVERIFY_THROWS_EXCEPTION(SqlException, placeSimple(f, QStringLiteral("T1")));
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM local_orders")).toInt(), 0);
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Available"));
        // A takeaway order touches no table and is stored.
        placeSimple(f, std::nullopt);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM local_orders")).toInt(), 1);
    }

    void historyPagesHoldTwentyOrdersNewestFirst() {
        LocalDbFixture f;
        QList<qint64> placed;
        for (int i = 0; i < 41; ++i) {
            // Prepending keeps placed newest first, the order in which pages list orders.
            placed.prepend(placeSimple(f, std::nullopt).id);
        }
        // Placed within the same second: the newer id comes first.
        const LocalOrderPage first = runTask(f.repository.getOrders());
        QCOMPARE(first.total, 41);
        // 41 orders at 20 a page make pages of 20, 20 and 1, so lastPage is 3.
        QCOMPARE(first.lastPage, 3);
        QCOMPARE(ids(first.orders), placed.mid(0, 20));
        // Page 0 reads as page 1.
        QCOMPARE(ids(runTask(f.repository.getOrders({.page = 0})).orders), placed.mid(0, 20));
        QCOMPARE(ids(runTask(f.repository.getOrders({.page = 2})).orders), placed.mid(20, 20));
        QCOMPARE(ids(runTask(f.repository.getOrders({.page = 3})).orders), placed.mid(40));
        // A page past the last is empty but still reports the totals.
        const LocalOrderPage beyond = runTask(f.repository.getOrders({.page = 4}));
        QVERIFY(beyond.orders.isEmpty());
        QCOMPARE(beyond.lastPage, 3);
        QCOMPARE(beyond.total, 41);

        LocalDbFixture empty;
        const LocalOrderPage none = runTask(empty.repository.getOrders());
        // An empty store still reports one page.
        QCOMPARE(none.lastPage, 1);
        QCOMPARE(none.total, 0);
    }

    void historyFiltersByStatusPaymentAndSearch() {
        LocalDbFixture f;
        const OrderData pending = placeSimple(f, QStringLiteral("T1"));
        const OrderData served = place(f, {testLine(5, QStringLiteral("Masala Dosa"), 1, 80)},
                                       QStringLiteral("Patio 2"));
        runTask(f.repository.updateOrderStatus(served.id, QStringLiteral("Served")));
        const OrderData paid = placeSimple(f, std::nullopt);
        runTask(f.repository.completePayment(paid.id, QStringLiteral("UPI")));
        // Adds a guest name and phone to the pending order so that they become searchable.
        runTask(f.repository.updateOrderFromCart(pending.id, {testLine(1, "Tea", 1, 10)}, {},
                                                 QStringLiteral("Ravi"),
                                                 QStringLiteral("+91 98450 12345")));

        const auto find = [&](LocalOrderQuery query) {
            QList<qint64> result = ids(runTask(f.repository.getOrders(query)).orders);
            std::sort(result.begin(), result.end());
            return result;
        };
        const QList<qint64> all{pending.id, served.id, paid.id};
        // The status list is comma-separated, trimmed and compared without case, and empty entries
        // are skipped.
        QCOMPARE(find({.status = QStringLiteral(" pending , ,SERVED")}),
                 QList<qint64>({pending.id, served.id}));
        // A list of only empty entries filters nothing.
        QCOMPARE(find({.status = QStringLiteral(",,,")}), all);
        QCOMPARE(find({.status = QStringLiteral("  ")}), all);
        QCOMPARE(find({.paymentStatus = QStringLiteral("paid")}), QList<qint64>({paid.id}));
        // A trailing comma is ignored.
        QCOMPARE(find({.paymentStatus = QStringLiteral("unpaid,")}),
                 QList<qint64>({pending.id, served.id}));
        // Search text is trimmed and matches the display id without case.
        QCOMPARE(find({.search = QStringLiteral("  off-%1 ").arg(served.id)}),
                 QList<qint64>({served.id}));
        // Part of the phone number is enough.
        QCOMPARE(find({.search = QStringLiteral("98450")}), QList<qint64>({pending.id}));
        QCOMPARE(find({.search = QStringLiteral("ravi")}), QList<qint64>({pending.id}));
        // Item names and table numbers are searched as well.
        QCOMPARE(find({.search = QStringLiteral("DOSA")}), QList<qint64>({served.id}));
        QCOMPARE(find({.search = QStringLiteral("patio 2")}), QList<qint64>({served.id}));
        // Filters combine: no served order holds tea.
        QCOMPARE(find({.status = QStringLiteral("served"), .search = QStringLiteral("tea")}),
                 QList<qint64>());
        // A search of only spaces filters nothing.
        QCOMPARE(find({.search = QStringLiteral("   ")}), all);
    }

    void dateFiltersUseLocalDates() {
        LocalDbFixture f;
        // HST is UTC-10: 21:30 local on 5 March is 07:30 UTC on 6 March.
        const QList<std::pair<QString, QString>> times{
            {"a", "2024-03-04T23:59:59"}, {"b", "2024-03-05T00:00:00"},
            {"c", "2024-03-05T21:30:00"}, {"d", "2024-03-06T00:00:01"},
            {"e", "2024-03-07T13:00:00"}, {"f", "2023-12-31T23:00:00"}};
        QMap<QString, qint64> id;
        // Each order is placed first and then given its creation time by hand.
        for (const auto& [name, time] : times) {
            id[name] = placeSimple(f, std::nullopt).id;
            f.setCreatedAt(id[name], local(time));
        }
        const auto between = [&](const std::optional<QString>& from,
                                 const std::optional<QString>& to) {
            QStringList names;
            for (const OrderData& order : runTask(f.repository.getAllOrders(from, to))) {
                names << id.key(order.id);
            }
            return names.join(u',');
        };
        // One local day holds b at midnight and c in the evening, whose UTC time falls on the next
        // day, newest first. a, one second before midnight, is outside.
        QCOMPARE(between(QStringLiteral("2024-03-05"), QStringLiteral("2024-03-05")),
                 QStringLiteral("c,b"));
        // The to date covers its whole day, so d, just after the next midnight, is in.
        QCOMPARE(between(QStringLiteral("2024-03-05"), QStringLiteral("2024-03-06")),
                 QStringLiteral("d,c,b"));
        QCOMPARE(between(QStringLiteral("2024-03-06"), std::nullopt), QStringLiteral("e,d"));
        // With no start, everything up to the end of that day is in, including f from the year
        // before.
        QCOMPARE(between(std::nullopt, QStringLiteral("2024-03-04")), QStringLiteral("a,f"));
        // A trimmed from value with a time part counts from the start of its day, so b at midnight
        // is included. An unreadable to value sets no upper bound.
        QCOMPARE(between(QStringLiteral(" 2024-03-05T08:00:00 "), QStringLiteral("nonsense")),
                 QStringLiteral("e,d,c,b"));
        // A from date after the to date matches nothing.
        QCOMPARE(between(QStringLiteral("2024-03-07"), QStringLiteral("2024-03-05")), QString());
        QCOMPARE(between(std::nullopt, std::nullopt), QStringLiteral("e,d,c,b,a,f"));

        // The paged query applies the same local-date rule.
        const LocalOrderPage page = runTask(f.repository.getOrders(
            {.dateFrom = QStringLiteral("2024-03-05"), .dateTo = QStringLiteral("2024-03-05")}));
        QCOMPARE(ids(page.orders), QList<qint64>({id["c"], id["b"]}));
        QCOMPARE(page.total, 2);
    }

    void rowsWithoutAReadablePayloadAreListedFromTheirColumns() {
        LocalDbFixture f;
        const OrderData good = placeSimple(f, QStringLiteral("T9"));
        // Inserts a row whose columns are complete, with the payload text given by the caller.
        const auto addRow = [&](const QString& uuid, const QString& payload) {
            return f.insert(QStringLiteral("local_orders"),
                            {{"local_uuid", uuid},
                             {"table_number", "T7"},
                             {"status", "Served"},
                             {"payment_status", "Unpaid"},
                             {"total_price", "42.5"},
                             {"subtotal", 40},
                             {"order_type", "Takeaway"},
                             {"guest_name", "Meera"},
                             {"created_at", "2024-03-05T10:00:00.000Z"},
                             {"is_offline", 1},
                             {"payload_json", payload}});
        };
        // The payloads are an object of spaces and braces, empty text, truncated JSON, and an
        // object whose id is not a number.
        const qint64 empty = addRow(QStringLiteral("u1"), QStringLiteral("  {} "));
        const qint64 blank = addRow(QStringLiteral("u2"), QStringLiteral(""));
        const qint64 broken = addRow(QStringLiteral("u3"), QStringLiteral("{\"id\": 5, "));
        const qint64 mistyped = addRow(QStringLiteral("u4"), QStringLiteral("{\"id\": \"x\"}"));

        for (const qint64 id : {empty, blank, broken, mistyped}) {
            const std::optional<OrderData> order = runTask(f.repository.getOrderDetail(id));
            QVERIFY(order);
            QCOMPARE(order->id, id);
            QCOMPARE(order->status, QStringLiteral("Served"));
            QCOMPARE(order->totalPrice, 42.5);
            QCOMPARE(order->guestName, std::optional<QString>(QStringLiteral("Meera")));
            // The column holds ten o'clock UTC, which is midnight at ten hours behind.
            QCOMPARE(order->createdAt, local(QStringLiteral("2024-03-05T00:00:00")));
            QVERIFY(order->items.isEmpty());
            QVERIFY(order->isOffline);
        }
        // The listing counts all five rows: the four inserted and the good order.
        QCOMPARE(runTask(f.repository.getOrders()).total, 5);
        // Search over the columns finds the four rows with that guest name.
        QCOMPARE(runTask(f.repository.getOrders({.search = QStringLiteral("meera")})).total, 4);
        QCOMPARE(runTask(f.repository.getOrderDetail(good.id + 1000)), std::nullopt);
        // The table totals use the columns.
        runTask(f.repository.createTable(QJsonObject{{"table_number", "T7"}}));
        // Four Served orders at T7 of 42.5 each give 170, taken from the total_price column.
        QCOMPARE(runTask(f.repository.getTables()).first().activeOrderTotal,
                 std::optional<double>(170.0));
    }

    // One field that cannot be read costs that field alone: the lines, payment and figures are
    // read, the time is today's on every read, and writes keep the stored time as it was.
    void anUnreadableTimeLeavesTheRestOfTheOrderRead() {
        LocalDbFixture f;
        addTables(f, {"T1"});
        const OrderData placed = placeTwoLines(f);
        // Both the column time and the payload time are made unreadable.
        f.rows(QStringLiteral("UPDATE local_orders SET created_at = 'garbage', payload_json = "
                              "json_set(payload_json, '$.created_at', 'garbage') WHERE id = ?"),
               {placed.id});
        const auto storedTimes = [&] {
            return f.rows(QStringLiteral("SELECT created_at, payload_json ->> '$.created_at' AS "
                                         "payload_time FROM local_orders WHERE id = ?"),
                          {placed.id});
        };
        const SqlRows garbage{{{"created_at", "garbage"}, {"payload_time", "garbage"}}};

        const OrderData read = *runTask(f.repository.getOrderDetail(placed.id));
        QCOMPARE(read.items, placed.items);
        QCOMPARE(read.totalPrice, placed.totalPrice);
        // An unreadable time reads as the start of today and does not mark the order as read in
        // part.
        QCOMPARE(read.createdAt, QDate::currentDate().startOfDay());
        QVERIFY(!read.readInPart);
        // A second read gives the same order.
        QCOMPARE(*runTask(f.repository.getOrderDetail(placed.id)), read);
        // Such an order is listed under today's date filter.
        const LocalOrderPage today =
            runTask(f.repository.getOrders({.dateFrom = QDate::currentDate().toString(Qt::ISODate),
                                            .dateTo = QDate::currentDate().toString(Qt::ISODate)}));
        QCOMPARE(today.orders, QList<OrderData>{read});

        // An edit replaces the lines and keeps the time as stored.
        QVERIFY(runTask(f.repository.updateOrderFromCart(
            placed.id, {testLine(2, QStringLiteral("Tea"), 1, 20)})));
        QCOMPARE(runTask(f.repository.getOrderDetail(placed.id))->items.size(), 1);
        // The unreadable text is written back as it was, not replaced by today's time.
        QCOMPARE(storedTimes(), garbage);
        // So does a payment, whose details are stored with the order.
        QVERIFY(runTask(f.repository.completePayment(placed.id, QStringLiteral("card")))
                    .value(QStringLiteral("success"))
                    .toBool());
        const OrderData paid = *runTask(f.repository.getOrderDetail(placed.id));
        QCOMPARE(paid.offlinePaymentMethod, std::optional<QString>(QStringLiteral("card")));
        QCOMPARE(paid.status, QStringLiteral("Completed"));
        QCOMPARE(paid.createdAt, read.createdAt);
        QCOMPARE(storedTimes(), garbage);
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Available"));

        // A time that only the payload lost is the column's, and is written back whole.
        const OrderData other = placeSimple(f, QStringLiteral("T1"));
        // The payload time becomes a number while the column time stays intact.
        f.rows(QStringLiteral("UPDATE local_orders SET payload_json = json_set(payload_json, "
                              "'$.created_at', 42) WHERE id = ?"),
               {other.id});
        // The column's time is the one read.
        QCOMPARE(runTask(f.repository.getOrderDetail(other.id))->createdAt, other.createdAt);
        QVERIFY(runTask(f.repository.updateOrderStatus(other.id, QStringLiteral("Served"))));
        // After a status write, the payload time matches the column again.
        verifyColumnsMatchPayload(f, other.id);
    }

    // A payload that cannot be read whole is shown and paid from what was read, but its lines
    // are never replaced, and what could not be read stays as stored.
    void aPayloadReadInPartIsNeverReplaced_data() {
        QTest::addColumn<QString>("damage"); // SQL giving the new payload from the stored one
        QTest::addColumn<bool>("patched");   // the payload is JSON, and writes update its fields
        QTest::addColumn<int>("lines");      // the lines still read
        // Not JSON at all: nothing of the payload is read, and writes cannot patch it.
        QTest::newRow("no JSON") << "'not json {'" << false << 0;
        QTest::newRow("empty object") << "'{}'" << false << 0;
        // Items become text, so no lines are read, but the rest of the object can still be
        // patched.
        QTest::newRow("items a text") << "json_set(payload_json, '$.items', 'oops')" << true << 0;
        // One line becomes text, yet two lines still come back.
        QTest::newRow("an item a text") << "json_set(payload_json, '$.items[1]', 'x')" << true << 2;
        // A line missing its quantity still reads as two lines, and the order is marked read in
        // part.
        QTest::newRow("an item without quantity")
            << "json_remove(payload_json, '$.items[0].quantity')" << true << 2;
        QTest::newRow("bill splits an object")
            << "json_set(payload_json, '$.bill_splits', json('{}'))" << true << 2;
        QTest::newRow("payment method a number")
            << "json_set(payload_json, '$.offline_payment_method', 5)" << true << 2;
        // Another tool's byte-order mark in front changes none of it.
        QTest::newRow("no JSON after a mark") << "char(65279) || 'not json {'" << false << 0;
        QTest::newRow("empty object after a mark") << "char(65279) || '{}'" << false << 0;
        QTest::newRow("items a text after a mark")
            << "char(65279) || json_set(payload_json, '$.items', 'oops')" << true << 0;
    }
    void aPayloadReadInPartIsNeverReplaced() {
        QFETCH(QString, damage);
        QFETCH(bool, patched);
        QFETCH(int, lines);
        LocalDbFixture f;
        addTables(f, {"T1"});
        const OrderData placed = placeTwoLines(f);
        f.rows(QStringLiteral("UPDATE local_orders SET payload_json = %1 WHERE id = ?").arg(damage),
               {placed.id});
        const auto payload = [&] {
            return f
                .scalar(QStringLiteral("SELECT payload_json FROM local_orders WHERE id = ?"),
                        {placed.id})
                .toString();
        };
        const QString damaged = payload();

        // Total, time and status still come through from the stored row, even where the payload
        // cannot supply them.
        const OrderData read = *runTask(f.repository.getOrderDetail(placed.id));
        QVERIFY(read.readInPart);
        QCOMPARE(read.items.size(), lines);
        QCOMPARE(read.totalPrice, placed.totalPrice);
        QCOMPARE(read.createdAt, placed.createdAt);
        QCOMPARE(read.status, QStringLiteral("Pending"));
        // The listing shows the same partly read order.
        QCOMPARE(runTask(f.repository.getOrders()).orders, QList<OrderData>{read});

        try {
            runTask(f.repository.updateOrderFromCart(placed.id,
                                                     {testLine(3, QStringLiteral("Dal"), 1, 90)}));
            QFAIL("the edit was stored");
        } catch (const PartialOrderError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Order OFF-%1 cannot be edited: some of its saved details "
                                    "could not be read. It can still be paid.")
                         .arg(placed.id));
        }
        // The refused edit leaves the damaged text unchanged.
        QCOMPARE(payload(), damaged);
        QCOMPARE(*runTask(f.repository.getOrderDetail(placed.id)), read);

        // Served, then paid: each write changes what it changes and keeps the rest as stored.
        QVERIFY(runTask(f.repository.updateOrderStatus(placed.id, QStringLiteral("Served"))));
        const QJsonObject result = runTask(f.repository.completePayment(
            placed.id, QStringLiteral("upi"), 500.0, std::nullopt, QStringLiteral("fixed"), 10.0));
        QVERIFY(result.value(QStringLiteral("success")).toBool());
        // A fixed 10 off the 460 total leaves 450, so 500 tendered returns 50.
        QCOMPARE(result.value(QStringLiteral("change")).toDouble(), 500 - (placed.totalPrice - 10));
        const OrderData paid = *runTask(f.repository.getOrderDetail(placed.id));
        QCOMPARE(paid.status, QStringLiteral("Completed"));
        QCOMPARE(paid.paymentStatus, std::optional<QString>(QStringLiteral("Paid")));
        QCOMPARE(paid.totalPrice, placed.totalPrice - 10);
        QCOMPARE(paid.items.size(), lines);
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Available"));
        // Text that cannot be patched stays exactly as damaged even after payment, while the
        // figures are kept in the columns.
        if (!patched) {
            QCOMPARE(payload(), damaged);
            return;
        }
        verifyColumnsMatchPayload(f, placed.id);
        const QJsonObject before = QJsonDocument::fromJson(damaged.toUtf8()).object();
        const QJsonObject after = QJsonDocument::fromJson(payload().toUtf8()).object();
        // A patchable payload changes the fields it writes but keeps items and bill_splits as
        // damaged.
        for (const char* kept : {"items", "bill_splits"}) {
            QCOMPARE(after.value(QLatin1String(kept)), before.value(QLatin1String(kept)));
        }
    }

    // A payload another tool wrote with a byte-order mark (or spaces and marks) in front is an
    // order as any other: read, listed, found by its lines, then served, paid or edited, each
    // write keeping the lines it does not replace.
    void aPayloadAfterAByteOrderMarkIsReadAndWritten_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("mark"); // SQL of what is put in front of the payload
        QTest::newRow("served") << "served"
                                << "char(65279)";
        QTest::newRow("paid") << "paid"
                              << "char(65279)";
        QTest::newRow("edited") << "edited"
                                << "char(65279)";
        // Spaces, a newline and further marks all count as leading noise.
        QTest::newRow("paid, spaces and marks") << "paid"
                                                << "char(32, 65279, 10, 65279, 32)";
    }
    void aPayloadAfterAByteOrderMarkIsReadAndWritten() {
        QFETCH(QString, write);
        QFETCH(QString, mark);
        LocalDbFixture f;
        // Prepends the mark text to the stored payload.
        const OrderData placed =
            placeDamaged(f, QStringLiteral("payload_json = %1 || payload_json").arg(mark));
        const QString marked =
            f.scalar(QStringLiteral("SELECT payload_json FROM local_orders WHERE id = ?"),
                     {placed.id})
                .toString();
        // Confirms that the mark really is stored.
        QVERIFY(marked.contains(QChar(0xFEFF)));
        const auto found = [&](const QString& search) {
            return ids(runTask(f.repository.getOrders({.search = search})).orders);
        };

        const OrderData read = *runTask(f.repository.getOrderDetail(placed.id));
        QCOMPARE(read.items, placed.items);
        QVERIFY(!read.readInPart);
        QVERIFY(!read.linesReadInPart);
        // No edit refusal: the order can be edited.
        QCOMPARE(PartialOrder::editRefusal(read), std::nullopt);
        QCOMPARE(runTask(f.repository.getOrders()).orders, QList<OrderData>{read});
        QCOMPARE(found(QStringLiteral("thali")), QList<qint64>{placed.id});

        QString table = QStringLiteral("Occupied");
        if (write == u"served") {
            QVERIFY(runTask(f.repository.updateOrderStatus(placed.id, QStringLiteral("Served"))));
        } else if (write == u"paid") {
            const QJsonObject result = runTask(
                f.repository.completePayment(placed.id, QStringLiteral("cash"), 500.0, std::nullopt,
                                             std::nullopt, std::nullopt, placed.totalPrice));
            QVERIFY2(result.value(QStringLiteral("success")).toBool(),
                     qPrintable(result.value(QStringLiteral("message")).toString()));
            // No discount, so 500 tendered on 460 returns 40.
            QCOMPARE(result.value(QStringLiteral("change")).toDouble(), 500 - placed.totalPrice);
            table = QStringLiteral("Available");
        } else {
            QVERIFY(runTask(f.repository.updateOrderFromCart(
                placed.id, {testLine(1, QStringLiteral("Thali"), 2, 200),
                            testLine(3, QStringLiteral("Dal"), 1, 90)})));
        }
        const OrderData after = *runTask(f.repository.getOrderDetail(placed.id));
        QCOMPARE(after.status, write == u"served" ? QStringLiteral("Served")
                               : write == u"paid" ? QStringLiteral("Completed")
                                                  : QStringLiteral("Pending"));
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), table);
        verifyColumnsMatchPayload(f, placed.id);
        if (write == u"edited") {
            QCOMPARE(after.items.size(), 2);
            QCOMPARE(after.items.last().name, QStringLiteral("Dal"));
            QCOMPARE(found(QStringLiteral("dal")), QList<qint64>{placed.id});
            return;
        }
        // The lines as stored, and the search still finds them.
        QCOMPARE(after.items, placed.items);
        const QString stored =
            f.scalar(QStringLiteral("SELECT payload_json FROM local_orders WHERE id = ?"),
                     {placed.id})
                .toString();
        // Compares the items with those of the marked payload read from its first brace, which
        // skips the mark.
        QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()).object().value(QStringLiteral("items")),
                 QJsonDocument::fromJson(marked.mid(marked.indexOf(u'{')).toUtf8())
                     .object()
                     .value(QStringLiteral("items")));
        QCOMPARE(found(QStringLiteral("thali")), QList<qint64>{placed.id});
    }

    // A figure of the payload that holds no number is its column's, as a payload that cannot be
    // read at all is; one that holds a number in text is the payload's.
    void aPayloadFigureWithoutANumberIsItsColumns_data() {
        QTest::addColumn<QString>("total"); // SQL for the payload's "total_price"
        QTest::addColumn<double>("read");
        // 2646 is the column total set by the damage, and each non-number falls back to it.
        QTest::newRow("a word") << "'abc'" << 2646.0;
        QTest::newRow("null") << "NULL" << 2646.0;
        QTest::newRow("an object") << "json('{}')" << 2646.0;
        // Text with grouping commas parses as 1250.5 and wins over the column.
        QTest::newRow("text with a number") << "'1,250.50'" << 1250.5;
    }
    void aPayloadFigureWithoutANumberIsItsColumns() {
        QFETCH(QString, total);
        QFETCH(double, read);
        LocalDbFixture f;
        // The column total and the payload total are set to different values, so the source of the
        // figure read is plain.
        const OrderData placed = placeDamaged(
            f, QStringLiteral("total_price = 2646, payload_json = json_set(payload_json, "
                              "'$.total_price', %1)")
                   .arg(total));
        const OrderData detail = *runTask(f.repository.getOrderDetail(placed.id));
        QCOMPARE(detail.totalPrice, read);
        // The subtotal is untouched and reads as placed.
        QCOMPARE(detail.subtotal, placed.subtotal);
        QVERIFY(!detail.readInPart);
        QCOMPARE(runTask(f.repository.getOrders()).orders, QList<OrderData>{detail});
    }

    // An order with a line that has no menu item record cannot be edited: the cart cannot hold
    // that line, so no update from a cart is stored, whoever asks, and the line stays as stored.
    void aLineWithoutAMenuItemIsNeverDroppedByAnEdit() {
        LocalDbFixture f;
        // Removes the first line's menu_item record.
        const OrderData placed = placeDamaged(
            f, QStringLiteral("payload_json = json_remove(payload_json, '$.items[0].menu_item')"));
        const auto payload = [&] {
            return f.scalar(QStringLiteral("SELECT payload_json FROM local_orders WHERE id = ?"),
                            {placed.id});
        };
        const QVariant stored = payload();
        const OrderData read = *runTask(f.repository.getOrderDetail(placed.id));
        QCOMPARE(read.items.size(), 2);
        // That line reads under the placeholder name.
        QCOMPARE(read.items.first().name, QStringLiteral("Unknown Item"));
        QVERIFY(!read.readInPart);
        const QString refusal =
            QStringLiteral("Order OFF-%1 cannot be edited: some of its saved details could not "
                           "be read. It can still be paid.")
                .arg(placed.id);
        QCOMPARE(PartialOrder::editRefusal(read), std::optional<QString>(refusal));

        // The lines a cart would hold (the tea) and one more: refused, nothing written.
        CartItem tea = testLine(2, QStringLiteral("Tea"), 3, 20);
        // The tea line as a cart would carry it from the order: the same source item and an
        // existing-order line id.
        tea.sourceOrderItemId = 2;
        tea.lineId = buildExistingOrderLineId(2);
        const QString failure = writeFailure([&] {
            runTask(f.repository.updateOrderFromCart(
                placed.id, {tea, testLine(3, QStringLiteral("Dal"), 1, 90)}));
        });
        QCOMPARE(failure, refusal);
        QCOMPARE(payload(), stored);
        QCOMPARE(*runTask(f.repository.getOrderDetail(placed.id)), read);

        // It is still paid as any order, with its line.
        QVERIFY(runTask(f.repository.completePayment(placed.id, QStringLiteral("cash")))
                    .value(QStringLiteral("success"))
                    .toBool());
        const OrderData paid = *runTask(f.repository.getOrderDetail(placed.id));
        QCOMPARE(paid.items.size(), 2);
        // The thali line keeps its 2 × 200 = 400.
        QCOMPARE(paid.items.first().lineSubtotal, 400.0);
    }
};

VANDRELL_TEST_MAIN(TestLocalOrders)
#include "tst_local_orders.moc"
