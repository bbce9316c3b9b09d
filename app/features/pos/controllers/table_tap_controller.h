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

    // The table tap, in this order: select the table, make the cart Dine-in, show the POS page
    // and put in the cart what the table holds (its saved cart; a cart built before any table
    // was chosen follows the table), at once: the cart being left is already its own saved
    // cart, written by the cart whatever the file is doing; then, for an occupied table, read
    // its active order and load it for editing with those lines, and any tapped meanwhile, as
    // New (tableOrderLoadingProvider names the table meanwhile). A later tap overtakes one still
    // waiting, which then changes nothing more, so the end state is always one whole tap's; so
    // does the operator's moving on (Takeaway, an order edited from Orders). An active order
    // read in part is not loaded: the tap answers why (none for an overtaken tap).
    QCoro::Task<std::optional<ScreenMessage>> handleTableTap(RestaurantTable table);

    // The edited order, else the first loaded order of the order history, that is the table's
    // active order; never waits.
    std::optional<OrderData> cachedActiveOrder(const RestaurantTable& table) const;
    // Searches the active orders, every page, for the table's active order
    // (isActiveOrderForTable). A blank table number has none. Service failures reach the caller.
    QCoro::Task<std::optional<OrderData>> fetchActiveOrder(RestaurantTable table);
    // The cached active order, else the fetched one.
    QCoro::Task<std::optional<OrderData>> findActiveOrder(RestaurantTable table);

    bool isTapRunning() const { return _runningTaps > 0; }

private:
    QCoro::Task<std::optional<ScreenMessage>> _runTap(quint64 tap, RestaurantTable table);
    // Reads the order unless given, then edits it; nothing when overtaken or left meanwhile.
    QCoro::Task<std::optional<ScreenMessage>> _loadActiveOrder(quint64 tap, RestaurantTable table,
                                                               std::optional<OrderData> order);
    // Loads the order into the cart for editing, with the cart's lines as New; an order read in
    // part is refused.
    std::optional<ScreenMessage> _editOrder(const OrderData& order);
    bool _alive() const;
    // Whether a later tap came after `tap` (or the container went).
    bool _overtaken(quint64 tap) const;

    QPointer<ProviderContainer> _container;
    quint64 _lastTap = 0;
    int _runningTaps = 0;
};

extern const Provider<std::shared_ptr<TableTapController>> tableTapControllerProvider;
