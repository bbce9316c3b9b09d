#include "features/offline_desktop/views/offline_desktop_pages.h"

#include "core/updates/views/app_updates_settings_view.h"
#include "core/widgets/placeholder_page.h"
#include "features/offline_desktop/views/offline_desktop_navigation.h"

QWidget* createOfflineDesktopPage(int index, ProviderContainer& container) {
    Q_UNUSED(container)
    switch (index) {
    case 12:
        return new AppUpdatesSettingsView();
    default:
        return new PlaceholderPage(offlineDesktopNavigationItems().at(index).label);
    }
}
