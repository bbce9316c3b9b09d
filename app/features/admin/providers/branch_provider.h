#pragma once

#include <optional>

#include "features/admin/models/branch.h"
#include "platform/providers/provider_container.h"

// The current branch. Every set reaches the providers that watch it (branches have no
// equality), so they read their data again.
extern const StateProvider<std::optional<Branch>> currentBranchProvider;
