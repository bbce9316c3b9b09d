#include "features/orders/controllers/order_rounds.h"

#include <algorithm>
#include <map>
#include <numeric>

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

namespace {

// The lines at `positions` merged: a line is copied only when it is the first of its key.
QList<OrderItemData> mergeAt(const QList<OrderItemData>& lines, const QList<qsizetype>& positions) {
    QList<OrderItemData> merged;
    QHash<QString, qsizetype> firsts;
    for (const qsizetype at : positions) {
        const OrderItemData& line = lines.at(at);
        // A line not read whole stands alone: its figures are not known to add up.
        if (!line.unreadable.isEmpty()) {
            merged << line;
            continue;
        }
        const QString key = OrderRounds::_orderItemMergeKey(line);
        const auto found = firsts.constFind(key);
        if (found == firsts.constEnd()) {
            firsts.insert(key, merged.size());
            merged << line;
            continue;
        }
        OrderItemData& kept = merged[*found];
        kept.quantity += line.quantity;
        kept.lineSubtotal += line.lineSubtotal;
    }
    return merged;
}

} // namespace

QList<OrderItemData> OrderRounds::_mergeRoundItems(const QList<OrderItemData>& lines) {
    QList<qsizetype> all(lines.size());
    std::iota(all.begin(), all.end(), 0);
    return mergeAt(lines, all);
}

QList<OrderRoundGroup> OrderRounds::_groupOrderItemsByRound(const QList<OrderItemData>& lines) {
    // The positions of each round's lines: a long order's lines are not all copied.
    std::map<int, QList<qsizetype>> rounds; // ascending by round
    for (qsizetype at = 0; at < lines.size(); ++at) {
        rounds[std::max(lines.at(at).round, 1)] << at;
    }
    QList<OrderRoundGroup> groups;
    if (rounds.empty()) {
        return groups;
    }
    const int latest = rounds.rbegin()->first;
    for (const auto& [round, positions] : rounds) {
        groups << OrderRoundGroup{round, round == latest, mergeAt(lines, positions)};
    }
    return groups;
}

QString OrderRounds::_formatSplitQuantity(double quantity) {
    return ReceiptFormat::fractionalQuantity(quantity); // as the split bill prints it
}
