#pragma once

#include <QAbstractListModel>
#include <QList>

#include "features/orders/controllers/order_rounds.h"

// An order's lines as its detail lists them, one row each: grouped by kitchen round with
// identical lines merged, and a row with the round's header before each round's lines when the
// order has several rounds. The texts are the ones the detail shows.
class OrderDetailLinesModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        RoundHeaderRole = Qt::UserRole + 1, // bool: the row is a round's header
        RoundRole,                          // the row's round number
        LatestRole,                         // bool: the row's round is the order's latest
        UnitRole,     // "2 x ₹200.00", "?" for a figure that could not be read
        MarkRole,     // "quantity unreadable" and the like, "" for a line read whole
        SubtotalRole, // "₹400.00" or "?"
        AddonsRole,   // QStringList: "+ Honey (x1)" ("+" held to the name), one per add-on
    };

    using QAbstractListModel::QAbstractListModel;

    void setLines(const QList<OrderItemData>& lines);

    // Qt::DisplayRole: the line's name with its variation ("Thali (Large)"), or "Round 2".
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        int group = 0;
        int line = -1;   // in the group's merged lines; -1 for the round's header
        int merged = -1; // in _merged, for a line that stands for several
    };

    const OrderItemData& _line(const Row& row) const;

    // The order's lines, shared with the order: a row names its place in them, so that an order
    // of thousands of lines is listed without a copy of each.
    QList<OrderItemData> _lines;
    QList<RoundLines> _groups;
    QList<OrderItemData> _merged; // the lines that stand for several, with their sums
    QList<Row> _rows;
};
