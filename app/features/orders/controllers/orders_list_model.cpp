/*
 * Holds the listed orders, a revision per row and the selected order id. append adds only the tail
 * beyond the listed rows, setOrders resets every row, and setSelected signals just the rows the
 * selection leaves and reaches. leads tells whether a new list starts with the listed rows
 * unchanged, which is the case append is for.
 */
#include "features/orders/controllers/orders_list_model.h"

#include "core/utils/list_model_rows.h"
#include "features/orders/controllers/order_history_logic.h"

bool OrdersListModel::leads(const QList<OrderData>& orders) const {
    // keptPrefix gives 0 on any change, so this holds only when every listed order leads `orders`
    // unchanged; an empty model leads any list.
    return OrderHistoryLogic::keptPrefix(_orders, orders) == _orders.size();
}

void OrdersListModel::append(const QList<OrderData>& orders) {
    const qsizetype listed = _orders.size();
    if (orders.size() <= listed) {
        return;
    }
    beginInsertRows({}, int(listed), int(orders.size()) - 1);
    for (qsizetype i = listed; i < orders.size(); ++i) {
        _orders << orders.at(i);
        // Revisions come from one counter that only grows, so a row never gets a revision it
        // showed before. For example, three rows get 1 to 3, and a reset to two orders then gives
        // 4 and 5.
        _revisions << _nextRevision++;
    }
    endInsertRows();
}

void OrdersListModel::setOrders(const QList<OrderData>& orders) {
    beginResetModel();
    _orders = orders;
    _revisions.clear();
    for (qsizetype i = 0; i < orders.size(); ++i) {
        _revisions << _nextRevision++;
    }
    endResetModel();
}

void OrdersListModel::setSelected(std::optional<qint64> orderId) {
    if (orderId == _selected) {
        return;
    }
    const int before = rowOf(_selected);
    _selected = orderId;
    const int after = rowOf(_selected);
    // A row of -1, meaning no selection or an id not listed, is skipped.
    for (const int row : {before, after}) {
        if (row >= 0) {
            emit dataChanged(index(row), index(row), {SelectedRole});
        }
    }
}

int OrdersListModel::rowOf(std::optional<qint64> orderId) const {
    if (!orderId) {
        return -1;
    }
    for (qsizetype i = 0; i < _orders.size(); ++i) {
        if (_orders.at(i).id == *orderId) {
            return int(i);
        }
    }
    return -1;
}

int OrdersListModel::rowCount(const QModelIndex& parent) const {
    return listRowCount(_orders, parent);
}

QVariant OrdersListModel::data(const QModelIndex& index, int role) const {
    const OrderData* found = listRowAt(_orders, index);
    if (!found) {
        return {};
    }
    const OrderData& order = *found;
    switch (role) {
    case Qt::DisplayRole:
        return order.displayId();
    case OrderIdRole:
        return order.id;
    case SelectedRole:
        return _selected == order.id;
    case RevisionRole:
        return _revisions.at(index.row());
    default:
        return {};
    }
}
