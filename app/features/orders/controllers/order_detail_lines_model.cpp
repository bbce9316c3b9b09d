/*
 * Qt list model that shows an order's lines grouped into rounds. setLines flattens the groups into
 * one row list, with a header row for each round when there is more than one round. data() answers
 * each role from that row list. A row refers into _groups by group and line index, and a line made
 * from several items also points at a combined item kept in _merged. All of these lists are
 * rebuilt together inside one model reset, so views never read them out of step.
 */
#include "features/orders/controllers/order_detail_lines_model.h"

#include <QStringList>

#include "core/utils/addon_text.h"
#include "core/utils/list_model_rows.h"
#include "core/utils/money.h"
#include "features/orders/models/partial_order.h"

void OrderDetailLinesModel::setLines(const QList<OrderItemData>& lines) {
    beginResetModel();
    _lines = lines;
    _groups = OrderRounds::roundLines(lines);
    _merged.clear();
    _rows.clear();
    for (int group = 0; group < _groups.size(); ++group) {
        // An order of a single round, whatever its number, shows no header.
        if (_groups.size() > 1) {
            // A header row uses line -1, which data() reads as RoundHeaderRole.
            _rows << Row{group, -1};
        }
        const QList<MergedLine>& merged = _groups.at(group).lines;
        for (int line = 0; line < merged.size(); ++line) {
            Row row{group, line};
            // Only lines merged from more than one item get an entry in _merged, and the row keeps
            // its position there; for example, the third merged line gets 2.
            if (merged.at(line).merged > 1) {
                row.merged = int(_merged.size());
                _merged << OrderRounds::mergedItem(_lines, merged.at(line));
            }
            _rows << row;
        }
    }
    endResetModel();
}

const OrderItemData& OrderDetailLinesModel::_line(const Row& row) const {
    // A merged row reads its combined item; any other row reads the original line at the group
    // line's first index.
    return row.merged >= 0 ? _merged.at(row.merged)
                           : _lines.at(_groups.at(row.group).lines.at(row.line).first);
}

int OrderDetailLinesModel::rowCount(const QModelIndex& parent) const {
    return listRowCount(_rows, parent);
}

QVariant OrderDetailLinesModel::data(const QModelIndex& index, int role) const {
    const Row* found = listRowAt(_rows, index);
    if (!found) {
        return {};
    }
    const Row& row = *found;
    const RoundLines& group = _groups.at(row.group);
    switch (role) {
    // The round, latest and header roles are answered for header rows and item rows alike.
    case RoundHeaderRole:
        return row.line < 0;
    case RoundRole:
        return group.round;
    case LatestRole:
        return group.isLatest;
    default:
        break;
    }
    // A header row answers only DisplayRole, as for example "Round 2".
    if (row.line < 0) {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Round %1").arg(group.round))
                                       : QVariant();
    }
    const OrderItemData& line = _line(row);
    switch (role) {
    case Qt::DisplayRole:
        return OrderRounds::lineTitle(line);
    case UnitRole:
        // For example, "2 x " followed by the rupee price, with figureOrUnread standing in when
        // the price was not read.
        return PartialOrder::quantityText(line) + QStringLiteral(" x ") +
               PartialOrder::figureOrUnread(line.priceRead(), formatRupees(line.price));
    case MarkRole:
        return PartialOrder::lineMark(line).value_or(QString());
    case SubtotalRole:
        return PartialOrder::figureOrUnread(line.subtotalRead(), formatRupees(line.lineSubtotal));
    case AddonsRole: {
        QStringList addons;
        for (const QJsonObject& addon : line.addons) {
            QString name = addon.value(QLatin1String("name")).toString();
            // An addon with an empty name is listed as "Addon", followed by its quantity in
            // "(xN)".
            if (name.isEmpty()) {
                name = QStringLiteral("Addon");
            }
            addons << addonAfterPlus(name) + QStringLiteral(" (x") +
                          OrderRounds::addonQuantityText(addon) + u')';
        }
        return addons;
    }
    default:
        return {};
    }
}
