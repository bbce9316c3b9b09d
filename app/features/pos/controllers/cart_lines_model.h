#pragma once

#include <QAbstractListModel>
#include <QList>

#include "features/pos/models/cart_item.h"

// The cart's lines as the cart panel lists them, one row per line in cart order. A new list of
// lines changes only the rows that differ from the shown ones (a quantity, an added or a removed
// line), so a view keeps the rest as laid out; rows are matched by their line id.
class CartLinesModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        LineIdRole = Qt::UserRole + 1,
        AddonsRole,   // "+ Cheese ×2  + Mayo ×1", "" without add-ons
        PriceRole,    // "₹120.00 / unit  •  ₹240.00"
        QuantityRole, // int
        LockedRole,   // bool
        PillsRole,    // QList<CartLinePill>
    };

    using QAbstractListModel::QAbstractListModel;

    void setLines(const QList<CartItem>& lines);
    const QList<CartItem>& lines() const { return _lines; }
    const CartItem& line(int row) const { return _lines.at(row); }

    // A view's memo of each row's height at one width: -1 until set, after the width changes,
    // and once the row's texts change; moves with its row. Rows of thousands of lines are then
    // measured once, not at every layout of the list.
    int measuredHeight(int row, int width) const;
    // The rows not measured at `width`.
    qsizetype unmeasuredRows(int width) const;
    void setMeasuredHeight(int row, int width, int height) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display role: the line's name with its variation.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void _announceChanges(qsizetype first, qsizetype end, const QList<CartItem>& before,
                          qsizetype from);
    void _forget(qsizetype row);

    QList<CartItem> _lines;
    mutable QList<int> _heights; // per row
    mutable int _measuredWidth = -1;
    mutable qsizetype _unmeasured = 0; // rows of `_heights` at -1
};
