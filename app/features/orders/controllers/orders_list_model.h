#pragma once

#include <optional>

#include <QAbstractListModel>
#include <QList>

#include "features/orders/models/order_data.h"

// The orders the Orders page lists, one a row, and which of them is selected. A next page is
// inserted after the listed rows; a selection changes the two rows it moves between; any other
// change of the list starts it anew.
class OrdersListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        OrderIdRole = Qt::UserRole + 1,
        SelectedRole, // bool
        RevisionRole, // another value whenever the row shows another order
    };

    using QAbstractListModel::QAbstractListModel;

    // Whether `orders` starts with the listed orders, unchanged.
    bool leads(const QList<OrderData>& orders) const;
    // The orders of `orders` after the listed ones, as new rows; `orders` leads with them.
    void append(const QList<OrderData>& orders);
    void setOrders(const QList<OrderData>& orders);
    void setSelected(std::optional<qint64> orderId);

    const OrderData& order(int row) const { return _orders.at(row); }
    quint64 revision(int row) const { return _revisions.at(row); }
    bool isSelected(int row) const { return _selected == _orders.at(row).id; }
    int rowOf(std::optional<qint64> orderId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<OrderData> _orders;
    QList<quint64> _revisions;
    quint64 _nextRevision = 1;
    std::optional<qint64> _selected;
};
