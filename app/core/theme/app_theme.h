#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

// The application's theme mode: follow the platform, or force light or dark.
enum class ThemeMode { system, light, dark };

// One complete theme, as data: the screens layer installs it on the application
// (Fusion style + palette + style sheet, see core/widgets/theme_applier.h).
struct AppThemeData {
    bool dark = false;
    QPalette palette;
    // Style hooks for screens:
    //   QWidget[page="true"]          page background (QMainWindow and QDialog get it too)
    //   QPushButton                   filled primary button; [variant="outlined"],
    //                                 [variant="tonal"] and [variant="text"] for the others
    //   and the vocabulary of core/theme/style_vocabulary.h (text styles, tones, cards,
    //   coloured buttons, segments).
    QString styleSheet;
};

// Light and dark themes and the colour getters that screens colour their own elements with.
// The getters follow the theme mode; call them on the UI thread.
class AppTheme final {
public:
    AppTheme() = delete;

    // Written by the root view before it builds any screen; system until then.
    static void setThemeMode(ThemeMode mode);
    static ThemeMode themeMode();

    // The palette the platform offered before the application installed its own; system mode
    // reads its window colour (dark when its lightness is below the middle). Without one,
    // the application's current palette stands in (it is the platform's until a theme is
    // installed). Qt 6.4 has no colour-scheme query, so this is the platform's dark signal.
    static void setPlatformPalette(const QPalette& palette);
    static bool hasPlatformPalette();
    static void clearPlatformPalette();

    // Dark mode forced, or system mode with a dark platform palette.
    static bool _isDarkMode();

    static QColor primaryColor(); // #6366F1 in both modes (also the seed colour)
    static QColor textPrimary();
    static QColor textSecondary();
    static QColor backgroundColor();
    static QColor cardColor();
    static QColor borderOverlay();
    // Status colours, the same in both modes: success (green), error (red), warning (amber).
    static QColor successColor(); // #22C55E
    static QColor errorColor();   // #EF4444
    static QColor warningColor(); // #F59E0B

    // Built on first use and kept for the life of the process.
    static const AppThemeData& lightTheme();
    static const AppThemeData& darkTheme();
    // The theme that _isDarkMode() picks now.
    static const AppThemeData& currentTheme();
};
