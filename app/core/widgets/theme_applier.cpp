/*
 * Installs the current theme on the whole application in a fixed order: it records the platform
 * palette, installs the wrapped Fusion style once, loads the icons and font, then sets the theme's
 * palette and style sheet.
 */
#include "core/widgets/theme_applier.h"

#include <QApplication>
#include <QStyleFactory>

#include "core/theme/app_fonts.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/plain_text_labels.h"

void ThemeApplier::apply(QApplication& app) {
    // Only the first call records the palette. A later call would find the theme's own palette,
    // which is set further down.
    if (!AppTheme::hasPlatformPalette()) {
        AppTheme::setPlatformPalette(QApplication::palette());
    }
    // Once a style sheet is set, style() is the sheet's wrapper and no longer names Fusion.
    static const bool fusionInstalled = [] {
        // The static initialiser runs once per process, so later calls never install a second
        // wrapped style.
        QApplication::setStyle(
            new PlainTextLabelStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
        return true;
    }();
    Q_UNUSED(fusionInstalled)
    AppIcons::ensureLoaded();
    QApplication::setFont(AppFonts::font(14));

    const AppThemeData& theme = AppTheme::currentTheme();
    QApplication::setPalette(theme.palette);
    app.setStyleSheet(theme.styleSheet);
}
