/*
 * Declares the branches service, which adds a single read to the shared data service. It also
 * declares the providers that build the service from the API client and expose the branch list as
 * a future.
 */
#pragma once

#include "features/admin/models/branch.h"
#include "features/admin/providers/admin_data_service.h"

// The branches of the restaurant.
class BranchesService final : public AdminDataService {
public:
    using AdminDataService::AdminDataService;

    QCoro::Task<QList<Branch>> getBranches();
};

std::shared_ptr<BranchesService> makeBranchesService(Ref ref);
QCoro::Task<QList<Branch>> loadBranches(Ref ref);

inline const ServiceProvider<BranchesService> branchesServiceProvider{
    "branchesServiceProvider", [](Ref ref) { return makeBranchesService(ref); }};
inline const FutureProvider<QList<Branch>> branchesProvider{
    "branchesProvider", [](Ref ref) { return loadBranches(ref); }};
