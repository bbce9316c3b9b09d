#pragma once

#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"

class ProviderContainer;
class QWidget;

// Builds the shell's `page`. A screen that is not part of the program yet is a placeholder
// showing its title.
QWidget* createOfflineDesktopPage(ShellPage page, ProviderContainer& container);

// Starts loading the data that `page` shows first, so that it is read on the SQL worker while
// the window builds the page. Reading nothing more than the page itself would.
void prefetchOfflineDesktopPage(ShellPage page, ProviderContainer& container);
