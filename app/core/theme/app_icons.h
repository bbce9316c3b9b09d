#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Material Icons, drawn from the icon font by ligature name ("shopping_cart", "print").
// Needs a QGuiApplication; UI thread.
class AppIcons final {
public:
    AppIcons() = delete;

    // Adds the icon font to the application once. False when the font file is not installed;
    // the drawing functions then give empty results.
    static bool ensureLoaded();

    // Where the icon font file was found, or empty.
    static QString fontPath();

    // The icon font's family ("Material Icons"), or empty when it could not be loaded.
    static QString family();

    // The icon font at a size in logical pixels, for labels that show a ligature as text.
    static QFont font(int pixelSize);

    // One icon, size x size logical pixels, drawn in a colour. Null when the font is missing.
    static QPixmap pixmap(const QString& name, const QColor& color, int size,
                          qreal devicePixelRatio = 1.0);

    // The icon at 1x and 2x, for buttons and actions.
    static QIcon icon(const QString& name, const QColor& color, int size = 24);

    // The glyph of a branch: the "Pricing Zones" row, the app bar's branch pill, the zone pages.
    static QString branchIconName() { return QStringLiteral("storefront"); }
};
