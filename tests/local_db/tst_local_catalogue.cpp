/*
 * Tests the local catalogue repository against a seeded SQLite fixture: menu items priced for a
 * table's pricing zone, the point-of-sale and management item lists, saving and deleting items
 * with copied and resized pictures, and categories, variation types, pricing zones and tables.
 * Each test builds a fresh LocalDbFixture, seeds rows with insert() or repository calls, runs the
 * repository's asynchronous calls to completion through runTask, and checks the results through
 * the returned records or direct SQL via rows() and scalar(). The helpers in the anonymous
 * namespace build the shared menu, zone overrides, tables and item drafts that several tests
 * reuse.
 */
#include "features/manager/providers/managed_catalogue_service.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/offline_desktop/data/offline_local_files.h"
#include "local_db/local_db_fixture.h"
#include "platform/sql/sql_exception.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Category 1 "Mains" with "Thali" (200, a variation of 240, an add-on of 40), "Dal" (100) and
// an add-on-only "Raita"; zone 5 "Patio" (+25 %), zone 6 inactive.
void seedMenu(LocalDbFixture& f) {
    f.insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
    f.insert(QStringLiteral("menu_items"),
             {{"id", 10},
              {"name", "Thali"},
              {"base_price", 200},
              {"category_id", 1},
              {"has_variations", 1},
              {"sort_order", 1},
              {"variations_json", R"([{"id": 1, "name": "Large", "price": 240}])"},
              {"addons_json", R"([{"id": 30, "name": "Papad", "price": 40,
                                  "pivot": {"price_override": 45, "max_quantity": 2}}])"}});
    f.insert(
        QStringLiteral("menu_items"),
        {{"id", 11}, {"name", "dal"}, {"base_price", 100}, {"category_id", 1}, {"sort_order", 1}});
    f.insert(
        QStringLiteral("menu_items"),
        {{"id", 12}, {"name", "Raita"}, {"base_price", 30}, {"category_id", 1}, {"is_addon", 1}});
    f.insert(QStringLiteral("pricing_zones"), {{"id", 5},
                                               {"name", "Patio"},
                                               {"default_adjustment_type", "percentage"},
                                               {"default_adjustment_value", 25}});
    f.insert(QStringLiteral("pricing_zones"), {{"id", 6},
                                               {"name", "closed"},
                                               {"default_adjustment_type", "percentage"},
                                               {"default_adjustment_value", 50},
                                               {"is_active", 0}});
}

// Adds one per-item price rule for a zone; nothing stops a second rule for the same zone and item,
// which the zone-price test relies on.
void addOverride(LocalDbFixture& f, qint64 zone, qint64 item, const QString& type, double value) {
    f.insert(QStringLiteral("pricing_zone_item_prices"), {{"pricing_zone_id", zone},
                                                          {"menu_item_id", item},
                                                          {"adjustment_type", type},
                                                          {"adjustment_value", value}});
}

// Builds a bare table T1 for pricing. With no snapshot, the repository has to read the zone from
// the database; with one, the snapshot alone decides the prices.
RestaurantTable tableInZone(std::optional<qint64> zoneId,
                            std::optional<PricingZoneSnapshot> snapshot = std::nullopt) {
    RestaurantTable table;
    table.tableNumber = QStringLiteral("T1");
    table.pricingZoneId = zoneId;
    table.pricingZone = snapshot;
    return table;
}

// Finds an item by exact, case-sensitive name. When nothing matches it returns a shared
// default-constructed MenuItem, so a check on a missing item fails on its values instead of
// crashing. The result points into the list, so the list must outlive it.
const MenuItem& itemNamed(const QList<MenuItem>& items, const QString& name) {
    static const MenuItem none;
    for (const MenuItem& item : items) {
        if (item.name == name) {
            return item;
        }
    }
    return none;
}

// Drafts an item in category 1, so every test that saves one must first insert that category or
// the save fails on the category reference.
ManagedMenuItemDraft draft(const QString& name, double price) {
    ManagedMenuItemDraft d;
    d.name = name;
    d.price = price;
    d.categoryId = 1;
    return d;
}

} // namespace

// Tests run one per private slot, each on its own fixture, so no state carries from one test to
// the next.
class TestLocalCatalogue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the table's zone, an optional per-item rule for Thali (id 10), and the prices
    // expected for Thali, its Large variation, its Papad add-on and Dal. For example, zone 5 at
    // +25 % gives 200 to 250, 240 to 300, 40 to 50 and 100 to 125.
    void theMenuIsPricedForTheTablesZone_data() {
        QTest::addColumn<std::optional<qint64>>("zone");
        QTest::addColumn<QString>("overrideType");
        QTest::addColumn<double>("overrideValue");
        QTest::addColumn<double>("item");
        QTest::addColumn<double>("variation");
        QTest::addColumn<double>("addon");
        QTest::addColumn<double>("other");
        using Z = std::optional<qint64>;
        // With no zone, zone 0, a missing zone 99 or the inactive zone 6, every price stays at its
        // seeded value, and the inactive zone's manual rule is ignored too.
        QTest::newRow("no table zone") << Z() << "" << 0.0 << 200.0 << 240.0 << 40.0 << 100.0;
        QTest::newRow("zone id 0") << Z(0) << "" << 0.0 << 200.0 << 240.0 << 40.0 << 100.0;
        QTest::newRow("zone default +25%") << Z(5) << "" << 0.0 << 250.0 << 300.0 << 50.0 << 125.0;
        // A manual price replaces both the item price and the variation price with 180, while the
        // add-on and Dal still take the zone's +25 % (50 and 125).
        QTest::newRow("manual price")
            << Z(5) << "manual_price" << 180.0 << 180.0 << 180.0 << 50.0 << 125.0;
        // A fixed amount is added to the item and to each variation: 200 - 20 = 180 and 240 - 20 =
        // 220.
        QTest::newRow("fixed amount -20")
            << Z(5) << "fixed_amount" << -20.0 << 180.0 << 220.0 << 50.0 << 125.0;
        // A percentage rule replaces the zone's 25 %: 200 × 1.10 = 220 and 240 × 1.10 = 264.
        QTest::newRow("percentage override")
            << Z(5) << "percentage" << 10.0 << 220.0 << 264.0 << 50.0 << 125.0;
        // An unknown rule type leaves Thali and its variation unpriced by the zone, yet the add-on
        // and Dal still get the zone default.
        QTest::newRow("unknown override type")
            << Z(5) << "bogus" << 10.0 << 200.0 << 240.0 << 50.0 << 125.0;
        QTest::newRow("inactive zone")
            << Z(6) << "manual_price" << 1.0 << 200.0 << 240.0 << 40.0 << 100.0;
        QTest::newRow("missing zone") << Z(99) << "" << 0.0 << 200.0 << 240.0 << 40.0 << 100.0;
    }
    void theMenuIsPricedForTheTablesZone() {
        QFETCH(std::optional<qint64>, zone);
        QFETCH(QString, overrideType);
        QFETCH(double, overrideValue);
        QFETCH(double, item);
        QFETCH(double, variation);
        QFETCH(double, addon);
        QFETCH(double, other);
        LocalDbFixture f;
        seedMenu(f);
        // A rule is written only when the row names a type and a zone, so the empty-type rows test
        // the zone default alone.
        if (!overrideType.isEmpty() && zone) {
            addOverride(f, *zone, 10, overrideType, overrideValue);
        }
        // The table carries no snapshot: the zone is read from the database.
        const QList<MenuItem> items = runTask(f.repository.getMenuItems(tableInZone(zone)));
        // Two, not three: the add-on-only Raita is left off the point-of-sale menu.
        QCOMPARE(items.size(), 2);
        const MenuItem& thali = itemNamed(items, QStringLiteral("Thali"));
        QCOMPARE(thali.price, item);
        // first() assumes the seeded variation and add-on lists were parsed; an empty list would
        // abort the test here.
        QCOMPARE(thali.variations.first().price, variation);
        QCOMPARE(thali.addons.first().price, addon);
        // The add-on's own rules stay as they are.
        QCOMPARE(thali.addons.first().priceOverride, std::optional<double>(45));
        QCOMPARE(thali.addons.first().maxQuantity, 2);
        QCOMPARE(itemNamed(items, QStringLiteral("dal")).price, other);
    }

    // The snapshot says fixed_amount +5 while zone 5 in the database says +25 %, so Dal at 105
    // rather than 125 proves that the snapshot was used and the database was not read.
    void aSnapshotOnTheTableIsUsedAsItIs() {
        LocalDbFixture f;
        seedMenu(f);
        PricingZoneSnapshot snapshot;
        snapshot.id = 5;
        snapshot.isActive = true;
        snapshot.defaultAdjustmentType = QStringLiteral("fixed_amount");
        snapshot.defaultAdjustmentValue = 5;
        const QList<MenuItem> items = runTask(f.repository.getMenuItems(tableInZone(5, snapshot)));
        QCOMPARE(itemNamed(items, QStringLiteral("dal")).price, 105.0);
        // Marking the snapshot inactive is enough to drop the adjustment, even though zone 5 is
        // active in the database.
        snapshot.isActive = false;
        QCOMPARE(itemNamed(runTask(f.repository.getMenuItems(tableInZone(5, snapshot))),
                           QStringLiteral("dal"))
                     .price,
                 100.0);
    }

    void posMenuLeavesAddonOnlyItemsOutManagementListsThemAndBothSurviveADamagedRow() {
        LocalDbFixture f;
        seedMenu(f);
        // Broken carries JSON that is cut off and add-ons that are not JSON at all; loading the
        // list must still succeed.
        f.insert(QStringLiteral("menu_items"), {{"id", 13},
                                                {"name", "Broken"},
                                                {"base_price", 50},
                                                {"category_id", 1},
                                                {"sort_order", 2},
                                                {"variations_json", "[{\"name\": "},
                                                {"addons_json", "not json"}});
        // Odd's variations text parses, but its map has a number for a name and its second entry
        // is not a map.
        f.insert(QStringLiteral("menu_items"), {{"id", 14},
                                                {"name", "Odd"},
                                                {"base_price", 50},
                                                {"category_id", 1},
                                                {"sort_order", 3},
                                                {"variations_json", "[{\"name\": 5}, 3]"}});
        QStringList names;
        for (const MenuItem& item : runTask(f.repository.getMenuItems())) {
            names << item.name;
        }
        // dal and Thali share sort order 1 and are ordered by name without regard to case; Broken
        // (2) and Odd (3) follow, and Raita is absent.
        QCOMPARE(names, QStringList({"dal", "Thali", "Broken", "Odd"}));
        const QList<MenuItem> items = runTask(f.repository.getMenuItems());
        QVERIFY(itemNamed(items, QStringLiteral("Broken")).variations.isEmpty());
        // The point-of-sale list drops Odd's variations entirely, while the management list below
        // keeps the one map it holds.
        QVERIFY(itemNamed(items, QStringLiteral("Odd")).variations.isEmpty());

        const QList<QJsonObject> managed = runTask(f.repository.getManagedMenuItems());
        // Management lists the add-on-only item too, flagged, so that it can be found again.
        QCOMPARE(managed.size(), 5);
        // Raita, inserted with no sort order, comes first in the management list.
        QCOMPARE(managed.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("Raita"));
        QCOMPARE(managed.at(0).value(QStringLiteral("is_addon")).toBool(), true);
        QCOMPARE(managed.at(1).value(QStringLiteral("is_addon")).toBool(), false);
        const QJsonObject thali = managed.at(2);
        QCOMPARE(thali.value(QStringLiteral("name")).toString(), QStringLiteral("Thali"));
        // The management record takes its price from base_price and reports the missing
        // description as an empty string, with the category nested as an object.
        QCOMPARE(thali.value(QStringLiteral("price")).toDouble(), 200.0);
        QCOMPARE(thali.value(QStringLiteral("description")).toString(), QString());
        QCOMPARE(thali.value(QStringLiteral("category")).toObject(),
                 QJsonObject({{"id", 1}, {"name", "Mains"}}));
        QCOMPARE(thali.value(QStringLiteral("is_available")).toBool(), true);
        QCOMPARE(thali.value(QStringLiteral("has_variations")).toBool(), true);
        QCOMPARE(thali.value(QStringLiteral("variations")).toArray().size(), 1);
        QCOMPARE(thali.value(QStringLiteral("addons")).toArray().size(), 1);
        QVERIFY(managed.at(3).value(QStringLiteral("variations")).toArray().isEmpty());
        // A list text that is JSON but no list of maps gives the maps it holds.
        QCOMPARE(managed.at(4).value(QStringLiteral("variations")).toArray().size(), 1);
    }

    void savingItemsKeepsImportedAddonsAndOrder() {
        LocalDbFixture f;
        f.insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
        f.insert(QStringLiteral("categories"), {{"id", 2}, {"name", "Drinks"}});
        // The name is trimmed before it is stored, so " Tea " is saved as "Tea".
        runTask(f.repository.saveMenuItem(draft(QStringLiteral(" Tea "), 20)));
        ManagedMenuItemDraft sized = draft(QStringLiteral("Juice"), 999);
        // A slug that is only blanks is stored as NULL, the same as no slug.
        sized.slug = QStringLiteral("  ");
        sized.hasVariations = true;
        sized.variationTypeId = 4;
        MenuItemVariation small;
        small.name = QStringLiteral("Small");
        small.price = 120;
        small.sortOrder = 7;
        MenuItemVariation large = small;
        large.id = 3;
        large.name = QStringLiteral("Large");
        large.price = 160;
        large.isAvailable = false;
        sized.variations = {small, large};
        runTask(f.repository.saveMenuItem(sized));
        // New items get sort orders 1 and 2 in the order they are saved. Juice's base_price is
        // 120, the Small variation's price, not the 999 on the draft.
        QCOMPARE(f.rows(QStringLiteral("SELECT name, slug, base_price, sort_order, has_variations, "
                                       "variation_type_id FROM menu_items ORDER BY id")),
                 SqlRows({{{"name", "Tea"},
                           {"slug", QVariant()},
                           {"base_price", 20.0},
                           {"sort_order", qlonglong(1)},
                           {"has_variations", qlonglong(0)},
                           {"variation_type_id", QVariant()}},
                          {{"name", "Juice"},
                           {"slug", QVariant()},
                           {"base_price", 120.0},
                           {"sort_order", qlonglong(2)},
                           {"has_variations", qlonglong(1)},
                           {"variation_type_id", qlonglong(4)}}}));
        // Variations are stored as compact JSON with keys in alphabetical order; sort_order is
        // renumbered from each variation's position (0, 1), not from the 7 on the draft, and a new
        // variation's id is null.
        QCOMPARE(
            f.scalar(QStringLiteral("SELECT variations_json FROM menu_items WHERE name = 'Juice'"))
                .toString(),
            QStringLiteral(
                R"([{"id":null,"is_available":true,"name":"Small","price":120,"sort_order":0},)"
                R"({"id":3,"is_available":false,"name":"Large","price":160,"sort_order":1}])"));

        // An imported item's add-ons and place survive an edit.
        const QString addons = QStringLiteral(R"([{"id":-1001,"name":"Ice","price":5}])");
        // Sets add-ons and sort order by hand, standing in for an imported item, so the edit below
        // can be checked against them.
        runTask(f.db()->execute(
            QStringLiteral(
                "UPDATE menu_items SET addons_json = ?, sort_order = 9 WHERE name = 'Tea'"),
            {addons}));
        ManagedMenuItemDraft edit = draft(QStringLiteral("Masala Tea"), 25);
        edit.id =
            f.scalar(QStringLiteral("SELECT id FROM menu_items WHERE name = 'Tea'")).toLongLong();
        edit.categoryId = 2;
        edit.slug = QStringLiteral("masala-tea");
        // The add-ons on the draft are not written: the stored add-ons_json and sort order 9
        // survive, while name, slug, category and the add-on flag change.
        edit.addons = {QJsonObject{{"id", 1}, {"name", "ignored"}}};
        edit.isAddon = true;
        runTask(f.repository.saveMenuItem(edit));
        QCOMPARE(f.rows(QStringLiteral("SELECT name, slug, category_id, addons_json, sort_order, "
                                       "is_addon FROM menu_items WHERE id = ?"),
                        {*edit.id}),
                 SqlRows({{{"name", "Masala Tea"},
                           {"slug", "masala-tea"},
                           {"category_id", qlonglong(2)},
                           {"addons_json", addons},
                           {"sort_order", qlonglong(9)},
                           {"is_addon", qlonglong(1)}}}));
        // An add-on-only item leaves the point-of-sale menu; management still lists it.
        QCOMPARE(runTask(f.repository.getMenuItems()).size(), 1);
        // Now both items are in the management list, while only Juice remains on the point-of-sale
        // menu.
        QCOMPARE(runTask(f.repository.getManagedMenuItems()).size(), 2);

        // An item deleted meanwhile is reported, and nothing is written.
        runTask(f.repository.deleteMenuItem(*edit.id));
        // A save with an id that no longer exists throws a std::runtime_error with this message,
        // and the count of one row (Juice) shows that no new row was inserted in its place.
        try {
            runTask(f.repository.saveMenuItem(edit));
            QFAIL("saving a deleted item succeeded");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Menu item not found."));
        }
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM menu_items")).toInt(), 1);

        // A category that does not exist fails with the database's error.
        ManagedMenuItemDraft orphan = draft(QStringLiteral("Orphan"), 1);
        orphan.categoryId = 77;
        // Category 77 does not exist; the error surfaces as the SQL layer's exception rather than
        // as a catalogue message.
        QVERIFY_THROWS_EXCEPTION(SqlException, runTask(f.repository.saveMenuItem(orphan)));
    }

    void aPickedImageIsCopiedIntoTheMenuImageFolder() {
        LocalDbFixture f;
        f.insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
        // The upper-case extension checks that the copy keeps the picked file's extension exactly.
        const QString picked = f.dir.filePath(QStringLiteral("dish.JPG"));
        QImage dish(40, 30, QImage::Format_RGB32);
        dish.fill(Qt::darkGreen);
        QVERIFY(dish.save(picked, "JPEG"));
        ManagedMenuItemDraft withImage = draft(QStringLiteral("Dish"), 10);
        withImage.imageFilePath = picked;
        // A picked file wins over an existing image path: the stored path points at the copy, not
        // at this web address.
        withImage.imagePath = QStringLiteral("https://old.invalid/x.png");
        runTask(f.repository.saveMenuItem(withImage));
        const QString stored =
            f.scalar(QStringLiteral("SELECT image_path FROM menu_items")).toString();
        QCOMPARE(QFileInfo(stored).absolutePath(), offline_local::_offlineMenuImageDirectory());
        QVERIFY(stored.endsWith(QStringLiteral(".JPG")));
        QVERIFY(QFile::exists(stored));

        ManagedMenuItemDraft web = draft(QStringLiteral("Web"), 10);
        // A web address with no picked file is stored as given, trimmed of blanks.
        web.imagePath = QStringLiteral(" https://cdn.invalid/a.png ");
        runTask(f.repository.saveMenuItem(web));
        QCOMPARE(f.scalar(QStringLiteral("SELECT image_path FROM menu_items WHERE name = 'Web'")),
                 QVariant(QStringLiteral("https://cdn.invalid/a.png")));
    }

    // Pictures wider than 1200 pixels are scaled to 1200 wide, keeping their aspect ratio: 4000 ×
    // 3000 becomes 1200 × 900 and 2400 × 600 becomes 1200 × 300. A 16-bit PNG is scaled the same
    // way.
    void aPickedPictureIsStoredAtMost1200PixelsWide_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("pixels");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("phone photo")
            << "jpeg" << QSize(4000, 3000) << QImage::Format_RGB32 << QSize(1200, 900);
        QTest::newRow("wide PNG") << "png" << QSize(2400, 600) << QImage::Format_RGB32
                                  << QSize(1200, 300);
        QTest::newRow("16-bit PNG")
            << "png" << QSize(4000, 3000) << QImage::Format_RGBA64 << QSize(1200, 900);
        // Width already 1200: no scaling, and the copy must match the picked file byte for byte.
        QTest::newRow("narrow, copied as it is")
            << "jpeg" << QSize(1200, 4000) << QImage::Format_RGB32 << QSize(1200, 4000);
    }
    void aPickedPictureIsStoredAtMost1200PixelsWide() {
        QFETCH(QString, format);
        QFETCH(QSize, size);
        QFETCH(QImage::Format, pixels);
        QFETCH(QSize, stored);
        LocalDbFixture f;
        f.insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
        QImage image(size, pixels);
        image.fill(QColor(0x33, 0x66, 0x99));
        const QString picked = f.dir.filePath(QStringLiteral("picked.") + format);
        QVERIFY(image.save(picked, format.toLatin1()));
        const auto bytesOf = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // The picked file's bytes and modification time are recorded so the test can check
        // afterwards that saving neither rewrote nor touched it.
        const QByteArray before = bytesOf(picked);
        const QDateTime modified = QFileInfo(picked).lastModified();

        ManagedMenuItemDraft withImage = draft(QStringLiteral("Dish"), 10);
        withImage.imageFilePath = picked;
        runTask(f.repository.saveMenuItem(withImage));
        const QString copy =
            f.scalar(QStringLiteral("SELECT image_path FROM menu_items")).toString();
        QCOMPARE(QFileInfo(copy).absolutePath(), offline_local::_offlineMenuImageDirectory());
        QImageReader reader(copy);
        // The copy keeps the picked file's format, so a PNG stays a PNG after scaling.
        QCOMPARE(reader.format(), format.toLatin1());
        QCOMPARE(reader.size(), stored);
        QCOMPARE(bytesOf(picked), before);
        QCOMPARE(QFileInfo(picked).lastModified(), modified);
        // Only an unscaled picture is compared by bytes; a scaled one is re-encoded.
        if (stored == size) {
            QCOMPARE(bytesOf(copy), before);
        }
    }

    // The copies the program made of picked pictures go once no item refers to them: replaced by
    // a new pick, with their item, with their item's category, or when the save that made them
    // failed. A copy another item uses stays, and so does every file the operator picked.
    void theProgramsOwnCopiesGoOnceNoItemUsesThem() {
        LocalDbFixture f;
        f.insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
        f.insert(QStringLiteral("categories"), {{"id", 2}, {"name", "Drinks"}});
        // Writes a small PNG at the given path and returns that path; the save result is not
        // checked.
        const auto picture = [&f](const QString& path) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            image.save(path, "PNG");
            return path;
        };
        const QString first = picture(f.dir.filePath(QStringLiteral("first.png")));
        const QString second = picture(f.dir.filePath(QStringLiteral("second.png")));
        // Put by the operator into the program's folder and picked there: stored as it is.
        QDir().mkpath(offline_local::_offlineMenuImageDirectory());
        const QString theirs =
            picture(offline_local::_offlineMenuImageDirectory() + QStringLiteral("/board.png"));
        const auto imageOf = [&f](const QString& name) {
            return f
                .scalar(QStringLiteral("SELECT image_path FROM menu_items WHERE name = ?"), {name})
                .toString();
        };
        const auto idOf = [&f](const QString& name) {
            return f.scalar(QStringLiteral("SELECT id FROM menu_items WHERE name = ?"), {name})
                .toLongLong();
        };
        // Saves an item named name; an empty id inserts a new row, picked is a file to copy, and
        // stored is the image path already on the item.
        const auto save = [&f](const QString& name, std::optional<qint64> id, qint64 category,
                               std::optional<QString> picked, std::optional<QString> stored) {
            ManagedMenuItemDraft d = draft(name, 10);
            d.id = id;
            d.categoryId = category;
            d.imageFilePath = picked;
            d.imagePath = stored;
            runTask(f.repository.saveMenuItem(d));
        };

        save(QStringLiteral("Dal"), std::nullopt, 1, first, std::nullopt);
        const QString dalFirst = imageOf(QStringLiteral("Dal"));
        // Picked again: the first copy goes.
        save(QStringLiteral("Dal"), idOf(QStringLiteral("Dal")), 1, second, dalFirst);
        const QString dalSecond = imageOf(QStringLiteral("Dal"));
        QVERIFY(QFile::exists(dalSecond));
        QVERIFY(!QFile::exists(dalFirst));
        // Saved without a new pick: the copy stays.
        save(QStringLiteral("Dal"), idOf(QStringLiteral("Dal")), 1, std::nullopt, dalSecond);
        QVERIFY(QFile::exists(dalSecond));
        // Another item showing the same copy keeps it when Dal goes.
        save(QStringLiteral("Dal Fry"), std::nullopt, 1, std::nullopt, dalSecond);
        QCOMPARE(imageOf(QStringLiteral("Dal Fry")), dalSecond);
        runTask(f.repository.deleteMenuItem(idOf(QStringLiteral("Dal"))));
        QVERIFY(QFile::exists(dalSecond));
        runTask(f.repository.deleteMenuItem(idOf(QStringLiteral("Dal Fry"))));
        QVERIFY(!QFile::exists(dalSecond));

        // With its category.
        save(QStringLiteral("Lassi"), std::nullopt, 2, first, std::nullopt);
        const QString lassi = imageOf(QStringLiteral("Lassi"));
        QVERIFY(QFile::exists(lassi));
        // Deleting the category deletes Lassi with it, and Lassi's copy goes too.
        runTask(f.repository.deleteCategory(2));
        QVERIFY(!QFile::exists(lassi));

        // A failed save leaves nothing behind.
        const QStringList before =
            QDir(offline_local::_offlineMenuImageDirectory()).entryList(QDir::Files);
        QVERIFY_THROWS_EXCEPTION(
            SqlException, save(QStringLiteral("Orphan"), std::nullopt, 77, first, std::nullopt));
        QCOMPARE(QDir(offline_local::_offlineMenuImageDirectory()).entryList(QDir::Files), before);

        // Files the operator chose are never removed: theirs in the program's folder, and one an
        // older version stored as it was picked.
        save(QStringLiteral("Board"), std::nullopt, 1, theirs, std::nullopt);
        QCOMPARE(imageOf(QStringLiteral("Board")), theirs);
        save(QStringLiteral("Old"), std::nullopt, 1, std::nullopt, std::nullopt);
        // The path is written directly to stand in for an item whose picked file was stored
        // without copying; deleting that item must leave the file in place.
        runTask(f.db()->execute(QStringLiteral("UPDATE menu_items SET image_path = ? WHERE id = ?"),
                                {second, idOf(QStringLiteral("Old"))}));
        runTask(f.repository.deleteMenuItem(idOf(QStringLiteral("Board"))));
        runTask(f.repository.deleteMenuItem(idOf(QStringLiteral("Old"))));
        for (const QString& path : {first, second, theirs}) {
            QVERIFY2(QFile::exists(path), qPrintable(path));
        }
    }

    void categoriesAreListedInOrderAndDeletedWithTheirItems() {
        LocalDbFixture f;
        // Name and slug are trimmed; a slug of only blanks is stored as null.
        runTask(f.repository.createCategory(QJsonObject{{"name", " Starters "}, {"slug", "   "}}));
        runTask(f.repository.createCategory(QJsonObject{{"name", "beverages"}, {"slug", " bev "}}));
        // With no name, the category is saved with an empty name, not refused.
        runTask(f.repository.createCategory(QJsonObject{{"slug", "x"}}));
        // Ids follow creation order, and the management list shows the stored, trimmed values.
        QCOMPARE(runTask(f.repository.getManagedCategories()),
                 QList<QJsonObject>({{{"id", 1}, {"name", "Starters"}, {"slug", QJsonValue()}},
                                     {{"id", 2}, {"name", "beverages"}, {"slug", "bev"}},
                                     {{"id", 3}, {"name", ""}, {"slug", "x"}}}));
        // Updating with only a name leaves the slug as it was (null here).
        runTask(f.repository.updateCategory(1, QJsonObject{{"name", "Appetisers"}}));
        // Same sort order: the name decides, without regard to case.
        runTask(f.db()->execute(QStringLiteral("UPDATE categories SET sort_order = 1")));
        const QList<Category> categories = runTask(f.repository.getCategories());
        QCOMPARE(categories.size(), 3);
        // With every sort order equal, the empty name sorts first, then Appetisers before
        // beverages.
        QCOMPARE(categories.at(0).name, QString());
        QCOMPARE(categories.at(1).name, QStringLiteral("Appetisers"));
        QCOMPARE(categories.at(1).slug, std::nullopt);
        QCOMPARE(categories.at(2).name, QStringLiteral("beverages"));

        f.insert(QStringLiteral("menu_items"),
                 {{"name", "Soup"}, {"base_price", 1}, {"category_id", 1}});
        // Deleting a category deletes its items as well: Soup is gone and the count falls to zero.
        runTask(f.repository.deleteCategory(1));
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM menu_items")).toInt(), 0);
    }

    void variationTypesAreUniqueAndSorted() {
        LocalDbFixture f;
        // Stored trimmed as "size", so the later plain "size" counts as a duplicate.
        runTask(f.repository.createVariationType(QStringLiteral(" size ")));
        runTask(f.repository.createVariationType(QStringLiteral("Crust")));
        // Same letters in the same case: refused in the operator's words.
        try {
            // The refusal is a CatalogueRequestError whose message quotes the name as the operator
            // typed it.
            runTask(f.repository.createVariationType(QStringLiteral("size")));
            QFAIL("a second \"size\" was accepted");
        } catch (const CatalogueRequestError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("A variation type named \"size\" already exists."));
        }
        // Types are listed by name, not by id: Crust (2) before size (1).
        QCOMPARE(
            runTask(f.repository.getVariationTypes()),
            QList<QJsonObject>({{{"id", 2}, {"name", "Crust"}}, {{"id", 1}, {"name", "size"}}}));
    }

    void pricingZonesAreWrittenAndDeletedWithTheirOverrides() {
        LocalDbFixture f;
        seedMenu(f);
        // The default adjustment value is sent as the string "12.5"; creating the zone must accept
        // it.
        runTask(f.repository.createPricingZone(QJsonObject{
            {"name", " Rooftop "}, {"description", "  "}, {"default_adjustment_value", "12.5"}}));
        const qint64 rooftop =
            f.scalar(QStringLiteral("SELECT id FROM pricing_zones WHERE name = 'Rooftop'"))
                .toLongLong();
        // The zone is deactivated directly in SQL, so the update below can be shown to leave
        // is_active alone.
        runTask(f.db()->execute(
            QStringLiteral("UPDATE pricing_zones SET is_active = 0 WHERE id = ?"), {rooftop}));
        runTask(f.repository.updatePricingZone(
            rooftop, QJsonObject{{"name", "Rooftop"},
                                 {"description", " view "},
                                 {"default_adjustment_type", "fixed_amount"},
                                 {"default_adjustment_value", 15}}));
        const QList<PricingZone> zones = runTask(f.repository.getPricingZones());
        QStringList names;
        for (const PricingZone& zone : zones) {
            names << zone.name;
        }
        // Zones are listed by name without regard to case: closed, then Patio, then Rooftop. Plain
        // case-sensitive order would have put closed last.
        QCOMPARE(names, QStringList({"closed", "Patio", "Rooftop"}));
        const PricingZone roof = zones.at(2);
        // The update trims the description, so " view " is stored as "view".
        QCOMPARE(roof.description, std::optional<QString>(QStringLiteral("view")));
        QCOMPARE(roof.defaultAdjustmentType, QStringLiteral("fixed_amount"));
        QCOMPARE(roof.defaultAdjustmentValue, 15.0);
        QCOMPARE(roof.isActive, false); // an update leaves the flag alone
        QCOMPARE(zones.at(0).isActive, false);

        // Two rules for item 10 in zone 5: the map holds one entry per item, and the value
        // returned is the second, the manual price of 99.
        addOverride(f, 5, 10, QStringLiteral("percentage"), 1);
        addOverride(f, 5, 10, QStringLiteral("manual_price"), 99);
        addOverride(f, 5, 11, QStringLiteral("fixed_amount"), 3);
        const QMap<qint64, PricingZoneItemPrice> prices =
            runTask(f.repository.getPricingZoneItemPrices(5));
        QCOMPARE(prices.keys(), QList<qint64>({10, 11}));
        QCOMPARE(prices.value(10).adjustmentType, QStringLiteral("manual_price"));
        QCOMPARE(prices.value(10).adjustmentValue, 99.0);

        const std::optional<PricingZoneSnapshot> snapshot =
            runTask(f.repository.getPricingZoneSnapshot(5));
        QVERIFY(snapshot);
        QCOMPARE(snapshot->name, std::optional<QString>(QStringLiteral("Patio")));
        QVERIFY(snapshot->isActive);
        QCOMPARE(snapshot->defaultAdjustmentValue, 25.0);
        // An unknown zone id gives no snapshot rather than an error.
        QCOMPARE(runTask(f.repository.getPricingZoneSnapshot(404)), std::nullopt);

        runTask(
            f.repository.createTable(QJsonObject{{"table_number", "T1"}, {"pricing_zone_id", 5}}));
        // Deleting zone 5 removes its per-item rules and clears the zone from table T1, leaving
        // neither an id nor a snapshot on it.
        runTask(f.repository.deletePricingZone(5));
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM pricing_zone_item_prices")).toInt(),
                 0);
        const RestaurantTable table = runTask(f.repository.getTables()).first();
        QCOMPARE(table.pricingZoneId, std::nullopt);
        QCOMPARE(table.pricingZone, std::nullopt);
    }

    void tablesAreReadAsRecords() {
        LocalDbFixture f;
        seedMenu(f);
        // Only number, capacity, zone id and zone label are given, so shape and the active order
        // total show the defaults the repository supplies.
        runTask(f.repository.createTable(QJsonObject{
            {"table_number", "T4"}, {"capacity", 6}, {"pricing_zone_id", 5}, {"zone", "Garden"}}));
        const QList<RestaurantTable> tables = runTask(f.repository.getTables());
        QCOMPARE(tables.size(), 1);
        const RestaurantTable t4 = tables.first();
        QCOMPARE(t4.tableNumber, QStringLiteral("T4"));
        QCOMPARE(t4.capacity, 6);
        QCOMPARE(t4.shape, QStringLiteral("square"));
        QCOMPARE(t4.zone, std::optional<QString>(QStringLiteral("Garden")));
        QCOMPARE(t4.activeOrderTotal, std::nullopt);
        // The table record arrives with zone 5's snapshot already attached (+25 %), which prices
        // Dal at 100 × 1.25 = 125 below.
        QVERIFY(t4.pricingZone);
        QCOMPARE(t4.pricingZone->defaultAdjustmentValue, 25.0);
        // The record prices the menu without another zone read.
        QCOMPARE(itemNamed(runTask(f.repository.getMenuItems(t4)), QStringLiteral("dal")).price,
                 125.0);
    }
};

VANDRELL_TEST_MAIN(TestLocalCatalogue)
#include "tst_local_catalogue.moc"
