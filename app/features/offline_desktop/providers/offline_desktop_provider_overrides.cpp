#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"

std::vector<Override> offlineDesktopProviderOverrides() {
    std::vector<Override> overrides;
    return overrides;
}
