/*
 * Defines the state of the shell's visible page, which starts on the POS page in each container.
 */
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"

const StateProvider<ShellPage> offlineDesktopShellIndexProvider{"offlineDesktopShellIndexProvider",
                                                                [](Ref) { return ShellPage::pos; }};
