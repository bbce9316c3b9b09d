#include "features/pos/controllers/cart_lines_model.h"

#include "core/utils/list_model_rows.h"
#include "features/pos/controllers/order_cart_logic.h"

namespace {

// Whether the row's texts other than its figures may differ: told from what the name, the add-ons
// and the pills are made of, so that a change of thousands of rows (a write's marks) makes no
// text twice per row.
bool textsDiffer(const CartItem& a, const CartItem& b) {
    return a.menuItem.name != b.menuItem.name || a.variationName != b.variationName ||
           a.addons != b.addons || a.sourceRound != b.sourceRound || a.isLocked != b.isLocked ||
           a.fromOrder != b.fromOrder;
}

// Whether a row shows the line of the same id as it showed `was`: every field of the line but its
// menu record, of which a row shows the name alone. Comparing whole records would cost a cart of
// thousands of lines more at every change than the change itself.
bool showsTheSame(const CartItem& a, const CartItem& b) {
    return a.quantity == b.quantity && a.unitPrice == b.unitPrice && a.isLocked == b.isLocked &&
           a.basePrice == b.basePrice && a.sourceOrderItemId == b.sourceOrderItemId &&
           a.sourceRound == b.sourceRound && a.fromOrder == b.fromOrder &&
           a.variationId == b.variationId && a.storing == b.storing &&
           a.menuItem.name == b.menuItem.name && a.variationName == b.variationName &&
           a.addons == b.addons;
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
        _heights = QList<RowHeight>(after);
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
        _heights.remove(head, removed);
        endRemoveRows();
    }
    if (added > 0) {
        beginInsertRows({}, int(head), int(head + added - 1));
        _lines = lines;
        _heights.insert(head, added, RowHeight());
        endInsertRows();
    }
    // The rows kept are the same lines, possibly with another quantity or price.
    _lines = lines;
    _announceChanges(0, head, previous, 0);
    _announceChanges(after - tail, after, previous, before - tail);
}

// Tells which rows of [first, end) differ from their previous contents, `before` from `from` on:
// one signal per stretch of changed rows, naming only the figures when no text changed. A changed
// row's height is a guess from then on: a figure too may wrap its line differently.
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
        if (showsTheSame(now, was)) {
            flush(row - 1);
            continue;
        }
        if (start < 0) {
            start = row;
        }
        texts = texts || textsDiffer(now, was);
        _forget(row);
    }
    flush(end - 1);
}

void CartLinesModel::_forget(qsizetype row) {
    _heights[row].measured = false;
}

CartLinesModel::RowHeight CartLinesModel::rowHeight(int row, int width) const {
    if (width != _measuredWidth) {
        for (RowHeight& height : _heights) {
            height.measured = false;
        }
        _measuredWidth = width;
    }
    return _heights.value(row);
}

void CartLinesModel::setMeasuredHeight(int row, int width, int height) const {
    if (width == _measuredWidth && row >= 0 && row < _heights.size()) {
        _heights[row] = RowHeight{height, true};
    }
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
