#pragma once

#include <optional>

#include "features/pos/models/restaurant_table.h"
#include "platform/providers/provider_container.h"

// The table being served, or none. Set by the table screen and the order views when they load
// an order into the cart.
extern const StateProvider<std::optional<RestaurantTable>> selectedTableProvider;

// The selected table while a table tap reads its order to edit it, else none. Meanwhile the cart
// holds the table's saved cart, and no order can be placed from it (the table has one).
extern const StateProvider<std::optional<qint64>> tableOrderLoadingProvider;
