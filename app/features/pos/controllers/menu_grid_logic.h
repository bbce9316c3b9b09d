#pragma once

#include <QList>
#include <QString>

#include "features/pos/models/menu_item.h"

// Layout and filtering rules of the menu grid. The widths are the window's, except for the
// column count, which follows the width the grid itself has.

// 4 columns from a grid width of 700, else 2; fewer (at least 1) where a card would be
// narrower than `cardMinWidth` with `spacing` between the cards, so that the side menu and the
// cart panel sharing a window never squeeze a card below what its price and badges need.
int menuGridColumns(double gridWidth, double cardMinWidth = 0, double spacing = 0);
// A card's width-to-height ratio: 0.82 from 700 up to (not including) 1100, else 0.76.
double menuCardAspectRatio(double windowWidth);
// The cart panel beside the grid, shown from 850: 30 % of the width, kept within 340..440.
bool menuShowsSideCart(double windowWidth);
int menuSideCartWidth(double windowWidth);

// The items whose lower-cased name contains the lower-cased query (not trimmed; the empty
// query keeps all), in the given order.
QList<MenuItem> filterMenuItems(const QList<MenuItem>& items, const QString& query);

// At least one add-on is available.
bool hasAvailableAddons(const MenuItem& item);
// The customisation sheet opens for the item: it has variations (flag and a non-empty list) or
// an available add-on. Otherwise a tap adds it directly.
bool needsCustomization(const MenuItem& item);
