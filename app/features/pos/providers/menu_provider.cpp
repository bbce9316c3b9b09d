/*
 * Fetches categories, menu items and tables from the server through the API client, caches each
 * good answer offline, and falls back to those caches when a fetch fails. MenuService refetches a
 * menu that shows an available, non-add-on item without a positive price. If the second answer
 * looks the same and the table has a pricing zone, it prices the base menu locally from the zone's
 * overrides; the same local pricing runs when only the base menu is cached. The providers at the
 * end watch the auth state, branch and selected table, so services and data are rebuilt when those
 * change. The filtered menu provider narrows the full menu by category while keeping its loading
 * and error state.
 */
#include "features/pos/providers/menu_provider.h"

#include <QDebug>
#include <QJsonArray>

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/utils/json_parse_error.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/offline_pos_cache_provider.h"
#include "platform/providers/exception_text.h"

namespace {
// QJsonValue::toObject gives an empty object for a non-object payload, so the lookups that follow
// read missing fields instead of failing.
QJsonObject bodyOf(const ApiResponse& response) {
    return response.data.toObject();
}

// An answer counts as a success only when its "success" field reads as true to json_read::isTrue;
// a missing flag is a refusal.
bool isSuccess(const QJsonObject& body) {
    return json_read::isTrue(body.value(QStringLiteral("success")));
}

// The query sent by every list request in this file: categories, menu items and tables all ask
// with per_page set to -1.
QVariantMap allRows() {
    return QVariantMap{{QStringLiteral("per_page"), -1}};
}

// Runs after the menu was returned; its failures are logged by the cache.
QCoro::Task<void> prefetchMenuImages(std::shared_ptr<OfflinePosCacheService> cache,
                                     QList<MenuItem> items) {
    // Only std::exception failures are caught here, and they are only logged; the menu has already
    // been returned and nothing waits on this task.
    try {
        auto fetching = cache->cacheMenuImages(std::move(items));
        co_await fetching;
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Menu image prefetch failed: ") +
                                  QString::fromUtf8(error.what());
    }
}
} // namespace

// ---- MenuService ----

MenuService::MenuService(Ref ref, std::shared_ptr<ApiClient> client)
    : _ref(ref), _client(std::move(client)) {}

MenuService::~MenuService() = default;

QCoro::Task<QList<Category>> MenuService::fetchCategories() {
    // The strong reference keeps the service alive across the awaits below, even if its provider
    // releases it in the meantime.
    auto keepAlive = weak_from_this().lock();
    std::shared_ptr<OfflinePosCacheService> cache = _ref.read(offlinePosCacheServiceProvider);
    // The error is stored, and the cache is read after the try block, because a coroutine cannot
    // co_await inside a catch handler.
    std::exception_ptr error;
    try {
        auto sending = _client->get(ApiPaths::categories(), allRows());
        const QJsonObject body = bodyOf(co_await sending);
        // A refused answer returns an empty list without reading the cache; only a thrown failure
        // reaches the cached categories.
        if (!isSuccess(body)) {
            co_return QList<Category>();
        }
        QList<Category> categories;
        for (const QJsonObject& entry :
             json_read::objectList(body.value(QStringLiteral("data")), QStringLiteral("data"))) {
            categories.append(Category::fromJson(entry));
        }
        // Caching happens only after the whole list has parsed, so a parse error leaves the
        // previous cache untouched and falls through to it.
        auto caching = cache->cacheCategories(categories);
        co_await caching;
        co_return categories;
    } catch (...) {
        error = std::current_exception();
    }
    // Any failure, whether network, parsing or caching, ends here: the cached categories are
    // returned, or the first error's text is thrown when there are none.
    auto reading = cache->getCachedCategories();
    if (std::optional<QList<Category>> cached = co_await reading) {
        co_return *cached;
    }
    throw std::runtime_error(
        (QStringLiteral("Failed to fetch categories: ") + exceptionText(error)).toStdString());
}

// A table id is sent only when it is positive; otherwise the server is asked for the base menu.
QCoro::Task<QList<MenuItem>> MenuService::_fetchMenuItemsOnce(std::optional<qint64> tableId) {
    QVariantMap query = allRows();
    if (tableId && *tableId > 0) {
        query.insert(QStringLiteral("table_id"), *tableId);
    }
    auto sending = _client->get(ApiPaths::menuItems(), query);
    const QJsonObject body = bodyOf(co_await sending);
    // A refusal is turned into an exception so that fetchMenuItems takes its cache fallback.
    if (!isSuccess(body)) {
        // Never lets a refused answer replace a good cached menu with an empty one.
        throw std::runtime_error("The menu answer was not a success");
    }
    QList<MenuItem> items;
    for (const QJsonObject& entry :
         json_read::objectList(body.value(QStringLiteral("data")), QStringLiteral("data"))) {
        items.append(MenuItem::fromJson(entry));
    }
    co_return items;
}

// One available, non-add-on item at price 0 marks the whole list. Add-ons and unavailable items
// are ignored, and a NaN price also counts, because the test is !(price > 0).
bool MenuService::_hasSuspiciousZeroPrices(const QList<MenuItem>& items) {
    return std::any_of(items.cbegin(), items.cend(), [](const MenuItem& item) {
        return !item.isAddon && item.isAvailable && !(item.price > 0);
    });
}

// An inactive zone, or an id below 1, yields no overrides and makes no request. Otherwise the
// server's overrides are used, and the zone's cache is read when that request fails.
QCoro::Task<ZoneItemPrices> MenuService::_loadZoneItemPrices(PricingZoneSnapshot zone) {
    if (zone.id < 1 || !zone.isActive) {
        co_return ZoneItemPrices();
    }
    std::shared_ptr<PricingZonesService> zones = _ref.read(pricingZonesServiceProvider);
    std::exception_ptr error;
    try {
        auto reading = zones->getZoneItemPrices(zone.id);
        co_return co_await reading;
    } catch (...) {
        error = std::current_exception();
    }
    qDebug().noquote() << QStringLiteral("[MenuService] Falling back to cached pricing overrides "
                                         "for zone ") +
                              QString::number(zone.id) + QStringLiteral(": ") +
                              exceptionText(error);
    auto cached = zones->getCachedZoneItemPrices(zone.id);
    co_return co_await cached;
}

// An inactive zone leaves the items as they are. Otherwise the item price and each variation price
// use the item's override when one exists, while add-ons get only the zone's default adjustment.
QList<MenuItem> MenuService::_applyOfflinePricingZoneToMenu(const ZoneItemPrices& overrides,
                                                            const QList<MenuItem>& items,
                                                            const PricingZoneSnapshot& zone) {
    if (!zone.isActive) {
        return items;
    }
    QList<MenuItem> priced;
    priced.reserve(items.size());
    for (const MenuItem& item : items) {
        const auto found = overrides.constFind(item.id);
        const std::optional<PricingZoneItemPrice> itemOverride =
            found == overrides.cend() ? std::nullopt : std::optional(*found);
        QList<MenuItemVariation> variations;
        for (const MenuItemVariation& variation : item.variations) {
            variations.append(variation.copyWith(
                std::nullopt, applyZonePrice(zone, variation.price, itemOverride)));
        }
        QList<AddonItem> addons;
        for (AddonItem addon : item.addons) {
            addon.price = applyZonePrice(zone, addon.price); // the zone default only
            addons.append(addon);
        }
        priced.append(
            item.copyWith(applyZonePrice(zone, item.price, itemOverride), variations, addons));
    }
    return priced;
}

// The menu is cached under its table id before the image prefetch starts, so a failed prefetch
// never costs the cached menu.
QCoro::Task<void> MenuService::_cacheMenuSnapshot(QList<MenuItem> items,
                                                  std::optional<qint64> tableId) {
    std::shared_ptr<OfflinePosCacheService> cache = _ref.read(offlinePosCacheServiceProvider);
    auto caching = cache->cacheMenuItems(items, tableId);
    co_await caching;
    prefetchMenuImages(cache, std::move(items)); // runs on after the menu is shown
}

// The table's zone is taken only from the table passed in; a call without a table never prices
// anything locally.
QCoro::Task<QList<MenuItem>> MenuService::fetchMenuItems(std::optional<RestaurantTable> table) {
    auto keepAlive = weak_from_this().lock();
    const std::optional<qint64> tableId = table ? std::optional(table->id) : std::nullopt;
    const std::optional<PricingZoneSnapshot> zone =
        table ? table->pricingZone : std::optional<PricingZoneSnapshot>();
    std::exception_ptr error;
    try {
        auto first = _fetchMenuItemsOnce(tableId);
        QList<MenuItem> items = co_await first;
        // Example: the first answer has an available dish at 0, so the menu is fetched again. If
        // that one still shows a 0 and the table has a zone, the base menu (no table_id) is
        // fetched and priced with the zone's overrides. Without a zone, the second answer is kept
        // as it is.
        if (_hasSuspiciousZeroPrices(items)) {
            auto second = _fetchMenuItemsOnce(tableId);
            items = co_await second;
            if (_hasSuspiciousZeroPrices(items) && zone) {
                // Price the base menu here from the table's zone.
                auto base = _fetchMenuItemsOnce(std::nullopt);
                const QList<MenuItem> baseItems = co_await base;
                auto loading = _loadZoneItemPrices(*zone);
                const ZoneItemPrices overrides = co_await loading;
                items = _applyOfflinePricingZoneToMenu(overrides, baseItems, *zone);
            }
        }
        // Whatever path produced the items, they are cached under the table id. If caching throws,
        // the catch below runs and the cached menus are returned in place of these items.
        auto caching = _cacheMenuSnapshot(items, tableId);
        co_await caching;
        co_return items;
    } catch (...) {
        error = std::current_exception();
    }
    // Fallback order: the table's own cached menu, then the base cached menu priced with the
    // table's zone. When neither exists, the error is logged and thrown.
    std::shared_ptr<OfflinePosCacheService> cache = _ref.read(offlinePosCacheServiceProvider);
    auto readingTable = cache->getCachedMenuItems(tableId);
    if (std::optional<QList<MenuItem>> cached = co_await readingTable) {
        co_return *cached;
    }
    auto readingBase = cache->getFallbackCachedMenuItems();
    const std::optional<QList<MenuItem>> base = co_await readingBase;
    if (!base) {
        qDebug().noquote() << QStringLiteral("Fetch Error: ") + exceptionText(error);
        throw std::runtime_error(
            (QStringLiteral("Failed to fetch menu items: ") + exceptionText(error)).toStdString());
    }
    // With no zone, the cached base menu is returned without any price change.
    if (!zone) {
        co_return *base;
    }
    auto loading = _loadZoneItemPrices(*zone);
    const ZoneItemPrices overrides = co_await loading;
    co_return _applyOfflinePricingZoneToMenu(overrides, *base, *zone);
}

// ---- TableService ----

TableService::TableService(Ref ref, std::shared_ptr<ApiClient> client)
    : _ref(ref), _client(std::move(client)) {}

TableService::~TableService() = default;

// Accepts "tables" either as an array or as an object whose "data" holds the array. A null or
// missing "data" gives no tables, any other shape throws JsonParseError, and non-object entries
// are skipped.
QList<RestaurantTable> TableService::_tablesFromData(const QJsonValue& data) {
    const QJsonValue tables = data.toObject().value(QStringLiteral("tables"));
    QJsonValue list = tables;
    if (!tables.isArray()) {
        if (!tables.isObject()) {
            throw JsonParseError(QStringLiteral("The tables answer holds no tables"));
        }
        list = tables.toObject().value(QStringLiteral("data"));
        if (list.isNull() || list.isUndefined()) {
            return {};
        }
        if (!list.isArray()) {
            throw JsonParseError(QStringLiteral("The tables answer holds no list"));
        }
    }
    QList<RestaurantTable> parsed;
    for (const QJsonValue& entry : list.toArray()) {
        if (entry.isObject()) {
            parsed.append(RestaurantTable::fromJson(entry.toObject()));
        }
    }
    return parsed;
}

QCoro::Task<QList<RestaurantTable>> TableService::fetchTables() {
    auto keepAlive = weak_from_this().lock();
    std::shared_ptr<OfflinePosCacheService> cache = _ref.read(offlinePosCacheServiceProvider);
    std::exception_ptr error;
    try {
        auto sending = _client->get(ApiPaths::tables(), allRows());
        const QJsonObject body = bodyOf(co_await sending);
        // As with categories, a refused answer returns an empty list and neither writes nor reads
        // the cache.
        if (!isSuccess(body)) {
            co_return QList<RestaurantTable>();
        }
        const QList<RestaurantTable> tables = _tablesFromData(body.value(QStringLiteral("data")));
        auto caching = cache->cacheTables(tables);
        co_await caching;
        co_return tables;
    } catch (...) {
        error = std::current_exception();
    }
    auto reading = cache->getCachedTables();
    if (std::optional<QList<RestaurantTable>> cached = co_await reading) {
        co_return *cached;
    }
    qDebug().noquote() << QStringLiteral("Fetch Tables Error: ") + exceptionText(error);
    throw std::runtime_error(
        (QStringLiteral("Failed to fetch tables: ") + exceptionText(error)).toStdString());
}

// ---- Providers ----

std::shared_ptr<MenuService> makeMenuService(Ref ref) {
    // Watching the auth state builds a fresh service, with the current client, whenever that state
    // changes.
    ref.watch(authStateProvider);
    return std::make_shared<MenuService>(ref, ref.watch(ApiClient::provider));
}

std::shared_ptr<TableService> makeTableService(Ref ref) {
    ref.watch(authStateProvider);
    return std::make_shared<TableService>(ref, ref.watch(ApiClient::provider));
}

QCoro::Task<QList<Category>> loadCategories(Ref ref) {
    ref.watch(currentBranchProvider);
    std::shared_ptr<MenuService> service = ref.watch(menuServiceProvider);
    auto fetching = service->fetchCategories();
    co_return co_await fetching;
}

QCoro::Task<QList<MenuItem>> loadAllMenuItems(Ref ref) {
    ref.watch(currentBranchProvider);
    // Watching the selected table refetches the menu for each table change. A table with an id
    // below 1 counts as none, so it gets the base menu without zone pricing.
    std::optional<RestaurantTable> table = ref.watch(selectedTableProvider);
    std::shared_ptr<MenuService> service = ref.watch(menuServiceProvider);
    if (table && table->id < 1) {
        table.reset();
    }
    auto fetching = service->fetchMenuItems(table);
    co_return co_await fetching;
}

QCoro::Task<QList<MenuItem>> loadOwnPriceMenuItems(Ref ref) {
    // Watching the table's menu makes the unzoned menu refetch whenever the table's menu reloads.
    // The unzoned menu is what measureZoneAdjustment in the cart compares against.
    ref.watch(allMenuItemsProvider);
    std::shared_ptr<MenuService> service = ref.watch(menuServiceProvider);
    auto fetching = service->fetchMenuItems(std::nullopt);
    co_return co_await fetching;
}

QCoro::Task<QList<RestaurantTable>> loadTables(Ref ref) {
    ref.watch(currentBranchProvider);
    std::shared_ptr<TableService> service = ref.watch(tableServiceProvider);
    auto fetching = service->fetchTables();
    co_return co_await fetching;
}

// Category 0 means every category; any other id keeps only the items whose categoryId matches.
AsyncValue<QList<MenuItem>> filterMenuItems(Ref ref) {
    const AsyncValue<QList<MenuItem>> source = ref.watch(allMenuItemsProvider);
    const qint64 categoryId = ref.watch(selectedCategoryIdProvider);
    // Without any value there is nothing to filter, so the source's loading or error state is
    // returned unchanged.
    if (!source.hasValue()) {
        return source; // loading or failed: passes through
    }
    // The whole menu is shared, not copied: a copy of a large menu holds the window up.
    QList<MenuItem> items;
    if (categoryId == 0) {
        items = source.value();
    } else {
        for (const MenuItem& item : source.value()) {
            if (item.categoryId == categoryId) {
                items.append(item);
            }
        }
    }
    AsyncValue<QList<MenuItem>> filtered = AsyncValue<QList<MenuItem>>::data(std::move(items));
    // A failed reload that still holds an earlier menu stays an error, but it carries the filtered
    // items as its previous value.
    if (source.isError()) {
        filtered = AsyncValue<QList<MenuItem>>::error(source.errorPointer(), source.errorMessage())
                       .withPreviousValue(filtered);
    }
    // A reload in progress keeps the filtered items visible and is marked as refreshing.
    return source.isLoading() ? filtered.refreshing() : filtered;
}

const ServiceProvider<MenuService> menuServiceProvider{
    "menuServiceProvider", [](Ref ref) { return makeMenuService(ref); }};
const ServiceProvider<TableService> tableServiceProvider{
    "tableServiceProvider", [](Ref ref) { return makeTableService(ref); }};
const FutureProvider<QList<Category>> categoriesProvider{
    "categoriesProvider", [](Ref ref) { return loadCategories(ref); }};
const FutureProvider<QList<MenuItem>> allMenuItemsProvider{
    "allMenuItemsProvider", [](Ref ref) { return loadAllMenuItems(ref); }};
const FutureProvider<QList<MenuItem>> ownPriceMenuItemsProvider{
    "ownPriceMenuItemsProvider", [](Ref ref) { return loadOwnPriceMenuItems(ref); }};
// The default 0 shows the whole menu.
const StateProvider<qint64> selectedCategoryIdProvider{"selectedCategoryIdProvider",
                                                       [](Ref) { return qint64(0); }};
const Provider<AsyncValue<QList<MenuItem>>> menuItemsProvider{
    "menuItemsProvider", [](Ref ref) { return filterMenuItems(ref); }};
const FutureProvider<QList<RestaurantTable>> tablesProvider{
    "tablesProvider", [](Ref ref) { return loadTables(ref); }};
