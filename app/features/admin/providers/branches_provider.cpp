/*
 * Reads the restaurant's branches through the resource cache, unwrapping the answer with _dataList
 * and decoding each object as a Branch. The entry is not branch-scoped, and loadBranches watches
 * only the service provider, so changing the branch does not read the list again.
 */
#include "features/admin/providers/branches_provider.h"

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/storage/offline_keys.h"

QCoro::Task<QList<Branch>> BranchesService::getBranches() {
    auto reading = _read<QList<Branch>>(
        ApiPaths::branches(), {},
        [](const QJsonValue& body) {
            return _dataList(body, QStringLiteral("Failed to load branches"));
        },
        &_decodeList<Branch>, OfflineResourceKeys::branches, false);
    co_return co_await reading;
}

std::shared_ptr<BranchesService> makeBranchesService(Ref ref) {
    return std::make_shared<BranchesService>(ref, ref.watch(ApiClient::provider));
}

QCoro::Task<QList<Branch>> loadBranches(Ref ref) {
    std::shared_ptr<BranchesService> service = ref.watch(branchesServiceProvider);
    auto reading = service->getBranches();
    co_return co_await reading;
}
