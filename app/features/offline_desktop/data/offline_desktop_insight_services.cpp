#include "features/offline_desktop/data/offline_desktop_insight_services.h"

#include <QDate>
#include <QDebug>

#include "features/offline_desktop/data/offline_desktop_insights.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"

using namespace offline_insights;

namespace {

void logFailure(const char* operation) {
    try {
        throw;
    } catch (const std::exception& e) {
        qDebug().noquote() << QLatin1String(operation) + QStringLiteral(" Error: ") +
                                  QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << QLatin1String(operation) + QStringLiteral(" Error: unknown");
    }
}

// Only the lines and payment details of finalized sales enter the figures: the other orders
// count by their columns alone, which spares reading their payloads.
bool salesNeedPayload(const OrderData& columns) {
    return _isFinalizedSale(columns);
}
bool noPayloadNeeded(const OrderData&) {
    return false;
}

QCoro::Task<QList<OrderData>> rangeOrders(std::shared_ptr<OfflineDesktopLocalRepository> repository,
                                          QString startDate, QString endDate,
                                          OrderDetailFilter needsPayload) {
    const std::optional<_DayRange> range = _parseDateRange(startDate, endDate);
    if (!range) {
        co_return co_await repository->getAllOrders(std::nullopt, std::nullopt, needsPayload);
    }
    co_return co_await repository->getAllOrders(range->first, range->last, needsPayload);
}

} // namespace

OfflineDesktopAnalyticsService::OfflineDesktopAnalyticsService(
    Ref ref, std::shared_ptr<ApiClient> client,
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : AnalyticsService(ref, std::move(client)), _repository(std::move(repository)) {}

OfflineDesktopAnalyticsService::OfflineDesktopAnalyticsService(
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : _repository(std::move(repository)) {}

QCoro::Task<AnalyticsSummary> OfflineDesktopAnalyticsService::getSummary() {
    try {
        const QString today = _dateKey(QDate::currentDate());
        const _ReferenceData reference = co_await _ReferenceData::load(_repository);
        const QList<OrderData> orders =
            co_await _repository->getAllOrders(today, today, salesNeedPayload);
        co_return _buildAnalyticsSummary(orders, reference);
    } catch (...) {
        logFailure("Fetch Analytics Summary");
        throw;
    }
}

QCoro::Task<QList<SalesTrendPoint>> OfflineDesktopAnalyticsService::getSalesTrend() {
    try {
        const QDate today = QDate::currentDate();
        const QList<OrderData> orders = co_await _repository->getAllOrders(
            _dateKey(today.addDays(-6)), _dateKey(today), noPayloadNeeded);
        co_return _buildSalesTrend(orders, today);
    } catch (...) {
        logFailure("Fetch Sales Trend");
        throw;
    }
}

OfflineDesktopReportsService::OfflineDesktopReportsService(
    Ref ref, std::shared_ptr<ApiClient> client,
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : ReportsService(ref, std::move(client)), _repository(std::move(repository)) {}

OfflineDesktopReportsService::OfflineDesktopReportsService(
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : _repository(std::move(repository)) {}

QCoro::Task<DateRangeSummary> OfflineDesktopReportsService::getSummary(QString startDate,
                                                                       QString endDate) {
    try {
        const _ReferenceData reference = co_await _ReferenceData::load(_repository);
        const QList<OrderData> orders =
            co_await rangeOrders(_repository, startDate, endDate, salesNeedPayload);
        co_return _buildReportSummary(orders, reference);
    } catch (...) {
        logFailure("Fetch Report Summary");
        throw;
    }
}

QCoro::Task<QList<CategoryPerformance>>
OfflineDesktopReportsService::getCategoryPerformance(QString startDate, QString endDate) {
    try {
        const _ReferenceData reference = co_await _ReferenceData::load(_repository);
        const QList<OrderData> orders =
            co_await rangeOrders(_repository, startDate, endDate, salesNeedPayload);
        co_return _buildCategoryPerformance(orders, reference);
    } catch (...) {
        logFailure("Fetch Category Performance");
        throw;
    }
}

QCoro::Task<QList<StaffPerformance>>
OfflineDesktopReportsService::getStaffPerformance(QString startDate, QString endDate) {
    try {
        const QList<OrderData> orders =
            co_await rangeOrders(_repository, startDate, endDate, noPayloadNeeded);
        co_return _buildStaffPerformance(orders);
    } catch (...) {
        logFailure("Fetch Staff Performance");
        throw;
    }
}

QCoro::Task<QList<PaymentMethodReport>>
OfflineDesktopReportsService::getPaymentMethods(QString startDate, QString endDate) {
    try {
        const QList<OrderData> orders =
            co_await rangeOrders(_repository, startDate, endDate, salesNeedPayload);
        co_return _buildPaymentMethodReports(orders);
    } catch (...) {
        logFailure("Fetch Payment Methods");
        throw;
    }
}

QCoro::Task<PeakHoursData> OfflineDesktopReportsService::getPeakHours(QString startDate,
                                                                      QString endDate) {
    try {
        const QList<OrderData> orders =
            co_await rangeOrders(_repository, startDate, endDate, noPayloadNeeded);
        co_return _buildPeakHours(orders);
    } catch (...) {
        logFailure("Fetch Peak Hours");
        throw;
    }
}
