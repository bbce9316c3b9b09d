#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

#include "features/orders/models/order_data.h"

// An order read in part (OrderData::readInPart) is shown and paid from what was read, but never
// edited: an edit would replace the lines and details that could not be read.
namespace PartialOrder {

// Why the order cannot be edited, in the operator's words; none for an order read whole.
std::optional<QString> editRefusal(const OrderData& order);

} // namespace PartialOrder

// Thrown by a store asked to replace the lines of an order it read in part; what() is the
// refusal as the operator reads it.
class PartialOrderError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
