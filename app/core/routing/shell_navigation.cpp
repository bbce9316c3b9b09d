#include "core/routing/shell_navigation.h"

#include "features/auth/providers/auth_provider.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"

namespace {
constexpr int posPageIndex = 0;
constexpr int ordersPageIndex = 3;
constexpr int printerPageIndex = 11;
constexpr int privilegedPrinterIndex = 8;
} // namespace

void navigateToPosShell(ProviderContainer& container) {
    offlineDesktopShellIndexProvider.set(container, posPageIndex);
}

void navigateToOrdersShell(ProviderContainer& container) {
    offlineDesktopShellIndexProvider.set(container, ordersPageIndex);
}

void navigateToPrinterShell(ProviderContainer& container) {
    offlineDesktopShellIndexProvider.set(container, printerPageIndex);
}

void navigateToPrivilegedShellIndex(ProviderContainer& container, const std::optional<User>& user) {
    if (isAdminUser(user)) {
        adminShellIndexProvider.set(container, privilegedPrinterIndex);
    } else if (isManagerUser(user)) {
        shellIndexProvider.set(container, privilegedPrinterIndex);
    }
}
