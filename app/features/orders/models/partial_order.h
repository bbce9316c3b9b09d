#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

#include "features/orders/models/order_data.h"

// An order read in part (OrderData::readInPart) is shown and paid from what was read, but never
// edited: an edit would replace the lines and details that could not be read. Nor is one with a
// line that has no menu item record: the cart cannot hold such a line, so an edit would drop it.
namespace PartialOrder {

// Why the order cannot be edited, in the operator's words; none for an order the cart can hold
// whole.
std::optional<QString> editRefusal(const OrderData& order);

// What of a line could not be read, as the detail and the bill mark it ("quantity unreadable");
// none for a line read whole.
std::optional<QString> lineMark(const OrderItemData& line);

// `text`, or "?" for a figure of a line that could not be read.
inline QString figureOrUnread(bool read, const QString& text) {
    return read ? text : QStringLiteral("?");
}
// A line's quantity as a whole number, or "?" when it could not be read.
inline QString quantityText(const OrderItemData& line) {
    return figureOrUnread(line.quantityRead(), QString::number(line.quantity));
}

// Said beside the lines of an order whose lines were not all read (OrderData::linesReadInPart).
inline const QString linesNotice = QStringLiteral("Some lines could not be read.");

} // namespace PartialOrder

// Thrown by a store asked to replace the lines of an order it read in part; what() is the
// refusal as the operator reads it.
class PartialOrderError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
