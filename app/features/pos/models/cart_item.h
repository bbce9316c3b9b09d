#pragma once

#include <functional>
#include <optional>

#include <QHash>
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
// identity for a placement. An update also names the order it adds to and the round its new
// lines take: once that order holds a line of that round or a later one, the update was stored
// (which is how a restart tells what a saved cart gave to an update that ended unseen).
struct CartLineStoring {
    QString writeId{};
    int quantity = 0;
    std::optional<qint64> orderId{};
    std::optional<int> round{};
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
    // The line came into the cart with the edited order (it is one of the order's lines), rather
    // than being added at the counter ("New"). Where a line came from decides this, not whether
    // its stored record names a source line.
    bool fromOrder = false;
    // While a write stores this line: the units it took. They leave the line once stored, so
    // they can be neither stepped down nor removed meanwhile; units added meanwhile stay.
    std::optional<CartLineStoring> storing;

    // The fewest units the line may be stepped down to.
    int lowestQuantity() const { return storing ? storing->quantity : 0; }
    bool canStepUp() const { return !isLocked; }
    bool canStepDown() const { return !isLocked && quantity > lowestQuantity(); }
    bool canRemove() const { return !isLocked && !storing; }
    bool isNew() const { return !fromOrder; }
    // "Name" or "Name (Variation)".
    QString displayName() const;
    // Every field but `storing`: a mark is a write's bookkeeping, not part of what the line is,
    // so pricing, change detection and list updates do not see it come and go.
    bool operator==(const CartItem& other) const;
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

// The lines that are no line of a stored order: a new order's, or an edit's "New" lines.
QList<CartItem> addedLines(const QList<CartItem>& lines);
// `lines` as a cart of their own, outside any order's edit: no round, none locked.
QList<CartItem> asNewCart(QList<CartItem> lines);

// Whether a write is storing any of `lines`.
bool anyStoring(const QList<CartItem>& lines);
// Whether the lines at each place carry the same marks (what == leaves out).
bool sameMarks(const QList<CartItem>& a, const QList<CartItem>& b);
// `lines` with the whole quantity of each line marked as stored by the write `mark.writeId`
// (`mark.quantity` is taken from each line).
QList<CartItem> markedStoring(QList<CartItem> lines, const CartLineStoring& mark);
// What the end of the write `writeId` leaves of `lines`: when it was stored, each line it marked
// loses the units it took (and goes at 0); either way its marks go. None when no line carries a
// mark of that write. Given `unitsHeld` (units by line id that the stored order holds), a line
// loses no more than those, which it uses up; `unstored` then counts the units the write took
// that its order does not hold.
std::optional<QList<CartItem>> settledStoring(const QList<CartItem>& lines, const QString& writeId,
                                              bool stored, QHash<QString, int>* unitsHeld = nullptr,
                                              int* unstored = nullptr);
// What the end of every write that marked `lines` leaves of them, `stored` telling of each mark
// whether its write was stored.
QList<CartItem> settledMarks(const QList<CartItem>& lines,
                             const std::function<bool(const CartLineStoring&)>& stored);
