/*
 * Defines the served-table and loading-table state providers; both start as none.
 */
#include "features/pos/providers/selected_table_provider.h"

const StateProvider<std::optional<RestaurantTable>> selectedTableProvider{
    "selectedTableProvider", [](Ref) { return std::optional<RestaurantTable>(); }};
const StateProvider<std::optional<qint64>> tableOrderLoadingProvider{
    "tableOrderLoadingProvider", [](Ref) { return std::optional<qint64>(); }};
