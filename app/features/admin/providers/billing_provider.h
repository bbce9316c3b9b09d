#pragma once

#include "features/admin/models/billing_models.h"
#include "features/admin/providers/admin_data_service.h"

// The subscription plans and the usage counters of the restaurant's account.
class BillingService final : public AdminDataService {
public:
    using AdminDataService::AdminDataService;

    // Any failure, a failed request as a wrong answer, is "Failed to load plans".
    QCoro::Task<QList<SubscriptionPlan>> getPlans();
    // Any failure is "Failed to load usage data".
    QCoro::Task<UsageData> getUsage();

    // A bare list, or the "data" (else "plans") list of an object; throws otherwise.
    static QJsonValue _plansPayload(const QJsonValue& body);
    // An object that holds "plan_name"; throws otherwise.
    static QJsonValue _usagePayload(const QJsonValue& body);
};

std::shared_ptr<BillingService> makeBillingService(Ref ref);
QCoro::Task<QList<SubscriptionPlan>> loadPlans(Ref ref);
QCoro::Task<UsageData> loadUsage(Ref ref);

inline const ServiceProvider<BillingService> billingServiceProvider{
    "billingServiceProvider", [](Ref ref) { return makeBillingService(ref); }};
// Read again on sign-in and sign-out.
inline const FutureProvider<QList<SubscriptionPlan>> plansProvider{
    "plansProvider", [](Ref ref) { return loadPlans(ref); }};
inline const FutureProvider<UsageData> usageProvider{"usageProvider",
                                                     [](Ref ref) { return loadUsage(ref); }};
