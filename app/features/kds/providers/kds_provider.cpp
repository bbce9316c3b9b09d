/*
 * Supplies the active kitchen orders to screens by awaiting the KDS service's cached read.
 */
#include "features/kds/providers/kds_provider.h"

#include "features/admin/providers/branch_provider.h"
#include "features/kds/services/kds_service.h"

QCoro::Task<QList<QJsonObject>> ActiveKDSOrdersNotifier::build(Ref ref) {
    // Watched only so that a branch change rebuilds this list; the value itself is not used.
    ref.watch(currentBranchProvider);
    const std::shared_ptr<KDSService> service = ref.read(kdsServiceProvider);
    auto reading = service->getActiveOrders();
    QList<QJsonObject> orders = co_await reading;
    co_return orders;
}

const FutureProvider<QList<QJsonObject>> activeKDSOrdersProvider{
    "activeKDSOrdersProvider", [](Ref ref) { return ActiveKDSOrdersNotifier::build(ref); }};
