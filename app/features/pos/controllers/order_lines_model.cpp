/*
 * Lists an order's lines for a view, one row per line, turning a line into the text of the role
 * asked. setLines replaces every row under a model reset. Both it and the destructor hand the old
 * list to releaseOffThread, so freeing it does not hold up the window's thread.
 */
#include "features/pos/controllers/order_lines_model.h"

#include <utility>

#include <QStringList>

#include "core/utils/list_model_rows.h"
#include "core/utils/money.h"
#include "features/orders/models/partial_order.h"
#include "platform/threads/off_thread_release.h"

OrderLinesModel::~OrderLinesModel() {
    releaseOffThread(std::move(_lines));
}

void OrderLinesModel::setLines(const QList<OrderItemData>& lines) {
    beginResetModel();
    // The new lines move in and the old ones pass out for release, all between the reset's begin
    // and end.
    releaseOffThread(std::exchange(_lines, lines));
    endResetModel();
}

int OrderLinesModel::rowCount(const QModelIndex& parent) const {
    return listRowCount(_lines, parent);
}

QVariant OrderLinesModel::data(const QModelIndex& index, int role) const {
    const OrderItemData* found = listRowAt(_lines, index);
    // An index of another model or out of range gives an empty value.
    if (!found) {
        return {};
    }
    const OrderItemData& line = *found;
    switch (role) {
    case Qt::DisplayRole:
        return line.name;
    case QuantityRole:
        return PartialOrder::quantityText(line) + u'x';
    case VariationRole:
        return line.variationName.value_or(QString());
    case AddonsRole: {
        QStringList names;
        for (const QJsonObject& addon : line.addons) {
            const QString name = addon.value(QLatin1String("name")).toString();
            // Add-ons without a name are skipped, so no empty entries appear between the commas.
            if (!name.isEmpty()) {
                names << name;
            }
        }
        return names.join(QStringLiteral(", "));
    }
    case SubtotalRole:
        // figureOrUnread takes the text only when the subtotal was read; the amount is shown with
        // no decimals.
        return PartialOrder::figureOrUnread(line.subtotalRead(),
                                            formatRupees(line.lineSubtotal, 0));
    default:
        return {};
    }
}
