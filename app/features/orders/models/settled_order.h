#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

#include "features/orders/models/order_data.h"

// An order is settled once its payment is complete or its status is completed or cancelled:
// from then on its lines and money figures stay as they are. The local store refuses such a
// change and the screens offer no action that would make one; status changes stay open.
namespace SettledOrder {

// "payment_status" trimmed and lower-cased is "paid".
bool isPaymentComplete(const OrderData& order);
// The status trimmed and lower-cased is "completed" or "cancelled".
bool isClosed(const OrderData& order);
// Why the order's lines and figures may no longer change, in the operator's words; none while
// they may.
std::optional<QString> changeRefusal(const OrderData& order);

} // namespace SettledOrder

// Thrown by a store asked to change the lines or figures of a settled order; what() is the
// refusal as the operator reads it.
class SettledOrderError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
