#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "features/admin/models/report_models.h"
#include "features/analytics/models/analytics_summary.h"

class OfflineDesktopLocalRepository;

// The dashboard's figures from the local orders. Nothing is cached. A failure is logged and
// reaches the caller, so the dashboard shows its error state rather than a day of zero sales.
// Call from the UI thread.
class OfflineDesktopAnalyticsService final {
public:
    explicit OfflineDesktopAnalyticsService(
        std::shared_ptr<OfflineDesktopLocalRepository> repository);

    // Today's figures (local date).
    QCoro::Task<AnalyticsSummary> getSummary();
    // The finalized sales of each of the last seven local days, oldest first.
    QCoro::Task<QList<SalesTrendPoint>> getSalesTrend();

private:
    std::shared_ptr<OfflineDesktopLocalRepository> _repository;
};

// The date-range reports from the local orders. Each operation takes the range's first and last
// day as text ("yyyy-MM-dd"); a range that does not parse covers every order. Failures are
// logged and reach the caller.
class OfflineDesktopReportsService final {
public:
    explicit OfflineDesktopReportsService(
        std::shared_ptr<OfflineDesktopLocalRepository> repository);

    QCoro::Task<DateRangeSummary> getSummary(QString startDate, QString endDate);
    QCoro::Task<QList<CategoryPerformance>> getCategoryPerformance(QString startDate,
                                                                   QString endDate);
    QCoro::Task<QList<StaffPerformance>> getStaffPerformance(QString startDate, QString endDate);
    QCoro::Task<QList<PaymentMethodReport>> getPaymentMethods(QString startDate, QString endDate);
    // No screen shows peak hours in this edition: the record carries no figures.
    QCoro::Task<PeakHoursData> getPeakHours(QString startDate, QString endDate);

private:
    std::shared_ptr<OfflineDesktopLocalRepository> _repository;
};
