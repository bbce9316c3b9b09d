#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "features/pos/models/menu_item.h"

// An add-on chosen for a cart line.
struct CartAddon {
    qint64 id = 0; // the add-on's menu item id
    QString name;
    double price = 0; // one unit of the add-on
    int quantity = 0; // units per unit of the line

    CartAddon copyWith(double newPrice) const {
        CartAddon a = *this;
        a.price = newPrice;
        return a;
    }
    bool operator==(const CartAddon&) const = default;
};

// The units of a cart line that an order write on its way is storing, and that write: the order's
// identity for a placement.
struct CartLineStoring {
    QString writeId;
    int quantity = 0;
    bool operator==(const CartLineStoring&) const = default;
};

// One cart line, keyed by a stable line id built from its content.
struct CartItem {
    QString lineId;
    MenuItem menuItem; // as priced for the selected table when added or last re-priced
    std::optional<qint64> variationId;
    std::optional<QString> variationName;
    double unitPrice = 0; // one unit, add-ons included
    double basePrice = 0; // one unit of the item or variation, without add-ons
    QList<CartAddon> addons;
    std::optional<qint64> sourceOrderItemId; // the edited order's line; none for a new line
    std::optional<int> sourceRound;          // kitchen round; none outside an order edit
    bool isLocked = false;
    int quantity = 0;
    // While a write stores this line: the units it took. They leave the line once stored, so
    // they can be neither stepped down nor removed meanwhile; units added meanwhile stay.
    std::optional<CartLineStoring> storing;

    // The fewest units the line may be stepped down to.
    int lowestQuantity() const { return storing ? storing->quantity : 0; }
    bool canStepUp() const { return !isLocked; }
    bool canStepDown() const { return !isLocked && quantity > lowestQuantity(); }
    bool canRemove() const { return !isLocked && !storing; }
    // "Name" or "Name (Variation)".
    QString displayName() const;
    bool operator==(const CartItem&) const = default;
};

// The content id of a line: "<item>_<variation>_<add-ons>". The variation part is the
// variation's id, or "name:" and its name for a variation without an id, or "base"; the
// add-on part lists "<id>:<quantity>" of the add-ons above 0 in text order, joined by "|",
// or "no-addon".
QString buildLineId(qint64 menuItemId, const QList<CartAddon>& addons,
                    std::optional<qint64> variationId,
                    const std::optional<QString>& variationName = std::nullopt);

// The id of a cart line that edits an order line: "order-item-<id>".
QString buildExistingOrderLineId(qint64 orderItemId);

// The cart's value: the sum of unit price times quantity over the lines, unrounded.
double cartValue(const QList<CartItem>& lines);

// Whether a write is storing any of `lines`.
bool anyStoring(const QList<CartItem>& lines);
// `lines` with the whole quantity of each line marked as stored by the write `writeId`.
QList<CartItem> markedStoring(QList<CartItem> lines, const QString& writeId);
// What the end of the write `writeId` leaves of `lines`: when it was stored, each line it marked
// loses the units it took (and goes at 0); either way its marks go. None when no line carries a
// mark of that write.
std::optional<QList<CartItem>> settledStoring(const QList<CartItem>& lines, const QString& writeId,
                                              bool stored);
