#include "features/pos/controllers/cart_lines_model.h"

#include "features/pos/controllers/order_cart_logic.h"

namespace {

// Whether the row's texts other than its figures differ, so that its height may change.
bool textsDiffer(const CartItem& a, const CartItem& b) {
    return a.displayName() != b.displayName() || a.addons != b.addons ||
           cartLinePills(a) != cartLinePills(b);
}

} // namespace

void CartLinesModel::setLines(const QList<CartItem>& lines) {
    if (lines.isSharedWith(_lines)) {
        return;
    }
    const qsizetype before = _lines.size();
    const qsizetype after = lines.size();
    qsizetype head = 0;
    while (head < before && head < after && _lines.at(head).lineId == lines.at(head).lineId) {
        ++head;
    }
    qsizetype tail = 0;
    while (tail < before - head && tail < after - head &&
           _lines.at(before - 1 - tail).lineId == lines.at(after - 1 - tail).lineId) {
        ++tail;
    }
    if (head == 0 && tail == 0 && before > 0 && after > 0) {
        beginResetModel();
        _lines = lines;
        endResetModel();
        return;
    }
    const QList<CartItem> previous = _lines;
    const qsizetype removed = before - head - tail;
    const qsizetype added = after - head - tail;
    if (removed > 0) {
        beginRemoveRows({}, int(head), int(head + removed - 1));
        _lines.remove(head, removed);
        endRemoveRows();
    }
    if (added > 0) {
        beginInsertRows({}, int(head), int(head + added - 1));
        _lines = previous.mid(0, head) + lines.mid(head, added) + previous.mid(before - tail);
        endInsertRows();
    }
    // The rows kept are the same lines, possibly with another quantity or price.
    _lines = lines;
    _announceChanges(0, head, previous.mid(0, head));
    _announceChanges(after - tail, after, previous.mid(before - tail));
}

// Tells which rows of [first, end) differ from `before` (their previous contents, in order):
// one signal per stretch of changed rows, naming only the figures when no text changed.
void CartLinesModel::_announceChanges(qsizetype first, qsizetype end,
                                      const QList<CartItem>& before) {
    qsizetype start = -1;
    bool texts = false;
    const auto flush = [&](qsizetype last) {
        if (start < 0) {
            return;
        }
        const QList<int> roles = texts ? QList<int>{} : QList<int>{QuantityRole, PriceRole};
        Q_EMIT dataChanged(index(int(start)), index(int(last)), roles);
        start = -1;
        texts = false;
    };
    for (qsizetype row = first; row < end; ++row) {
        const CartItem& now = _lines.at(row);
        const CartItem& was = before.at(row - first);
        if (now == was) {
            flush(row - 1);
            continue;
        }
        if (start < 0) {
            start = row;
        }
        texts = texts || textsDiffer(now, was);
    }
    flush(end - 1);
}

int CartLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_lines.size());
}

QVariant CartLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _lines.size()) {
        return {};
    }
    const CartItem& line = _lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return line.displayName();
    case LineIdRole:
        return line.lineId;
    case AddonsRole:
        return cartLineAddonsText(line);
    case PriceRole:
        return cartLinePriceText(line);
    case QuantityRole:
        return line.quantity;
    case LockedRole:
        return line.isLocked;
    case PillsRole:
        return QVariant::fromValue(cartLinePills(line));
    default:
        return {};
    }
}
