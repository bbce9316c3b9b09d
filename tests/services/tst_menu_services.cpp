// The menu, table and pricing zone services against a loopback backend and a real store: the
// zero-price retry, zone re-pricing, cache fallbacks and offline zone writes.
#include "core/network/transport_failure.h"
#include "core/storage/offline_keys.h"
#include "features/admin/providers/pricing_zones_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/offline_pos_cache_provider.h"
#include "services/service_fixture.h"
#include "support/test_environment.h"

#include <QApplication>

using namespace std::chrono_literals;

namespace {
// Dish 10 (with a variation and an add-on), dish 11, and dish 12 when `zeroDish` is set.
QByteArray menuJson(bool zeroDish, double scale = 1) {
    // scale multiplies only the dish and variation prices; the add-on's 20 and its override 15
    // stay fixed. Items are joined by hand, so the optional dish starts with its own comma.
    QByteArray items =
        R"({"id":10,"name":"Thali","price":)" + QByteArray::number(100 * scale) +
        R"(,"category_id":5,"variations":[{"id":1,"name":"Large","price":)" +
        QByteArray::number(120 * scale) +
        R"(}],"addons":[{"id":30,"name":"Ghee","price":20,"pivot":{"price_override":15}}]},)"
        R"({"id":11,"name":"Tea","price":)" +
        QByteArray::number(50 * scale) + R"(,"category_id":6})";
    if (zeroDish) {
        items += R"(,{"id":12,"name":"Special","price":0,"category_id":5})";
    }
    return R"({"success":true,"data":[)" + items + "]}";
}

// Table 7 sits in zone 2 with a 10 percent default adjustment. active sets whether that zone is
// active, which decides whether zone pricing is applied.
RestaurantTable zonedTable(bool active = true) {
    RestaurantTable table;
    table.id = 7;
    table.tableNumber = QStringLiteral("T7");
    PricingZoneSnapshot zone;
    zone.id = 2;
    zone.isActive = active;
    zone.defaultAdjustmentType = QStringLiteral("percentage");
    zone.defaultAdjustmentValue = 10;
    table.pricingZone = zone;
    return table;
}

// Maps item id to price; a repeated id keeps the last price.
QMap<qint64, double> prices(const QList<MenuItem>& items) {
    QMap<qint64, double> map;
    for (const MenuItem& item : items) {
        map.insert(item.id, item.price);
    }
    return map;
}
} // namespace

class MenuServicesTest : public QObject {
    Q_OBJECT

    ServiceFixture f;

    std::shared_ptr<MenuService> menu() { return f.container->read(menuServiceProvider); }
    std::shared_ptr<TableService> tables() { return f.container->read(tableServiceProvider); }
    std::shared_ptr<PricingZonesService> zones() {
        return f.container->read(pricingZonesServiceProvider);
    }
    std::shared_ptr<OfflinePosCacheService> posCache() {
        return f.container->read(offlinePosCacheServiceProvider);
    }
    // Separates table-scoped menu fetches from plain ones by whether the query has a table_id
    // item.
    int menuRequests(bool withTable) {
        int count = 0;
        for (const RecordedRequest& r : f.requests("GET", "/menu-items")) {
            count += r.query().hasQueryItem(QStringLiteral("table_id")) == withTable ? 1 : 0;
        }
        return count;
    }

private Q_SLOTS:
    void init() {
        f.start();
        f.signIn();
    }
    void cleanup() { f.stop(); }

    void zeroPricesAreAskedTwiceThenPricedFromTheZone() {
        // A table-scoped answer always includes dish 12 at price 0, while a plain answer does not.
        f.server->on("GET", "/api/menu-items", [](const RecordedRequest& r) {
            return ScriptedResponse::json(200, menuJson(r.query().hasQueryItem("table_id")));
        });
        f.answer(
            "GET", "/pricing-zones/2/items",
            R"({"success":true,"data":{"11":{"adjustment_type":"manual_price","adjustment_value":40}}})");
        // Both table-scoped answers carry the suspicious zero price, so the service asks twice
        // with table_id and then once without it. It then prices the base menu itself from zone 2.
        const QList<MenuItem> items = runTask(menu()->fetchMenuItems(zonedTable()));
        QCOMPARE(menuRequests(true), 2);
        QCOMPARE(menuRequests(false), 1);
        QCOMPARE(f.requests("GET", "/menu-items").first().query().queryItemValue("per_page"),
                 QStringLiteral("-1"));
        // Worked through zone 2: 100 plus 10 percent is 110, the variation's 120 becomes 132, and
        // the add-on's 20 becomes 22 while its override 15 is kept. Dish 11's manual_price of 40
        // replaces its 50.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].price, 110.0); // zone prices are whole paise
        QCOMPARE(items[0].variations.first().price, 132.0);
        QCOMPARE(items[0].addons.first().price, 22.0);
        QCOMPARE(items[0].addons.first().priceOverride, std::optional<double>(15));
        QCOMPARE(items[1].price, 40.0); // its own override wins
        // The zone-priced result is what gets cached for table 7.
        QCOMPARE(runTask(posCache()->getCachedMenuItems(7)), std::optional<QList<MenuItem>>(items));
    }

    // A zero price on an add-on or on an unavailable dish is not treated as suspicious, so one
    // request is enough and all three rows are returned.
    void onlyAddonsOrUnavailableDishesAtZeroAreAccepted() {
        f.answer(
            "GET", "/menu-items",
            R"({"success":true,"data":[{"id":1,"name":"Ghee","price":0,"is_addon":true},)"
            R"({"id":2,"name":"Off","price":0,"is_available":false},{"id":3,"name":"Tea","price":5}]})");
        QCOMPARE(runTask(menu()->fetchMenuItems(zonedTable())).size(), 3);
        QCOMPARE(f.requests("GET", "/menu-items").size(), 1);
    }

    // With the zone inactive, the suspicious answer is still retried, three requests in all. The
    // prices come back unchanged, dish 12 at 0 included, and the zone's item prices are never
    // requested.
    void aSuspiciousMenuWithAnInactiveZoneIsNotPriced() {
        f.answer("GET", "/menu-items", menuJson(true));
        const QList<MenuItem> items = runTask(menu()->fetchMenuItems(zonedTable(false)));
        QCOMPARE(f.requests("GET", "/menu-items").size(), 3);
        QCOMPARE(prices(items), (QMap<qint64, double>{{10, 100}, {11, 50}, {12, 0}}));
        QVERIFY(f.requests("GET", "/pricing-zones/2/items").isEmpty());
    }

    void withoutTheBackendTheCacheAnswers() {
        f.stop();
        f.start(closedPortUrl());
        f.signIn();
        // The menu cached under 0 answers the plain fetch and also the zoned table, because that
        // table has no copy of its own yet.
        runTask(posCache()->cacheMenuItems(
            {MenuItem::fromJson(jsonObject(R"({"id":1,"name":"Base","price":100})"))}, 0));
        // Only the base menu: priced for the table's zone (no cached overrides: the default).
        QCOMPARE(prices(runTask(menu()->fetchMenuItems(zonedTable()))),
                 (QMap<qint64, double>{{1, 110.0}}));
        QCOMPARE(prices(runTask(menu()->fetchMenuItems(std::nullopt))),
                 (QMap<qint64, double>{{1, 100}}));
        // The table's own copy is returned as stored.
        runTask(posCache()->cacheMenuItems(
            {MenuItem::fromJson(jsonObject(R"({"id":1,"name":"Base","price":123})"))}, 7));
        QCOMPARE(prices(runTask(menu()->fetchMenuItems(zonedTable()))),
                 (QMap<qint64, double>{{1, 123}}));
    }

    // With neither a backend nor a cached menu, the provider's future throws a message starting
    // "Failed to fetch menu items: ". The provider is then left holding that error.
    void withoutBackendOrCacheTheMenuFails() {
        f.stop();
        f.start(closedPortUrl());
        f.signIn();
        try {
            runTask(allMenuItemsProvider.future(*f.container));
            QFAIL("the menu loaded");
        } catch (const std::exception& error) {
            QVERIFY(QString::fromUtf8(error.what())
                        .startsWith(QStringLiteral("Failed to fetch menu items: ")));
        }
        QVERIFY(f.container->read(allMenuItemsProvider).hasError());
    }

    // Mend: a refused menu answer falls back to the cached menu and does not replace it.
    void aRefusedMenuKeepsTheCachedOne() {
        f.answerOnce("GET", "/menu-items", menuJson(false));
        QCOMPARE(runTask(menu()->fetchMenuItems(std::nullopt)).size(), 2);
        // The refusal's empty data does not overwrite the two cached dishes, as the fallback copy
        // still holds them afterwards.
        f.answer("GET", "/menu-items", R"({"success":false,"data":[]})");
        QCOMPARE(runTask(menu()->fetchMenuItems(std::nullopt)).size(), 2);
        QCOMPARE(runTask(posCache()->getFallbackCachedMenuItems())->size(), 2);
    }

    // A selected table with id 0 is treated as no table. The fetch carries no table_id, and the
    // menu is cached under 0.
    void menuProviders() {
        f.answer("GET", "/menu-items", menuJson(false));
        RestaurantTable unsaved;
        unsaved.id = 0;
        selectedTableProvider.set(*f.container, unsaved);
        QCOMPARE(runTask(allMenuItemsProvider.future(*f.container)).size(), 2);
        QCOMPARE(menuRequests(false), 1);
        QVERIFY(runTask(posCache()->getCachedMenuItems(0)));

        QCOMPARE(f.container->read(menuItemsProvider).value().size(), 2);
        // Selecting category 5 leaves only dish 10, because dish 11 is in category 6.
        selectedCategoryIdProvider.set(*f.container, 5);
        const AsyncValue<QList<MenuItem>> filtered = f.container->read(menuItemsProvider);
        QCOMPARE(filtered.value().size(), 1);
        QCOMPARE(filtered.value().first().id, 10);
        // While the menu reloads, the filtered list shows loading.
        f.container->invalidate(allMenuItemsProvider);
        QVERIFY(f.container->read(menuItemsProvider).isLoading());
        // The reload is awaited here so it does not keep running after the test's checks.
        runTask(allMenuItemsProvider.future(*f.container));
    }

    void tablesAnswerForms() {
        f.answerOnce(
            "GET", "/tables",
            R"({"success":true,"data":{"tables":{"data":[{"id":"12","table_number":5},"x"]}}})");
        f.answerOnce("GET", "/tables", R"({"success":false})");
        f.answerOnce("GET", "/tables", R"({"success":true,"data":{}})");
        // The three one-time answers are used in order. The first yields one table: the string id
        // "12" is read as 12, the number 5 becomes the text "5", and the entry "x" is skipped.
        const QList<RestaurantTable> read = runTask(tables()->fetchTables());
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().id, 12);
        QCOMPARE(read.first().tableNumber, QStringLiteral("5"));
        QCOMPARE(runTask(posCache()->getCachedTables())->size(), 1);
        // A refusal is an empty list and leaves the cache alone.
        QVERIFY(runTask(tables()->fetchTables()).isEmpty());
        QCOMPARE(runTask(posCache()->getCachedTables())->size(), 1);
        // An answer without "tables" falls back to the cache.
        QCOMPARE(runTask(tables()->fetchTables()).size(), 1);
    }

    // With no backend and no cached tables, fetching tables throws "Failed to fetch tables: ...".
    // Categories are then served from a category cache filled directly.
    void withoutBackendOrCacheTablesFail() {
        f.stop();
        f.start(closedPortUrl());
        f.signIn();
        try {
            runTask(tables()->fetchTables());
            QFAIL("tables loaded");
        } catch (const std::exception& error) {
            QVERIFY(QString::fromUtf8(error.what())
                        .startsWith(QStringLiteral("Failed to fetch tables: ")));
        }
        runTask(posCache()->cacheCategories({Category{3, QStringLiteral("Soups"), std::nullopt}}));
        QCOMPARE(runTask(menu()->fetchCategories()).first().name, QStringLiteral("Soups"));
    }

    // The first answer lists one category whose slug is null; the second refuses. The refusal
    // gives an empty list but leaves the cached copy in place.
    void categories() {
        f.answerOnce("GET", "/categories",
                     R"({"success":true,"data":[{"id":1,"name":"Mains","slug":null}]})");
        f.answerOnce("GET", "/categories", R"({"success":false})");
        QCOMPARE(runTask(menu()->fetchCategories()).size(), 1);
        QCOMPARE(f.requests("GET", "/categories").first().query().queryItemValue("per_page"),
                 QStringLiteral("-1"));
        QVERIFY(runTask(menu()->fetchCategories()).isEmpty());
        QCOMPARE(runTask(posCache()->getCachedCategories())->size(), 1);
    }

    void zoneItemOverrides() {
        // Entries are keyed by numeric item id. The "abc" key and the text value are dropped, an
        // entry's own menu_item_id wins over its key (16 becomes 18), and a missing adjustment
        // type becomes "percentage".
        QCOMPARE(PricingZonesService::_decodePricingZoneItemPrices(
                     jsonObject(R"({"12":{"adjustment_type":"fixed_amount","adjustment_value":5},)"
                                R"("abc":{"adjustment_value":1},"15":"text",)"
                                R"("16":{"menu_item_id":18,"adjustment_value":2}})"),
                     2),
                 (ZoneItemPrices{{12, PricingZoneItemPrice{12, QStringLiteral("fixed_amount"), 5}},
                                 {18, PricingZoneItemPrice{18, QStringLiteral("percentage"), 2}}}));
        // Data that is a list decodes to nothing, and an empty object is stored under the zone's
        // items key.
        f.answer("GET", "/pricing-zones/2/items", R"({"success":true,"data":[1,2]})");
        QVERIFY(runTask(zones()->getZoneItemPrices(2)).isEmpty());
        QCOMPARE(*f.cached(PricingZonesService::pricingZoneItemsResourceKey(2)),
                 QJsonValue(QJsonObject()));
    }

    void zonesWrittenWithoutNetwork() {
        f.answer(
            "GET", "/pricing-zones",
            R"({"success":true,"data":{"data":[{"id":2,"name":"Patio","is_active":false},7]}})");
        // The online listing skips the non-object entry 7.
        QCOMPARE(runTask(zones()->getZones()).size(), 1);
        f.stop();
        f.start(closedPortUrl());
        f.signIn();
        f.putCached(
            OfflineResourceKeys::pricingZones,
            jsonArray(
                R"([{"id":2,"name":"Patio","is_active":false,"default_adjustment_type":"none"}])"));
        // Offline, a created zone gets a negative id, is active unless the body says otherwise,
        // and goes at the front of the cached list. An update merges only the fields in its body.
        runTask(zones()->createZone(jsonObject(
            R"({"name":"Roof","default_adjustment_type":"percentage","default_adjustment_value":5})")));
        runTask(zones()->updateZone(2, jsonObject(R"({"name":"Garden"})")));
        const QList<PricingZone> listed = runTask(zones()->getZones());
        QCOMPARE(listed.size(), 2);
        QVERIFY(listed[0].id < 0);
        QCOMPARE(listed[0].name, QStringLiteral("Roof"));
        QVERIFY(listed[0].isActive);
        QCOMPARE(listed[1].name, QStringLiteral("Garden"));
        QVERIFY(!listed[1].isActive); // the body did not carry it
        const QJsonObject created =
            f.cached(OfflineResourceKeys::pricingZones)->toArray().first().toObject();
        QCOMPARE(created.value(QStringLiteral("_offline_local_uuid")).toString(),
                 f.mutations().first().localUuid);
        // Deleting backend zone 2 is queued as a third mutation: the create, the update and the
        // DELETE.
        runTask(zones()->deleteZone(2));
        QCOMPARE(runTask(zones()->getZones()).size(), 1);
        QCOMPARE(f.mutations().size(), 3);
        QCOMPARE(f.mutations().last().method, QStringLiteral("DELETE"));
        QCOMPARE(f.mutations().last().requestPath, QStringLiteral("/pricing-zones/2"));
    }

    void refusedZoneWrites() {
        f.answer("POST", "/pricing-zones", R"({"success":false,"message":"Name taken"})");
        f.answer("PUT", "/pricing-zones/2", R"({"success":false})");
        f.answer("DELETE", "/pricing-zones/2", "{}", 500);
        // Refused writes throw std::runtime_error carrying the server's message, or a fixed text
        // when there is none. A 500 status on delete throws TransportFailure instead. None of
        // these are queued.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runTask(zones()->createZone(jsonObject(R"({"name":"A"})"))));
        try {
            runTask(zones()->updateZone(2, jsonObject(R"({"name":"A"})")));
            QFAIL("the update passed");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Failed to update zone"));
        }
        try {
            runTask(zones()->createZone(jsonObject(R"({"name":"A"})")));
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Name taken"));
        }
        QVERIFY_THROWS_EXCEPTION(TransportFailure, runTask(zones()->deleteZone(2)));
        QVERIFY(f.mutations().isEmpty());
    }
};

VANDRELL_TEST_MAIN(MenuServicesTest)
#include "tst_menu_services.moc"
