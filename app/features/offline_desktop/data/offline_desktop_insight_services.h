#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "features/admin/models/report_models.h"
#include "features/admin/providers/reports_provider.h"
#include "features/analytics/models/analytics_summary.h"
#include "features/analytics/providers/analytics_provider.h"

class ApiClient;
class OfflineDesktopLocalRepository;
namespace offline_local {
class RangeTallyCache;
}

// The dashboard's figures from the local orders. Nothing is cached. A failure is logged and
// reaches the caller, so the dashboard shows its error state rather than a day of zero sales.
// Call from the UI thread.
class OfflineDesktopAnalyticsService final : public AnalyticsService {
public:
    // As the application's container makes it: with the base service's reference and client,
    // which the local operations never use.
    OfflineDesktopAnalyticsService(Ref ref, std::shared_ptr<ApiClient> client,
                                   std::shared_ptr<OfflineDesktopLocalRepository> repository);
    explicit OfflineDesktopAnalyticsService(
        std::shared_ptr<OfflineDesktopLocalRepository> repository);

    // Today's figures (local date).
    QCoro::Task<AnalyticsSummary> getSummary() override;
    // The finalized sales of each of the last seven local days, oldest first.
    QCoro::Task<QList<SalesTrendPoint>> getSalesTrend() override;

private:
    std::shared_ptr<OfflineDesktopLocalRepository> _repository;
};

// The date-range reports from the local orders. Each operation takes the range's first and last
// day as text ("yyyy-MM-dd"); a range that does not parse covers every order. Failures are
// logged and reach the caller. The figures are grouped on the SQL worker; the tabs of one range
// share what was read while the database stays unchanged.
class OfflineDesktopReportsService final : public ReportsService {
public:
    // As the application's container makes it (see OfflineDesktopAnalyticsService).
    OfflineDesktopReportsService(Ref ref, std::shared_ptr<ApiClient> client,
                                 std::shared_ptr<OfflineDesktopLocalRepository> repository);
    explicit OfflineDesktopReportsService(
        std::shared_ptr<OfflineDesktopLocalRepository> repository);

    QCoro::Task<DateRangeSummary> getSummary(QString startDate, QString endDate) override;
    QCoro::Task<QList<CategoryPerformance>> getCategoryPerformance(QString startDate,
                                                                   QString endDate) override;
    QCoro::Task<QList<StaffPerformance>> getStaffPerformance(QString startDate,
                                                             QString endDate) override;
    QCoro::Task<QList<PaymentMethodReport>> getPaymentMethods(QString startDate,
                                                              QString endDate) override;
    // No screen shows peak hours in this edition; the figures are there for other readers.
    QCoro::Task<PeakHoursData> getPeakHours(QString startDate, QString endDate) override;

private:
    std::shared_ptr<OfflineDesktopLocalRepository> _repository;
    std::shared_ptr<offline_local::RangeTallyCache> _tallies;
};
