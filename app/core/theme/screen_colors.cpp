/*
 * Gives each named screen colour its value. A few forward to AppTheme's getters, so they follow
 * the theme mode or its status colours; the rest are fixed RGB values built fresh on each call.
 * The chart series list is built once and shared. Two helpers make a translucent copy of a colour
 * and turn a colour into the #AARRGGBB text that style sheets take.
 */
#include "core/theme/screen_colors.h"

#include "core/theme/app_theme.h"

namespace ScreenColors {
QColor accent() {
    return AppTheme::primaryColor();
}
QColor green() {
    return AppTheme::successColor();
}
QColor red() {
    return AppTheme::errorColor();
}
QColor orange() {
    return QColor(0xF9, 0x73, 0x16);
}
QColor blue() {
    return QColor(0x3B, 0x82, 0xF6);
}
QColor purple() {
    return QColor(0xA8, 0x55, 0xF7);
}
QColor indigo() {
    return QColor(0x63, 0x66, 0xF1);
}
QColor amber() {
    return AppTheme::warningColor();
}
// Forwards to AppTheme, so the result depends on the theme mode when it is called; a copy kept by
// the caller does not change with the mode.
QColor neutral() {
    return AppTheme::textSecondary();
}
QColor border() {
    return AppTheme::borderOverlay();
}
QColor white() {
    return QColor(0xFF, 0xFF, 0xFF);
}

QColor emerald() {
    return QColor(0x10, 0xB9, 0x81);
}
QColor darkGreen() {
    return QColor(0x16, 0xA3, 0x4A);
}
QColor gold() {
    return QColor(0xFB, 0xBF, 0x24);
}
QColor bronze() {
    return QColor(0xCD, 0x7C, 0x32);
}
QColor slate() {
    return QColor(0x94, 0xA3, 0xB8);
}
QColor cyan() {
    return QColor(0x06, 0xB6, 0xD4);
}
QColor violet() {
    return QColor(0x8B, 0x5C, 0xF6);
}
QColor pink() {
    return QColor(0xEC, 0x48, 0x99);
}
QColor teal() {
    return QColor(0x14, 0xB8, 0xA6);
}

QColor materialBlue() {
    return QColor(0x21, 0x96, 0xF3);
}
QColor materialGreen() {
    return QColor(0x4C, 0xAF, 0x50);
}
QColor materialOrange() {
    return QColor(0xFF, 0x98, 0x00);
}
QColor materialOrange600() {
    return QColor(0xFB, 0x8C, 0x00);
}
QColor materialOrange700() {
    return QColor(0xF5, 0x7C, 0x00);
}
QColor materialOrange800() {
    return QColor(0xEF, 0x6C, 0x00);
}
QColor materialOrange200() {
    return QColor(0xFF, 0xCC, 0x80);
}
QColor materialPurple() {
    return QColor(0x9C, 0x27, 0xB0);
}
QColor materialPurple200() {
    return QColor(0xCE, 0x93, 0xD8);
}
QColor materialRed() {
    return QColor(0xF4, 0x43, 0x36);
}
QColor materialRed400() {
    return QColor(0xEF, 0x53, 0x50);
}
QColor materialRed200() {
    return QColor(0xEF, 0x9A, 0x9A);
}
QColor materialGrey() {
    return QColor(0x9E, 0x9E, 0x9E);
}
// Alpha 20 of 255, about 8 %.
QColor greyWell() {
    return QColor(128, 128, 128, 20);
}

// Built on the first call and kept for the life of the process, so it is never rebuilt; the order
// of the list decides which colour each series gets.
const QList<QColor>& chartSeries() {
    static const QList<QColor> series{indigo(), green(),  amber(), red(),
                                      cyan(),   violet(), pink(),  teal()};
    return series;
}

// The colour arrives by value, so the caller's copy keeps its alpha; for example, 0.5 gives a
// half-transparent copy.
QColor withAlpha(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

// Alpha comes first: opaque white, for example, gives #ffffffff.
QString css(const QColor& color) {
    return color.name(QColor::HexArgb);
}
} // namespace ScreenColors
