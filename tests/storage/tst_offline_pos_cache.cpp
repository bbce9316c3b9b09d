/*
 * Checks the offline POS cache service against a real offline order store. Each test gets a fresh
 * provider container with its own database file and image directory. Each test drives the service
 * through runTask, then reads the raw stored JSON back by branch and key, bypassing the service's
 * decoding. cleanup closes the store while the container still owns it, then drops the service and
 * the container.
 */
#include "core/network/download_cache_provider.h"
#include "core/storage/offline_order_store.h"
#include "core/utils/json_parse_error.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/offline_pos_cache_provider.h"
#include "support/loopback_http_server.h"
#include "support/offline_test_setup.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

// Fills most scalar fields with non-default values, so a round-trip comparison notices a dropped
// field; zone and pricing zone stay unset.
RestaurantTable table(qint64 id) {
    RestaurantTable t;
    t.id = id;
    t.tableNumber = QStringLiteral("T%1").arg(id);
    t.capacity = 4;
    t.status = QStringLiteral("Occupied");
    t.positionX = 12.5;
    t.positionY = 40;
    t.width = 100;
    t.height = 60;
    t.shape = QStringLiteral("circle");
    t.activeOrderTotal = 250.75;
    return t;
}

// The image path defaults to none, so an item built without one gives the image cache nothing to
// fetch.
MenuItem menuItem(qint64 id, std::optional<QString> image = std::nullopt) {
    MenuItem item;
    item.id = id;
    item.name = QStringLiteral("Item %1").arg(id);
    item.price = 120.5;
    item.categoryId = 3;
    item.imagePath = std::move(image);
    return item;
}

// Only the id is set, because branch scoping reads nothing else from the branch.
void setBranch(ProviderContainer& container, int id) {
    Branch branch;
    branch.id = id;
    currentBranchProvider.set(container, branch);
}

} // namespace

class TestOfflinePosCache : public QObject {
    Q_OBJECT

private:
    // One temporary directory serves every test in the class; the _files counter gives each test
    // its own database file and image folder, so no state crosses between tests.
    QTemporaryDir _dir;
    int _files = 0;
    std::unique_ptr<ProviderContainer> _container;
    std::shared_ptr<OfflinePosCacheService> _cache;

    std::shared_ptr<OfflineOrderStore> store() {
        return _container->read(offlineOrderStoreProvider);
    }
    // Returns the stored payload text exactly as written, or nullopt when the store has no row for
    // that branch and key.
    std::optional<QString> stored(qint64 branch, const QString& key) {
        const auto row = runTask(store()->getCachedBranchResource(branch, key));
        return row ? std::optional<QString>(row->payloadJson) : std::nullopt;
    }

private Q_SLOTS:
    void init() {
        ++_files;
        std::vector<Override> overrides =
            offlineTestOverrides(_dir.filePath(QStringLiteral("pos%1.db").arg(_files)));
        const QString images = _dir.filePath(QStringLiteral("images%1").arg(_files));
        // Downloads go into this test's own image folder with no proxy, so requests reach the
        // loopback server directly.
        overrides.push_back(downloadCacheProvider.overrideWith([images](Ref) {
            return std::make_shared<DownloadCache>(images, QNetworkProxy(QNetworkProxy::NoProxy));
        }));
        _container = std::make_unique<ProviderContainer>(std::move(overrides));
        _cache = _container->read(offlinePosCacheServiceProvider);
    }
    void cleanup() {
        runTask(store()->close());
        _cache.reset();
        _container.reset();
    }

    // Without auth state, the write stores nothing, and a row placed straight into the store is
    // still not returned by the service.
    void withoutAUserNothingIsWrittenOrRead() {
        runTask(_cache->cacheTables({table(1)}));
        QVERIFY(!stored(1, "tables"));
        runTask(store()->cacheBranchResource(1, "[]", "tables"));
        QVERIFY(!runTask(_cache->getCachedTables()));
    }

    void keysAndBranches() {
        authStateProvider.set(*_container, offlineTestUser());
        runTask(_cache->cacheMenuItems({menuItem(1)}, std::nullopt));
        QVERIFY(stored(1, "menu_items:0")); // no branch set: branch 1
        // A nullopt category and category 0 share the key menu_items:0, so this write replaces
        // item 1, and the fallback read then returns item 2.
        runTask(_cache->cacheMenuItems({menuItem(2)}, 0));
        QCOMPARE(runTask(_cache->getFallbackCachedMenuItems())->value(0).id, 2);
        runTask(_cache->cacheMenuItems({menuItem(3)}, 7));
        QVERIFY(stored(1, "menu_items:7"));
        QCOMPARE(runTask(_cache->getCachedMenuItems(7))->value(0).id, 3);
        // A category that was never written reads as nullopt rather than an empty list.
        QVERIFY(!runTask(_cache->getCachedMenuItems(8)));

        runTask(_cache->cacheCategories({Category{1, "Starters", std::nullopt}}));
        // Categories written before a branch is set land under branch 1; after this call they land
        // under branch 2, and both rows stay stored.
        setBranch(*_container, 2);
        runTask(_cache->cacheCategories({Category{9, "Drinks", QStringLiteral("drinks")}}));
        // A missing slug is written as JSON null instead of being left out.
        QCOMPARE(stored(2, "categories"),
                 QStringLiteral(R"([{"id":9,"name":"Drinks","slug":"drinks"}])"));
        QCOMPARE(stored(1, "categories"),
                 QStringLiteral(R"([{"id":1,"name":"Starters","slug":null}])"));
        // Clearing the current branch sends reads back to branch 1, so the Starters list returns
        // rather than Drinks.
        currentBranchProvider.set(*_container, std::nullopt);
        QCOMPARE(*runTask(_cache->getCachedCategories()),
                 (QList<Category>{Category{1, "Starters", std::nullopt}}));
    }

    void tablesAndMenusReadBackUnchanged() {
        authStateProvider.set(*_container, offlineTestUser());
        RestaurantTable plain = table(1);
        RestaurantTable zoned = table(2);
        zoned.zone = QStringLiteral("Terrace");
        zoned.pricingZoneId = 5;
        zoned.activeOrderTotal.reset();
        zoned.pricingZone = PricingZoneSnapshot{5, QStringLiteral("Terrace"), true,
                                                QStringLiteral("percentage"), 12.5};
        runTask(_cache->cacheTables({plain, zoned}));

        // The raw JSON shows three rules: an absent pricing zone is left out of the object; an
        // absent zone is written as null; a reset active order total is written as null.
        const QJsonArray written = QJsonDocument::fromJson(stored(1, "tables")->toUtf8()).array();
        QVERIFY(!written[0].toObject().contains("pricing_zone"));
        QVERIFY(written[0].toObject().value("zone").isNull());
        QVERIFY(written[1].toObject().value("active_order_total").isNull());
        QCOMPARE(written[1].toObject().value("pricing_zone").toObject().value("is_active"), true);
        // Full equality shows that decoding restores every optional exactly, including the nested
        // pricing zone.
        QCOMPARE(*runTask(_cache->getCachedTables()), (QList<RestaurantTable>{plain, zoned}));

        MenuItem item = menuItem(4);
        AddonItem cheese;
        cheese.id = 11;
        cheese.name = QStringLiteral("Cheese");
        cheese.price = 30;
        cheese.priceOverride = 25;
        cheese.minQuantity = 1;
        cheese.maxQuantity = 3;
        cheese.defaultQuantity = 1;
        cheese.isRequired = true;
        item.addons = {cheese};
        MenuItemVariation large;
        large.id = 2;
        large.name = QStringLiteral("Large");
        large.price = 180;
        item.variations = {large};
        item.hasVariations = true;
        // The nested addon and variation fields must survive the write and the read unchanged.
        runTask(_cache->cacheMenuItems({item}, 2));
        QCOMPARE(*runTask(_cache->getCachedMenuItems(2)), QList<MenuItem>{item});
    }

    // The rows cover broken JSON, valid JSON that is not an array, and an array holding a
    // non-object.
    void unreadableCopiesFailTheRead_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "[{";
        QTest::newRow("not a list") << "42";
        QTest::newRow("an element is no object") << R"([{"id":1},"two"])";
    }
    void unreadableCopiesFailTheRead() {
        QFETCH(QString, text);
        authStateProvider.set(*_container, offlineTestUser());
        runTask(store()->cacheBranchResource(1, text, "categories"));
        // getCachedCategories passes the parse error to the caller instead of treating a bad copy
        // as empty.
        QVERIFY_THROWS_EXCEPTION(JsonParseError, runTask(_cache->getCachedCategories()));
    }

    // Six items give three fetches. The padded URL is trimmed and matches a, so a is fetched once.
    // The upper-case scheme still counts as a web URL. The local file path and the item with no
    // image are never requested.
    void menuPicturesAreFetchedOnceEach() {
        LoopbackHttpServer server;
        server.on("GET", "/img/a.png", ScriptedResponse::text(200, "A-bytes", "image/png"));
        server.on("GET", "/img/b.png", ScriptedResponse::text(200, "B-bytes", "image/png"));
        const QString a = server.url("/img/a.png").toString();
        const QString upperB =
            server.url("/img/b.png").toString().replace(QStringLiteral("http://"), "HTTP://");
        const QString missing = server.url("/img/missing.png").toString();

        // The missing picture must log this message and be skipped; the batch itself does not
        // throw.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression("^Menu image cache failed for " +
                                                QRegularExpression::escape(missing) + ": .+"));
        runTask(_cache->cacheMenuImages({menuItem(1, a), menuItem(2, "  " + a + " "),
                                         menuItem(3, "/Users/me/Pictures/local.png"),
                                         menuItem(4, upperB), menuItem(5, missing), menuItem(6)}));
        QCOMPARE(server.requests("GET", "/img/a.png").size(), 1);
        QCOMPARE(server.requests("GET", "/img/b.png").size(), 1);
        QCOMPARE(server.requestCount(), 3);
        // Cached bytes are looked up by the URL string as the item gave it, upper-case scheme
        // included.
        auto downloads = _container->read(downloadCacheProvider);
        QCOMPARE(downloads->cached(a), QByteArray("A-bytes"));
        QCOMPARE(downloads->cached(upperB), QByteArray("B-bytes"));
        QVERIFY(!downloads->cached(missing));
    }
};

VANDRELL_TEST_MAIN(TestOfflinePosCache)
#include "tst_offline_pos_cache.moc"
