#include "features/offline_desktop/views/offline_desktop_pages.h"

#include "core/printer/views/printer_settings_view.h"
#include "core/updates/views/app_updates_settings_view.h"
#include "core/widgets/placeholder_page.h"
#include "features/admin/views/inventory_view.h"
#include "features/admin/views/pricing_zones_view.h"
#include "features/admin/views/reports_view.h"
#include "features/analytics/views/analytics_dashboard_view.h"
#include "features/manager/views/category_management_view.h"
#include "features/manager/views/menu_item_management_view.h"
#include "features/manager/views/table_management_view.h"
#include "features/manager/views/tax_management_view.h"
#include "features/offline_desktop/views/offline_desktop_navigation.h"
#include "features/orders/views/order_history_view.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/views/menu_grid_view.h"
#include "features/pos/views/table_selection_view.h"
#include "platform/providers/provider_container.h"

QWidget* createOfflineDesktopPage(int index, ProviderContainer& container) {
    switch (index) {
    case 0:
        return new MenuGridView(container);
    case 1:
        return new AnalyticsDashboardView(container);
    case 2:
        return new ReportsView(container);
    case 3:
        return new OrderHistoryView(container);
    case 4:
        return new TableSelectionView(container, false);
    case 5:
        return new CategoryManagementView(container);
    case 6:
        return new MenuItemManagementView(container);
    case 7:
        return new TableManagementView(container);
    case 8:
        return new InventoryView(container);
    case 9:
        return new PricingZonesView(container);
    case 10:
        return new TaxManagementView(container);
    case 11:
        return new PrinterSettingsView(container);
    case 12:
        return new AppUpdatesSettingsView();
    default:
        return new PlaceholderPage(offlineDesktopNavigationItems().at(index).label);
    }
}

void prefetchOfflineDesktopPage(int index, ProviderContainer& container) {
    if (index == 0) {
        container.read(categoriesProvider);
        container.read(allMenuItemsProvider);
    }
}
