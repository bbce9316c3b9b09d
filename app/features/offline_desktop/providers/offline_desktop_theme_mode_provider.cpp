/*
 * Converts between theme modes and their stored names, and changes the mode through a state
 * provider that starts at system. Both the setter and the toggle end in one provider write
 * followed by one preferences write.
 */
#include "features/offline_desktop/providers/offline_desktop_theme_mode_provider.h"

#include <stdexcept>

#include "platform/preferences/preferences.h"

QString themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        // System falls through to the shared return below. That return also covers any value
        // outside the three enumerators.
        break;
    }
    return QStringLiteral("system");
}

ThemeMode themeModeFromStored(const QString& stored) {
    if (stored == QLatin1String("light")) {
        return ThemeMode::light;
    }
    if (stored == QLatin1String("dark")) {
        return ThemeMode::dark;
    }
    return ThemeMode::system;
}

QCoro::Task<void> setOfflineDesktopThemeMode(ProviderContainer& container, ThemeMode mode) {
    // The provider is written before the preferences store, so listeners react even when the store
    // call then fails.
    offlineDesktopThemeModeProvider.set(container, mode);
    if (!Preferences::instance().setString(QString::fromLatin1(offlineDesktopThemeModeKey),
                                           themeModeName(mode))) {
        throw std::runtime_error("Could not save the theme mode.");
    }
    co_return;
}

QCoro::Task<void> toggleOfflineDesktopThemeMode(ProviderContainer& container) {
    // The toggle reads the container's current value, not the platform's appearance.
    const ThemeMode current = container.read(offlineDesktopThemeModeProvider);
    const ThemeMode next = current == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark;
    co_await setOfflineDesktopThemeMode(container, next);
}

const StateProvider<ThemeMode> offlineDesktopThemeModeProvider{
    "offlineDesktopThemeModeProvider", [](Ref) { return ThemeMode::system; }};
