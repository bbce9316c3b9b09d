#pragma once

#include <QAbstractListModel>
#include <QList>

#include "features/pos/models/cart_item.h"

// The cart's lines as the cart panel lists them, one row per line in cart order. A new list of
// lines changes only the rows that differ from the shown ones (a quantity, an added or a removed
// line), so a view keeps the rest as laid out; rows are matched by their line id, and compared
// by what they show.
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

    // A view's memo of each row's height at one width; it moves with its row. A height set by
    // measuring the row stays measured until the row shows another line or the width changes;
    // then it is kept as the row's guess until the row is measured again. A row never measured
    // has no height (-1): a view estimates it. So a view lays thousands of rows out without
    // measuring them and measures only those it shows.
    struct RowHeight {
        int height = -1;
        bool measured = false;
    };
    RowHeight rowHeight(int row, int width) const;
    void setMeasuredHeight(int row, int width, int height) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display role: the line's name with its variation.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void _announceChanges(qsizetype first, qsizetype end, const QList<CartItem>& before,
                          qsizetype from);
    void _forget(qsizetype row);

    QList<CartItem> _lines;
    mutable QList<RowHeight> _heights; // per row
    mutable int _measuredWidth = -1;
};
