#include "features/pos/providers/selected_table_provider.h"

const StateProvider<std::optional<RestaurantTable>> selectedTableProvider{
    "selectedTableProvider", [](Ref) { return std::optional<RestaurantTable>(); }};
