#include "features/pos/models/cart_item.h"

#include <algorithm>

#include <QStringList>

QString CartItem::displayName() const {
    if (variationName) {
        return QStringLiteral("%1 (%2)").arg(menuItem.name, *variationName);
    }
    return menuItem.name;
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

bool anyStoring(const QList<CartItem>& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const CartItem& l) { return l.storing; });
}

QList<CartItem> markedStoring(QList<CartItem> lines, const QString& writeId) {
    for (CartItem& line : lines) {
        line.storing = CartLineStoring{writeId, line.quantity};
    }
    return lines;
}

std::optional<QList<CartItem>> settledStoring(const QList<CartItem>& lines, const QString& writeId,
                                              bool stored) {
    const auto marked = [&writeId](const CartItem& line) {
        return line.storing && line.storing->writeId == writeId;
    };
    if (std::none_of(lines.begin(), lines.end(), marked)) {
        return std::nullopt;
    }
    QList<CartItem> left;
    left.reserve(lines.size());
    for (const CartItem& line : lines) {
        if (!marked(line)) {
            left.append(line);
            continue;
        }
        CartItem kept = line;
        if (stored) {
            kept.quantity -= line.storing->quantity;
        }
        kept.storing.reset();
        if (kept.quantity > 0) {
            left.append(std::move(kept));
        }
    }
    return left;
}
