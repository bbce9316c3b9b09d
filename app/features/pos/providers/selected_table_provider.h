#pragma once

#include <optional>

#include "features/pos/models/restaurant_table.h"
#include "platform/providers/provider_container.h"

// The table being served, or none. Set by the table screen and the order views when they load
// an order into the cart.
extern const StateProvider<std::optional<RestaurantTable>> selectedTableProvider;
