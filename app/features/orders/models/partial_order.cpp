/*
 * Decides whether an order read in part may be edited, and puts into the operator's words what a
 * partly read line is missing. editRefusal looks at two things: the order's readInPart flag, and
 * whether every line carries a menu item record. lineMark turns a line's unreadable keys into the
 * mark shown on the detail and the bill.
 */
#include "features/orders/models/partial_order.h"

#include <algorithm>

#include <QStringList>

std::optional<QString> PartialOrder::editRefusal(const OrderData& order) {
    // std::all_of is true for an empty list. So an order with no lines and readInPart false gets
    // no refusal.
    const bool cartHoldsEveryLine =
        std::all_of(order.items.cbegin(), order.items.cend(),
                    [](const OrderItemData& line) { return line.menuItem.has_value(); });
    if (!order.readInPart && cartHoldsEveryLine) {
        return std::nullopt;
    }
    return QStringLiteral("Order %1 cannot be edited: some of its saved details could not be "
                          "read. It can still be paid.")
        .arg(order.displayId());
}

std::optional<QString> PartialOrder::lineMark(const OrderItemData& line) {
    if (line.unreadable.isEmpty()) {
        return std::nullopt;
    }
    // The stored keys in the operator's words, in the line's own order.
    static const std::pair<QLatin1String, QLatin1String> words[] = {
        {QLatin1String("line"), QLatin1String("line")},
        {QLatin1String("id"), QLatin1String("line id")},
        {QLatin1String("menu_item_id"), QLatin1String("item id")},
        {QLatin1String("quantity"), QLatin1String("quantity")},
        {QLatin1String("price"), QLatin1String("price")},
        {QLatin1String("line_subtotal"), QLatin1String("amount")},
        {QLatin1String("menu_item"), QLatin1String("item")},
        {QLatin1String("menu_item_variation_id"), QLatin1String("variation")},
        {QLatin1String("variation"), QLatin1String("variation")},
        {QLatin1String("addons"), QLatin1String("add-ons")},
        {QLatin1String("line_id"), QLatin1String("line id")},
    };
    // Words follow the table's order, not the order of unreadable. Keys that share a word ("id"
    // and "line_id", "menu_item_variation_id" and "variation") name it once. Keys missing from the
    // table are left out. Example: unreadable {"price", "quantity", "id"} gives "line id,
    // quantity, price unreadable".
    QStringList named;
    for (const auto& [key, word] : words) {
        if (line.unreadable.contains(key) && !named.contains(word)) {
            named << word;
        }
    }
    return named.join(QStringLiteral(", ")) + QStringLiteral(" unreadable");
}
