#pragma once

#include <optional>

#include "features/auth/models/user.h"

class ProviderContainer;

// Moves the desktop shell to the "POS" page.
void navigateToPosShell(ProviderContainer& container);
// Moves the desktop shell to the "Orders" page.
void navigateToOrdersShell(ProviderContainer& container);
// Moves the desktop shell to the "Printer" page.
void navigateToPrinterShell(ProviderContainer& container);
// Moves a connected-mode shell to its printer page (index 8); the desktop shell reads neither
// index, so the visible page stays as it is here.
void navigateToPrivilegedShellIndex(ProviderContainer& container, const std::optional<User>& user);
