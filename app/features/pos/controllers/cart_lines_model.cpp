#include "features/pos/controllers/cart_lines_model.h"

#include <algorithm>

#include "core/utils/list_model_rows.h"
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
        _heights = QList<int>(after, -1);
        _unmeasured = after;
        endResetModel();
        return;
    }
    const QList<CartItem> previous = _lines;
    const qsizetype removed = before - head - tail;
    const qsizetype added = after - head - tail;
    if (removed > 0) {
        beginRemoveRows({}, int(head), int(head + removed - 1));
        // Without rows to add, the lines given are already what stays; else the rows go first.
        if (added > 0) {
            _lines.remove(head, removed);
        } else {
            _lines = lines;
        }
        _unmeasured -= std::count(_heights.cbegin() + head, _heights.cbegin() + head + removed, -1);
        _heights.remove(head, removed);
        endRemoveRows();
    }
    if (added > 0) {
        beginInsertRows({}, int(head), int(head + added - 1));
        _lines = lines;
        _heights.insert(head, added, -1);
        _unmeasured += added;
        endInsertRows();
    }
    // The rows kept are the same lines, possibly with another quantity or price.
    _lines = lines;
    _announceChanges(0, head, previous, 0);
    _announceChanges(after - tail, after, previous, before - tail);
}

// Tells which rows of [first, end) differ from their previous contents, `before` from `from` on:
// one signal per stretch of changed rows, naming only the figures when no text changed.
void CartLinesModel::_announceChanges(qsizetype first, qsizetype end, const QList<CartItem>& before,
                                      qsizetype from) {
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
        const CartItem& was = before.at(from + row - first);
        // A mark that comes or goes changes the row's "-" alone.
        if (now == was && now.storing == was.storing) {
            flush(row - 1);
            continue;
        }
        if (start < 0) {
            start = row;
        }
        if (textsDiffer(now, was)) {
            texts = true;
            _forget(row);
        }
    }
    flush(end - 1);
}

void CartLinesModel::_forget(qsizetype row) {
    if (_heights.at(row) >= 0) {
        _heights[row] = -1;
        ++_unmeasured;
    }
}

int CartLinesModel::measuredHeight(int row, int width) const {
    if (width != _measuredWidth) {
        _heights.fill(-1);
        _unmeasured = _heights.size();
        _measuredWidth = width;
    }
    return _heights.value(row, -1);
}

void CartLinesModel::setMeasuredHeight(int row, int width, int height) const {
    if (width == _measuredWidth && row >= 0 && row < _heights.size()) {
        if (_heights.at(row) < 0) {
            --_unmeasured;
        }
        _heights[row] = height;
    }
}

qsizetype CartLinesModel::unmeasuredRows(int width) const {
    return width == _measuredWidth ? _unmeasured : _heights.size();
}

int CartLinesModel::rowCount(const QModelIndex& parent) const {
    return listRowCount(_lines, parent);
}

QVariant CartLinesModel::data(const QModelIndex& index, int role) const {
    const CartItem* found = listRowAt(_lines, index);
    if (!found) {
        return {};
    }
    const CartItem& line = *found;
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
