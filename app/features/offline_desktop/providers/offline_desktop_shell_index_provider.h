#pragma once

#include "platform/providers/provider_container.h"

// The desktop shell's visible page: 0 is "POS", 3 is "Orders".
extern const StateProvider<int> offlineDesktopShellIndexProvider;
