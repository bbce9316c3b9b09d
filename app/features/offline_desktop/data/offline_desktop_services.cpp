/*
 * Binds the connected-mode service interfaces to the local database. Most overridden operations
 * copy the repository pointer, call the matching repository operation and return its result. Reads
 * are awaited directly. Writes are handed as tasks to heldWrite with a label naming the action,
 * and order writes also pass a refusal check that turns a negative answer into a message. The
 * order service refreshes the provider state of order, table and sales views after a placement,
 * update, status change or payment returns. It holds a strong reference to itself across those
 * awaits, so the refresh runs on a live object.
 */
#include "features/offline_desktop/data/offline_desktop_services.h"

#include "core/local_db/held_write.h"
#include "core/network/api_client.h"
#include "features/analytics/providers/sales_figures_refresh.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/offline_desktop/data/offline_desktop_pricing_service.h"
#include "features/orders/models/settled_order.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "platform/threads/off_thread_release.h"

// Each operation awaits through a local copy of the repository pointer, so a facade that is
// dropped while an operation runs leaves the operation intact.

// ---- Categories ----

OfflineDesktopManagedCategoriesService::OfflineDesktopManagedCategoriesService(
    Ref ref, std::shared_ptr<ApiClient> client,
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : ManagedCategoriesService(ref, std::move(client)), _repository(std::move(repository)) {}

QCoro::Task<QList<QJsonObject>> OfflineDesktopManagedCategoriesService::getCategories() {
    const auto repository = _repository;
    co_return co_await repository->getManagedCategories();
}

QCoro::Task<void> OfflineDesktopManagedCategoriesService::createCategory(QJsonObject payload) {
    const auto repository = _repository;
    // The repository call is made as an argument, so its task reaches heldWrite with the label
    // before anything is awaited. An exception from the write comes out of the co_await below. The
    // same label serves create here and update below.
    auto writing = heldWrite(QStringLiteral("save the category"),
                             repository->createCategory(std::move(payload)));
    co_await writing;
}

QCoro::Task<void> OfflineDesktopManagedCategoriesService::updateCategory(qint64 id,
                                                                         QJsonObject payload) {
    const auto repository = _repository;
    auto writing = heldWrite(QStringLiteral("save the category"),
                             repository->updateCategory(id, std::move(payload)));
    co_await writing;
}

QCoro::Task<void> OfflineDesktopManagedCategoriesService::deleteCategory(qint64 id) {
    const auto repository = _repository;
    auto writing = heldWrite(QStringLiteral("delete the category"), repository->deleteCategory(id));
    co_await writing;
}

// ---- Menu items ----

OfflineDesktopManagedMenuItemsService::OfflineDesktopManagedMenuItemsService(
    Ref ref, std::shared_ptr<ApiClient> client,
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : ManagedMenuItemsService(ref, std::move(client)), _repository(std::move(repository)) {}

QCoro::Task<QList<QJsonObject>> OfflineDesktopManagedMenuItemsService::getMenuItems() {
    const auto repository = _repository;
    co_return co_await repository->getManagedMenuItems();
}

QCoro::Task<QList<QJsonObject>> OfflineDesktopManagedMenuItemsService::getVariationTypes() {
    const auto repository = _repository;
    co_return co_await repository->getVariationTypes();
}

QCoro::Task<void> OfflineDesktopManagedMenuItemsService::createVariationType(QString name) {
    const auto repository = _repository;
    auto writing = heldWrite(QStringLiteral("save the variation type"),
                             repository->createVariationType(std::move(name)));
    co_await writing;
}

QCoro::Task<void> OfflineDesktopManagedMenuItemsService::saveMenuItem(ManagedMenuItemDraft draft) {
    const auto repository = _repository;
    auto writing =
        heldWrite(QStringLiteral("save the menu item"), repository->saveMenuItem(std::move(draft)));
    co_await writing;
}

QCoro::Task<void> OfflineDesktopManagedMenuItemsService::deleteMenuItem(qint64 id) {
    const auto repository = _repository;
    auto writing =
        heldWrite(QStringLiteral("delete the menu item"), repository->deleteMenuItem(id));
    co_await writing;
}

QCoro::Task<MenuImportSummary>
OfflineDesktopManagedMenuItemsService::importMenuItemsFromJson(QString jsonText) {
    const auto repository = _repository;
    // The repository result is reduced to two values: its count and the text its warning() builds.
    // Nothing else of the result reaches the caller.
    const MenuImportResult result =
        co_await repository->importMenuItemsFromJson(std::move(jsonText));
    co_return MenuImportSummary{result.count, result.warning()};
}

// ---- Tables (management) ----

OfflineDesktopManagedTablesService::OfflineDesktopManagedTablesService(
    Ref ref, std::shared_ptr<ApiClient> client,
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : ManagedTablesService(ref, std::move(client)), _repository(std::move(repository)) {}

QCoro::Task<QList<QJsonObject>> OfflineDesktopManagedTablesService::getTables() {
    const auto repository = _repository;
    // Reads through _loadTableRows, which gives row maps, not getTables, which the floor service
    // below uses for typed tables.
    co_return co_await repository->_loadTableRows();
}

QCoro::Task<void> OfflineDesktopManagedTablesService::createTable(QJsonObject payload) {
    const auto repository = _repository;
    auto writing =
        heldWrite(QStringLiteral("save the table"), repository->createTable(std::move(payload)));
    co_await writing;
}

QCoro::Task<void> OfflineDesktopManagedTablesService::updateTable(qint64 id, QJsonObject payload) {
    const auto repository = _repository;
    auto writing = heldWrite(QStringLiteral("save the table"),
                             repository->updateTable(id, std::move(payload)));
    co_await writing;
}

QCoro::Task<void> OfflineDesktopManagedTablesService::deleteTable(qint64 id) {
    const auto repository = _repository;
    auto writing = heldWrite(QStringLiteral("delete the table"), repository->deleteTable(id));
    co_await writing;
}

// ---- Taxes ----

OfflineDesktopTaxService::OfflineDesktopTaxService(
    Ref ref, std::shared_ptr<ApiClient> client,
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : ManagedTaxesService(ref, std::move(client)), _repository(std::move(repository)) {}

QCoro::Task<QList<QJsonObject>> OfflineDesktopTaxService::getTaxes() {
    const auto repository = _repository;
    co_return co_await repository->getTaxes();
}

QCoro::Task<QList<QJsonObject>> OfflineDesktopTaxService::getActiveTaxes() {
    const auto repository = _repository;
    // The same repository read the pricing service uses for its quotes, so this screen and the
    // cart work from one active set.
    co_return co_await repository->getActiveTaxes();
}

QCoro::Task<void> OfflineDesktopTaxService::createTax(QJsonObject payload) {
    const auto repository = _repository;
    auto writing =
        heldWrite(QStringLiteral("save the tax"), repository->createTax(std::move(payload)));
    co_await writing;
}

QCoro::Task<void> OfflineDesktopTaxService::updateTax(qint64 id, QJsonObject payload) {
    const auto repository = _repository;
    auto writing =
        heldWrite(QStringLiteral("save the tax"), repository->updateTax(id, std::move(payload)));
    co_await writing;
}

QCoro::Task<void> OfflineDesktopTaxService::deleteTax(qint64 id) {
    const auto repository = _repository;
    auto writing = heldWrite(QStringLiteral("delete the tax"), repository->deleteTax(id));
    co_await writing;
}

// ---- Inventory ----

OfflineDesktopInventoryService::OfflineDesktopInventoryService(
    Ref ref, std::shared_ptr<ApiClient> client,
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : InventoryService(ref, std::move(client)), _repository(std::move(repository)) {}

QCoro::Task<QList<Ingredient>> OfflineDesktopInventoryService::getIngredients() {
    const auto repository = _repository;
    co_return co_await repository->getIngredients();
}

QCoro::Task<void> OfflineDesktopInventoryService::createIngredient(QJsonObject fields) {
    const auto repository = _repository;
    auto writing = heldWrite(QStringLiteral("save the ingredient"),
                             repository->createIngredient(std::move(fields)));
    co_await writing;
}

QCoro::Task<void> OfflineDesktopInventoryService::updateIngredient(qint64 id, QJsonObject fields) {
    const auto repository = _repository;
    auto writing = heldWrite(QStringLiteral("save the ingredient"),
                             repository->updateIngredient(id, std::move(fields)));
    co_await writing;
}

QCoro::Task<void> OfflineDesktopInventoryService::deleteIngredient(qint64 id) {
    const auto repository = _repository;
    auto writing =
        heldWrite(QStringLiteral("delete the ingredient"), repository->deleteIngredient(id));
    co_await writing;
}

QCoro::Task<void> OfflineDesktopInventoryService::restockIngredient(qint64 ingredientId,
                                                                    std::optional<double> unitCost,
                                                                    double quantity) {
    const auto repository = _repository;
    // unitCost stays optional all the way down: an absent cost is passed as std::nullopt, not
    // turned into zero here.
    auto writing = heldWrite(QStringLiteral("restock the ingredient"),
                             repository->restockIngredient(ingredientId, unitCost, quantity));
    co_await writing;
}

// ---- Tables (floor) and menu ----

OfflineDesktopTableService::OfflineDesktopTableService(
    Ref ref, std::shared_ptr<ApiClient> client,
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : TableService(ref, std::move(client)), _repository(std::move(repository)) {}

QCoro::Task<QList<RestaurantTable>> OfflineDesktopTableService::fetchTables() {
    const auto repository = _repository;
    co_return co_await repository->getTables();
}

OfflineDesktopMenuService::OfflineDesktopMenuService(
    Ref ref, std::shared_ptr<ApiClient> client,
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : MenuService(ref, std::move(client)), _repository(std::move(repository)) {}

QCoro::Task<QList<Category>> OfflineDesktopMenuService::fetchCategories() {
    const auto repository = _repository;
    co_return co_await repository->getCategories();
}

QCoro::Task<QList<MenuItem>>
OfflineDesktopMenuService::fetchMenuItems(std::optional<RestaurantTable> table) {
    const auto repository = _repository;
    co_return co_await repository->getMenuItems(std::move(table));
}

// ---- Pricing zones ----

OfflineDesktopPricingZonesService::OfflineDesktopPricingZonesService(
    Ref ref, std::shared_ptr<ApiClient> client,
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : PricingZonesService(ref, std::move(client)), _repository(std::move(repository)) {}

QCoro::Task<QList<PricingZone>> OfflineDesktopPricingZonesService::getZones() {
    const auto repository = _repository;
    co_return co_await repository->getPricingZones();
}

QCoro::Task<void> OfflineDesktopPricingZonesService::createZone(QJsonObject data) {
    const auto repository = _repository;
    auto writing = heldWrite(QStringLiteral("save the pricing zone"),
                             repository->createPricingZone(std::move(data)));
    co_await writing;
}

QCoro::Task<void> OfflineDesktopPricingZonesService::updateZone(qint64 id, QJsonObject data) {
    const auto repository = _repository;
    auto writing = heldWrite(QStringLiteral("save the pricing zone"),
                             repository->updatePricingZone(id, std::move(data)));
    co_await writing;
}

QCoro::Task<void> OfflineDesktopPricingZonesService::deleteZone(qint64 id) {
    const auto repository = _repository;
    auto writing =
        heldWrite(QStringLiteral("delete the pricing zone"), repository->deletePricingZone(id));
    co_await writing;
}

QCoro::Task<ZoneItemPrices> OfflineDesktopPricingZonesService::getZoneItemPrices(qint64 zoneId) {
    const auto repository = _repository;
    // The zone id goes to the repository as given; no lookup of the zone is made first.
    co_return co_await repository->getPricingZoneItemPrices(zoneId);
}

// ---- Orders ----

namespace {

// An order write answers false when the order is no longer stored: nothing was written, which
// the operator hears of too, even once the screen that asked is closed.
std::function<std::optional<QString>(const bool&)> orderNotFoundRefusal() {
    // Each call builds a fresh function object, so each write owns its own check. A true answer
    // passes with no message; false becomes "Order not found."
    return [](const bool& stored) -> std::optional<QString> {
        if (stored) {
            return std::nullopt;
        }
        return QStringLiteral("Order not found.");
    };
}

} // namespace

// Once the owning provider is unmounted this returns at once, so a service disposed during a write
// never reaches the container. The rest only bumps a counter or marks provider state stale, and
// readers fetch again on their own.
void OfflineDesktopOrderService::_refreshOrderViews() {
    if (!_ref.mounted()) {
        return;
    }
    ProviderContainer& container = _ref.container();
    // The order history and every order detail shown read again on the tick.
    offlineOrderSyncTickProvider.update(container, [](int tick) { return tick + 1; });
    // Both table providers, floor and management, are dropped because the floor tables carry
    // running totals of active orders.
    container.invalidate(tablesProvider);
    container.invalidate(managedTablesProvider);
    invalidateSalesFigures(container);
}

OfflineDesktopOrderService::OfflineDesktopOrderService(
    Ref ref, std::shared_ptr<ApiClient> client,
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : OrderService(ref, std::move(client)), _repository(std::move(repository)) {}

QString OfflineDesktopOrderService::savedLocallyMessage() {
    return QStringLiteral("Order saved locally.");
}

QCoro::Task<OrderPlacementResult>
OfflineDesktopOrderService::placeOrder(QList<CartItem> items, QString orderType,
                                       std::optional<qint64>, std::optional<QString> tableNumber,
                                       std::optional<QString> cartOrderUuid) {
    // Keeps this service alive until the coroutine ends, so the refresh after the await runs on a
    // live object even if the provider drops the service meanwhile. The lock yields null when no
    // shared_ptr owns the service.
    auto keepAlive = weak_from_this().lock();
    const auto repository = _repository;
    auto placing = heldWrite(
        QStringLiteral("place the order"),
        repository->createOrderFromCartAsJson(std::move(items), std::move(orderType),
                                              std::move(tableNumber), std::move(cartOrderUuid)));
    // If the write throws, the refresh and the result below are skipped and the caller gets the
    // exception.
    QJsonObject order = co_await placing;
    _refreshOrderViews();
    // Reaching this line means the write returned, so the two flags are fixed: the first true, the
    // second false. The stored order's JSON is moved in.
    co_return OrderPlacementResult{true, false, savedLocallyMessage(), std::move(order)};
}

QCoro::Task<QSet<QString>>
OfflineDesktopOrderService::storedOrderUuids(QStringList clientOrderUuids) {
    const auto repository = _repository;
    co_return co_await repository->storedOrderUuids(std::move(clientOrderUuids));
}

QCoro::Task<QMap<qint64, int>>
OfflineDesktopOrderService::storedOrderRounds(QList<qint64> orderIds) {
    const auto repository = _repository;
    co_return co_await repository->storedOrderRounds(std::move(orderIds));
}

QCoro::Task<bool> OfflineDesktopOrderService::updateOrder(std::optional<OrderData> existingOrder,
                                                          QList<CartItem> items, qint64 orderId,
                                                          std::optional<qint64> tableId) {
    auto keepAlive = weak_from_this().lock();
    const auto repository = _repository;
    // The table the update was asked for, as the cart showed it then: the operator may have
    // picked another table since.
    std::optional<QString> tableNumber;
    std::optional<QString> guestName;
    std::optional<QString> guestPhone;
    // Without an existing order all three stay empty, so the update carries no table number unless
    // tableId finds one below.
    if (existingOrder) {
        tableNumber = existingOrder->tableNumber;
        guestName = existingOrder->guestName;
        guestPhone = existingOrder->guestPhone;
    }
    // Only these are kept across the write: the order shown may be the last holder of thousands
    // of lines, which are freed away from the window.
    releaseOffThread(std::move(existingOrder));
    // Example: tableId 7 while the selected table has id 3 reads every stored table and takes
    // table 7's number. If no stored table has id 7, the existing order's number stays.
    if (tableId) {
        const std::optional<RestaurantTable> selected = _ref.read(selectedTableProvider);
        if (selected && selected->id == *tableId) {
            tableNumber = selected->tableNumber;
        } else {
            auto reading = repository->getTables();
            // A match does not end the loop, so with duplicate ids the last match wins.
            for (const RestaurantTable& table : co_await std::move(reading)) {
                if (table.id == *tableId) {
                    tableNumber = table.tableNumber;
                }
            }
        }
    }
    bool updated = false;
    try {
        // The table number and guest fields are moved into the write, so none of them is read
        // again after this point.
        auto updating = heldWrite(
            QStringLiteral("update the order"),
            repository->updateOrderFromCart(orderId, std::move(items), std::move(tableNumber),
                                            std::move(guestName), std::move(guestPhone)),
            orderNotFoundRefusal());
        updated = co_await updating;
    } catch (const SettledOrderError&) {
        // The screen that asked showed the order as it was before it was settled.
        _refreshOrderViews();
        // Rethrown unchanged so the caller still sees SettledOrderError. Only this error type
        // refreshes before leaving; any other exception leaves the views as they were.
        throw;
    }
    // Not tied to the answer: whatever value the write returns reaches this refresh.
    _refreshOrderViews();
    co_return updated;
}

QCoro::Task<std::optional<PricingQuote>>
OfflineDesktopOrderService::quotePricing(QList<CartItem> items, std::optional<qint64>) {
    // Read on each call, not stored. The pricing service lives in its own provider and keeps its
    // last tax rules there, so every quote shares that state. The local pointer keeps it alive
    // across the await.
    const std::shared_ptr<OfflineDesktopPricingService> pricing =
        _ref.read(offlineDesktopPricingServiceProvider);
    // The PricingQuote converts to an engaged optional, so this override never answers
    // std::nullopt.
    co_return co_await pricing->quote(std::move(items));
}

QCoro::Task<OrderListing> OfflineDesktopOrderService::fetchOrders(OrderListQuery query) {
    const auto repository = _repository;
    // Only these six fields are copied into the local query; each goes across as given.
    LocalOrderQuery local;
    local.status = query.status;
    local.paymentStatus = query.paymentStatus;
    local.search = query.search;
    local.dateFrom = query.dateFrom;
    local.dateTo = query.dateTo;
    local.page = query.page;
    const LocalOrderPage page = co_await repository->getOrders(std::move(local));
    co_return OrderListing{page.orders, page.lastPage, page.total};
}

QCoro::Task<std::optional<OrderData>> OfflineDesktopOrderService::fetchOrderDetail(qint64 orderId) {
    const auto repository = _repository;
    // A std::nullopt from the repository, for an order not found, reaches the caller as is.
    co_return co_await repository->getOrderDetail(orderId);
}

QCoro::Task<std::optional<OrderData>> OfflineDesktopOrderService::fetchOrderState(qint64 orderId) {
    const auto repository = _repository;
    co_return co_await repository->getOrderState(orderId);
}

QCoro::Task<bool> OfflineDesktopOrderService::updateOrderStatus(qint64 orderId, QString status) {
    auto keepAlive = weak_from_this().lock();
    const auto repository = _repository;
    auto changing = heldWrite(QStringLiteral("change the order's status"),
                              repository->updateOrderStatus(orderId, std::move(status)),
                              orderNotFoundRefusal());
    const bool updated = co_await changing;
    // Runs only after the write returns; an exception skips it, unlike the SettledOrderError path
    // of updateOrder.
    _refreshOrderViews();
    co_return updated;
}

QCoro::Task<QJsonObject> OfflineDesktopOrderService::completePayment(
    qint64 orderId, QString paymentMethod, std::optional<double> amountTendered,
    std::optional<QString> transactionId, std::optional<QString> paymentDiscountType,
    std::optional<double> paymentDiscountValue, std::optional<double> confirmedTotal) {
    auto keepAlive = weak_from_this().lock();
    const auto repository = _repository;
    // A refusal (a total changed meanwhile) stores nothing: the operator must hear of it too.
    std::function<std::optional<QString>(const QJsonObject&)> refusal =
        [](const QJsonObject& answer) -> std::optional<QString> {
        // A missing or non-boolean "success" reads as false, so such an answer is refused.
        // Example: {"success":false,"message":"Total changed"} is refused with "Total changed".
        if (answer.value(QStringLiteral("success")).toBool()) {
            return std::nullopt;
        }
        return answer.value(QStringLiteral("message")).toString();
    };
    auto paying = heldWrite(QStringLiteral("save the payment"),
                            repository->completePayment(orderId, std::move(paymentMethod),
                                                        amountTendered, std::move(transactionId),
                                                        std::move(paymentDiscountType),
                                                        paymentDiscountValue, confirmedTotal),
                            std::move(refusal));
    // The answer is returned whole, so any fields beyond success and message reach the caller
    // untouched.
    const QJsonObject result = co_await paying;
    _refreshOrderViews();
    co_return result;
}
