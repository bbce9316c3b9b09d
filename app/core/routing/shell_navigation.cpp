/*
 * Switches shells by writing page values into index providers. The desktop shell takes ShellPage
 * values, while the admin and manager shells take a plain index into their own page lists.
 */
#include "core/routing/shell_navigation.h"

#include "features/auth/providers/auth_provider.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"

namespace {
// The connected-mode shells' printer page: their own page list, not the desktop shell's.
constexpr int privilegedPrinterIndex = 8;
} // namespace

void navigateToPosShell(ProviderContainer& container) {
    offlineDesktopShellIndexProvider.set(container, ShellPage::pos);
}

void navigateToOrdersShell(ProviderContainer& container) {
    offlineDesktopShellIndexProvider.set(container, ShellPage::orders);
}

void navigateToPrinterShell(ProviderContainer& container) {
    offlineDesktopShellIndexProvider.set(container, ShellPage::printer);
}

void navigateToPrivilegedShellIndex(ProviderContainer& container, const std::optional<User>& user) {
    // Admin is checked first, so a user passing both checks uses the admin index. A user who is
    // neither admin nor manager, or no user at all, changes nothing.
    if (isAdminUser(user)) {
        adminShellIndexProvider.set(container, privilegedPrinterIndex);
    } else if (isManagerUser(user)) {
        shellIndexProvider.set(container, privilegedPrinterIndex);
    }
}
