/*
 * Defines the current-branch state, which starts empty until a branch is set.
 */
#include "features/admin/providers/branch_provider.h"

const StateProvider<std::optional<Branch>> currentBranchProvider{
    "currentBranchProvider", [](Ref) { return std::optional<Branch>(); }};
