/*
 * Reads the discounts and offer campaigns through the resource cache, each under a key marked
 * branch-scoped. Both reads unwrap the answer with _dataList's default inner key and decode every
 * object element. The load functions watch the current branch before the service, so setting a
 * branch runs them again.
 */
#include "features/admin/providers/discounts_provider.h"

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/storage/offline_keys.h"
#include "features/admin/providers/branch_provider.h"

namespace {
// Shared by both reads, so the discounts and the campaigns are scoped the same way.
constexpr bool kDiscountsBranchScoped = true;
} // namespace

QCoro::Task<QList<Discount>> DiscountsService::getDiscounts() {
    auto reading = _read<QList<Discount>>(
        ApiPaths::discounts(), {},
        [](const QJsonValue& body) {
            // Accepts "data" as a list, as null (giving none), or as an object whose "data" is a
            // list or null.
            return _dataList(body, QStringLiteral("Failed to load discounts"));
        },
        &_decodeList<Discount>, OfflineResourceKeys::discounts, kDiscountsBranchScoped);
    co_return co_await reading;
}

QCoro::Task<QList<OfferCampaign>> DiscountsService::getCampaigns() {
    auto reading = _read<QList<OfferCampaign>>(
        ApiPaths::offerCampaigns(), {},
        [](const QJsonValue& body) {
            return _dataList(body, QStringLiteral("Failed to load campaigns"));
        },
        &_decodeList<OfferCampaign>, OfflineResourceKeys::offerCampaigns, kDiscountsBranchScoped);
    co_return co_await reading;
}

std::shared_ptr<DiscountsService> makeDiscountsService(Ref ref) {
    return std::make_shared<DiscountsService>(ref, ref.watch(ApiClient::provider));
}

QCoro::Task<QList<Discount>> loadDiscounts(Ref ref) {
    // Watched only as a dependency. No branch is passed to the request in this code.
    ref.watch(currentBranchProvider);
    std::shared_ptr<DiscountsService> service = ref.watch(discountsServiceProvider);
    auto reading = service->getDiscounts();
    co_return co_await reading;
}

QCoro::Task<QList<OfferCampaign>> loadCampaigns(Ref ref) {
    // Same branch dependency as loadDiscounts, so both lists are read again together when the
    // branch is set.
    ref.watch(currentBranchProvider);
    std::shared_ptr<DiscountsService> service = ref.watch(discountsServiceProvider);
    auto reading = service->getCampaigns();
    co_return co_await reading;
}

const ServiceProvider<DiscountsService> discountsServiceProvider{
    "discountsServiceProvider", [](Ref ref) { return makeDiscountsService(ref); }};
const FutureProvider<QList<Discount>> discountsProvider{"discountsProvider",
                                                        [](Ref ref) { return loadDiscounts(ref); }};
const FutureProvider<QList<OfferCampaign>> campaignsProvider{
    "campaignsProvider", [](Ref ref) { return loadCampaigns(ref); }};
