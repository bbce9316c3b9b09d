#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>

#include "features/admin/models/pricing_zone.h"
#include "features/admin/providers/pricing_zones_provider.h"
#include "features/pos/models/category.h"
#include "features/pos/models/menu_item.h"
#include "features/pos/models/restaurant_table.h"
#include "features/pos/providers/selected_table_provider.h"
#include "platform/providers/async_value.h"
#include "platform/providers/provider_container.h"

class ApiClient;

// The menu the point of sale shows: categories and the items priced for the selected table.
// Every good answer goes to the point-of-sale cache, which answers when the backend cannot.
// A menu that comes back with zero prices is asked for once more and then priced here from the
// table's zone. The local facade of the desktop edition overrides both fetches.
class MenuService : public std::enable_shared_from_this<MenuService> {
public:
    MenuService(Ref ref, std::shared_ptr<ApiClient> client);
    virtual ~MenuService();
    MenuService(const MenuService&) = delete;
    MenuService& operator=(const MenuService&) = delete;

    // Fails ("Failed to fetch categories: ...") only when neither the backend nor the cache
    // can answer.
    virtual QCoro::Task<QList<Category>> fetchCategories();
    // No table: the base menu. Fails ("Failed to fetch menu items: ...") only when neither the
    // backend nor the cache can answer.
    virtual QCoro::Task<QList<MenuItem>> fetchMenuItems(std::optional<RestaurantTable> table);

    // One request; an answer that is not a success fails, so that the cached menu answers.
    QCoro::Task<QList<MenuItem>> _fetchMenuItemsOnce(std::optional<qint64> tableId);
    // An available dish that is not an add-on and costs nothing.
    static bool _hasSuspiciousZeroPrices(const QList<MenuItem>& items);
    // The zone's item overrides; the cached ones (or none) when the zone service fails.
    QCoro::Task<ZoneItemPrices> _loadZoneItemPrices(PricingZoneSnapshot zone);
    // Prices, variation prices (item override) and add-on prices (zone default) for the zone.
    static QList<MenuItem> _applyOfflinePricingZoneToMenu(const ZoneItemPrices& overrides,
                                                          const QList<MenuItem>& items,
                                                          const PricingZoneSnapshot& zone);
    // Caches the menu under the table's key and starts fetching its pictures.
    QCoro::Task<void> _cacheMenuSnapshot(QList<MenuItem> items, std::optional<qint64> tableId);

protected:
    Ref _ref;
    std::shared_ptr<ApiClient> _client;
};

// The tables with their zone and running totals.
class TableService : public std::enable_shared_from_this<TableService> {
public:
    TableService(Ref ref, std::shared_ptr<ApiClient> client);
    virtual ~TableService();
    TableService(const TableService&) = delete;
    TableService& operator=(const TableService&) = delete;

    // Fails ("Failed to fetch tables: ...") only when neither the backend nor the cache can
    // answer; an answer that is not a success gives an empty list.
    virtual QCoro::Task<QList<RestaurantTable>> fetchTables();

    // The table objects of an answer's "data": "tables" as a list, or its "data" list; entries
    // that are not objects are skipped. Throws for any other shape.
    static QList<RestaurantTable> _tablesFromData(const QJsonValue& data);

protected:
    Ref _ref;
    std::shared_ptr<ApiClient> _client;
};

std::shared_ptr<MenuService> makeMenuService(Ref ref);
std::shared_ptr<TableService> makeTableService(Ref ref);
QCoro::Task<QList<Category>> loadCategories(Ref ref);
QCoro::Task<QList<MenuItem>> loadAllMenuItems(Ref ref);
QCoro::Task<QList<RestaurantTable>> loadTables(Ref ref);
AsyncValue<QList<MenuItem>> filterMenuItems(Ref ref);

// A new signed-in user or backend client makes new services.
extern const ServiceProvider<MenuService> menuServiceProvider;
extern const ServiceProvider<TableService> tableServiceProvider;

// Follow the current branch and the service.
extern const FutureProvider<QList<Category>> categoriesProvider;
// The menu for the selected table (a table id below 1 counts as none).
extern const FutureProvider<QList<MenuItem>> allMenuItemsProvider;
// The menu at its own prices, as no table's zone changes them: what the cart's zone figures
// are measured against. Renewed with every reload of allMenuItemsProvider (a table, a zone or
// an item changed); read only while a table of an active zone is selected.
extern const FutureProvider<QList<MenuItem>> ownPriceMenuItemsProvider;
// The menu grid's category filter; 0 shows every category.
extern const StateProvider<qint64> selectedCategoryIdProvider;
// allMenuItemsProvider's state with its items filtered by the selected category.
extern const Provider<AsyncValue<QList<MenuItem>>> menuItemsProvider;
extern const FutureProvider<QList<RestaurantTable>> tablesProvider;
