#pragma once

#include "platform/providers/provider_container.h"

// The desktop shell's pages, in the order of its navigation (offlineDesktopNavigationItems()
// and createOfflineDesktopPage() are keyed by it). A page is named, never counted: a new page
// added here moves every later one with it.
enum class ShellPage {
    pos,
    dashboard,
    reports,
    orders,
    tablePos,
    categories,
    menuManagement,
    tableManagement,
    inventory,
    pricingZones,
    taxes,
    printer,
    updates,
};
inline constexpr int shellPageCount = int(ShellPage::updates) + 1;

// The desktop shell's visible page.
extern const StateProvider<ShellPage> offlineDesktopShellIndexProvider;
