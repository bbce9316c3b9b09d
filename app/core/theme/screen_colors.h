#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The colours that screens draw with beyond the theme's own: every colour a screen uses has a
// name here (or in AppTheme), so the application's sheet and the painted widgets share one list.
namespace ScreenColors {
QColor accent();  // primary actions, selections and prices
QColor green();   // money received, success, Quick Pay, "Available"
QColor red();     // failure, "Occupied", "Locked"
QColor orange();  // warnings, "Reserved", rounds of locked lines
QColor blue();    // "Print Bill"
QColor purple();  // "Transfer"
QColor indigo();  // the order screens' sheets and the admin pages' icon tiles
QColor amber();   // add-ons, "REQUIRED"
QColor neutral(); // secondary text and unknown statuses, per theme
QColor border();  // thin borders and dividers, per theme
QColor white();

// Shades of the slate, emerald and chart families that single screens use.
QColor emerald();   // #10B981 "Served", stock figures
QColor darkGreen(); // #16A34A discounts and change given
QColor gold();      // #FBBF24 the light end of the first rank's bar
QColor bronze();    // #CD7C32 the third rank
QColor slate();     // #94A3B8 the second rank, in both modes
QColor cyan();      // #06B6D4 chart series
QColor violet();    // #8B5CF6 chart series
QColor pink();      // #EC4899 chart series
QColor teal();      // #14B8A6 chart series

// The second palette of the order, table and menu management screens (Material shades).
QColor materialBlue();      // #2196F3 "Reserved" there, "Preparing", add-ons
QColor materialGreen();     // #4CAF50 "Available" there, "Served"
QColor materialOrange();    // #FF9800 "Occupied" there, partly paid
QColor materialOrange600(); // #FB8C00 split orders
QColor materialOrange700(); // #F57C00 preparation time
QColor materialOrange800(); // #EF6C00 print actions
QColor materialOrange200(); // #FFCC80 their outline
QColor materialPurple();    // #9C27B0 transfer actions
QColor materialPurple200(); // #CE93D8 their outline
QColor materialRed();       // #F44336
QColor materialRed400();    // #EF5350 delete icons
QColor materialRed200();    // #EF9A9A low-stock outline
QColor materialGrey();      // #9E9E9E unknown statuses there, the dashboard's error icon
QColor greyWell();          // mid grey at 8 %: the round well behind a takeaway's bag icon

// The charts' series colours, in the order series take them.
const QList<QColor>& chartSeries();

QColor withAlpha(QColor color, double opacity);
QString css(const QColor& color); // #AARRGGBB, as style sheets take it
} // namespace ScreenColors
