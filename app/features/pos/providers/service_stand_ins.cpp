/*
 * Gives OrderService's default bodies and derives the menu items shown for the selected category.
 * Fetching returns an empty listing, placing throws and updating reports false.
 */
#include "features/pos/providers/service_stand_ins.h"

#include <stdexcept>

QCoro::Task<OrderListing> OrderService::fetchOrders(OrderListQuery) {
    co_return OrderListing{};
}

QCoro::Task<OrderPlacementResult>
OrderService::placeOrder(QList<CartItem>, QString, std::optional<qint64>, std::optional<QString>) {
    throw std::runtime_error("No order service");
    co_return OrderPlacementResult{};
}

QCoro::Task<bool> OrderService::updateOrder(std::optional<OrderData>, QList<CartItem>, qint64,
                                            std::optional<qint64>) {
    co_return false;
}

// Category 0 gives every item; any other id keeps only that category's items, in their listed
// order. Watching both providers recomputes the list when either changes.
QCoro::Task<QList<MenuItem>> computeMenuItems(Ref ref) {
    const qint64 category = ref.watch(selectedCategoryIdProvider);
    ref.watch(allMenuItemsProvider);
    const QList<MenuItem> all = co_await allMenuItemsProvider.future(ref.container());
    if (category == 0) {
        co_return all;
    }
    QList<MenuItem> kept;
    for (const MenuItem& item : all) {
        if (item.categoryId == category) {
            kept.append(item);
        }
    }
    co_return kept;
}
