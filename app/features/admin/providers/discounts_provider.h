/*
 * Declares the discounts service, with one read per list. It also declares the providers: a
 * service built from the API client, and one future per list that follows the current branch.
 */
#pragma once

#include "features/admin/models/discount_models.h"
#include "features/admin/providers/admin_data_service.h"

// The discounts and offer campaigns of the current branch.
class DiscountsService final : public AdminDataService {
public:
    using AdminDataService::AdminDataService;

    // Each read's answer check throws its own failure text when the answer's success flag is not
    // true.
    QCoro::Task<QList<Discount>> getDiscounts();
    QCoro::Task<QList<OfferCampaign>> getCampaigns();
};

std::shared_ptr<DiscountsService> makeDiscountsService(Ref ref);
QCoro::Task<QList<Discount>> loadDiscounts(Ref ref);
QCoro::Task<QList<OfferCampaign>> loadCampaigns(Ref ref);

inline const ServiceProvider<DiscountsService> discountsServiceProvider{
    "discountsServiceProvider", [](Ref ref) { return makeDiscountsService(ref); }};
inline const FutureProvider<QList<Discount>> discountsProvider{
    "discountsProvider", [](Ref ref) { return loadDiscounts(ref); }};
inline const FutureProvider<QList<OfferCampaign>> campaignsProvider{
    "campaignsProvider", [](Ref ref) { return loadCampaigns(ref); }};
