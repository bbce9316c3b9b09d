#include "features/pos/models/cart_item.h"

#include <algorithm>

#include <QStringList>

QString CartItem::displayName() const {
    if (variationName) {
        return QStringLiteral("%1 (%2)").arg(menuItem.name, *variationName);
    }
    return menuItem.name;
}

bool CartItem::operator==(const CartItem& other) const {
    return lineId == other.lineId && menuItem == other.menuItem &&
           variationId == other.variationId && variationName == other.variationName &&
           unitPrice == other.unitPrice && basePrice == other.basePrice && addons == other.addons &&
           sourceOrderItemId == other.sourceOrderItemId && sourceRound == other.sourceRound &&
           isLocked == other.isLocked && quantity == other.quantity && fromOrder == other.fromOrder;
}

QString buildLineId(qint64 menuItemId, const QList<CartAddon>& addons,
                    std::optional<qint64> variationId,
                    const std::optional<QString>& variationName) {
    // A variation without an id is told apart by its name, so two such sizes of one item
    // never share a line; the prefix keeps it apart from numeric ids and "base".
    QString variationPart = QStringLiteral("base");
    if (variationId) {
        variationPart = QString::number(*variationId);
    } else if (variationName) {
        variationPart = QStringLiteral("name:") + *variationName;
    }
    QStringList parts;
    for (const CartAddon& addon : addons) {
        if (addon.quantity > 0) {
            parts.append(QStringLiteral("%1:%2").arg(addon.id).arg(addon.quantity));
        }
    }
    // Text order, character by character: "10:2" sorts before "2:1".
    std::sort(parts.begin(), parts.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
    const QString addonPart = parts.isEmpty() ? QStringLiteral("no-addon") : parts.join(u'|');
    return QStringLiteral("%1_%2_%3").arg(menuItemId).arg(variationPart, addonPart);
}

QString buildExistingOrderLineId(qint64 orderItemId) {
    return QStringLiteral("order-item-") + QString::number(orderItemId);
}

double cartValue(const QList<CartItem>& lines) {
    double value = 0;
    for (const CartItem& line : lines) {
        value += line.unitPrice * line.quantity;
    }
    return value;
}

QList<CartItem> addedLines(const QList<CartItem>& lines) {
    if (std::all_of(lines.begin(), lines.end(), [](const CartItem& l) { return l.isNew(); })) {
        return lines; // shared, not copied: a free table's cart is all New
    }
    QList<CartItem> added;
    for (const CartItem& line : lines) {
        if (line.isNew()) {
            added.append(line);
        }
    }
    return added;
}

QList<CartItem> asNewCart(QList<CartItem> lines) {
    // Changed where needed only: a saved cart of thousands of lines usually has nothing to drop.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const CartItem& line = std::as_const(lines).at(i);
        if (line.sourceRound || line.isLocked) {
            lines[i].sourceRound.reset();
            lines[i].isLocked = false;
        }
    }
    return lines;
}

bool anyStoring(const QList<CartItem>& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const CartItem& l) { return l.storing; });
}

bool sameMarks(const QList<CartItem>& a, const QList<CartItem>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).storing != b.at(i).storing) {
            return false;
        }
    }
    return true;
}

QList<CartItem> markedStoring(QList<CartItem> lines, const CartLineStoring& mark) {
    for (CartItem& line : lines) {
        line.storing = mark;
        line.storing->quantity = line.quantity;
    }
    return lines;
}

namespace {

// `lines` with the marks `ends` names settled: each such line loses the units `ends` says its
// write stored of it (and goes at 0), and its mark goes. Marks it names not stay.
QList<CartItem> settled(const QList<CartItem>& lines,
                        const std::function<std::optional<int>(const CartItem&)>& ends) {
    QList<CartItem> left;
    left.reserve(lines.size());
    for (const CartItem& line : lines) {
        const std::optional<int> stored = line.storing ? ends(line) : std::optional<int>();
        if (!stored) {
            left.append(line);
            continue;
        }
        if (line.quantity - *stored > 0) { // a line that goes is not copied
            CartItem& kept = left.emplaceBack(line);
            kept.quantity -= *stored;
            kept.storing.reset();
        }
    }
    return left;
}

} // namespace

std::optional<QList<CartItem>> settledStoring(const QList<CartItem>& lines, const QString& writeId,
                                              bool stored, QHash<QString, int>* unitsHeld,
                                              int* unstored) {
    const auto marked = [&writeId](const CartItem& line) {
        return line.storing && line.storing->writeId == writeId;
    };
    if (std::none_of(lines.begin(), lines.end(), marked)) {
        return std::nullopt;
    }
    return settled(lines, [&](const CartItem& line) -> std::optional<int> {
        if (!marked(line)) {
            return std::nullopt;
        }
        const int took = line.storing->quantity;
        int units = stored ? took : 0;
        if (stored && unitsHeld) {
            int& held = (*unitsHeld)[line.lineId];
            units = std::min(took, held);
            held -= units;
        }
        if (unstored && stored) {
            *unstored += took - units;
        }
        return units;
    });
}

QList<CartItem> settledMarks(const QList<CartItem>& lines,
                             const std::function<bool(const CartLineStoring&)>& stored) {
    return settled(lines, [&](const CartItem& line) {
        return std::optional(stored(*line.storing) ? line.storing->quantity : 0);
    });
}
