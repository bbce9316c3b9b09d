#pragma once

#include <vector>

#include "platform/providers/provider_container.h"

// The overrides with which the application's container is created: the local services and
// data providers that answer from the machine in place of the backend, and the sync
// machinery switched off.
std::vector<Override> offlineDesktopProviderOverrides();
