/*
 * Pure functions of widths and item data that decide the grid's column count, card shape and side
 * cart, and which items are shown or open the customisation sheet.
 */
#include "features/pos/controllers/menu_grid_logic.h"

#include <algorithm>

#include "core/utils/responsive.h"

int menuGridColumns(double gridWidth, double cardMinWidth, double spacing) {
    int columns = Responsive::gridColumns(gridWidth, 4, 2, 4, 4);
    // Drops one column at a time while a card would be too narrow, stopping at 1. Width 800,
    // spacing 16, min 190 gives (800-48)/4 = 188, too narrow, then (800-32)/3 = 256, so 3.
    while (columns > 1 && (gridWidth - spacing * (columns - 1)) / columns < cardMinWidth) {
        --columns;
    }
    return columns;
}

double menuCardAspectRatio(double windowWidth) {
    return windowWidth >= Responsive::compactTabletMinWidth &&
                   windowWidth < Responsive::desktopMinWidth
               ? 0.82
               : 0.76;
}

bool menuShowsSideCart(double windowWidth) {
    return !Responsive::isMobile(windowWidth);
}

int menuSideCartWidth(double windowWidth) {
    // Example: a width of 1200 gives 360; 1000 gives 300, which is raised to 340.
    return int(std::clamp(windowWidth * 0.3, 340.0, 440.0));
}

QList<MenuItem> filterMenuItems(const QList<MenuItem>& items, const QString& query) {
    const QString needle = query.toLower();
    QList<MenuItem> kept;
    for (const MenuItem& item : items) {
        if (item.name.toLower().contains(needle)) {
            kept.append(item);
        }
    }
    return kept;
}

bool hasAvailableAddons(const MenuItem& item) {
    return std::any_of(item.addons.begin(), item.addons.end(),
                       [](const AddonItem& addon) { return addon.isAvailable; });
}

bool needsCustomization(const MenuItem& item) {
    // The same variation test as ItemCustomization::offersVariations.
    return (item.hasVariations && !item.variations.isEmpty()) || hasAvailableAddons(item);
}
