/*
 * Maps each ShellPage to the widget that shows it and starts loading data for the first page.
 * createOfflineDesktopPage builds a new view from the shared ProviderContainer, passing no parent;
 * the shell then reparents it into a keyed wrapper. A page value the switch does not list falls
 * through to a placeholder titled with the navigation label at that index, so the navigation items
 * must stay in ShellPage order. prefetchOfflineDesktopPage acts only for the point-of-sale page.
 */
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

QWidget* createOfflineDesktopPage(ShellPage page, ProviderContainer& container) {
    switch (page) {
    case ShellPage::pos:
        return new MenuGridView(container);
    case ShellPage::dashboard:
        return new AnalyticsDashboardView(container);
    case ShellPage::reports:
        return new ReportsView(container);
    case ShellPage::orders:
        return new OrderHistoryView(container);
    case ShellPage::tablePos:
        return new TableSelectionView(container, false);
    case ShellPage::categories:
        return new CategoryManagementView(container);
    case ShellPage::menuManagement:
        return new MenuItemManagementView(container);
    case ShellPage::tableManagement:
        return new TableManagementView(container);
    case ShellPage::inventory:
        return new InventoryView(container);
    case ShellPage::pricingZones:
        return new PricingZonesView(container);
    case ShellPage::taxes:
        return new TaxManagementView(container);
    case ShellPage::printer:
        return new PrinterSettingsView(container);
    case ShellPage::updates:
        return new AppUpdatesSettingsView();
    }
    // Reached only for a value the switch lacks; at() throws std::out_of_range when the index lies
    // past the navigation items.
    return new PlaceholderPage(offlineDesktopNavigationItems().at(int(page)).label);
}

void prefetchOfflineDesktopPage(ShellPage page, ProviderContainer& container) {
    if (page == ShellPage::pos) {
        // The returned values are dropped because the reads alone start the loads.
        container.read(categoriesProvider);
        container.read(allMenuItemsProvider);
    }
}
