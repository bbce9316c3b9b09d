#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"

#include "core/storage/offline_resource_cache.h"
#include "features/pos/providers/offline_order_queue_provider.h"

namespace {

QCoro::Task<int> nothingPending(Ref) {
    co_return 0;
}

} // namespace

std::vector<Override> offlineDesktopProviderOverrides() {
    std::vector<Override> overrides;
    // Nothing is queued for a backend in this edition, and nothing is replayed.
    overrides.push_back(offlinePendingOrderCountProvider.overrideWith(nothingPending));
    overrides.push_back(offlinePendingSyncItemCountProvider.overrideWith(nothingPending));
    overrides.push_back(offlineOrderSyncServiceProvider.overrideWith([](Ref ref) {
        return std::shared_ptr<OfflineOrderSyncService>(
            std::make_shared<OfflineDesktopNoSyncOrderService>(ref));
    }));
    return overrides;
}
