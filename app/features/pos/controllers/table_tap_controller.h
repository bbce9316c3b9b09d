#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>

#include "core/utils/screen_message.h"
#include "features/orders/models/order_data.h"
#include "features/pos/models/cart_item.h"
#include "features/pos/models/restaurant_table.h"
#include "platform/providers/provider_container.h"

// Makes a table the table being served (the table tap) and finds a table's active order.
// One per container, shared by every table screen, so that taps from two screens never mix.
// UI thread only.
class TableTapController final : public std::enable_shared_from_this<TableTapController> {
public:
    explicit TableTapController(ProviderContainer& container);

    // The table tap, in this order: file the cart as the previously selected table's draft
    // (also when that is the tapped table itself, so lines carried over to it and not yet
    // filed stay) and wait for the save; select the table and make the cart Dine-in; show the
    // POS page; then load the table's active order for editing (an occupied table) or restore
    // its draft. A cart built before any table was chosen follows the table. A failed draft
    // save ends the tap there.
    // A tap that arrives while another one runs waits for it; of several waiting taps only
    // the last runs, so the end state is always one whole tap's. An active order read in part is
    // not loaded: the tap answers why (the last run tap's answer; none for a waiting tap).
    QCoro::Task<std::optional<ScreenMessage>> handleTableTap(RestaurantTable table);

    // The edited order, else the first loaded order of the order history, that is the table's
    // active order; never waits.
    std::optional<OrderData> cachedActiveOrder(const RestaurantTable& table) const;
    // Searches the active orders, every page, for the table's active order
    // (isActiveOrderForTable). A blank table number has none. Service failures reach the caller.
    QCoro::Task<std::optional<OrderData>> fetchActiveOrder(RestaurantTable table);
    // The cached active order, else the fetched one.
    QCoro::Task<std::optional<OrderData>> findActiveOrder(RestaurantTable table);

    bool isTapRunning() const { return _tapRunning; }

private:
    QCoro::Task<std::optional<ScreenMessage>> _runTap(RestaurantTable table);
    QCoro::Task<std::optional<ScreenMessage>> _loadActiveOrder(RestaurantTable table,
                                                               QList<CartItem> carried);
    // Loads the order into the cart for editing; an order read in part is refused.
    std::optional<ScreenMessage> _editOrder(const OrderData& order, const QList<CartItem>& carried);
    bool _alive() const;

    QPointer<ProviderContainer> _container;
    bool _tapRunning = false;
    std::optional<RestaurantTable> _waitingTap;
};

extern const Provider<std::shared_ptr<TableTapController>> tableTapControllerProvider;
