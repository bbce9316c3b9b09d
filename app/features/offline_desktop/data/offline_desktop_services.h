#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>

#include "features/admin/providers/inventory_provider.h"
#include "features/admin/providers/pricing_zones_provider.h"
#include "features/manager/providers/managed_categories_provider.h"
#include "features/manager/providers/managed_menu_items_provider.h"
#include "features/manager/providers/managed_tables_provider.h"
#include "features/manager/providers/managed_taxes_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/order_service.h"

class ApiClient;
class OfflineDesktopLocalRepository;

// The local facades of this edition: each subclasses a connected-mode service and forwards the
// operations this edition reaches, with their arguments, to the local repository; its results
// and errors reach the caller unchanged. Operations not overridden keep the connected-mode
// code. Each holds the reference and backend client its base requires (the local operations
// never use the client) and the repository. UI thread.

class OfflineDesktopManagedCategoriesService final : public ManagedCategoriesService {
public:
    OfflineDesktopManagedCategoriesService(
        Ref ref, std::shared_ptr<ApiClient> client,
        std::shared_ptr<OfflineDesktopLocalRepository> repository);

    QCoro::Task<QList<QJsonObject>> getCategories() override;
    QCoro::Task<void> createCategory(QJsonObject payload) override;
    QCoro::Task<void> updateCategory(qint64 id, QJsonObject payload) override;
    QCoro::Task<void> deleteCategory(qint64 id) override;

private:
    std::shared_ptr<OfflineDesktopLocalRepository> _repository;
};

class OfflineDesktopManagedMenuItemsService final : public ManagedMenuItemsService {
public:
    OfflineDesktopManagedMenuItemsService(
        Ref ref, std::shared_ptr<ApiClient> client,
        std::shared_ptr<OfflineDesktopLocalRepository> repository);

    QCoro::Task<QList<QJsonObject>> getMenuItems() override;
    QCoro::Task<QList<QJsonObject>> getVariationTypes() override;
    QCoro::Task<void> createVariationType(QString name) override;
    QCoro::Task<void> saveMenuItem(ManagedMenuItemDraft draft) override;
    QCoro::Task<void> deleteMenuItem(qint64 id) override;
    // The number of items the import inserted or updated.
    QCoro::Task<MenuImportSummary> importMenuItemsFromJson(QString jsonText) override;

private:
    std::shared_ptr<OfflineDesktopLocalRepository> _repository;
};

class OfflineDesktopManagedTablesService final : public ManagedTablesService {
public:
    OfflineDesktopManagedTablesService(Ref ref, std::shared_ptr<ApiClient> client,
                                       std::shared_ptr<OfflineDesktopLocalRepository> repository);

    // The floor plan's rows as maps.
    QCoro::Task<QList<QJsonObject>> getTables() override;
    QCoro::Task<void> createTable(QJsonObject payload) override;
    QCoro::Task<void> updateTable(qint64 id, QJsonObject payload) override;
    QCoro::Task<void> deleteTable(qint64 id) override;

private:
    std::shared_ptr<OfflineDesktopLocalRepository> _repository;
};

class OfflineDesktopTaxService final : public ManagedTaxesService {
public:
    OfflineDesktopTaxService(Ref ref, std::shared_ptr<ApiClient> client,
                             std::shared_ptr<OfflineDesktopLocalRepository> repository);

    QCoro::Task<QList<QJsonObject>> getTaxes() override;
    QCoro::Task<QList<QJsonObject>> getActiveTaxes() override;
    QCoro::Task<void> createTax(QJsonObject payload) override;
    QCoro::Task<void> updateTax(qint64 id, QJsonObject payload) override;
    QCoro::Task<void> deleteTax(qint64 id) override;

private:
    std::shared_ptr<OfflineDesktopLocalRepository> _repository;
};

class OfflineDesktopInventoryService final : public InventoryService {
public:
    OfflineDesktopInventoryService(Ref ref, std::shared_ptr<ApiClient> client,
                                   std::shared_ptr<OfflineDesktopLocalRepository> repository);

    QCoro::Task<QList<Ingredient>> getIngredients() override;
    QCoro::Task<void> createIngredient(QJsonObject fields) override;
    QCoro::Task<void> updateIngredient(qint64 id, QJsonObject fields) override;
    QCoro::Task<void> deleteIngredient(qint64 id) override;
    QCoro::Task<void> restockIngredient(qint64 ingredientId, std::optional<double> unitCost,
                                        double quantity) override;

private:
    std::shared_ptr<OfflineDesktopLocalRepository> _repository;
};

class OfflineDesktopTableService final : public TableService {
public:
    OfflineDesktopTableService(Ref ref, std::shared_ptr<ApiClient> client,
                               std::shared_ptr<OfflineDesktopLocalRepository> repository);

    // The tables with their zone and the running totals of their active orders.
    QCoro::Task<QList<RestaurantTable>> fetchTables() override;

private:
    std::shared_ptr<OfflineDesktopLocalRepository> _repository;
};

class OfflineDesktopMenuService final : public MenuService {
public:
    OfflineDesktopMenuService(Ref ref, std::shared_ptr<ApiClient> client,
                              std::shared_ptr<OfflineDesktopLocalRepository> repository);

    QCoro::Task<QList<Category>> fetchCategories() override;
    // Priced for the table's zone when a table is given.
    QCoro::Task<QList<MenuItem>> fetchMenuItems(std::optional<RestaurantTable> table) override;

private:
    std::shared_ptr<OfflineDesktopLocalRepository> _repository;
};

class OfflineDesktopPricingZonesService final : public PricingZonesService {
public:
    OfflineDesktopPricingZonesService(Ref ref, std::shared_ptr<ApiClient> client,
                                      std::shared_ptr<OfflineDesktopLocalRepository> repository);

    QCoro::Task<QList<PricingZone>> getZones() override;
    QCoro::Task<void> createZone(QJsonObject data) override;
    QCoro::Task<void> updateZone(qint64 id, QJsonObject data) override;
    QCoro::Task<void> deleteZone(qint64 id) override;
    QCoro::Task<ZoneItemPrices> getZoneItemPrices(qint64 zoneId) override;

private:
    std::shared_ptr<OfflineDesktopLocalRepository> _repository;
};

// The order workflow on the local database. Placing an order that the database refuses raises
// the database error instead of answering a failed result. Bill splits, split payments and
// transfers keep the connected-mode code (they call the backend).
class OfflineDesktopOrderService final : public OrderService {
public:
    OfflineDesktopOrderService(Ref ref, std::shared_ptr<ApiClient> client,
                               std::shared_ptr<OfflineDesktopLocalRepository> repository);

    static QString savedLocallyMessage(); // "Order saved locally."

    // The table id is not used: the order carries the table number. The cart's identity is
    // the order's local UUID.
    QCoro::Task<OrderPlacementResult>
    placeOrder(QList<CartItem> items, QString orderType, std::optional<qint64> tableId,
               std::optional<QString> tableNumber,
               std::optional<QString> cartOrderUuid = std::nullopt) override;
    // Those of the identities a local order has as its local UUID.
    QCoro::Task<QSet<QString>> storedOrderUuids(QStringList clientOrderUuids) override;
    QCoro::Task<QMap<qint64, int>> storedOrderRounds(QList<qint64> orderIds) override;
    // The table number of the selected table, else the existing order's; guest name and phone
    // of the existing order. True when the order existed and was rewritten.
    QCoro::Task<bool> updateOrder(std::optional<OrderData> existingOrder, QList<CartItem> items,
                                  qint64 orderId, std::optional<qint64> tableId) override;
    // The local quote of the lines; the table id is not used.
    QCoro::Task<std::optional<PricingQuote>> quotePricing(QList<CartItem> items,
                                                          std::optional<qint64> tableId) override;
    QCoro::Task<OrderListing> fetchOrders(OrderListQuery query) override;
    QCoro::Task<std::optional<OrderData>> fetchOrderDetail(qint64 orderId) override;
    // The stored order's columns, its lines left unread.
    QCoro::Task<std::optional<OrderData>> fetchOrderState(qint64 orderId) override;
    QCoro::Task<bool> updateOrderStatus(qint64 orderId, QString status) override;
    QCoro::Task<QJsonObject>
    completePayment(qint64 orderId, QString paymentMethod,
                    std::optional<double> amountTendered = std::nullopt,
                    std::optional<QString> transactionId = std::nullopt,
                    std::optional<QString> paymentDiscountType = std::nullopt,
                    std::optional<double> paymentDiscountValue = std::nullopt,
                    std::optional<double> confirmedTotal = std::nullopt) override;

private:
    // After every local order write and payment, every view of orders, tables and sales figures
    // reads again: the order history and the order details, the table floor and its inspector,
    // Table Mgmt, the dashboard and the reports. The one place that keeps them true.
    void _refreshOrderViews();

    std::shared_ptr<OfflineDesktopLocalRepository> _repository;
};
