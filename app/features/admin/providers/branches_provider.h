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

extern const ServiceProvider<BranchesService> branchesServiceProvider;
extern const FutureProvider<QList<Branch>> branchesProvider;
