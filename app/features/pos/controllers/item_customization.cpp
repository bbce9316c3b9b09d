/*
 * Holds one unit of a menu item while it is being configured: a copy of the item, the chosen
 * variation and a quantity per add-on id. The constructor seeds both. The step methods keep
 * quantities within the range from the static minimumOf and maximumOf. Pricing and cartAddons read
 * that state, skipping add-ons that are not available, and addTo hands the result to the cart.
 */
#include "features/pos/controllers/item_customization.h"

#include <algorithm>

#include "features/pos/providers/cart_provider.h"

ItemCustomization::ItemCustomization(MenuItem item) : _item(std::move(item)) {
    // Without variations _selected stays empty, so the price falls back to the item's own.
    if (offersVariations()) {
        _selected = _item.variations.first();
    }
    for (const AddonItem& addon : _item.addons) {
        // Only positive defaults are stored; an id missing from the hash reads as 0 in quantityOf.
        if (addon.defaultQuantity > 0) {
            _addonQuantities.insert(addon.id, addon.defaultQuantity);
        }
    }
}

bool ItemCustomization::offersVariations() const {
    return _item.hasVariations && !_item.variations.isEmpty();
}

void ItemCustomization::selectVariation(const MenuItemVariation& variation) {
    _selected = variation;
}

QList<AddonItem> ItemCustomization::availableAddons() const {
    QList<AddonItem> available;
    for (const AddonItem& addon : _item.addons) {
        if (addon.isAvailable) {
            available.append(addon);
        }
    }
    return available;
}

int ItemCustomization::quantityOf(const AddonItem& addon) const {
    return _addonQuantities.value(addon.id, 0);
}

int ItemCustomization::minimumOf(const AddonItem& addon) {
    return std::clamp(addon.minQuantity, 0, maximumOf(addon));
}

int ItemCustomization::maximumOf(const AddonItem& addon) {
    return std::max(addon.maxQuantity, 0);
}

QString ItemCustomization::rangeLabel(const AddonItem& addon) {
    return QStringLiteral("Qty (min %1 – max %2)").arg(minimumOf(addon)).arg(maximumOf(addon));
}

bool ItemCustomization::canDecrement(const AddonItem& addon) const {
    // At its minimum an add-on cannot step down. With min 2, a quantity of 2 stays 2, and
    // decrement cannot take it back to 0.
    return quantityOf(addon) > minimumOf(addon);
}

bool ItemCustomization::canIncrement(const AddonItem& addon) const {
    return quantityOf(addon) < maximumOf(addon);
}

void ItemCustomization::decrement(const AddonItem& addon) {
    if (canDecrement(addon)) {
        _addonQuantities.insert(
            addon.id, std::clamp(quantityOf(addon) - 1, minimumOf(addon), maximumOf(addon)));
    }
}

void ItemCustomization::increment(const AddonItem& addon) {
    if (canIncrement(addon)) {
        // With min 2 and max 5, stepping up from 0 passes canIncrement (0 < 5) and stores clamp(1,
        // 2, 5) = 2.
        _addonQuantities.insert(
            addon.id, std::clamp(quantityOf(addon) + 1, minimumOf(addon), maximumOf(addon)));
    }
}

double ItemCustomization::estimatedUnitPrice() const {
    double price = _selected ? _selected->price : _item.price;
    for (const AddonItem& addon : availableAddons()) {
        const int quantity = quantityOf(addon);
        // A stored quantity on an unavailable add-on counts for nothing. Example: variation 10.0
        // plus an add-on at 1.5 with quantity 2 gives 13.0.
        if (quantity >= 1) {
            price += addon.effectivePrice() * quantity;
        }
    }
    return price;
}

QList<CartAddon> ItemCustomization::cartAddons() const {
    QList<CartAddon> chosen;
    for (const AddonItem& addon : availableAddons()) {
        const int quantity = quantityOf(addon);
        if (quantity >= 1) {
            chosen.append(CartAddon{addon.id, addon.name, addon.effectivePrice(), quantity});
        }
    }
    return chosen;
}

void ItemCustomization::addTo(CartNotifier& cart) const {
    // _selected is empty when the item offers no variations.
    cart.addToCart(_item, _selected, cartAddons());
}
