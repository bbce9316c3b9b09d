#include "features/orders/controllers/order_rounds.h"

#include <algorithm>
#include <map>

#include <QHash>
#include <QJsonValue>
#include <QStringList>

#include "core/printer/receipt_layouts.h"

namespace {

// The first of the keys that holds a number, text or flag (a list or map cannot be shown).
QJsonValue firstPresent(const QJsonObject& object, std::initializer_list<QLatin1String> keys) {
    for (const QLatin1String key : keys) {
        const QJsonValue value = object.value(key);
        if (value.isDouble() || value.isString() || value.isBool()) {
            return value;
        }
    }
    return QJsonValue();
}

} // namespace

QString OrderRounds::addonQuantityText(const QJsonObject& addon) {
    return ReceiptFormat::addonQuantity(addon); // the same rule as the printed tickets
}

QString OrderRounds::addonIdText(const QJsonObject& addon) {
    const QJsonValue value =
        firstPresent(addon, {QLatin1String("id"), QLatin1String("menu_item_id")});
    return value.isNull() ? QStringLiteral("0") : ReceiptFormat::jsonText(value);
}

QString OrderRounds::lineTitle(const OrderItemData& line) {
    if (line.variationName && !line.variationName->isEmpty()) {
        return line.name + QStringLiteral(" (") + *line.variationName + u')';
    }
    return line.name;
}

QString OrderRounds::_orderItemMergeKey(const OrderItemData& line) {
    QStringList addons;
    for (const QJsonObject& addon : line.addons) {
        addons << addonIdText(addon) + u':' + addonQuantityText(addon);
    }
    std::sort(addons.begin(), addons.end()); // as texts: "12:1" before "3:1"
    const QString variation = line.menuItemVariationId ? QString::number(*line.menuItemVariationId)
                                                       : QStringLiteral("base");
    // Seventeen digits tell any two different prices apart.
    return QString::number(line.menuItemId) + u':' + variation + u':' +
           QString::number(line.price, 'g', 17) + u':' + addons.join(u'|');
}

QList<OrderItemData> OrderRounds::_mergeRoundItems(const QList<OrderItemData>& lines) {
    QList<OrderItemData> merged;
    QHash<QString, qsizetype> positions;
    for (const OrderItemData& line : lines) {
        // A line not read whole stands alone: its figures are not known to add up.
        if (!line.unreadable.isEmpty()) {
            merged << line;
            continue;
        }
        const QString key = _orderItemMergeKey(line);
        const auto found = positions.constFind(key);
        if (found == positions.constEnd()) {
            positions.insert(key, merged.size());
            merged << line;
            continue;
        }
        OrderItemData& kept = merged[*found];
        kept.quantity += line.quantity;
        kept.lineSubtotal += line.lineSubtotal;
    }
    return merged;
}

QList<OrderRoundGroup> OrderRounds::_groupOrderItemsByRound(const QList<OrderItemData>& lines) {
    std::map<int, QList<OrderItemData>> rounds; // ascending by round
    for (const OrderItemData& line : lines) {
        rounds[std::max(line.round, 1)] << line;
    }
    QList<OrderRoundGroup> groups;
    if (rounds.empty()) {
        return groups;
    }
    const int latest = rounds.rbegin()->first;
    for (const auto& [round, items] : rounds) {
        groups << OrderRoundGroup{round, round == latest, _mergeRoundItems(items)};
    }
    return groups;
}

QString OrderRounds::_formatSplitQuantity(double quantity) {
    return ReceiptFormat::fractionalQuantity(quantity); // as the split bill prints it
}
