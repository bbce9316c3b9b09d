#pragma once

class QColor;
class QLayout;
class QString;
class QWidget;

// A rounded square tinted with `color` at a low opacity, its icon in `color` in the middle: the
// leading tile of the management cards.
QWidget* tintedIconTile(const QString& iconName, const QColor& color, QWidget* parent,
                        int size = 44);

// Takes every item out of `layout`; widgets are hidden at once and deleted later, so a rebuilt
// list never shows its old cards for a frame.
void clearLayout(QLayout* layout);
