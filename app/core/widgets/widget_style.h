#pragma once

#include <QColor>
#include <QVariant>

#include "core/theme/style_vocabulary.h"

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// Widgets are styled by class and dynamic property in the application's sheet
// (core/theme/style_vocabulary.h names the properties); these set them.

// Sets a property the sheet styles by. A widget already polished is polished again, so that a
// change of state (a selection, a tone) shows at once; an unchanged value costs nothing.
void setStyleProperty(QWidget* widget, const char* name, const QVariant& value);

// A label's text style, with the style's own colour or a tone over it. On a push button, the
// style's size and weight.
void setTextStyle(QWidget* widget, TextStyle style);
void setTextStyle(QLabel* label, TextStyle style, Tone tone);
// The tone of a label's text, of a coloured button's fill, of a tile card's outline.
void setTone(QWidget* widget, Tone tone);
// The tone of a text or outlined button's text.
void setTextTone(QPushButton* button, Tone tone);
// A colour that only the running program knows (a chart series' colour, say) on one label:
// the one kind of style a widget keeps for itself.
void setTextColor(QLabel* label, const QColor& color);

enum class CardStyle {
    page,        // the page card: the theme's card outline, radius 16
    tile,        // a management card: the border colour, radius 16
    tileSmall,   // the same at radius 14
    tileCompact, // the same at radius 12
};
void setCardStyle(QFrame* frame, CardStyle style);

enum class SegmentLook {
    outlined, // outlined until checked, then filled
    track,    // grey text on the track until checked, then filled
};
void setSegmentLook(QPushButton* button, SegmentLook look);

// A surface tinted in `tone`: `look` is one of style_vocabulary.cpp's tint looks ("notice",
// "pill", "badge", ...).
void setTint(QWidget* widget, const char* look, Tone tone);

// Fixes a push button's outer height; one of 42, 44, 48, 50, 52, 56 and 58 (the sheet's list).
void setButtonHeight(QPushButton* button, int height);
