#include "features/orders/controllers/order_rounds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>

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

namespace {

// The add-ons' part of a merge key: their "id:quantity" texts, sorted as texts ("12:1" before
// "3:1") and joined by "|".
QString addonsKeyPart(const OrderItemData& line) {
    const auto text = [](const QJsonObject& addon) {
        return OrderRounds::addonIdText(addon) + u':' + OrderRounds::addonQuantityText(addon);
    };
    if (line.addons.size() < 2) {
        return line.addons.isEmpty() ? QString() : text(line.addons.first());
    }
    QStringList addons;
    for (const QJsonObject& addon : line.addons) {
        addons << text(addon);
    }
    std::sort(addons.begin(), addons.end());
    return addons.join(u'|');
}

// The parts of the merge key, compared without writing the key out: a price's text of seventeen
// digits tells two prices apart exactly when their bits differ (every not-a-number is one text).
struct MergeKey {
    qint64 menuItemId = 0;
    std::optional<qint64> variation;
    quint64 price = 0;
    QString addons;

    explicit MergeKey(const OrderItemData& line)
        : menuItemId(line.menuItemId)
        , variation(line.menuItemVariationId)
        , price(std::isnan(line.price) ? ~quint64(0) : std::bit_cast<quint64>(line.price))
        , addons(addonsKeyPart(line)) {}
    bool operator==(const MergeKey&) const = default;
};

size_t qHash(const MergeKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.menuItemId, key.variation.value_or(-1), key.variation.has_value(),
                      key.price, key.addons);
}

// The lines at `positions` merged: a line not read whole stands alone, its figures not known to
// add up.
QList<MergedLine> mergeAt(const QList<OrderItemData>& lines, const QList<qsizetype>& positions) {
    QList<MergedLine> merged;
    merged.reserve(positions.size());
    QHash<MergeKey, qsizetype> firsts;
    firsts.reserve(positions.size());
    for (const qsizetype at : positions) {
        const OrderItemData& line = lines.at(at);
        if (!line.unreadable.isEmpty()) {
            merged << MergedLine{at, line.quantity, line.lineSubtotal};
            continue;
        }
        MergeKey key(line);
        const auto found = firsts.constFind(key);
        if (found == firsts.constEnd()) {
            firsts.insert(std::move(key), merged.size());
            merged << MergedLine{at, line.quantity, line.lineSubtotal};
            continue;
        }
        MergedLine& kept = merged[*found];
        kept.quantity += line.quantity;
        kept.lineSubtotal += line.lineSubtotal;
        ++kept.merged;
    }
    return merged;
}

QList<OrderItemData> itemsOf(const QList<OrderItemData>& lines, const QList<MergedLine>& merged) {
    QList<OrderItemData> items;
    items.reserve(merged.size());
    for (const MergedLine& line : merged) {
        items << OrderRounds::mergedItem(lines, line);
    }
    return items;
}

} // namespace

QString OrderRounds::_orderItemMergeKey(const OrderItemData& line) {
    const QString variation = line.menuItemVariationId ? QString::number(*line.menuItemVariationId)
                                                       : QStringLiteral("base");
    // Seventeen digits tell any two different prices apart.
    return QString::number(line.menuItemId) + u':' + variation + u':' +
           QString::number(line.price, 'g', 17) + u':' + addonsKeyPart(line);
}

OrderItemData OrderRounds::mergedItem(const QList<OrderItemData>& lines, const MergedLine& merged) {
    OrderItemData item = lines.at(merged.first);
    item.quantity = merged.quantity;
    item.lineSubtotal = merged.lineSubtotal;
    return item;
}

QList<OrderItemData> OrderRounds::_mergeRoundItems(const QList<OrderItemData>& lines) {
    QList<qsizetype> all(lines.size());
    std::iota(all.begin(), all.end(), 0);
    return itemsOf(lines, mergeAt(lines, all));
}

QList<RoundLines> OrderRounds::roundLines(const QList<OrderItemData>& lines) {
    std::map<int, QList<qsizetype>> rounds; // ascending by round
    for (qsizetype at = 0; at < lines.size(); ++at) {
        rounds[std::max(lines.at(at).round, 1)] << at;
    }
    QList<RoundLines> groups;
    if (rounds.empty()) {
        return groups;
    }
    const int latest = rounds.rbegin()->first;
    for (const auto& [round, positions] : rounds) {
        groups << RoundLines{round, round == latest, mergeAt(lines, positions)};
    }
    return groups;
}

QList<OrderRoundGroup> OrderRounds::_groupOrderItemsByRound(const QList<OrderItemData>& lines) {
    QList<OrderRoundGroup> groups;
    for (const RoundLines& round : roundLines(lines)) {
        groups << OrderRoundGroup{round.round, round.isLatest, itemsOf(lines, round.lines)};
    }
    return groups;
}

QString OrderRounds::_formatSplitQuantity(double quantity) {
    return ReceiptFormat::fractionalQuantity(quantity); // as the split bill prints it
}
