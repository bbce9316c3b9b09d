#pragma once

class ProviderContainer;
class QWidget;

// Builds the shell's page at `index` (0 to 12, in the navigation table's order). A screen that
// is not part of the program yet is a placeholder showing its title.
QWidget* createOfflineDesktopPage(int index, ProviderContainer& container);

// Starts loading the data that page `index` shows first, so that it is read on the SQL worker
// while the window builds the page. Reading nothing more than the page itself would.
void prefetchOfflineDesktopPage(int index, ProviderContainer& container);
