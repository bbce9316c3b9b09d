#include "features/analytics/providers/analytics_provider.h"

#include <stdexcept>

#include "core/network/api_client.h"

namespace {

[[noreturn]] void notInThisBuild() {
    throw std::logic_error("The connected analytics service is not part of this build.");
}

} // namespace

AnalyticsService::AnalyticsService(Ref ref, std::shared_ptr<ApiClient> client)
    : _ref(ref), _client(std::move(client)) {}

AnalyticsService::~AnalyticsService() = default;

QCoro::Task<AnalyticsSummary> AnalyticsService::getSummary() {
    notInThisBuild();
    co_return {};
}

QCoro::Task<QList<SalesTrendPoint>> AnalyticsService::getSalesTrend() {
    notInThisBuild();
    co_return {};
}

std::shared_ptr<AnalyticsService> makeAnalyticsService(Ref ref) {
    return std::make_shared<AnalyticsService>(ref, ref.watch(ApiClient::provider));
}

const ServiceProvider<AnalyticsService> analyticsServiceProvider{
    "analyticsServiceProvider", [](Ref ref) { return makeAnalyticsService(ref); }};
const FutureProvider<AnalyticsSummary> analyticsSummaryProvider{
    "analyticsSummaryProvider", [](Ref ref) -> QCoro::Task<AnalyticsSummary> {
        ref.watch(currentBranchProvider);
        const std::shared_ptr<AnalyticsService> service = ref.watch(analyticsServiceProvider);
        co_return co_await service->getSummary();
    }};
const FutureProvider<QList<SalesTrendPoint>> salesTrendProvider{
    "salesTrendProvider", [](Ref ref) -> QCoro::Task<QList<SalesTrendPoint>> {
        ref.watch(currentBranchProvider);
        const std::shared_ptr<AnalyticsService> service = ref.watch(analyticsServiceProvider);
        co_return co_await service->getSalesTrend();
    }};
