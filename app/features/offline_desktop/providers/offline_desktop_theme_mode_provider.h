#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "core/theme/app_theme.h"
#include "platform/providers/provider_container.h"

// Preference holding the theme mode's name: "light", "dark" or "system".
inline constexpr const char* offlineDesktopThemeModeKey = "offline_desktop_theme_mode";

// The theme mode the window shows; system until the bootstrap restores a stored one.
extern const StateProvider<ThemeMode> offlineDesktopThemeModeProvider;

// "system", "light" or "dark": the mode's stored form.
QString themeModeName(ThemeMode mode);
// "light" and "dark" give their modes; any other text gives system.
ThemeMode themeModeFromStored(const QString& stored);

// Sets the mode (the window re-themes at once), then stores it. A failed store throws and
// leaves the new mode in effect for this session only. UI thread.
QCoro::Task<void> setOfflineDesktopThemeMode(ProviderContainer& container, ThemeMode mode);
// Dark gives light; light and system give dark (whatever the platform shows).
QCoro::Task<void> toggleOfflineDesktopThemeMode(ProviderContainer& container);
