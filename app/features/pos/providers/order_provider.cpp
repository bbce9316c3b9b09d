#include "features/pos/providers/order_provider.h"

const NotifierProvider<OrderHistoryNotifier> orderHistoryProvider{
    "orderHistoryProvider", [](Ref) { return std::make_shared<OrderHistoryNotifier>(); }};
