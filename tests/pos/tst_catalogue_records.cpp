/*
 * Tests how catalogue records are read from JSON and priced: menu items with their variations and
 * add-ons, categories, tables, pricing zones, per-item zone prices and the manager's menu item
 * draft. Some readers are lenient and turn text, null or numbers of the wrong kind into values or
 * defaults, while others throw JsonParseError on a field of the wrong type; the test rows pin down
 * which fields follow which rule. Most tests are data driven: a _data slot adds named rows, and
 * the slot of the same name reads them with QFETCH or QTEST. The helpers parse fixture text, send
 * an object through compact JSON text, and turn optionals into QVariants so that an absent value
 * compares equal to QVariant().
 */
#include "core/utils/json_parse_error.h"
#include "features/admin/models/pricing_zone.h"
#include "features/manager/providers/managed_menu_item_draft.h"
#include "features/pos/models/category.h"
#include "features/pos/models/menu_item.h"
#include "features/pos/models/restaurant_table.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
// A malformed fixture stops the whole run with qFatal, so a typo in a test is never mistaken for
// the reader throwing. A document whose top level is not an object yields an empty object.
QJsonObject parse(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        qFatal("bad fixture: %s", text.constData());
    }
    return doc.object();
}
// Through JSON text, as stored copies travel.
QJsonObject viaText(const QJsonObject& json) {
    return parse(QJsonDocument(json).toJson(QJsonDocument::Compact));
}
// An empty optional becomes an invalid QVariant, which is what the expected column holds for
// "absent"; a present value keeps its own type, such as qint64.
template <typename T> QVariant opt(const std::optional<T>& v) {
    return v ? QVariant::fromValue(*v) : QVariant();
}
} // namespace

class TestCatalogueRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuItemLenientFields_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // Every fixture carries a name, because a menu item without one is rejected, as the "no
        // name" row below shows.
        const QByteArray base = R"("name":"Tea")";
        // Builds the object text from base plus the extra field, adding the separating comma only
        // when there is an extra field, e.g. {"name":"Tea","price":"12,5"}.
        auto row = [&](const char* tag, const QByteArray& extra, const char* field, QVariant v) {
            QTest::newRow(tag) << ("{" + base + (extra.isEmpty() ? "" : "," + extra) + "}")
                               << QString::fromLatin1(field) << v;
        };
        // The rupee sign and the thousands comma are dropped, so "₹1,250.50" reads as 1250.5,
        // while a lone comma as in "12,5" is taken as the decimal mark, giving 12.5.
        row("price with rupee and thousands", R"("price":"₹1,250.50")", "price", 1250.5);
        row("price with decimal comma", R"("price":"12,5")", "price", 12.5);
        row("price absent", "", "price", 0.0);
        row("is_available no", R"("is_available":"no")", "isAvailable", false);
        // Only recognised false words turn availability off; unknown text such as "maybe" and a
        // missing field both leave it true.
        row("is_available maybe", R"("is_available":"maybe")", "isAvailable", true);
        row("is_available absent", "", "isAvailable", true);
        row("is_addon 1", R"("is_addon":1)", "isAddon", true);
        // A null description becomes an empty string, not an absent value.
        row("description null", R"("description":null)", "description", QString(""));
        // An unreadable variation type becomes 0, while a missing one stays empty; the two cases
        // are kept apart.
        row("variation type unreadable", R"("variation_type_id":"abc")", "variationTypeId",
            qint64(0));
        row("variation type absent", "", "variationTypeId", QVariant());
        row("variation type text", R"("variation_type_id":"4")", "variationTypeId", qint64(4));
        row("prep time null", R"("prep_time_minutes":null)", "prepTimeMinutes", QVariant());
        row("prep time 2.0", R"("prep_time_minutes":2.0)", "prepTimeMinutes", 2);
        row("category id text", R"("category_id":"9")", "categoryId", qint64(9));
        row("slug null", R"("slug":null)", "slug", QVariant());
        // A negative id is kept whole as a 64-bit integer.
        row("offline temporary id", R"("id":-1700000000123456)", "id", qint64(-1700000000123456));
    }
    void menuItemLenientFields() {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const MenuItem item = MenuItem::fromJson(parse(json));
        // Maps each field-column name to the value that was read; a name not listed gives an
        // invalid QVariant.
        const QMap<QString, QVariant> fields{{"price", item.price},
                                             {"isAvailable", item.isAvailable},
                                             {"isAddon", item.isAddon},
                                             {"description", item.description},
                                             {"variationTypeId", opt(item.variationTypeId)},
                                             {"prepTimeMinutes", opt(item.prepTimeMinutes)},
                                             {"categoryId", item.categoryId},
                                             {"slug", opt(item.slug)},
                                             {"id", item.id}};
        QCOMPARE(fields.value(field), expected);
    }

    void menuItemStrictFailures_data() {
        QTest::addColumn<QByteArray>("json");
        // Each row has one field of the wrong type or a missing required field: the name, a
        // non-text slug or image path, a variations value that is not a list of objects with a
        // numeric id and a name, or an add-on with a text pivot or no name.
        QTest::newRow("no name") << QByteArray(R"({"id":1})");
        QTest::newRow("name is a number") << QByteArray(R"({"name":5})");
        QTest::newRow("slug is a number") << QByteArray(R"({"name":"Tea","slug":5})");
        QTest::newRow("image path is a flag") << QByteArray(R"({"name":"Tea","image_path":true})");
        QTest::newRow("variations not a list") << QByteArray(R"({"name":"Tea","variations":{}})");
        QTest::newRow("variation not an object")
            << QByteArray(R"({"name":"Tea","variations":[{"name":"S"},3]})");
        QTest::newRow("variation id as text")
            << QByteArray(R"({"name":"Tea","variations":[{"id":"7","name":"S"}]})");
        QTest::newRow("variation without name")
            << QByteArray(R"({"name":"Tea","variations":[{"id":7}]})");
        QTest::newRow("add-on pivot is text")
            << QByteArray(R"({"name":"Tea","addons":[{"name":"Milk","pivot":"x"}]})");
        QTest::newRow("add-on without name") << QByteArray(R"({"name":"Tea","addons":[{"id":2}]})");
    }
    void menuItemStrictFailures() {
        QFETCH(QByteArray, json);
        // The row passes only if fromJson throws JsonParseError specifically.
        QVERIFY_THROWS_EXCEPTION(JsonParseError, MenuItem::fromJson(parse(json)));
    }

    void variationIds() {
        const MenuItem item = MenuItem::fromJson(parse(
            R"({"name":"Tea","variations":[{"id":7.9,"name":"S","price":"10"},{"name":"L"}]})"));
        QCOMPARE(item.variations.size(), 2);
        QCOMPARE(item.variations[0].id, std::optional<qint64>(7));
        QCOMPARE(item.variations[0].price, 10.0);
        QCOMPARE(item.variations[0].sortOrder, 0);
        QVERIFY(!item.variations[1].id.has_value());
        QVERIFY(item.variations[1].isAvailable);
    }

    void addonPivotRules_data() {
        QTest::addColumn<QByteArray>("pivot");
        QTest::addColumn<QVariant>("priceOverride");
        QTest::addColumn<int>("minQuantity");
        QTest::addColumn<int>("maxQuantity");
        QTest::addColumn<int>("defaultQuantity");
        QTest::addColumn<bool>("required");
        // With no usable pivot the add-on gets min 0, max 5, default 0 and is not required.
        QTest::newRow("no pivot") << QByteArray() << QVariant() << 0 << 5 << 0 << false;
        QTest::newRow("null pivot") << QByteArray("null") << QVariant() << 0 << 5 << 0 << false;
        // A max of 0, given as a number or as text, is replaced by the default 5.
        QTest::newRow("max 0") << QByteArray(R"({"max_quantity":0})") << QVariant() << 0 << 5 << 0
                               << false;
        QTest::newRow("max text 0")
            << QByteArray(R"({"max_quantity":"0"})") << QVariant() << 0 << 5 << 0 << false;
        // Text values are converted: "15.5" becomes the override 15.5, "yes" makes the add-on
        // required and "2" becomes the default quantity.
        QTest::newRow("full") << QByteArray(R"({"price_override":"15.5","min_quantity":1,)"
                                            R"("max_quantity":3,"is_required":"yes",)"
                                            R"("default_quantity":"2"})")
                              << QVariant(15.5) << 1 << 3 << 2 << true;
        QTest::newRow("override null")
            << QByteArray(R"({"price_override":null})") << QVariant() << 0 << 5 << 0 << false;
    }
    void addonPivotRules() {
        QFETCH(QByteArray, pivot);
        // The id is given as text "3" and must still read as 3; the plain price is 20.
        QByteArray json = R"({"id":"3","name":"Cheese","price":20)";
        if (!pivot.isEmpty()) {
            json += R"(,"pivot":)" + pivot;
        }
        json += "}";
        const AddonItem addon = AddonItem::fromJson(parse(json));
        QCOMPARE(addon.id, qint64(3));
        QFETCH(QVariant, priceOverride);
        QCOMPARE(opt(addon.priceOverride), priceOverride);
        QTEST(addon.minQuantity, "minQuantity");
        QTEST(addon.maxQuantity, "maxQuantity");
        QTEST(addon.defaultQuantity, "defaultQuantity");
        QTEST(addon.isRequired, "required");
        // The effective price is the override when one is present and otherwise the price 20, e.g.
        // 15.5 for the "full" row.
        QCOMPARE(addon.effectivePrice(), addon.priceOverride.value_or(20.0));
    }

    void menuItemJsonRoundTrip() {
        MenuItem item;
        item.id = 12;
        item.name = QStringLiteral("Paneer Tikka");
        item.slug = QStringLiteral("paneer-tikka");
        item.description = QStringLiteral("Grilled");
        item.price = 120.0; // written as 120: must read back as the same real
        item.imagePath = std::nullopt;
        item.categoryId = 4;
        item.isAvailable = false;
        item.isAddon = false;
        item.hasVariations = true;
        item.variationTypeId = 2;
        item.prepTimeMinutes = std::nullopt;
        item.variations = {MenuItemVariation{3, QStringLiteral("Half"), 80.5, true, 0},
                           MenuItemVariation{std::nullopt, QStringLiteral("Full"), 150, false, 1}};
        item.addons = {
            AddonItem{2, QStringLiteral("Cheese"), 20, true, 15.0, 1, 3, true, 1},
            AddonItem{10, QStringLiteral("Mint"), 5.25, false, std::nullopt, 0, 5, false, 0}};
        const QJsonObject json = item.toJson();
        // Absent optionals are written as explicit JSON nulls rather than left out, at the top
        // level and inside variations and add-on pivots.
        QCOMPARE(json.value("image_path").type(), QJsonValue::Null);
        QCOMPARE(json.value("prep_time_minutes").type(), QJsonValue::Null);
        QCOMPARE(json.value("variations").toArray()[1].toObject().value("id").type(),
                 QJsonValue::Null);
        QCOMPARE(json.value("addons")
                     .toArray()[1]
                     .toObject()
                     .value("pivot")
                     .toObject()
                     .value("price_override")
                     .type(),
                 QJsonValue::Null);
        // Fourteen keys are written, counting the ones that hold null.
        QCOMPARE(json.keys().size(), 14);
        // Reading the JSON back after it has passed through text must give an item equal to the
        // original, field for field.
        QCOMPARE(MenuItem::fromJson(viaText(json)), item);
    }

    void copyWith() {
        const MenuItem item = MenuItem::fromJson(parse(R"({"id":1,"name":"Tea","price":10,)"
                                                       R"("variations":[{"id":1,"name":"S"}]})"));
        // The arguments replace the price with 12 and the variations with an empty list, while the
        // name and the other fields are copied.
        const MenuItem copy = item.copyWith(12, {}, {});
        QCOMPARE(copy.price, 12.0);
        QVERIFY(copy.variations.isEmpty());
        QCOMPARE(copy.name, item.name);
        const MenuItemVariation v{7, QStringLiteral("S"), 10, false, 3};
        // For a variation, nullopt keeps that field: this call renames and keeps price 10, and the
        // call below keeps the name and sets the price to 11.
        const MenuItemVariation renamed = v.copyWith(QStringLiteral("Small"), std::nullopt);
        QCOMPARE(renamed, (MenuItemVariation{7, QStringLiteral("Small"), 10, false, 3}));
        QCOMPARE(v.copyWith(std::nullopt, 11.0).price, 11.0);
    }

    void categoryRules() {
        // A text id is accepted and a missing slug stays empty; a missing name or a numeric slug
        // throws.
        const Category c = Category::fromJson(parse(R"({"id":"5","name":"Starters"})"));
        QCOMPARE(c.id, qint64(5));
        QVERIFY(!c.slug);
        QVERIFY_THROWS_EXCEPTION(JsonParseError, Category::fromJson(parse(R"({"id":5})")));
        QVERIFY_THROWS_EXCEPTION(JsonParseError,
                                 Category::fromJson(parse(R"({"name":"A","slug":1})")));
    }

    void tableLooseFields() {
        // table_number given as a number is read as the text "5". Missing fields take defaults:
        // capacity 0, status "Available", 80 by 80 and rectangle. A pricing_zone that is not an
        // object gives no zone.
        const RestaurantTable t = RestaurantTable::fromJson(
            parse(R"({"id":"12","table_number":5,"pricing_zone":"garden"})"));
        QCOMPARE(t.id, qint64(12));
        QCOMPARE(t.tableNumber, QStringLiteral("5"));
        QCOMPARE(t.capacity, 0);
        QCOMPARE(t.status, QStringLiteral("Available"));
        QCOMPARE(t.width, 80.0);
        QCOMPARE(t.height, 80.0);
        QCOMPARE(t.shape, QStringLiteral("rectangle"));
        QVERIFY(!t.pricingZone);
        QVERIFY(!t.zone && !t.pricingZoneId && !t.activeOrderTotal);

        const RestaurantTable u = RestaurantTable::fromJson(
            parse(R"({"id":7.8,"capacity":"x","status":"Occupied","position_x":"12.5",)"
                  R"("width":"wide","zone":3,"pricing_zone_id":"2","active_order_total":"450.5",)"
                  R"("pricing_zone":{"id":"2","name":"Terrace","is_active":1,)"
                  R"("default_adjustment_type":"percentage","default_adjustment_value":"10"}})"));
        QCOMPARE(u.id, qint64(7));
        QCOMPARE(u.capacity, 0);
        QVERIFY(u.isOccupied());
        QVERIFY(!u.isReserved());
        QCOMPARE(u.positionX, 12.5);
        QCOMPARE(u.width, 80.0);
        QCOMPARE(u.zone, std::optional<QString>(QStringLiteral("3")));
        QCOMPARE(u.pricingZoneId, std::optional<qint64>(2));
        QCOMPARE(u.activeOrderTotal, std::optional<double>(450.5));
        QVERIFY(u.pricingZone);
        QCOMPARE(*u.pricingZone, (PricingZoneSnapshot{2, QStringLiteral("Terrace"), true,
                                                      QStringLiteral("percentage"), 10}));
        // The status check matches case, so "occupied" does not count as occupied.
        QVERIFY(!RestaurantTable::fromJson(parse(R"({"status":"occupied"})")).isOccupied());
    }

    void snapshotActiveFlag_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("active");
        // Only true, 1 and the text "1" make a snapshot active; the text "true", the number 2 and
        // a missing field do not.
        QTest::newRow("true") << QByteArray(R"({"is_active":true})") << true;
        QTest::newRow("1") << QByteArray(R"({"is_active":1})") << true;
        QTest::newRow("text 1") << QByteArray(R"({"is_active":"1"})") << true;
        QTest::newRow("text true") << QByteArray(R"({"is_active":"true"})") << false;
        QTest::newRow("absent") << QByteArray("{}") << false;
        QTest::newRow("2") << QByteArray(R"({"is_active":2})") << false;
    }
    void snapshotActiveFlag() {
        QFETCH(QByteArray, json);
        const PricingZoneSnapshot zone = PricingZoneSnapshot::fromJson(parse(json));
        QTEST(zone.isActive, "active");
        // With no adjustment fields the snapshot defaults to type "none" and value 0.
        QCOMPARE(zone.defaultAdjustmentType, QStringLiteral("none"));
        QCOMPARE(zone.defaultAdjustmentValue, 0.0);
    }

    void pricingZoneStrictRules() {
        // A missing name reads as an empty string, and a missing or null is_active reads as true.
        const PricingZone zone = PricingZone::fromJson(parse(R"({"id":3})"));
        QVERIFY(zone.isActive);
        QCOMPARE(zone.name, QString(""));
        QCOMPARE(zone.defaultAdjustmentType, QStringLiteral("none"));
        QVERIFY(!PricingZone::fromJson(parse(R"({"id":3,"is_active":false})")).isActive);
        QVERIFY(PricingZone::fromJson(parse(R"({"id":3,"is_active":null})")).isActive);
        // Unlike the snapshot, this reader throws on a text id, a missing id, an is_active that is
        // 1 or "1", and a numeric name.
        const char* failures[] = {R"({"id":"3"})", R"({"name":"A"})", R"({"id":3,"is_active":1})",
                                  R"({"id":3,"is_active":"1"})", R"({"id":3,"name":4})"};
        for (const char* json : failures) {
            QVERIFY_THROWS_EXCEPTION(JsonParseError, PricingZone::fromJson(parse(json)));
        }
    }

    void itemOverrideFallbacks() {
        // The menu item id falls back to the second argument when the JSON has none, and to 0 when
        // that argument is not given.
        QCOMPARE(PricingZoneItemPrice::fromJson(parse("{}"), 42).menuItemId, qint64(42));
        QCOMPARE(PricingZoneItemPrice::fromJson(parse("{}")).menuItemId, qint64(0));
        const auto price = PricingZoneItemPrice::fromJson(
            parse(R"({"menu_item_id":"9","adjustment_type":5,"adjustment_value":"2.5"})"), 42);
        QCOMPARE(price.menuItemId, qint64(9));
        QCOMPARE(price.adjustmentType, QStringLiteral("5"));
        QCOMPARE(price.adjustmentValue, 2.5);
        QCOMPARE(
            PricingZoneItemPrice::fromJson(parse(R"({"adjustment_type":null})")).adjustmentType,
            QStringLiteral("percentage"));
    }

    void zonePrices_data() {
        QTest::addColumn<bool>("zoneActive");
        QTest::addColumn<QString>("zoneType");
        QTest::addColumn<double>("zoneValue");
        QTest::addColumn<QString>("overrideType"); // empty: no override
        QTest::addColumn<double>("overrideValue");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("expected");
        QTest::newRow("override percentage")
            << true << "none" << 0.0 << "percentage" << 10.0 << 200.0 << 220.0;
        QTest::newRow("override fixed")
            << true << "none" << 0.0 << "fixed_amount" << 30.0 << 200.0 << 230.0;
        QTest::newRow("override manual")
            << true << "percentage" << 50.0 << "manual_price" << 150.0 << 200.0 << 150.0;
        // An override of unknown type leaves the base 200 unchanged, and the zone default of fixed
        // 5 is not used instead, so a present override decides the price alone.
        QTest::newRow("override unknown type")
            << true << "fixed_amount" << 5.0 << "weird" << 9.0 << 200.0 << 200.0;
        QTest::newRow("inactive zone ignores override")
            << false << "percentage" << 10.0 << "manual_price" << 1.0 << 200.0 << 200.0;
        QTest::newRow("default percentage")
            << true << "percentage" << 10.0 << "" << 0.0 << 200.0 << 220.0;
        QTest::newRow("default fixed")
            << true << "fixed_amount" << 25.0 << "" << 0.0 << 200.0 << 225.0;
        QTest::newRow("default none") << true << "none" << 25.0 << "" << 0.0 << 200.0 << 200.0;
        // Zone prices are whole paise, so unit x quantity matches the line total.
        QTest::newRow("percentage rounds to paise")
            << true << "percentage" << 25.0 << "" << 0.0 << 99.99 << 124.99;
        QTest::newRow("half a paisa rounds up")
            << true << "percentage" << 10.0 << "" << 0.0 << 0.25 << 0.28;
        QTest::newRow("override percentage rounds")
            << true << "none" << 0.0 << "percentage" << 12.5 << 9.99 << 11.24;
        // A discount never makes a price negative.
        QTest::newRow("fixed discount floors at zero")
            << true << "fixed_amount" << -50.0 << "" << 0.0 << 30.0 << 0.0;
        QTest::newRow("override discount floors at zero")
            << true << "none" << 0.0 << "fixed_amount" << -250.0 << 200.0 << 0.0;
        QTest::newRow("negative manual price floors at zero")
            << true << "none" << 0.0 << "manual_price" << -5.0 << 200.0 << 0.0;
        QTest::newRow("percentage below -100 floors at zero")
            << true << "percentage" << -150.0 << "" << 0.0 << 200.0 << 0.0;
    }
    void zonePrices() {
        QFETCH(bool, zoneActive);
        QFETCH(QString, zoneType);
        QFETCH(double, zoneValue);
        QFETCH(QString, overrideType);
        QFETCH(double, overrideValue);
        QFETCH(double, base);
        const PricingZoneSnapshot zone{1, QStringLiteral("Z"), zoneActive, zoneType, zoneValue};
        std::optional<PricingZoneItemPrice> itemOverride;
        if (!overrideType.isEmpty()) {
            itemOverride = PricingZoneItemPrice{1, overrideType, overrideValue};
            // applyTo is checked on its own only when the zone is active, because an inactive zone
            // returns the base and ignores the override.
            if (zoneActive) {
                QTEST(itemOverride->applyTo(base), "expected");
            }
        }
        QTEST(applyZonePrice(zone, base, itemOverride), "expected");
    }

    void adjustmentLabels_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("label");
        // The value is rounded half away from zero to a whole number and signed with "+" or
        // U+2212. A fixed amount gets the rupee sign and thousands commas, −0.4 rounds to "+0%",
        // and type "none" reads "Standard" whatever the value.
        QTest::newRow("percentage") << "percentage" << 10.0 << "+10%";
        QTest::newRow("half rounds up") << "percentage" << 12.5 << "+13%";
        QTest::newRow("fixed") << "fixed_amount" << 20.0 << "+₹20";
        QTest::newRow("fixed 49.5") << "fixed_amount" << 49.5 << "+₹50";
        QTest::newRow("negative") << "percentage" << -10.0 << "\u221210%";
        QTest::newRow("negative half away from zero") << "fixed_amount" << -2.5 << "\u2212₹3";
        QTest::newRow("negative thousands") << "fixed_amount" << -1000.0 << "\u2212₹1,000";
        QTest::newRow("thousands") << "fixed_amount" << 1500.0 << "+₹1,500";
        QTest::newRow("small negative is none") << "percentage" << -0.4 << "+0%";
        QTest::newRow("none") << "none" << 10.0 << "Standard";
    }
    void adjustmentLabels() {
        QFETCH(QString, type);
        QFETCH(double, value);
        PricingZone zone;
        zone.defaultAdjustmentType = type;
        zone.defaultAdjustmentValue = value;
        QTEST(zone.adjustmentLabel(), "label");
    }

    void draftEffectivePrice_data() {
        QTest::addColumn<bool>("hasVariations");
        QTest::addColumn<bool>("withVariations");
        QTest::addColumn<double>("expected");
        // Only when the flag is set and the list is not empty is the price taken from a variation:
        // S's 90, even though L has the lower sortOrder, so sortOrder does not pick the variation.
        // In every other case the plain price 120 is used.
        QTest::newRow("first variation") << true << true << 90.0;
        QTest::newRow("no variations flag") << false << true << 120.0;
        QTest::newRow("flag without variations") << true << false << 120.0;
    }
    void draftEffectivePrice() {
        QFETCH(bool, hasVariations);
        QFETCH(bool, withVariations);
        ManagedMenuItemDraft draft;
        draft.price = 120;
        draft.hasVariations = hasVariations;
        if (withVariations) {
            draft.variations = {MenuItemVariation{1, QStringLiteral("S"), 90, true, 4},
                                MenuItemVariation{2, QStringLiteral("L"), 150, true, 2}};
        }
        QTEST(draft.effectivePrice(), "expected");
        // The optimistic row carries the same price that effectivePrice returns.
        QCOMPARE(draft.toOptimisticMap(7).value("price").toDouble(), draft.effectivePrice());
    }

    void draftOptimisticRow() {
        ManagedMenuItemDraft draft;
        draft.name = QStringLiteral("Lassi");
        draft.slug = QStringLiteral("lassi");
        draft.categoryId = 3;
        draft.price = 60;
        draft.imagePath = QStringLiteral("https://img.example/lassi.png");
        draft.variations = {MenuItemVariation{std::nullopt, QStringLiteral("S"), 50, true, 9},
                            MenuItemVariation{4, QStringLiteral("L"), 70, false, 2}};
        draft.addons = {parse(R"({"id":2,"name":"Ice","price":5})")};

        // With no picked file the row uses imagePath. With no category name it gets the category
        // {"id":3,"name":"Uncategorized"}, a null variation type and no _offline_local_uuid key.
        QJsonObject row = draft.toOptimisticMap(7);
        QCOMPARE(row.value("id").toInteger(), qint64(7));
        QCOMPARE(row.value("image_path").toString(), *draft.imagePath);
        QCOMPARE(row.value("category").toObject(), parse(R"({"id":3,"name":"Uncategorized"})"));
        QCOMPARE(row.value("variation_type_id").type(), QJsonValue::Null);
        QVERIFY(!row.contains("_offline_local_uuid"));
        const QJsonArray variations = row.value("variations").toArray();
        // sort_order is renumbered by list position, so the given 9 and 2 become 0 and 1, and a
        // missing variation id is written as null.
        QCOMPARE(variations[0].toObject().value("sort_order").toInt(), 0);
        QCOMPARE(variations[1].toObject().value("sort_order").toInt(), 1);
        QCOMPARE(variations[0].toObject().value("id").type(), QJsonValue::Null);
        // Add-on objects are put into the row exactly as given.
        QCOMPARE(row.value("addons").toArray()[0].toObject(), draft.addons[0]);
        // The row is a menu item row too.
        const MenuItem asItem = MenuItem::fromJson(row);
        QCOMPARE(asItem.variations.size(), 2);

        // A picked file path takes the place of imagePath, and a category name replaces
        // "Uncategorized".
        draft.imageFilePath = QStringLiteral("/tmp/picked.png");
        draft.categoryName = QStringLiteral("Drinks");
        // Passing a uuid adds the _offline_local_uuid key; the negative id −5 is written as given.
        row = draft.toOptimisticMap(-5, QStringLiteral("uuid-1"));
        QCOMPARE(row.value("image_path").toString(), QStringLiteral("/tmp/picked.png"));
        QCOMPARE(row.value("category").toObject().value("name").toString(),
                 QStringLiteral("Drinks"));
        QCOMPARE(row.value("_offline_local_uuid").toString(), QStringLiteral("uuid-1"));
    }
};

VANDRELL_TEST_MAIN(TestCatalogueRecords)
#include "tst_catalogue_records.moc"
