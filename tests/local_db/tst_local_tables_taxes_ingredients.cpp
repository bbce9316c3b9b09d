/*
 * Tests how the offline desktop repository stores restaurant tables, taxes, ingredients, restocks
 * and other catalogue writes in a local database. Each test builds a fresh LocalDbFixture. It
 * seeds rows either through the fixture's raw inserts and SQL or through the repository itself,
 * then checks stored rows and loaded JSON or structs against exact expected values. The
 * anonymous-namespace helpers seed orders with any status spelling, turn a failed write into its
 * message, and pick tables out of the table listing. Async repository calls return QCoro tasks,
 * and runTask drives each one to completion before the next assertion.
 */
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/pos/controllers/table_floor.h"
#include "local_db/local_db_fixture.h"
#include "platform/sql/sql_exception.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QUuid>

#include <functional>
#include <limits>
#include <tuple>

namespace {

// Inserts the order row directly, bypassing the repository, so a test can give any status spelling
// and any table number text. Every call gets a fresh UUID and the same created_at.
void addOrder(LocalDbFixture& fixture, const QString& table, const QString& status, double total) {
    fixture.insert(QStringLiteral("local_orders"), {{"local_uuid", QUuid::createUuid().toString()},
                                                    {"table_number", table},
                                                    {"status", status},
                                                    {"total_price", total},
                                                    {"created_at", "2024-03-05T10:00:00.000Z"},
                                                    {"payload_json", "{}"}});
}

// The message of a write that must fail; empty when it succeeds.
QString writeFailure(QCoro::Task<void> write) {
    // Any std::exception thrown while runTask drives the task becomes its UTF-8 message, so tests
    // can compare the exact refusal sentence. An exception not derived from std::exception is not
    // caught here.
    try {
        runTask(std::move(write));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    // A successful write yields an empty string, which makes an expected-message QCOMPARE fail and
    // print the empty actual value.
    return QString();
}

// Keeps the listing's order, so comparing the result against a literal list also checks how the
// listing sorts.
QStringList tableNumbers(const QList<QJsonObject>& tables) {
    QStringList numbers;
    for (const QJsonObject& table : tables) {
        numbers << table.value(QStringLiteral("table_number")).toString();
    }
    return numbers;
}

// Matches exactly and case-sensitively and returns the first hit. When nothing matches it returns
// an empty object, so later value() calls give undefined values and the assertions fail instead of
// crashing.
QJsonObject tableNamed(const QList<QJsonObject>& tables, const QString& number) {
    for (const QJsonObject& table : tables) {
        if (table.value(QStringLiteral("table_number")).toString() == number) {
            return table;
        }
    }
    return {};
}

} // namespace

// QtTest runs each private slot as a separate test, and a slot ending in _data supplies the rows
// for the slot of the same name without it.
class TestLocalTablesTaxesIngredients : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tableListCarriesZoneAndTheTotalOfActiveOrders() {
        LocalDbFixture f;
        // Zone 3 is inactive and carries a default adjustment, so the nested zone in the listing
        // can be checked field by field, including is_active read back as false.
        f.insert(QStringLiteral("pricing_zones"), {{"id", 3},
                                                   {"name", "Patio"},
                                                   {"default_adjustment_type", "percentage"},
                                                   {"default_adjustment_value", 25.0},
                                                   {"is_active", 0}});
        // Zone 4 is deleted right after t10 points at it. The assertions on t10 below expect a
        // null pricing_zone_id and no nested zone object.
        f.insert(QStringLiteral("pricing_zones"), {{"id", 4}, {"name", "Gone"}});
        f.insert(QStringLiteral("restaurant_tables"),
                 {{"table_number", "t2"}, {"pricing_zone_id", 3}, {"zone", "Garden"}});
        f.insert(QStringLiteral("restaurant_tables"), {{"table_number", "T1"}});
        f.insert(QStringLiteral("restaurant_tables"),
                 {{"table_number", "t10"}, {"pricing_zone_id", 4}});
        runTask(f.db()->execute(QStringLiteral("DELETE FROM pricing_zones WHERE id = 4")));
        // Status is counted without regard to case: 100 from "Pending" plus 50 from "PENDING"
        // gives 150 for t2, and the "Completed" 70 is left out.
        addOrder(f, QStringLiteral("t2"), QStringLiteral("Pending"), 100);
        addOrder(f, QStringLiteral("t2"), QStringLiteral("PENDING"), 50);
        addOrder(f, QStringLiteral("t2"), QStringLiteral("Completed"), 70);
        // For T1, "served" at 30.5 counts and "Cancelled" does not. The 1000 placed on "t1 " is
        // added too, giving 1030.5.
        addOrder(f, QStringLiteral("T1"), QStringLiteral("served"), 30.5);
        addOrder(f, QStringLiteral("T1"), QStringLiteral("Cancelled"), 99);
        // "t1 " names T1, as uniqueness compares numbers.
        addOrder(f, QStringLiteral("t1 "), QStringLiteral("Pending"), 1000);

        const QList<QJsonObject> tables = runTask(f.repository._loadTableRows());
        // t10 sorts before t2, so the listing orders numbers as text, not by their numeric value.
        QCOMPARE(tableNumbers(tables), QStringList({"T1", "t10", "t2"}));

        const QJsonObject t2 = tableNamed(tables, QStringLiteral("t2"));
        QCOMPARE(t2.value(QStringLiteral("active_order_total")).toDouble(), 150.0);
        QCOMPARE(t2.value(QStringLiteral("zone")).toString(), QStringLiteral("Garden"));
        QCOMPARE(t2.value(QStringLiteral("pricing_zone_id")).toInteger(), 3);
        QCOMPARE(t2.value(QStringLiteral("pricing_zone")).toObject(),
                 QJsonObject({{"id", 3},
                              {"name", "Patio"},
                              {"is_active", false},
                              {"default_adjustment_type", "percentage"},
                              {"default_adjustment_value", 25.0}}));

        // T1 was inserted with only its number, so capacity 4 and status "Available" must come
        // from defaults.
        const QJsonObject t1 = tableNamed(tables, QStringLiteral("T1"));
        QCOMPARE(t1.value(QStringLiteral("active_order_total")).toDouble(), 1030.5);
        QVERIFY(!t1.contains(QStringLiteral("pricing_zone")));
        QCOMPARE(t1.value(QStringLiteral("capacity")).toInteger(), 4);
        QCOMPARE(t1.value(QStringLiteral("status")).toString(), QStringLiteral("Available"));

        const QJsonObject t10 = tableNamed(tables, QStringLiteral("t10"));
        // A table with no active orders has no active_order_total key at all, not a zero.
        QVERIFY(!t10.contains(QStringLiteral("active_order_total")));
        QVERIFY(!t10.contains(QStringLiteral("pricing_zone")));
        QVERIFY(t10.value(QStringLiteral("pricing_zone_id")).isNull());
    }

    void tableWritesFillDefaultsAndRewriteEveryColumn() {
        LocalDbFixture f;
        // The number is stored trimmed ("7"). The other columns take the defaults checked below:
        // capacity 4, "Available", square shape, origin position and an 80 by 80 size.
        runTask(f.repository.createTable(QJsonObject{{"table_number", " 7 "}}));
        const QString columns = QStringLiteral(
            "SELECT table_number, capacity, status, shape, zone, pricing_zone_id, position_x, "
            "position_y, width, height FROM restaurant_tables");
        QCOMPARE(f.rows(columns), SqlRows({{{"table_number", "7"},
                                            {"capacity", qlonglong(4)},
                                            {"status", "Available"},
                                            {"shape", "square"},
                                            {"zone", QVariant()},
                                            {"pricing_zone_id", QVariant()},
                                            {"position_x", 0.0},
                                            {"position_y", 0.0},
                                            {"width", 80.0},
                                            {"height", 80.0}}}));
        const qint64 id = f.scalar(QStringLiteral("SELECT id FROM restaurant_tables")).toLongLong();

        // Zone 2 must exist before the update, since a write naming a missing zone is refused (see
        // the "8" case below).
        f.insert(QStringLiteral("pricing_zones"), {{"id", 2}, {"name", "Bar"}});
        // Values are read leniently: the JSON number 7 is stored as text "7", "6" becomes 6, a
        // blank zone becomes NULL, "2" becomes zone id 2, "12.5" becomes 12.5, unreadable "abc"
        // becomes 0, and a null width falls back to the default 80.
        runTask(f.repository.updateTable(id, QJsonObject{{"table_number", 7},
                                                         {"capacity", "6"},
                                                         {"status", "Reserved"},
                                                         {"shape", "round"},
                                                         {"zone", "  "},
                                                         {"pricing_zone_id", "2"},
                                                         {"position_x", "12.5"},
                                                         {"position_y", "abc"},
                                                         {"width", QJsonValue()},
                                                         {"height", 100}}));
        QCOMPARE(f.rows(columns), SqlRows({{{"table_number", "7"},
                                            {"capacity", qlonglong(6)},
                                            {"status", "Reserved"},
                                            {"shape", "round"},
                                            {"zone", QVariant()},
                                            {"pricing_zone_id", qlonglong(2)},
                                            {"position_x", 12.5},
                                            {"position_y", 0.0},
                                            {"width", 80.0},
                                            {"height", 100.0}}}));

        // Without a status the table goes back to "Available"; without a zone it loses it.
        runTask(f.repository.updateTable(id, QJsonObject{{"table_number", "7"}}));
        QCOMPARE(f.scalar(QStringLiteral("SELECT status FROM restaurant_tables")),
                 QVariant(QStringLiteral("Available")));
        QVERIFY(f.scalar(QStringLiteral("SELECT pricing_zone_id FROM restaurant_tables")).isNull());

        // Refusals in the operator's words. Numbers are compared trimmed and without case, also
        // beyond ASCII, as operators read them.
        runTask(f.repository.createTable(QJsonObject{{"table_number", "Äa1"}}));
        // Each spelling collides with an existing table: "7" and " 7 " after trimming, "äA1" and "
        // ÄA1" after case folding beyond ASCII. Only the message's ending is checked because the
        // quoted number can differ from the input.
        for (const char* taken : {"7", " 7 ", "äA1", " ÄA1"}) {
            QVERIFY2(writeFailure(f.repository.createTable(
                                      QJsonObject{{"table_number", QString::fromUtf8(taken)}}))
                         .endsWith(QStringLiteral("already exists.")),
                     taken);
        }
        // The refusal quotes the number of the table already stored, not the text that was
        // entered.
        QCOMPARE(writeFailure(f.repository.createTable(QJsonObject{{"table_number", "7"}})),
                 QStringLiteral("A table numbered \"7\" already exists."));
        // Zone 99 was never inserted, so the create is refused before any row is written.
        QCOMPARE(writeFailure(f.repository.createTable(
                     QJsonObject{{"table_number", "8"}, {"pricing_zone_id", 99}})),
                 QStringLiteral("The chosen pricing zone no longer exists."));
        runTask(f.repository.createTable(QJsonObject{{"table_number", "t8"}}));
        const qint64 other =
            f.scalar(QStringLiteral("SELECT id FROM restaurant_tables WHERE table_number = 't8'"))
                .toLongLong();
        // An update is checked against the other tables too, so t8 cannot take the number "7".
        QCOMPARE(writeFailure(f.repository.updateTable(other, QJsonObject{{"table_number", "7"}})),
                 QStringLiteral("A table numbered \"7\" already exists."));
        // A table may take its own number in other letters.
        runTask(f.repository.updateTable(other, QJsonObject{{"table_number", "T8"}}));
        // The stored text takes the new letter case, and the update does not collide with the
        // table's own row.
        QCOMPARE(f.scalar(QStringLiteral("SELECT table_number FROM restaurant_tables WHERE id = ?"),
                          {other}),
                 QVariant(QStringLiteral("T8")));
        runTask(f.repository.deleteTable(other));
        runTask(f.repository.deleteTable(
            f.scalar(QStringLiteral("SELECT id FROM restaurant_tables WHERE "
                                    "table_number = 'Äa1'"))
                .toLongLong()));

        runTask(f.repository.deleteTable(id));
        runTask(f.repository.deleteTable(12345)); // a missing id changes nothing
        // Of the tables created ("7", "Äa1" and "t8"; "8" was refused), all three are deleted by
        // now, so the count is 0.
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM restaurant_tables")).toInt(), 0);
    }

    void tableWritesFollowTheActiveOrdersOfTheTable() {
        LocalDbFixture f;
        // The explicit position and size let the edits below show that a payload without these
        // keys leaves them untouched.
        f.insert(QStringLiteral("restaurant_tables"), {{"table_number", "T1"},
                                                       {"position_x", 40.0},
                                                       {"position_y", 60.0},
                                                       {"width", 120.0},
                                                       {"height", 90.0}});
        const qint64 id = f.scalar(QStringLiteral("SELECT id FROM restaurant_tables")).toLongLong();
        addOrder(f, QStringLiteral("T1"), QStringLiteral("Pending"), 100);
        addOrder(f, QStringLiteral("T1"), QStringLiteral("served"), 20);
        addOrder(f, QStringLiteral("T1"), QStringLiteral("Completed"), 70);
        // The "Completed" order is left out, so only the first two order ids are listed.
        QCOMPARE(tableNamed(runTask(f.repository._loadTableRows()), QStringLiteral("T1"))
                     .value(QStringLiteral("active_order_ids"))
                     .toArray(),
                 QJsonArray({1, 2}));

        // An edit that chose "Available" or "Reserved" leaves an occupied table occupied, and
        // the form's payload (no position, no size) leaves its place on the floor.
        for (const char* status : {"Available", "Reserved"}) {
            // Status is forced to "Occupied" whatever the payload asks while active orders exist,
            // but the capacity change is still saved.
            runTask(f.repository.updateTable(
                id, QJsonObject{{"table_number", "T1"}, {"status", status}, {"capacity", 6}}));
            QCOMPARE(f.rows(QStringLiteral("SELECT status, capacity, position_x, position_y, "
                                           "width, height FROM restaurant_tables")),
                     SqlRows({{{"status", "Occupied"},
                               {"capacity", qlonglong(6)},
                               {"position_x", 40.0},
                               {"position_y", 60.0},
                               {"width", 120.0},
                               {"height", 90.0}}}));
        }

        // Renaming would cut the table off its orders: refused, naming them; nothing changes.
        QCOMPARE(writeFailure(f.repository.updateTable(id, QJsonObject{{"table_number", "T9"}})),
                 QStringLiteral("Table T1 cannot be renamed while it has active orders (OFF-1, "
                                "OFF-2). Complete or move them first."));
        // The refused rename left the row as it was: still named T1 and still occupied.
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Occupied"));

        // Once they are done the table takes the chosen status and may be renamed.
        runTask(f.db()->rawUpdate(QStringLiteral("UPDATE local_orders SET status = 'Completed'")));
        // The orders were completed by a raw update, which does not recompute the table's status.
        // This update then finds no active orders, so it may both rename the table and apply
        // "Reserved".
        runTask(f.repository.updateTable(
            id, QJsonObject{{"table_number", "T9"}, {"status", "Reserved"}}));
        QCOMPARE(f.tableStatus(QStringLiteral("T9")), QStringLiteral("Reserved"));
        // With no active orders the active_order_ids key is absent, not an empty array.
        QVERIFY(!tableNamed(runTask(f.repository._loadTableRows()), QStringLiteral("T9"))
                     .contains(QStringLiteral("active_order_ids")));

        // A new table whose number active orders already carry starts occupied.
        addOrder(f, QStringLiteral("T2"), QStringLiteral("Preparing"), 10);
        // "Preparing" counts as active, so the new table is created occupied without any order
        // write touching it.
        runTask(f.repository.createTable(QJsonObject{{"table_number", "T2"}}));
        QCOMPARE(f.tableStatus(QStringLiteral("T2")), QStringLiteral("Occupied"));
    }

    void aTableNumberNamesOneTableWhateverItsCase() {
        LocalDbFixture f;
        runTask(f.repository.createTable(QJsonObject{{"table_number", "T1"}}));
        // The order is created through the repository against table "T1", so the repository's own
        // order writes keep the table's status in step.
        const OrderData order = runTask(
            f.repository.createOrderFromCart({testLine(1, QStringLiteral("Tea"), 2, 50)},
                                             QStringLiteral("Dine-in"), QStringLiteral("T1")));
        // Deleted while the order is pending, then made again in another case.
        runTask(f.repository.deleteTable(
            f.scalar(QStringLiteral("SELECT id FROM restaurant_tables")).toLongLong()));
        runTask(f.repository.createTable(QJsonObject{{"table_number", "t1"}}));
        // After deletion the table is recreated as "t1"; " T1 " then collides with it, and the
        // message quotes the stored "t1".
        QCOMPARE(writeFailure(f.repository.createTable(QJsonObject{{"table_number", " T1 "}})),
                 QStringLiteral("A table numbered \"t1\" already exists."));
        // The recreated table starts occupied because the pending order's "T1" matches "t1"
        // without regard to case.
        QCOMPARE(f.tableStatus(QStringLiteral("t1")), QStringLiteral("Occupied"));
        const QJsonObject listed = runTask(f.repository._loadTableRows()).first();
        // The listing's total and ids for "t1" come from the order saved under "T1", so the join
        // between tables and orders ignores case.
        QCOMPARE(listed.value(QStringLiteral("active_order_total")).toDouble(), order.totalPrice);
        QCOMPARE(listed.value(QStringLiteral("active_order_ids")).toArray(),
                 QJsonArray({order.id}));
        const RestaurantTable table = runTask(f.repository.getTables()).first();
        // The floor controller's isActiveOrderForTable must agree with the repository on this
        // case-differing pair.
        QVERIFY(isActiveOrderForTable(order, table));

        // An edit that keeps the number in another case keeps the table's orders.
        runTask(f.repository.updateTable(table.id, QJsonObject{{"table_number", "T1"}}));
        // Unlike the refused rename to T9 in the previous test, changing only the case is allowed
        // while orders are active, and the table stays occupied.
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Occupied"));
        // The order's writes keep the table in step, whatever case either is written in.
        QVERIFY(runTask(f.repository.updateOrderFromCart(
            order.id, {testLine(1, QStringLiteral("Tea"), 1, 50)}, QStringLiteral("t1"))));
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Occupied"));
        // Cancelling the last active order frees the table, even though the order's table text
        // ("t1") differs in case from the stored "T1".
        QVERIFY(runTask(f.repository.updateOrderStatus(order.id, QStringLiteral("Cancelled"))));
        QCOMPARE(f.tableStatus(QStringLiteral("T1")), QStringLiteral("Available"));
    }

    void taxWritesStoreFlagsOnlyForTrueOrOne_data() {
        QTest::addColumn<QJsonValue>("flag");
        QTest::addColumn<int>("stored");
        // Undefined marks the row where the keys are left out of the payload entirely, which
        // differs from a JSON null.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0;
        QTest::newRow("null") << QJsonValue() << 0;
        QTest::newRow("true") << QJsonValue(true) << 1;
        QTest::newRow("false") << QJsonValue(false) << 0;
        QTest::newRow("1") << QJsonValue(1) << 1;
        QTest::newRow("1.0") << QJsonValue(1.0) << 1;
        // Only true and the numbers 1 and 1.0 count as set. Any other number, text such as "1" or
        // "true", false and null all store 0.
        QTest::newRow("2") << QJsonValue(2) << 0;
        QTest::newRow("text 1") << QJsonValue(QStringLiteral("1")) << 0;
        QTest::newRow("text true") << QJsonValue(QStringLiteral("true")) << 0;
    }
    void taxWritesStoreFlagsOnlyForTrueOrOne() {
        QFETCH(QJsonValue, flag);
        QFETCH(int, stored);
        LocalDbFixture f;
        // The name is padded and the rate given as text, so every row also checks trimming ("GST")
        // and parsing (5.0).
        QJsonObject values{{"name", " GST "}, {"rate", "5"}};
        // Both flags get the same value, so one expected number covers both columns.
        if (!flag.isUndefined()) {
            values.insert(QStringLiteral("is_active"), flag);
            values.insert(QStringLiteral("is_inclusive"), flag);
        }
        runTask(f.repository.createTax(values));
        const QList<QJsonObject> taxes = runTask(f.repository.getTaxes());
        QCOMPARE(taxes.size(), 1);
        QCOMPARE(taxes.first().value(QStringLiteral("is_active")).toInt(), stored);
        QCOMPARE(taxes.first().value(QStringLiteral("is_inclusive")).toInt(), stored);
        QCOMPARE(taxes.first().value(QStringLiteral("name")).toString(), QStringLiteral("GST"));
        QCOMPARE(taxes.first().value(QStringLiteral("rate")).toDouble(), 5.0);
        // With no type in the payload the tax is stored as "percentage", and with no description
        // that column is null.
        QCOMPARE(taxes.first().value(QStringLiteral("type")).toString(),
                 QStringLiteral("percentage"));
        QVERIFY(taxes.first().value(QStringLiteral("description")).isNull());
        // stored is 0 or 1, which is also the number of taxes the active-only query should return.
        QCOMPARE(runTask(f.repository.getActiveTaxes()).size(), stored);
    }

    void taxListsAreInIdOrderAndUpdatesRewriteTheRow() {
        LocalDbFixture f;
        // Created in the order B, A, C. The listing returns B first, so it follows id order, not
        // name order.
        runTask(f.repository.createTax(QJsonObject{{"name", "B"}, {"is_active", true}}));
        runTask(f.repository.createTax(QJsonObject{{"name", "A"}, {"is_active", false}}));
        runTask(f.repository.createTax(
            QJsonObject{{"name", "C"}, {"is_active", 1}, {"type", "Fixed"}, {"rate", "abc"}}));
        const QList<QJsonObject> taxes = runTask(f.repository.getTaxes());
        QCOMPARE(taxes.size(), 3);
        QCOMPARE(taxes.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("B"));
        QCOMPARE(taxes.at(2).value(QStringLiteral("type")).toString(), QStringLiteral("Fixed"));
        // C's type "Fixed" is kept as given, and its unreadable rate "abc" is stored as 0.
        QCOMPARE(taxes.at(2).value(QStringLiteral("rate")).toDouble(), 0.0);

        // A and its false flag are excluded; C's flag given as 1 counts as active.
        const QList<QJsonObject> active = runTask(f.repository.getActiveTaxes());
        QCOMPARE(active.size(), 2);
        QCOMPARE(active.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("B"));
        QCOMPARE(active.at(1).value(QStringLiteral("name")).toString(), QStringLiteral("C"));

        const qint64 id = taxes.at(0).value(QStringLiteral("id")).toInteger();
        // The update omits is_active, and the row is rewritten: the flag that was true becomes 0
        // and the description is stored trimmed.
        runTask(f.repository.updateTax(
            id, QJsonObject{{"name", "B2"}, {"rate", 12}, {"description", " note "}}));
        const QJsonObject updated = runTask(f.repository.getTaxes()).first();
        QCOMPARE(updated.value(QStringLiteral("name")).toString(), QStringLiteral("B2"));
        QCOMPARE(updated.value(QStringLiteral("is_active")).toInt(), 0);
        QCOMPARE(updated.value(QStringLiteral("description")).toString(), QStringLiteral("note"));

        runTask(f.repository.deleteTax(id));
        // Only the deleted tax goes; the other two remain.
        QCOMPARE(runTask(f.repository.getTaxes()).size(), 2);
    }

    void ingredientsAreListedByNameAndWrittenLeniently() {
        LocalDbFixture f;
        // The lower bound is one second before the call, so the stored creation time can be
        // checked against a window.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        // The blank sku is stored as absent, "2.5" is parsed, and unit is omitted so the default
        // "pcs" can be checked.
        runTask(f.repository.createIngredient(QJsonObject{{"name", " tomato "},
                                                          {"sku", "  "},
                                                          {"stock_quantity", "2.5"},
                                                          {"low_stock_threshold", 1},
                                                          {"cost_per_unit", 10}}));
        runTask(f.repository.createIngredient(QJsonObject{{"name", "Basil"}, {"unit", "g"}}));
        const QList<Ingredient> ingredients = runTask(f.repository.getIngredients());
        QCOMPARE(ingredients.size(), 2);
        // "Basil", created second, is listed first, so the list is ordered by name; with no cost
        // given, costPerUnit is empty.
        QCOMPARE(ingredients.at(0).name, QStringLiteral("Basil"));
        QCOMPARE(ingredients.at(0).unit, QStringLiteral("g"));
        QVERIFY(!ingredients.at(0).costPerUnit);
        const Ingredient tomato = ingredients.at(1);
        QCOMPARE(tomato.name, QStringLiteral("tomato"));
        QVERIFY(!tomato.sku);
        QCOMPARE(tomato.unit, QStringLiteral("pcs"));
        QCOMPARE(tomato.stockQuantity, 2.5);
        QCOMPARE(tomato.lowStockThreshold, 1.0);
        QCOMPARE(tomato.costPerUnit, std::optional<double>(10));
        // The creation time is a UTC ISO timestamp with milliseconds ending in 'Z', which
        // fromString with ISODateWithMs reads back.
        QVERIFY(tomato.createdAt && tomato.createdAt->endsWith(u'Z'));
        const QDateTime created = QDateTime::fromString(*tomato.createdAt, Qt::ISODateWithMs);
        QVERIFY(created >= before && created <= QDateTime::currentDateTimeUtc());

        // An update without a cost clears it, and keeps the creation time.
        runTask(f.repository.updateIngredient(
            tomato.id, QJsonObject{{"name", "Tomato"}, {"stock_quantity", 3}}));
        // "Tomato" still sorts after "Basil", so index 1 is the updated row.
        const Ingredient updated = runTask(f.repository.getIngredients()).at(1);
        QCOMPARE(updated.name, QStringLiteral("Tomato"));
        // The update rewrites the cost as absent because the payload has none, while created_at
        // keeps its first value.
        QVERIFY(!updated.costPerUnit);
        QCOMPARE(updated.createdAt, tomato.createdAt);

        runTask(f.repository.deleteIngredient(tomato.id));
        QCOMPARE(runTask(f.repository.getIngredients()).size(), 1);
    }

    void restockAddsToTheStoredStockAtomically() {
        LocalDbFixture f;
        // The cost is given so the restocks below can show when it is kept and when it is
        // replaced.
        runTask(f.repository.createIngredient(
            QJsonObject{{"name", "Rice"}, {"stock_quantity", 2.5}, {"cost_per_unit", 40}}));
        const qint64 id = runTask(f.repository.getIngredients()).first().id;

        // A restock without a unit cost leaves the stored cost at 40 and adds 5 to 2.5, giving
        // 7.5.
        runTask(f.repository.restockIngredient(id, std::nullopt, 5));
        Ingredient rice = runTask(f.repository.getIngredients()).first();
        QCOMPARE(rice.stockQuantity, 7.5);
        QCOMPARE(rice.costPerUnit, std::optional<double>(40));

        // Two restocks in flight at once: both count.
        auto first = f.repository.restockIngredient(id, 42.0, 1);
        // Both tasks exist before either is driven. The expected 10.5 is 7.5 + 1 + 2, so neither
        // increment may be lost, and the cost 42 given by the first survives the second, which
        // gives none.
        auto second = f.repository.restockIngredient(id, std::nullopt, 2);
        runTask(std::move(first));
        runTask(std::move(second));
        rice = runTask(f.repository.getIngredients()).first();
        QCOMPARE(rice.stockQuantity, 10.5);
        QCOMPARE(rice.costPerUnit, std::optional<double>(42));

        // Restocking a missing id throws nothing and creates no row.
        runTask(f.repository.restockIngredient(id + 1, 1.0, 100)); // missing: nothing happens
        QCOMPARE(runTask(f.repository.getIngredients()).size(), 1);

        // Restocks that would take the stock past what its form can save are refused, in the
        // words of the Restock dialog's field.
        for (const double quantity :
             {999'990.0, 99'999'999'999.0, 1e308, std::numeric_limits<double>::infinity()}) {
            // The stock is 10.5 and the cap 1,000,000, so at most 999,989.5 may be added, shown as
            // 9,99,989. 999,990 goes 0.5 past the cap; the larger values and infinity give the
            // same sentence.
            QCOMPARE(writeFailure(f.repository.restockIngredient(id, std::nullopt, quantity)),
                     QStringLiteral("Quantity to Add must be at most 9,99,989, as the stock "
                                    "cannot go past 10,00,000."));
        }
        // 10.5 + 999,989.5 lands exactly on the cap, which is allowed.
        runTask(f.repository.restockIngredient(id, std::nullopt, 999'989.5));
        // At the cap, any positive restock is refused, and the allowed amount is reported as 0.
        QCOMPARE(writeFailure(f.repository.restockIngredient(id, std::nullopt, 1)),
                 QStringLiteral("Quantity to Add must be at most 0, as the stock cannot go past "
                                "10,00,000."));
        // The refused restocks above stored nothing, so the stock stays exactly at the cap.
        QCOMPARE(runTask(f.repository.getIngredients()).first().stockQuantity, 1'000'000.0);
    }

    // Whoever calls them, the catalogue's stores refuse what the forms refuse, with the forms'
    // sentences, and store nothing; a number given as text is read and bounded the same.
    void catalogueWritesKeepTheFormsBounds() {
        // NaN and infinity are out-of-range inputs that must be refused as much as very large
        // finite numbers.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const QString stock = QStringLiteral("Stock Qty must be from 0 to 10,00,000.");
        const QString percentRate = QStringLiteral("A percentage rate must be between 0 and 100.");
        const QString price =
            QStringLiteral("Enter a valid price: a number from 0 to 1,00,00,000.");
        using Write = std::function<QCoro::Task<void>(OfflineDesktopLocalRepository&)>;
        // Each ingredient case adds the name "Rice", so only the field under test is out of
        // bounds.
        const auto ingredient = [](QJsonObject values) -> Write {
            values.insert(QStringLiteral("name"), QStringLiteral("Rice"));
            return
                [values](OfflineDesktopLocalRepository& r) { return r.createIngredient(values); };
        };
        // Category 1 exists in every fixture below. Each option price becomes one variation named
        // "Full", and hasVariations is set only when options are given.
        const auto draft = [](double price, int prep, QList<double> options = {}) -> Write {
            ManagedMenuItemDraft item;
            item.name = QStringLiteral("Dal");
            item.categoryId = 1;
            item.price = price;
            item.prepTimeMinutes = prep;
            for (const double option : options) {
                item.variations << MenuItemVariation{std::nullopt, QStringLiteral("Full"), option,
                                                     true, 0};
            }
            item.hasVariations = !options.isEmpty();
            return [item](OfflineDesktopLocalRepository& r) { return r.saveMenuItem(item); };
        };
        // Each case holds a label for failure output, the write to attempt, the exact refusal
        // expected, and the table that must not change.
        const QList<std::tuple<const char*, Write, QString, const char*>> cases{
            {"stock 1e308", ingredient({{"stock_quantity", 1e308}}), stock, "ingredients"},
            {"stock as text", ingredient({{"stock_quantity", "1e308"}}), stock, "ingredients"},
            {"stock infinite", ingredient({{"stock_quantity", inf}}), stock, "ingredients"},
            {"stock no number", ingredient({{"stock_quantity", nan}}),
             QStringLiteral("Stock Qty must be a number."), "ingredients"},
            {"threshold below 0", ingredient({{"low_stock_threshold", -1}}),
             QStringLiteral("Low Threshold must be from 0 to 10,00,000."), "ingredients"},
            {"cost 1e308", ingredient({{"cost_per_unit", 1e308}}),
             QStringLiteral("Cost per Unit must be from 0 to 1,00,00,000."), "ingredients"},
            {"restock 1e308",
             [](OfflineDesktopLocalRepository& r) { return r.restockIngredient(1, 5.0, 1e308); },
             QStringLiteral("Quantity to Add must be at most 9,99,999, as the stock cannot go "
                            "past 10,00,000."),
             "ingredients"},
            {"restock below 0",
             [](OfflineDesktopLocalRepository& r) { return r.restockIngredient(1, 5.0, -1); },
             QStringLiteral("Quantity to Add must be from 0 to 10,00,000."), "ingredients"},
            {"restock no number",
             [nan](OfflineDesktopLocalRepository& r) { return r.restockIngredient(1, 5.0, nan); },
             QStringLiteral("Quantity to Add must be a number."), "ingredients"},
            {"restock cost 1e308",
             [](OfflineDesktopLocalRepository& r) { return r.restockIngredient(1, 1e308, 1); },
             QStringLiteral("Unit Cost must be from 0 to 1,00,00,000."), "ingredients"},
            {"tax 1e308",
             [](OfflineDesktopLocalRepository& r) {
                 // For a percentage tax a rate of 1e308 is refused with the 0 to 100 sentence, not
                 // a generic number error.
                 return r.createTax(QJsonObject{{"name", "GST"}, {"rate", 1e308}});
             },
             percentRate, "taxes"},
            {"tax 101 in any case",
             [](OfflineDesktopLocalRepository& r) {
                 // The type "Percentage" with a capital letter is still held to the 0 to 100
                 // bound, so the type is matched without regard to case.
                 return r.createTax(
                     QJsonObject{{"name", "GST"}, {"rate", 101}, {"type", "Percentage"}});
             },
             percentRate, "taxes"},
            {"fixed tax 1e308",
             [](OfflineDesktopLocalRepository& r) {
                 // A fixed tax has its own, larger bound and its own sentence.
                 return r.createTax(
                     QJsonObject{{"name", "Fee"}, {"rate", 1e308}, {"type", "fixed"}});
             },
             QStringLiteral("A fixed rate must be an amount from 0 to 1,00,00,000 rupees."),
             "taxes"},
            {"zone 1e308",
             [](OfflineDesktopLocalRepository& r) {
                 // A percentage zone adjustment is bounded from -100 to 1,000.
                 return r.createPricingZone(QJsonObject{{"name", "Patio"},
                                                        {"default_adjustment_type", "percentage"},
                                                        {"default_adjustment_value", 1e308}});
             },
             QStringLiteral("Adjustment must be from -100 to 1,000."), "pricing_zones"},
            {"fixed zone 1e308",
             [](OfflineDesktopLocalRepository& r) {
                 // A fixed_amount adjustment is bounded on both sides; -1e308 tests the lower
                 // side.
                 return r.createPricingZone(QJsonObject{{"name", "Patio"},
                                                        {"default_adjustment_type", "fixed_amount"},
                                                        {"default_adjustment_value", -1e308}});
             },
             QStringLiteral("Adjustment must be from -1,00,00,000 to 1,00,00,000."),
             "pricing_zones"},
            {"capacity 99999999999",
             [](OfflineDesktopLocalRepository& r) {
                 // A capacity given as a double far beyond 1,000 seats is refused, not truncated
                 // or wrapped.
                 return r.createTable(
                     QJsonObject{{"table_number", "T1"}, {"capacity", 99999999999.0}});
             },
             QStringLiteral("Enter a capacity from 0 to 1,000 seats."), "restaurant_tables"},
            {"price 1e308", draft(1e308, 15), price, "menu_items"},
            {"option price below 0", draft(10, 15, {20, -1}),
             QStringLiteral("Enter a valid price for option 2: a number from 0 to 1,00,00,000."),
             "menu_items"},
            {"prep time beyond a day", draft(10, 5000),
             QStringLiteral("Enter a prep time in whole minutes, from 0 to 1,440."), "menu_items"},
        };
        // Each case gets a fresh fixture so that no refused write can affect the next one.
        for (const auto& [name, write, refusal, table] : cases) {
            LocalDbFixture f;
            f.insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
            // Ingredient 1 exists with stock 1, so the restock cases act on a real row. For the
            // 1e308 restock, the allowed amount is 1,000,000 - 1, shown as 9,99,999.
            f.insert(QStringLiteral("ingredients"),
                     {{"id", 1}, {"name", "Salt"}, {"stock_quantity", 1}, {"cost_per_unit", 2}});
            // The whole target table is snapshotted before the write and compared afterwards. A
            // refusal that still wrote part of a row fails the check, and the case's label is
            // printed.
            const QString all = QStringLiteral("SELECT * FROM ") + QLatin1String(table);
            const SqlRows before = f.rows(all);
            QCOMPARE(writeFailure(write(f.repository)), refusal);
            QVERIFY2(f.rows(all) == before, name);
        }
    }
};

VANDRELL_TEST_MAIN(TestLocalTablesTaxesIngredients)
#include "tst_local_tables_taxes_ingredients.moc"
