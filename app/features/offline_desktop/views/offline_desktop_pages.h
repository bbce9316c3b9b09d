#pragma once

class ProviderContainer;
class QWidget;

// Builds the shell's page at `index` (0 to 12, in the navigation table's order). A screen that
// is not part of the program yet is a placeholder showing its title.
QWidget* createOfflineDesktopPage(int index, ProviderContainer& container);
