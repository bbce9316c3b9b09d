#include "features/pos/controllers/cart_place.h"

#include "features/pos/controllers/order_cart_controller.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/selected_table_provider.h"

namespace cart_place {

std::optional<qint64> savedCartOfTable(const std::optional<RestaurantTable>& table) {
    return table && table->id > 0 ? std::optional<qint64>(table->id) : std::nullopt;
}

std::optional<qint64> savedCartOfEdit(const OrderData& order,
                                      const std::optional<RestaurantTable>& table) {
    if (table && table->id > 0 && isOrderOfTable(order, *table)) {
        return table->id;
    }
    return order.id > 0 ? std::optional<qint64>(-order.id) : std::nullopt;
}

void serveTable(ProviderContainer& container, const RestaurantTable& table,
                const QList<CartItem>& lines) {
    editingOrderProvider.set(container, std::nullopt);
    // The cart takes its table first: whatever runs as the selection changes finds the lines and
    // the saved cart they belong to already in step.
    container.read(cartProvider)->showCart(savedCartOfTable(table), asNewCart(lines));
    selectedTableProvider.set(container, table);
    orderTypeProvider.set(container, OrderCartController::dineIn);
}

void editOrder(ProviderContainer& container, const OrderData& order, const QList<CartItem>& added,
               const std::optional<RestaurantTable>& table) {
    editingOrderProvider.set(container, order);
    container.read(cartProvider)->editOrder(order, added, savedCartOfEdit(order, table));
    selectedTableProvider.set(container, table);
    orderTypeProvider.set(container,
                          table ? OrderCartController::dineIn : OrderCartController::takeaway);
}

void editOrderAgain(ProviderContainer& container, const OrderData& order,
                    const QList<CartItem>& added) {
    const std::shared_ptr<CartNotifier> cart = container.read(cartProvider);
    const std::optional<qint64> savedCart = cart->savedCartKey();
    editingOrderProvider.set(container, order);
    cart->editOrder(order, added, savedCart ? savedCart : savedCartOfEdit(order, std::nullopt));
}

void endEdit(ProviderContainer& container, bool keepNew) {
    const std::shared_ptr<CartNotifier> cart = container.read(cartProvider);
    const QList<CartItem> kept = keepNew ? asNewCart(addedLines(cart->state())) : QList<CartItem>();
    if (!keepNew) {
        cart->clearCart(); // and so the saved cart
    }
    editingOrderProvider.set(container, std::nullopt);
    const std::optional<qint64> shownTable =
        savedCartOfTable(container.read(selectedTableProvider));
    if (cart->savedCartKey() == shownTable) {
        cart->showCart(shownTable, kept);
        return;
    }
    // A takeaway's edit, or one whose table was let go meanwhile: what it kept stays on screen
    // as a cart of no table, and leaves the saved cart it was in.
    cart->moveCart(shownTable);
    cart->replaceCart(kept);
}

void setOrderType(ProviderContainer& container, const QString& orderType) {
    orderTypeProvider.set(container, orderType);
    if (orderType != OrderCartController::takeaway) {
        return;
    }
    if (!container.read(editingOrderProvider)) {
        container.read(cartProvider)->moveCart(std::nullopt);
    }
    selectedTableProvider.set(container, std::nullopt);
}

} // namespace cart_place
