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
