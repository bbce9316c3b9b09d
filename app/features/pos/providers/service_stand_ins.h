/*
 * Declares the order query, listing and placement shapes, an OrderService with virtual methods,
 * and the menu, category, table and order providers the screens read. The table, all-menu,
 * category and order-detail providers complete with an empty list or none. menuItemsProvider
 * derives its list from allMenuItemsProvider and the selected category, which starts at 0.
 */
#pragma once

// TEMPORARY: stand-ins for the order, menu and table services and their providers, with the
// names and shapes the screens use, so that the screens build and run before the services
// arrive. Removed (and the includes pointed at the real headers) when they do.

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "features/orders/models/order_data.h"
#include "features/pos/models/cart_item.h"
#include "features/pos/models/category.h"
#include "features/pos/models/menu_item.h"
#include "features/pos/models/restaurant_table.h"
#include "platform/providers/provider_container.h"

struct OrderListQuery {
    std::optional<QString> search{};
    std::optional<QString> status{};
    std::optional<QString> dateFrom{};
    std::optional<QString> dateTo{};
    int page = 1;
    std::optional<QString> paymentStatus{};
};

// lastPage and total describe the whole result; the defaults describe an empty one.
struct OrderListing {
    QList<OrderData> orders;
    int lastPage = 1;
    int total = 0;
};

// The defaults describe a failed placement with no message and no order.
struct OrderPlacementResult {
    bool success = false;
    bool queuedOffline = false;
    QString message;
    std::optional<QJsonObject> order;
};

// orderServiceProvider builds this base class itself, so its default bodies are what callers get.
class OrderService {
public:
    virtual ~OrderService() = default;
    virtual QCoro::Task<OrderListing> fetchOrders(OrderListQuery query);
    virtual QCoro::Task<OrderPlacementResult> placeOrder(QList<CartItem> items, QString orderType,
                                                         std::optional<qint64> tableId,
                                                         std::optional<QString> tableNumber);
    virtual QCoro::Task<bool> updateOrder(std::optional<OrderData> order, QList<CartItem> items,
                                          qint64 orderId, std::optional<qint64> tableId);
};

inline const ServiceProvider<OrderService> orderServiceProvider{
    "orderServiceProvider", [](Ref) { return std::make_shared<OrderService>(); }};

inline const FutureProvider<QList<RestaurantTable>> tablesProvider{
    "tablesProvider", [](Ref) -> QCoro::Task<QList<RestaurantTable>> { co_return {}; }};

inline const FutureProvider<QList<MenuItem>> allMenuItemsProvider{
    "allMenuItemsProvider", [](Ref) -> QCoro::Task<QList<MenuItem>> { co_return {}; }};

inline const FutureProvider<QList<Category>> categoriesProvider{
    "categoriesProvider", [](Ref) -> QCoro::Task<QList<Category>> { co_return {}; }};

// 0 selects no category, and computeMenuItems then returns every item.
inline const StateProvider<qint64> selectedCategoryIdProvider{"selectedCategoryIdProvider",
                                                              [](Ref) { return qint64(0); }};

QCoro::Task<QList<MenuItem>> computeMenuItems(Ref ref);
inline const FutureProvider<QList<MenuItem>> menuItemsProvider{
    "menuItemsProvider", [](Ref ref) { return computeMenuItems(ref); }};

inline const StateProvider<std::optional<OrderData>> quickPayOrderProvider{
    "quickPayOrderProvider", [](Ref) { return std::optional<OrderData>(); }};

// One future per order id; each completes with none.
inline const ProviderFamily<FutureProvider<std::optional<OrderData>>, qint64> orderDetailProvider{
    "orderDetailProvider",
    [](Ref, const qint64&) -> QCoro::Task<std::optional<OrderData>> { co_return std::nullopt; }};
