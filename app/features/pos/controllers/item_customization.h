#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QString>

#include "features/pos/models/cart_item.h"
#include "features/pos/models/menu_item.h"

class CartNotifier;

// One unit of a menu item being configured in the customisation sheet: the chosen variation
// and the quantity of each add-on. Starts with the first variation (when the item offers
// variations) and the add-ons' default quantities, taken unchanged.
class ItemCustomization final {
public:
    explicit ItemCustomization(MenuItem item);

    const MenuItem& item() const { return _item; }

    // The variations section shows: the variations flag is set and the list is not empty.
    bool offersVariations() const;
    const std::optional<MenuItemVariation>& selectedVariation() const { return _selected; }
    void selectVariation(const MenuItemVariation& variation);

    // The available add-ons, in the item's order; the others take no part anywhere.
    QList<AddonItem> availableAddons() const;
    int quantityOf(const AddonItem& addon) const;

    // The quantity range of an add-on. The maximum always holds: a minimum above it is taken
    // as the maximum, so the range is never empty and never charges more than the maximum.
    static int minimumOf(const AddonItem& addon);
    static int maximumOf(const AddonItem& addon);
    // "Qty (min 2 – max 5)".
    static QString rangeLabel(const AddonItem& addon);

    bool canDecrement(const AddonItem& addon) const;
    bool canIncrement(const AddonItem& addon) const;
    // One step down or up, kept within the range (from 0, a minimum above 1 is reached in one
    // step). A disabled step changes nothing.
    void decrement(const AddonItem& addon);
    void increment(const AddonItem& addon);

    // The price of one configured unit: the variation's price (else the item's) plus each
    // available add-on's unit price times its quantity.
    double estimatedUnitPrice() const;
    // The available add-ons with a quantity of 1 or more, in the item's order.
    QList<CartAddon> cartAddons() const;
    // Adds one configured unit to the cart.
    void addTo(CartNotifier& cart) const;

private:
    MenuItem _item;
    std::optional<MenuItemVariation> _selected;
    QHash<qint64, int> _addonQuantities;
};
