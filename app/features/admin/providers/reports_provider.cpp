#include "features/admin/providers/reports_provider.h"

#include <stdexcept>

#include "core/network/api_client.h"

namespace {

[[noreturn]] void notInThisBuild() {
    throw std::logic_error("The connected reports service is not part of this build.");
}

} // namespace

ReportsService::ReportsService(Ref ref, std::shared_ptr<ApiClient> client)
    : _ref(ref), _client(std::move(client)) {}

ReportsService::~ReportsService() = default;

QCoro::Task<DateRangeSummary> ReportsService::getSummary(QString, QString) {
    notInThisBuild();
    co_return {};
}

QCoro::Task<QList<CategoryPerformance>> ReportsService::getCategoryPerformance(QString, QString) {
    notInThisBuild();
    co_return {};
}

QCoro::Task<QList<StaffPerformance>> ReportsService::getStaffPerformance(QString, QString) {
    notInThisBuild();
    co_return {};
}

QCoro::Task<QList<PaymentMethodReport>> ReportsService::getPaymentMethods(QString, QString) {
    notInThisBuild();
    co_return {};
}

QCoro::Task<PeakHoursData> ReportsService::getPeakHours(QString, QString) {
    notInThisBuild();
    co_return {};
}

std::shared_ptr<ReportsService> makeReportsService(Ref ref) {
    return std::make_shared<ReportsService>(ref, ref.watch(ApiClient::provider));
}

const ServiceProvider<ReportsService> reportsServiceProvider{
    "reportsServiceProvider", [](Ref ref) { return makeReportsService(ref); }};
const FutureProvider<DateRangeSummary> reportSummaryProvider{
    "reportSummaryProvider", [](Ref ref) -> QCoro::Task<DateRangeSummary> {
        const auto days = report_providers_detail::watchRangeDays(ref);
        const std::shared_ptr<ReportsService> service = ref.watch(reportsServiceProvider);
        co_return co_await service->getSummary(days.start, days.end);
    }};
const FutureProvider<QList<CategoryPerformance>> categoryPerformanceProvider{
    "categoryPerformanceProvider", [](Ref ref) -> QCoro::Task<QList<CategoryPerformance>> {
        const auto days = report_providers_detail::watchRangeDays(ref);
        const std::shared_ptr<ReportsService> service = ref.watch(reportsServiceProvider);
        co_return co_await service->getCategoryPerformance(days.start, days.end);
    }};
const FutureProvider<QList<StaffPerformance>> staffPerformanceProvider{
    "staffPerformanceProvider", [](Ref ref) -> QCoro::Task<QList<StaffPerformance>> {
        const auto days = report_providers_detail::watchRangeDays(ref);
        const std::shared_ptr<ReportsService> service = ref.watch(reportsServiceProvider);
        co_return co_await service->getStaffPerformance(days.start, days.end);
    }};
const FutureProvider<QList<PaymentMethodReport>> paymentMethodsReportProvider{
    "paymentMethodsReportProvider", [](Ref ref) -> QCoro::Task<QList<PaymentMethodReport>> {
        const auto days = report_providers_detail::watchRangeDays(ref);
        const std::shared_ptr<ReportsService> service = ref.watch(reportsServiceProvider);
        co_return co_await service->getPaymentMethods(days.start, days.end);
    }};
const FutureProvider<PeakHoursData> peakHoursProvider{
    "peakHoursProvider", [](Ref ref) -> QCoro::Task<PeakHoursData> {
        const auto days = report_providers_detail::watchRangeDays(ref);
        const std::shared_ptr<ReportsService> service = ref.watch(reportsServiceProvider);
        co_return co_await service->getPeakHours(days.start, days.end);
    }};
