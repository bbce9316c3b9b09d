/*
 * Loads the account's subscription plans and usage counters. getPlans and getUsage each build a
 * fetch from fetchOrFail and a payload check, then hand it to the shared cache read, which decodes
 * a list of plans or a single usage record. loadPlans and loadUsage watch the sign-in state and
 * the service provider, so a change to either starts a new read.
 */
#include "features/admin/providers/billing_provider.h"

#include <stdexcept>

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/storage/offline_keys.h"
#include "features/auth/providers/auth_provider.h"

namespace {
// The plans and usage entries are passed to the cache as not branch-scoped, unlike the inventory
// and discount lists.
constexpr bool kBillingBranchScoped = false;
const char* kPlansFailure = "Failed to load plans";
const char* kUsageFailure = "Failed to load usage data";

// The backend's answer, or `failureMessage` for any failure on the way.
QCoro::Task<QJsonValue> fetchOrFail(std::shared_ptr<ApiClient> client, QString path,
                                    std::function<QJsonValue(const QJsonValue&)> take,
                                    const char* failureMessage) {
    // The failure is only recorded in the handler and thrown after it, as a runtime_error holding
    // failureMessage alone, so the original error's text is dropped.
    bool failed = false;
    try {
        auto sending = client->get(path);
        const ApiResponse response = co_await sending;
        co_return take(response.data);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        throw std::runtime_error(failureMessage);
    }
    // Both paths of the try end before this line; it exists so every path of the coroutine returns
    // a value.
    co_return QJsonValue();
}
} // namespace

// Example: [p] gives [p], and {"data":null,"plans":[p]} gives [p]. {"data":{}} throws, because
// "plans" is tried only when "data" is null or absent.
QJsonValue BillingService::_plansPayload(const QJsonValue& body) {
    if (body.isArray()) {
        return body;
    }
    if (body.isObject()) {
        QJsonValue plans = body.toObject().value(QStringLiteral("data"));
        if (plans.isNull() || plans.isUndefined()) {
            plans = body.toObject().value(QStringLiteral("plans"));
        }
        if (plans.isArray()) {
            return plans;
        }
    }
    throw std::runtime_error(kPlansFailure);
}

QJsonValue BillingService::_usagePayload(const QJsonValue& body) {
    // Only the key's presence is checked, so {"plan_name":null} passes. The body itself is the
    // record, with no success wrapper.
    if (body.isObject() && body.toObject().contains(QStringLiteral("plan_name"))) {
        return body;
    }
    throw std::runtime_error(kUsageFailure);
}

QCoro::Task<QList<SubscriptionPlan>> BillingService::getPlans() {
    std::shared_ptr<ApiClient> client = _client;
    // The lambda captures the client by value and not the service.
    Fetch fetch = [client]() {
        return fetchOrFail(client, ApiPaths::plans(), &BillingService::_plansPayload,
                           kPlansFailure);
    };
    auto reading = _readThrough<QList<SubscriptionPlan>>(fetch, &_decodeList<SubscriptionPlan>,
                                                         OfflineResourceKeys::subscriptionPlans,
                                                         kBillingBranchScoped);
    co_return co_await reading;
}

QCoro::Task<UsageData> BillingService::getUsage() {
    std::shared_ptr<ApiClient> client = _client;
    Fetch fetch = [client]() {
        return fetchOrFail(client, ApiPaths::subscriptionUsage(), &BillingService::_usagePayload,
                           kUsageFailure);
    };
    auto reading = _readThrough<UsageData>(fetch, &_decodeObject<UsageData>,
                                           OfflineResourceKeys::billingUsage, kBillingBranchScoped);
    co_return co_await reading;
}

std::shared_ptr<BillingService> makeBillingService(Ref ref) {
    return std::make_shared<BillingService>(ref, ref.watch(ApiClient::provider));
}

QCoro::Task<QList<SubscriptionPlan>> loadPlans(Ref ref) {
    // Watched only to make the sign-in state a dependency; its value is not used.
    ref.watch(isAuthenticatedProvider);
    std::shared_ptr<BillingService> service = ref.watch(billingServiceProvider);
    auto reading = service->getPlans();
    co_return co_await reading;
}

QCoro::Task<UsageData> loadUsage(Ref ref) {
    ref.watch(isAuthenticatedProvider);
    std::shared_ptr<BillingService> service = ref.watch(billingServiceProvider);
    auto reading = service->getUsage();
    co_return co_await reading;
}

const ServiceProvider<BillingService> billingServiceProvider{
    "billingServiceProvider", [](Ref ref) { return makeBillingService(ref); }};
const FutureProvider<QList<SubscriptionPlan>> plansProvider{"plansProvider",
                                                            [](Ref ref) { return loadPlans(ref); }};
const FutureProvider<UsageData> usageProvider{"usageProvider",
                                              [](Ref ref) { return loadUsage(ref); }};
