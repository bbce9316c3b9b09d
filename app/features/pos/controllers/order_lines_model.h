#pragma once

#include <QAbstractListModel>
#include <QList>

#include "features/orders/models/order_item_data.h"

// The lines of an order as the table inspector lists them: the item's name (display role),
// "2x", the variation's name, the add-on names and the line's subtotal in whole rupees.
class OrderLinesModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        QuantityRole = Qt::UserRole + 1, // "2x"
        VariationRole,                   // the variation's name, "" without one
        AddonsRole,                      // the add-on names that are not empty, ", " between
        SubtotalRole,                    // "₹" and the subtotal with no decimals
    };

    using QAbstractListModel::QAbstractListModel;
    // The lines are freed away from the window's thread: the model is often the last to hold an
    // order read for it, and thousands of lines read from a payload take a tenth of a second and
    // more to free.
    ~OrderLinesModel() override;

    void setLines(const QList<OrderItemData>& lines);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<OrderItemData> _lines;
};
