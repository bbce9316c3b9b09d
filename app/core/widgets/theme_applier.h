#pragma once

class QApplication;

// Installs the current theme (AppTheme::currentTheme()) on the application: Fusion style
// (wrapped so that labels show plain text unless they ask for rich text),
// the theme's palette and style sheet, the interface font, and the icon font. The first call
// records the platform's palette for the system theme mode before replacing it. Call after
// AppTheme::setThemeMode(), on the UI thread.
class ThemeApplier final {
public:
    ThemeApplier() = delete;

    static void apply(QApplication& app);
};
