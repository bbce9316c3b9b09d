#pragma once

#include <QColor>

#include "core/widgets/clear_layout.h"

class QFrame;
class QLabel;
class QLayout;
class QString;
class QWidget;

// A rounded square tinted with `color` at a low opacity, its icon in `color` in the middle: the
// leading tile of the management cards.
QWidget* tintedIconTile(const QString& iconName, const QColor& color, QWidget* parent,
                        int size = 44);

// An icon of `iconSize` in `accent` on a tile of the accent at `opacity` (corner radius 10),
// `inset` around the icon: the leading tile of the dashboard's and the reports' cards.
QLabel* accentIconTile(const QString& iconName, const QColor& accent, int iconSize, int inset,
                       double opacity, QWidget* parent);

// Whether the cards of a page stand side by side: the window is wider than a phone's.
bool isWide(const QWidget* widget);

// Two cards side by side (wide, top-aligned, in the given widths) or stacked (narrow); the gap
// only when both are there.
QLayout* cardPair(QWidget* first, QWidget* second, bool wide, int firstStretch, int secondStretch);

