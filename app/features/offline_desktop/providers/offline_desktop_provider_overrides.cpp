/*
 * Builds the provider overrides that run the app's data layer on the local repository. Each
 * service provider is replaced with an offline facade, and each data provider with a coroutine
 * that loads through that overridden service. The pending counts are replaced with zero, and the
 * order sync service with one that does nothing. Data providers watch the current branch where
 * their data is per branch, so a branch change reloads them. Facades watch the repository, so a
 * new repository rebuilds them and, through the watches below, the data loaded over them.
 */
#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"

#include "core/network/api_client.h"
#include "core/storage/offline_resource_cache.h"
#include "features/admin/providers/branch_provider.h"
#include "features/admin/providers/inventory_provider.h"
#include "features/admin/providers/pricing_zones_provider.h"
#include "features/admin/providers/reports_provider.h"
#include "features/analytics/providers/analytics_provider.h"
#include "features/manager/providers/managed_categories_provider.h"
#include "features/manager/providers/managed_menu_items_provider.h"
#include "features/manager/providers/managed_tables_provider.h"
#include "features/manager/providers/managed_taxes_provider.h"
#include "features/offline_desktop/data/offline_desktop_insight_services.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/offline_desktop/data/offline_desktop_pricing_service.h"
#include "features/offline_desktop/data/offline_desktop_services.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/pricing_quote_provider.h"
#include "features/pos/providers/selected_table_provider.h"

namespace {

// Every facade but the sync service: built over the repository (watched, so a new repository
// makes a new facade) and the backend client its base class requires.
template <typename Base, typename Facade> std::shared_ptr<Base> facade(Ref ref) {
    // Watched rather than read: replacing the repository builds a new facade, and every provider
    // that watches this service runs again over it.
    auto repository = ref.watch(offlineDesktopLocalRepositoryProvider);
    // Read once, not watched, so a change of client alone does not rebuild the facade.
    auto client = ref.read(ApiClient::provider);
    return std::make_shared<Facade>(ref, std::move(client), std::move(repository));
}

// ---- Data providers. They watch what they read before their first suspension. ----

QCoro::Task<QList<QJsonObject>> localManagedCategories(Ref ref) {
    // Watched only so that a branch change reruns the load; its value is not used, since the
    // facade reads the branch itself or holds no per-branch data.
    ref.watch(currentBranchProvider);
    // Watching the overridden service ties the categories to the facade, so a rebuilt facade
    // reloads them too.
    const auto service = ref.watch(managedCategoriesServiceProvider);
    co_return co_await service->getCategories();
}

QCoro::Task<QList<QJsonObject>> localManagedMenuItems(Ref ref) {
    ref.watch(currentBranchProvider);
    const auto service = ref.watch(managedMenuItemsServiceProvider);
    co_return co_await service->getMenuItems();
}

// Not per branch.
QCoro::Task<QList<QJsonObject>> localVariationTypes(Ref ref) {
    const auto service = ref.watch(managedMenuItemsServiceProvider);
    co_return co_await service->getVariationTypes();
}

QCoro::Task<QList<Ingredient>> localIngredients(Ref ref) {
    ref.watch(currentBranchProvider);
    const auto service = ref.watch(inventoryServiceProvider);
    co_return co_await service->getIngredients();
}

QCoro::Task<QList<RestaurantTable>> localTables(Ref ref) {
    ref.watch(currentBranchProvider);
    const auto service = ref.watch(tableServiceProvider);
    co_return co_await service->fetchTables();
}

QCoro::Task<QList<QJsonObject>> localManagedTables(Ref ref) {
    ref.watch(currentBranchProvider);
    const auto service = ref.watch(managedTablesServiceProvider);
    co_return co_await service->getTables();
}

QCoro::Task<QList<PricingZone>> localPricingZones(Ref ref) {
    ref.watch(currentBranchProvider);
    const auto service = ref.watch(pricingZonesServiceProvider);
    co_return co_await service->getZones();
}

QCoro::Task<QList<Category>> localCategories(Ref ref) {
    ref.watch(currentBranchProvider);
    const auto service = ref.watch(menuServiceProvider);
    co_return co_await service->fetchCategories();
}

// A selected table without a real id (0 or below) prices nothing by zone.
QCoro::Task<QList<MenuItem>> localAllMenuItems(Ref ref) {
    ref.watch(currentBranchProvider);
    // Watched so that selecting another table reloads the items with that table's zone prices.
    std::optional<RestaurantTable> table = ref.watch(selectedTableProvider);
    const auto service = ref.watch(menuServiceProvider);
    // Cleared after the watch, not instead of it, so the provider still reruns when a table of id
    // 0 or below is selected or left.
    if (table && table->id < 1) {
        table.reset();
    }
    co_return co_await service->fetchMenuItems(std::move(table));
}

// The cart's quote from the local taxes; no time limit, and neither the table nor the network
// matters.
QCoro::Task<PricingQuote> localPricingQuote(Ref ref) {
    // The snapshot is taken once, before the first suspension, so the lines that are priced and
    // the lines set on the quote below are the same list even if the cart changes meanwhile.
    const QList<CartItem> lines = ref.watch(cartProvider)->snapshot();
    // Also for no lines, which the service prices without reading anything.
    const auto pricing = ref.read(offlineDesktopPricingServiceProvider);
    auto quoting = pricing->quote(lines);
    PricingQuote quote = co_await std::move(quoting);
    // Set after the await from the snapshot, so pricedLines always names exactly what was quoted.
    quote.pricedLines = lines;
    co_return quote;
}

// Not per branch.
QCoro::Task<QList<QJsonObject>> localManagedTaxes(Ref ref) {
    const auto service = ref.watch(managedTaxesServiceProvider);
    co_return co_await service->getTaxes();
}

// Nothing is queued for a backend in this edition.
QCoro::Task<int> nothingPending(Ref) {
    // Completes at once without awaiting anything; both pending-count providers share it.
    co_return 0;
}

} // namespace

std::vector<Override> offlineDesktopProviderOverrides() {
    std::vector<Override> overrides;
    // Exactly 25 overrides are pushed below; adding one more only costs a reallocation.
    overrides.reserve(25);
    // Each service override is followed by the data provider that loads through that service,
    // which therefore reloads whenever the facade is rebuilt.
    overrides.push_back(managedCategoriesServiceProvider.overrideWith(
        facade<ManagedCategoriesService, OfflineDesktopManagedCategoriesService>));
    overrides.push_back(managedCategoriesProvider.overrideWith(localManagedCategories));
    overrides.push_back(managedMenuItemsServiceProvider.overrideWith(
        facade<ManagedMenuItemsService, OfflineDesktopManagedMenuItemsService>));
    overrides.push_back(managedMenuItemsProvider.overrideWith(localManagedMenuItems));
    overrides.push_back(variationTypesProvider.overrideWith(localVariationTypes));
    overrides.push_back(inventoryServiceProvider.overrideWith(
        facade<InventoryService, OfflineDesktopInventoryService>));
    overrides.push_back(ingredientsProvider.overrideWith(localIngredients));
    overrides.push_back(
        tableServiceProvider.overrideWith(facade<TableService, OfflineDesktopTableService>));
    overrides.push_back(tablesProvider.overrideWith(localTables));
    overrides.push_back(managedTablesServiceProvider.overrideWith(
        facade<ManagedTablesService, OfflineDesktopManagedTablesService>));
    overrides.push_back(managedTablesProvider.overrideWith(localManagedTables));
    overrides.push_back(pricingZonesServiceProvider.overrideWith(
        facade<PricingZonesService, OfflineDesktopPricingZonesService>));
    overrides.push_back(pricingZonesProvider.overrideWith(localPricingZones));
    overrides.push_back(
        menuServiceProvider.overrideWith(facade<MenuService, OfflineDesktopMenuService>));
    overrides.push_back(categoriesProvider.overrideWith(localCategories));
    overrides.push_back(allMenuItemsProvider.overrideWith(localAllMenuItems));
    overrides.push_back(pricingQuoteProvider.overrideWith(localPricingQuote));
    overrides.push_back(analyticsServiceProvider.overrideWith(
        facade<AnalyticsService, OfflineDesktopAnalyticsService>));
    overrides.push_back(
        reportsServiceProvider.overrideWith(facade<ReportsService, OfflineDesktopReportsService>));
    overrides.push_back(
        orderServiceProvider.overrideWith(facade<OrderService, OfflineDesktopOrderService>));
    overrides.push_back(managedTaxesServiceProvider.overrideWith(
        facade<ManagedTaxesService, OfflineDesktopTaxService>));
    overrides.push_back(managedTaxesProvider.overrideWith(localManagedTaxes));
    overrides.push_back(offlinePendingOrderCountProvider.overrideWith(nothingPending));
    overrides.push_back(offlinePendingSyncItemCountProvider.overrideWith(nothingPending));
    // Made with the in-flight flag off; it listens to nothing and its start does nothing.
    overrides.push_back(offlineOrderSyncServiceProvider.overrideWith([](Ref ref) {
        // Built directly rather than through facade(): this service takes only the ref, with no
        // repository or client.
        return std::shared_ptr<OfflineOrderSyncService>(
            std::make_shared<OfflineDesktopNoSyncOrderService>(ref));
    }));
    return overrides;
}
