#pragma once

#include <QList>
#include <QString>

#include "features/orders/models/order_item_data.h"

// One kitchen round of an order as the order detail shows it.
struct OrderRoundGroup {
    int round = 1;              // 1 or more
    bool isLatest = false;      // the highest round of the order
    QList<OrderItemData> items; // merged lines, in order of first appearance

    bool operator==(const OrderRoundGroup&) const = default;
};

// A line of a round after merging, named by its place in the order's lines: the first line of
// its key, with the quantity and subtotal of every line merged into it.
struct MergedLine {
    qsizetype first = 0;
    int quantity = 0;
    double lineSubtotal = 0;
    int merged = 1; // the order's lines it stands for
};

// One kitchen round's merged lines as places in the order's lines: an order of thousands of
// lines is grouped without a copy of each.
struct RoundLines {
    int round = 1;
    bool isLatest = false;
    QList<MergedLine> lines;
};

// An order's lines grouped by kitchen round, with identical lines of a round merged. Plain
// functions: the order's own lines are never changed.
class OrderRounds final {
public:
    OrderRounds() = delete;

    // The grouping of _groupOrderItemsByRound, as places in `lines`.
    static QList<RoundLines> roundLines(const QList<OrderItemData>& lines);
    // The line `merged` stands for: its first line with the summed figures.
    static OrderItemData mergedItem(const QList<OrderItemData>& lines, const MergedLine& merged);

    // Rounds ascending; a round below 1 counts as round 1. No lines give no groups.
    static QList<OrderRoundGroup> _groupOrderItemsByRound(const QList<OrderItemData>& lines);
    // One line per merge key, quantities and subtotals summed into the first line of the key; a
    // line not read whole is never merged.
    static QList<OrderItemData> _mergeRoundItems(const QList<OrderItemData>& lines);
    // menu item id : variation id or "base" : unit price : the add-ons as sorted "id:quantity"
    // texts joined by "|".
    static QString _orderItemMergeKey(const OrderItemData& line);
    // A share's quantity with at most two decimals and no trailing zeros: 0.333 gives "0.33".
    static QString _formatSplitQuantity(double quantity);
    // An add-on's quantity as shown and merged: "quantity_per_unit", else "quantity", else 1.
    static QString addonQuantityText(const QJsonObject& addon);
    // The add-on's "id", else its "menu_item_id", else 0.
    static QString addonIdText(const QJsonObject& addon);
    // The line's name, with " (" variation ")" when it has one.
    static QString lineTitle(const OrderItemData& line);
};
