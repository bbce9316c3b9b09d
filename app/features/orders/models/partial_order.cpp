#include "features/orders/models/partial_order.h"

std::optional<QString> PartialOrder::editRefusal(const OrderData& order) {
    if (!order.readInPart) {
        return std::nullopt;
    }
    return QStringLiteral("Order %1 cannot be edited: some of its saved details could not be "
                          "read. It can still be paid.")
        .arg(order.displayId());
}
