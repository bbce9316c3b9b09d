/*
 * Qt Test cases for the order records: reading them from JSON, writing them back, the
 * field-by-field and in-part reads, copying with changes and the display id. The unnamed-namespace
 * helpers turn JSON text into objects and build order fixtures around a fixed head of id, status
 * and created_at, and fullOrder fills every field for the round trip. Each `_data` slot fills a
 * table whose rows the matching slot pulls with QFETCH or QTEST. Strict reads are expected to
 * throw JsonParseError on a damaged field, while the field-by-field and in-part reads are expected
 * to name that field and keep the rest.
 */
#include "core/utils/json_parse_error.h"
#include "features/orders/models/order_data.h"
#include "features/orders/models/partial_order.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace {
// Any syntax error in fixture text ends the whole run through qFatal instead of failing one row,
// so a mistyped fixture cannot pass as a lenient read.
QJsonObject parse(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        qFatal("bad fixture: %s", text.constData());
    }
    return doc.object();
}
// Writes the object as compact text and parses it again, so comparisons see what a reader of the
// written text would see rather than the in-memory object.
QJsonObject viaText(const QJsonObject& json) {
    return parse(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// The three fields that every order fixture carries. The readFailures rows show that dropping or
// mistyping any of them makes the strict read throw.
const QByteArray kOrderHead = R"("id":42,"status":"Pending","created_at":"2024-05-01T10:00:00Z")";

// `extra` is spliced in after a comma, so it must be bare members. For example,
// order(R"("table_number":7)") gives
// {"id":42,"status":"Pending","created_at":"2024-05-01T10:00:00Z","table_number":7}. Rows that
// repeat created_at here expect the later value to be the one read.
QJsonObject order(const QByteArray& extra = {}) {
    return parse("{" + kOrderHead + (extra.isEmpty() ? "" : "," + extra) + "}");
}
// `line` may hold several comma-separated object texts, or a non-object, since it is placed as-is
// inside the items array.
QJsonObject orderWithLine(const QByteArray& line) {
    return order(R"("items":[)" + line + "]");
}

// Every field gets a non-default value so that a field dropped by toJson or fromJson shows up in
// roundTrip. The 16-digit negative split ids are beyond 32-bit range but below 2^53, so a JSON
// double holds them exactly.
OrderData fullOrder() {
    OrderData o;
    o.id = 905000001;
    o.localUuid = QStringLiteral("0b7f4c7e-1111-4222-8333-944455556666");
    o.isOffline = true;
    o.offlinePaymentMethod = QStringLiteral("Cash");
    o.offlineAmountTendered = 500;
    o.offlineTransactionId = std::nullopt;
    o.offlinePaymentDiscountType = QStringLiteral("percentage");
    o.offlinePaymentDiscountValue = 12.5;
    o.tableNumber = QStringLiteral("T4");
    o.status = QStringLiteral("Served");
    o.paymentStatus = QStringLiteral("Unpaid");
    o.totalPrice = 262.5;
    o.paidAmount = 0;
    o.subtotal = 250;
    o.taxAmount = 12.5;
    o.discountTotal = 0;
    o.orderType = QStringLiteral("Dine-in");
    // The time is built in UTC with milliseconds and then turned into local time. roundTrip
    // expects it written as "2024-05-01T15:30:12.345Z" and read back as local time.
    o.createdAt =
        QDateTime(QDate(2024, 5, 1), QTime(15, 30, 12, 345), QTimeZone::utc()).toLocalTime();

    MenuItem tea;
    tea.id = 7;
    tea.name = QStringLiteral("Masala Tea");
    tea.price = 100;
    tea.variations = {MenuItemVariation{3, QStringLiteral("Large"), 100, true, 0}};
    tea.addons = {AddonItem{9, QStringLiteral("Ginger"), 10, true, std::nullopt, 0, 5, false, 0}};

    OrderItemData first;
    first.id = 1;
    first.menuItemId = 7;
    first.name = tea.name;
    first.quantity = 2;
    first.price = 110;
    first.lineSubtotal = 220;
    first.menuItem = tea;
    first.menuItemVariationId = 3;
    first.variationName = QStringLiteral("Large");
    // Add-ons are kept as raw JSON objects, not typed records. addonEntriesAreNormalised checks
    // that they are written back exactly as stored.
    first.addons = {parse(R"({"id":9,"name":"Ginger","price":10,"quantity":2,)"
                          R"("quantity_per_unit":1})")};
    first.round = 2;
    first.lineId = QStringLiteral("7_3_9:1");
    first.sourceOrderItemId = 1;
    first.isLocked = true;

    OrderItemData second; // no menu item record: its name travels inside "menu_item"
    second.id = -602801;
    second.menuItemId = 8;
    second.name = QStringLiteral("Samosa");
    second.quantity = 1;
    second.price = 30;
    second.lineSubtotal = 30;
    second.round = 1;
    // The explicit nullopt matters because an absent source_order_item_id reads back as the line's
    // own id. roundTrip therefore requires it to be written as a JSON null so that it stays empty.
    second.sourceOrderItemId = std::nullopt;
    o.items = {first, second};

    BillSplitItemData share;
    share.id = -1700000000123456;
    share.billSplitId = -1700000000123400;
    share.orderItemId = 1;
    // A share may hold a fractional quantity, while a line's quantity must be whole (the "quantity
    // 2.5" row).
    share.quantity = 0.5;
    share.amount = 55;
    share.orderItem = first;
    BillSplitData split;
    split.id = -1700000000123400;
    split.orderId = o.id;
    split.label = QStringLiteral("Guest 1");
    split.splitType = QStringLiteral("by_items");
    split.amount = 55;
    split.paid = true;
    split.paymentId = 77;
    // paymentMethod() is taken from this raw object: roundTrip reads "UPI" from it, and paidFlag
    // shows an empty string when there is none.
    split.payment = parse(R"({"payment_method":"UPI","amount":55})");
    split.items = {share};
    o.billSplits = {split};
    o.guestName = QStringLiteral("Asha");
    o.guestPhone = std::nullopt;
    return o;
}
} // namespace

class TestOrderRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Empty optionals are written as explicit JSON nulls, not left out. The key counts of 22 and
    // 13 pin the set of written fields, so they must change whenever a field is added or removed.
    void roundTrip() {
        const OrderData original = fullOrder();
        const QJsonObject json = original.toJson();
        QCOMPARE(json.value("created_at").toString(), QStringLiteral("2024-05-01T15:30:12.345Z"));
        QCOMPARE(json.keys().size(), 22);
        QCOMPARE(json.value("offline_transaction_id").type(), QJsonValue::Null);
        QCOMPARE(json.value("guest_phone").type(), QJsonValue::Null);

        // The second line, which has no menu item record.
        const QJsonObject line = json.value("items").toArray()[1].toObject();
        QCOMPARE(line.keys().size(), 13);
        // For a line without a record, toJson writes a stub holding only menuItemId and name.
        QCOMPARE(line.value("menu_item").toObject(), parse(R"({"id":8,"name":"Samosa"})"));
        QCOMPARE(line.value("variation").type(), QJsonValue::Null);
        QCOMPARE(line.value("source_order_item_id").type(), QJsonValue::Null);
        // The variation is written as an object with only its name, while the second line, which
        // has no variation, gets a null.
        QCOMPARE(json.value("items").toArray()[0].toObject().value("variation").toObject(),
                 parse(R"({"name":"Large"})"));

        // The read goes through text so that it sees the serialised form, not the object toJson
        // built.
        const OrderData back = OrderData::fromJson(viaText(json));
        QCOMPARE(back.createdAt, original.createdAt);
        QCOMPARE(back.createdAt.timeSpec(), Qt::LocalTime);
        QCOMPARE(back.items[1].name, QStringLiteral("Samosa"));
        // The stub written for a line without a record reads back as a record.
        OrderData expected = original;
        // The read-back differs from the original only here: the stub for the second line comes
        // back as a MenuItem, so `back` would not equal `original`.
        expected.items[1].menuItem = MenuItem::fromJson(parse(R"({"id":8,"name":"Samosa"})"));
        QCOMPARE(back, expected);
        QCOMPARE(back.billSplits[0].paymentMethod(), QStringLiteral("UPI"));
        // The second write is compared against the text-round-tripped first write, so both sides
        // hold numbers in parsed form.
        QCOMPARE(back.toJson(), viaText(expected.toJson()));
    }

    // Each row gives the value that a strict fromJson, which must not throw, reads for one field.
    // "1,250.50" drops the grouping comma to give 1250.5, and "12,5" takes a lone comma as the
    // decimal point to give 12.5. A text "true" is not taken as true. An absent or null round
    // becomes 1, but "x" becomes 0. An absent source becomes the line's own id 5, and null stays
    // empty.
    void lenientAndAbsentRules_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // One line with id 5, menu item 7 and quantity 2, plus any extra members.
        auto line = [](const QByteArray& extra) {
            return orderWithLine(R"({"id":5,"menu_item_id":7,"quantity":2)" +
                                 (extra.isEmpty() ? QByteArray() : "," + extra) + "}");
        };
        QTest::newRow("table number 7")
            << order(R"("table_number":7)") << "tableNumber" << QVariant("7");
        QTest::newRow("table number null")
            << order(R"("table_number":null)") << "tableNumber" << QVariant();
        QTest::newRow("is_offline text")
            << order(R"("is_offline":"true")") << "isOffline" << QVariant(false);
        QTest::newRow("is_offline true")
            << order(R"("is_offline":true)") << "isOffline" << QVariant(true);
        QTest::newRow("total with thousands")
            << order(R"("total_price":"1,250.50")") << "totalPrice" << QVariant(1250.5);
        QTest::newRow("total with comma")
            << order(R"("total_price":"12,5")") << "totalPrice" << QVariant(12.5);
        QTest::newRow("money missing") << order() << "paidAmount" << QVariant(0.0);
        QTest::newRow("tendered absent") << order() << "offlineAmountTendered" << QVariant();
        QTest::newRow("tendered text") << order(R"("offline_amount_tendered":"500")")
                                       << "offlineAmountTendered" << QVariant(500.0);
        QTest::newRow("no lists") << order() << "lists" << QVariant(0);
        QTest::newRow("null lists")
            << order(R"("items":null,"bill_splits":null)") << "lists" << QVariant(0);
        QTest::newRow("round absent") << line("") << "round" << QVariant(1);
        QTest::newRow("round null") << line(R"("round":null)") << "round" << QVariant(1);
        QTest::newRow("round text 2") << line(R"("round":"2")") << "round" << QVariant(2);
        QTest::newRow("round text x") << line(R"("round":"x")") << "round" << QVariant(0);
        QTest::newRow("source absent is own id") << line("") << "source" << QVariant(qint64(5));
        QTest::newRow("source null")
            << line(R"("source_order_item_id":null)") << "source" << QVariant();
        QTest::newRow("source text")
            << line(R"("source_order_item_id":"12")") << "source" << QVariant(qint64(12));
        QTest::newRow("no menu item") << line("") << "name" << QVariant("Unknown Item");
        QTest::newRow("menu item name")
            << line(R"("menu_item":{"id":7,"name":"Tea"})") << "name" << QVariant("Tea");
        // A JSON 2.0 is accepted as a whole quantity, whereas 2.5 is rejected in readFailures.
        QTest::newRow("quantity 2.0 is whole")
            << orderWithLine(R"({"id":5,"menu_item_id":7,"quantity":2.0})") << "quantity"
            << QVariant(2);
        QTest::newRow("locked text") << line(R"("is_locked":"yes")") << "locked" << QVariant(true);
        QTest::newRow("line id null") << line(R"("line_id":null)") << "lineId" << QVariant();
    }
    void lenientAndAbsentRules() {
        QFETCH(QJsonObject, json);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const OrderData o = OrderData::fromJson(json);
        // Maps an empty optional to an invalid QVariant, so the "absent" and "null" rows compare
        // against QVariant().
        auto opt = [](const auto& v) { return v ? QVariant::fromValue(*v) : QVariant(); };
        // "lists" sums the counts of lines and bill splits, so one entry covers both absent and
        // null lists.
        QMap<QString, QVariant> fields{{"tableNumber", opt(o.tableNumber)},
                                       {"isOffline", o.isOffline},
                                       {"totalPrice", o.totalPrice},
                                       {"paidAmount", o.paidAmount},
                                       {"offlineAmountTendered", opt(o.offlineAmountTendered)},
                                       {"lists", int(o.items.size() + o.billSplits.size())}};
        // Line fields are added only when a line was read. A row naming a line field against an
        // order with no lines then fails the contains check instead of comparing defaults.
        if (!o.items.isEmpty()) {
            const OrderItemData& l = o.items.first();
            fields.insert("round", l.round);
            fields.insert("source", opt(l.sourceOrderItemId));
            fields.insert("name", l.name);
            fields.insert("quantity", l.quantity);
            fields.insert("locked", l.isLocked);
            fields.insert("lineId", opt(l.lineId));
        }
        // Catches a misspelt field name in the table, which would otherwise compare an invalid
        // QVariant and could pass.
        QVERIFY(fields.contains(field));
        QCOMPARE(fields.value(field), expected);
    }

    // Only a JSON true or the number 1 counts as paid. The text "1", 0 and null all read as
    // unpaid.
    void paidFlag_data() {
        QTest::addColumn<QByteArray>("paid");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("text 1") << QByteArray(R"("1")") << false;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }
    void paidFlag() {
        QFETCH(QByteArray, paid);
        const BillSplitData split = BillSplitData::fromJson(
            parse(R"({"id":1,"order_id":2,"label":"A","split_type":"equal","paid":)" + paid + "}"));
        QTEST(split.paid, "expected");
        QCOMPARE(split.paymentMethod(), QString());
    }

    // The first entry has no id, so menu_item_id 5 becomes its id. unit_price 20 becomes its
    // price, and its quantity_per_unit is taken from quantity 2. The second keeps its id 3 over
    // menu_item_id 99, and its null price is replaced by unit_price 4. The third has no source for
    // an id and gets a null one, but quantity_per_unit is still inserted.
    void addonEntriesAreNormalised() {
        const OrderData o = OrderData::fromJson(orderWithLine(
            R"({"id":5,"menu_item_id":7,"quantity":1,"addons":[)"
            R"({"menu_item_id":5,"unit_price":20,"quantity":2},)"
            R"({"id":3,"menu_item_id":99,"price":null,"unit_price":4,"quantity_per_unit":1},)"
            R"({"name":"Bare"}]})"));
        const QList<QJsonObject>& addons = o.items[0].addons;
        QCOMPARE(addons[0].value("id").toInteger(), qint64(5));
        QCOMPARE(addons[0].value("price").toDouble(), 20.0);
        QCOMPARE(addons[0].value("quantity_per_unit").toInteger(), qint64(2));
        QCOMPARE(addons[1].value("id").toInteger(), qint64(3));
        QCOMPARE(addons[1].value("price").toDouble(), 4.0);
        QCOMPARE(addons[1].value("quantity_per_unit").toInteger(), qint64(1));
        QCOMPARE(addons[2].value("id").type(), QJsonValue::Null);
        QVERIFY(addons[2].contains("quantity_per_unit"));
        // Written back as stored.
        QCOMPARE(o.items[0].toJson().value("addons").toArray()[0].toObject(), addons[0]);
    }

    // Six fraction digits are cut to milliseconds (123456 µs to .123). Under a +05:30 offset,
    // 15:30 becomes 10:00 UTC. A time with no fraction is written with .000.
    void createdAtForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        QTest::newRow("six-digit fraction") << "2024-05-01T10:00:00.123456Z"
                                            << "2024-05-01T10:00:00.123Z";
        QTest::newRow("offset") << "2024-05-01T15:30:00+05:30"
                                << "2024-05-01T10:00:00.000Z";
        QTest::newRow("no fraction") << "2024-05-01T10:00:00Z"
                                     << "2024-05-01T10:00:00.000Z";
    }
    // Every accepted form is held as local time and written as UTC with milliseconds.
    void createdAtForms() {
        QFETCH(QString, text);
        QJsonObject json = order();
        json.insert("created_at", text);
        const OrderData o = OrderData::fromJson(json);
        QCOMPARE(o.createdAt.timeSpec(), Qt::LocalTime);
        QTEST(o.toJson().value("created_at").toString(), "utc");
    }

    // A time with no zone suffix is taken as local wall-clock time, not UTC.
    void createdAtWithoutZoneIsLocal() {
        QJsonObject json = order();
        json.insert("created_at", "2024-05-01T10:00:00");
        const OrderData o = OrderData::fromJson(json);
        QCOMPARE(o.createdAt, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::LocalTime));
    }

    // Each row damages exactly one field, because readFailures expects exactly one unreadable
    // name. For the same reason, the date-only created_at in the "no id" row must be readable.
    // Unlike total_price, the id and quantity are not read from text.
    void readFailures_data() {
        QTest::addColumn<QJsonObject>("json");
        auto line = [](const QByteArray& body) { return orderWithLine(body); };
        auto split = [](const QByteArray& body) {
            return order(R"("bill_splits":[)" + body + "]");
        };
        QTest::newRow("no id") << parse(R"({"status":"Pending","created_at":"2024-05-01"})");
        QTest::newRow("id as text")
            << parse(R"({"id":"42","status":"Pending","created_at":"2024-05-01T10:00:00Z"})");
        QTest::newRow("status number")
            << parse(R"({"id":42,"status":1,"created_at":"2024-05-01T10:00:00Z"})");
        QTest::newRow("no created_at") << parse(R"({"id":42,"status":"Pending"})");
        QTest::newRow("created_at not a date") << order(R"("created_at":"yesterday")");
        QTest::newRow("created_at number") << order(R"("created_at":1714557600)");
        QTest::newRow("local_uuid number") << order(R"("local_uuid":5)");
        QTest::newRow("items not a list") << order(R"("items":{})");
        QTest::newRow("item not an object") << order(R"("items":[1])");
        QTest::newRow("quantity 2.5") << line(R"({"id":5,"menu_item_id":7,"quantity":2.5})");
        QTest::newRow("quantity text") << line(R"({"id":5,"menu_item_id":7,"quantity":"2"})");
        QTest::newRow("line without menu_item_id") << line(R"({"id":5,"quantity":1})");
        QTest::newRow("menu_item text")
            << line(R"({"id":5,"menu_item_id":7,"quantity":1,"menu_item":"Tea"})");
        QTest::newRow("menu_item without name")
            << line(R"({"id":5,"menu_item_id":7,"quantity":1,"menu_item":{"id":7}})");
        QTest::newRow("variation text")
            << line(R"({"id":5,"menu_item_id":7,"quantity":1,"variation":"Large"})");
        QTest::newRow("variation id text")
            << line(R"({"id":5,"menu_item_id":7,"quantity":1,"menu_item_variation_id":"3"})");
        QTest::newRow("add-on not an object")
            << line(R"({"id":5,"menu_item_id":7,"quantity":1,"addons":[3]})");
        QTest::newRow("split without label")
            << split(R"({"id":1,"order_id":42,"split_type":"equal"})");
        QTest::newRow("split payment_id text")
            << split(R"({"id":1,"order_id":42,"label":"A","split_type":"equal","payment_id":"9"})");
        QTest::newRow("split payment list")
            << split(R"({"id":1,"order_id":42,"label":"A","split_type":"equal","payment":[]})");
        QTest::newRow("share order_item text")
            << split(R"({"id":1,"order_id":42,"label":"A","split_type":"equal","items":[)"
                     R"({"id":1,"bill_split_id":1,"order_item_id":5,"order_item":"x"}]})");
        QTest::newRow("share without order_item_id")
            << split(R"({"id":1,"order_id":42,"label":"A","split_type":"equal","items":[)"
                     R"({"id":1,"bill_split_id":1}]})");
    }
    // The checks on status and id are skipped when that field is the damaged one, since its value
    // is then not read.
    void readFailures() {
        QFETCH(QJsonObject, json);
        QVERIFY_THROWS_EXCEPTION(JsonParseError, OrderData::fromJson(json));
        // Read field by field, the one damaged field is named and the others are read.
        QStringList unreadable;
        const OrderData read = OrderData::fromJsonFieldByField(json, unreadable);
        QCOMPARE(unreadable.size(), 1);
        if (unreadable.first() != u"status") {
            QCOMPARE(read.status, QStringLiteral("Pending"));
        }
        if (unreadable.first() != u"id") {
            QCOMPARE(read.id, 42);
        }
    }

    // Every line is kept, an entry that is no object as a line of which nothing was read.
    void aFieldByFieldReadKeepsEveryLine() {
        // The order has an unreadable created_at and a line that is no object between two good
        // ones.
        const QJsonObject json =
            order(R"("created_at":"garbage","items":[{"id":5,"menu_item_id":7,"quantity":2},"x",)"
                  R"({"id":6,"menu_item_id":8,"quantity":1}])");
        QStringList unreadable;
        const OrderData read = OrderData::fromJsonFieldByField(json, unreadable);
        // The line entry "x" makes "items" unreadable, yet the other lines are read.
        QCOMPARE(unreadable, QStringList({"created_at", "items"}));
        QVERIFY(read.linesReadInPart);
        QCOMPARE(read.items.size(), 3);
        // The placeholder keeps later lines at their positions, so the line with id 6 stays at
        // index 2.
        QCOMPARE(read.items.at(1).unreadable, QStringList{"line"});
        QCOMPARE(read.items.at(2).id, 6);
        QVERIFY(read.items.at(2).unreadable.isEmpty());
        QVERIFY(!read.createdAt.isValid());
        // Lines that are no list are none, and said to be unread.
        unreadable.clear();
        // An object given for items yields no lines, but still sets linesReadInPart and names
        // "items".
        const OrderData lineless =
            OrderData::fromJsonFieldByField(order(R"("items":{"id":5})"), unreadable);
        QCOMPARE(unreadable, QStringList{"items"});
        QVERIFY(lineless.items.isEmpty());
        QVERIFY(lineless.linesReadInPart);
    }

    // A line with one field that cannot be read keeps the others, and names that one.
    void aLineReadInPartKeepsWhatCanBeRead_data() {
        // `quantity` is the value expected after the in-part read, and it is 0 when quantity is
        // unreadable. `mark` is the text lineMark is expected to give. In the "two fields" row,
        // the marks for id and quantity are joined with ", " in that order. Unlike an absent
        // round, which defaults, a null quantity is unreadable.
        QTest::addColumn<QByteArray>("fields"); // beside a readable name, price and subtotal
        QTest::addColumn<QStringList>("unreadable");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("mark");
        QTest::newRow("quantity text") << QByteArray(R"("id":5,"menu_item_id":7,"quantity":"2")")
                                       << QStringList{"quantity"} << 0 << "quantity unreadable";
        QTest::newRow("quantity a word")
            << QByteArray(R"("id":5,"menu_item_id":7,"quantity":"two")") << QStringList{"quantity"}
            << 0 << "quantity unreadable";
        QTest::newRow("quantity 2.5") << QByteArray(R"("id":5,"menu_item_id":7,"quantity":2.5)")
                                      << QStringList{"quantity"} << 0 << "quantity unreadable";
        QTest::newRow("quantity null") << QByteArray(R"("id":5,"menu_item_id":7,"quantity":null)")
                                       << QStringList{"quantity"} << 0 << "quantity unreadable";
        QTest::newRow("no id") << QByteArray(R"("menu_item_id":7,"quantity":2)")
                               << QStringList{"id"} << 2 << "line id unreadable";
        QTest::newRow("item id text") << QByteArray(R"("id":5,"menu_item_id":"7","quantity":2)")
                                      << QStringList{"menu_item_id"} << 2 << "item id unreadable";
        QTest::newRow("add-on not an object")
            << QByteArray(R"("id":5,"menu_item_id":7,"quantity":2,"addons":[3,{"name":"Honey"}])")
            << QStringList{"addons"} << 2 << "add-ons unreadable";
        QTest::newRow("two fields")
            << QByteArray(R"("menu_item_id":7,"quantity":"2")") << QStringList{"id", "quantity"}
            << 0 << "line id, quantity unreadable";
    }
    void aLineReadInPartKeepsWhatCanBeRead() {
        QFETCH(QByteArray, fields);
        QFETCH(QStringList, unreadable);
        QFETCH(int, quantity);
        QFETCH(QString, mark);
        const QJsonObject json = parse(
            "{" + fields + R"(,"price":350,"line_subtotal":700,"menu_item":{"name":"Lassi"}})");
        // The strict read must throw on every row, while the in-part read keeps name, price and
        // subtotal.
        QVERIFY_THROWS_EXCEPTION(JsonParseError, OrderItemData::fromJson(json));
        const OrderItemData line = OrderItemData::fromJsonInPart(json);
        QCOMPARE(line.unreadable, unreadable);
        QCOMPARE(line.name, QStringLiteral("Lassi"));
        QCOMPARE(line.quantity, quantity);
        QCOMPARE(line.quantityRead(), !unreadable.contains(QStringLiteral("quantity")));
        QCOMPARE(line.price, 350.0);
        QCOMPARE(line.lineSubtotal, 700.0);
        QCOMPARE(PartialOrder::lineMark(line), std::optional<QString>(mark));
        if (unreadable == QStringList{"addons"}) {
            // The entry 3 is dropped and the object entry is kept, so one add-on remains.
            QCOMPARE(line.addons.size(), 1); // the entry that is an object
        }
        // A record that cannot be read still names the line's item.
        const OrderItemData unnamed = OrderItemData::fromJsonInPart(parse(
            R"({"id":5,"menu_item_id":7,"quantity":2,"menu_item":{"name":"Tea","variations":3}})"));
        QCOMPARE(unnamed.unreadable, QStringList{"menu_item"});
        QCOMPARE(unnamed.name, QStringLiteral("Tea"));
        // A fully read line gets no mark.
        QVERIFY(!PartialOrder::lineMark(
            OrderItemData::fromJson(parse(R"({"id":5,"menu_item_id":7,"quantity":2})"))));
    }

    // A figure that holds no number, of an order or of a line, is named in part: the order's
    // column stands in for it, a line's is marked rather than shown as 0. Text that holds one
    // reads as before, in part or whole.
    void aFigureWithoutANumberIsNamedInPart_data() {
        // `named` marks values that hold no number. "1e999" overflows a double, so it counts as no
        // number and reads 0. The text "0" holds a number, so it is not named. In every row the
        // strict read does not throw and gives `read`.
        QTest::addColumn<QByteArray>("total");
        QTest::addColumn<bool>("named");
        QTest::addColumn<double>("read");
        QTest::newRow("word") << QByteArray(R"("abc")") << true << 0.0;
        QTest::newRow("null") << QByteArray("null") << true << 0.0;
        QTest::newRow("list") << QByteArray("[]") << true << 0.0;
        QTest::newRow("out of range") << QByteArray(R"("1e999")") << true << 0.0;
        QTest::newRow("grouped text") << QByteArray(R"("1,250.50")") << false << 1250.5;
        QTest::newRow("zero") << QByteArray(R"("0")") << false << 0.0;
        QTest::newRow("number") << QByteArray("2646") << false << 2646.0;
    }
    void aFigureWithoutANumberIsNamedInPart() {
        QFETCH(QByteArray, total);
        QFETCH(bool, named);
        QFETCH(double, read);
        const QJsonObject json = order(R"("total_price":)" + total);
        QCOMPARE(OrderData::fromJson(json).totalPrice, read);
        QStringList unreadable;
        QCOMPARE(OrderData::fromJsonFieldByField(json, unreadable).totalPrice, read);
        QCOMPARE(unreadable, named ? QStringList{"total_price"} : QStringList());

        // The same value is tried as a line's price and then as its line_subtotal, with the other
        // set to 100. An unreadable price is marked "price unreadable" and an unreadable subtotal
        // "amount unreadable". At order level, linesReadInPart is set and "items" is named only
        // when the value is named.
        for (const QByteArray& key : {QByteArray("price"), QByteArray("line_subtotal")}) {
            const bool isPrice = key == "price";
            const QByteArray other = isPrice ? "line_subtotal" : "price";
            const QByteArray line = "{\"id\":5,\"menu_item_id\":7,\"quantity\":3,\"" + other +
                                    "\":100,\"" + key + "\":" + total + "}";
            const OrderItemData item = OrderItemData::fromJsonInPart(parse(line));
            QCOMPARE(isPrice ? item.price : item.lineSubtotal, read);
            QCOMPARE(item.priceRead(), !(named && isPrice));
            QCOMPARE(item.subtotalRead(), !(named && !isPrice));
            QCOMPARE(item.quantityRead(), true);
            QCOMPARE(
                PartialOrder::lineMark(item),
                named ? std::optional<QString>(isPrice ? "price unreadable" : "amount unreadable")
                      : std::nullopt);
            unreadable.clear();
            const OrderData withLine =
                OrderData::fromJsonFieldByField(orderWithLine(line), unreadable);
            QCOMPARE(withLine.linesReadInPart, named);
            QCOMPARE(unreadable, named ? QStringList{"items"} : QStringList());
        }
    }

    // copyWith takes designated-initialiser fields. A given value replaces the old one, and a
    // nullopt keeps it.
    void copyWithKeepsWhatIsNotGiven() {
        const OrderData original = fullOrder();
        const OrderData completed = original.copyWith({.status = QStringLiteral("Completed")});
        OrderData expected = original;
        expected.status = QStringLiteral("Completed");
        QCOMPARE(completed, expected);

        // A null argument keeps the old value: nothing can be cleared.
        const OrderData same = original.copyWith({.guestName = std::nullopt});
        QCOMPARE(same.guestName, original.guestName);

        // An empty list given for items is a value, not nullopt, so it does replace the lines,
        // while fields not given stay as they were.
        const OrderData paid = original.copyWith({.paymentStatus = QStringLiteral("Paid"),
                                                  .paidAmount = 262.5,
                                                  .items = QList<OrderItemData>()});
        QCOMPARE(paid.paymentStatus, std::optional<QString>(QStringLiteral("Paid")));
        QCOMPARE(paid.paidAmount, 262.5);
        QVERIFY(paid.items.isEmpty());
        QCOMPARE(paid.billSplits, original.billSplits);
        QCOMPARE(paid.createdAt, original.createdAt);
        QCOMPARE(paid.orderType, original.orderType);
    }

    // An offline order's id is shown with the "OFF-" prefix, and an online order's id is shown
    // bare.
    void displayId() {
        OrderData o;
        o.id = 42;
        o.isOffline = true;
        QCOMPARE(o.displayId(), QStringLiteral("OFF-42"));
        o.isOffline = false;
        QCOMPARE(o.displayId(), QStringLiteral("42"));
    }
};

VANDRELL_TEST_MAIN(TestOrderRecords)
#include "tst_order_records.moc"
