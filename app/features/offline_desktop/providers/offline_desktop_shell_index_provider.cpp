#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"

const StateProvider<int> offlineDesktopShellIndexProvider{"offlineDesktopShellIndexProvider",
                                                          [](Ref) { return 0; }};
