#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "features/admin/models/report_models.h"
#include "features/admin/providers/branch_provider.h"
#include "features/admin/providers/report_date_range_provider.h"
#include "platform/providers/provider_container.h"

class ApiClient;

// The date-range report service of the connected point of sale; each operation takes the
// range's first and last day ("yyyy-MM-dd"). This edition replaces all five with local ones
// (OfflineDesktopReportsService); the connected-mode bodies are not part of this build yet and
// fail with a plain error.
class ReportsService : public std::enable_shared_from_this<ReportsService> {
public:
    ReportsService(Ref ref, std::shared_ptr<ApiClient> client);
    virtual ~ReportsService();
    ReportsService(const ReportsService&) = delete;
    ReportsService& operator=(const ReportsService&) = delete;

    virtual QCoro::Task<DateRangeSummary> getSummary(QString startDate, QString endDate);
    virtual QCoro::Task<QList<CategoryPerformance>> getCategoryPerformance(QString startDate,
                                                                           QString endDate);
    virtual QCoro::Task<QList<StaffPerformance>> getStaffPerformance(QString startDate,
                                                                     QString endDate);
    virtual QCoro::Task<QList<PaymentMethodReport>> getPaymentMethods(QString startDate,
                                                                      QString endDate);
    virtual QCoro::Task<PeakHoursData> getPeakHours(QString startDate, QString endDate);

protected:
    // For subclasses that never reach the backend.
    ReportsService() = default;

    std::optional<Ref> _ref;
    std::shared_ptr<ApiClient> _client;
};

std::shared_ptr<ReportsService> makeReportsService(Ref ref);

// A new client makes a new service.
extern const ServiceProvider<ReportsService> reportsServiceProvider;

// The report figures for the selected range; read again when the branch or the range changes.
namespace report_providers_detail {
struct RangeDays {
    QString start;
    QString end;
};
inline RangeDays watchRangeDays(Ref ref) {
    ref.watch(currentBranchProvider);
    const ReportDateRange range = ref.watch(reportDateRangeProvider);
    return RangeDays{range.start.date().toString(Qt::ISODate),
                     range.end.date().toString(Qt::ISODate)};
}
} // namespace report_providers_detail

extern const FutureProvider<DateRangeSummary> reportSummaryProvider;

extern const FutureProvider<QList<CategoryPerformance>> categoryPerformanceProvider;

extern const FutureProvider<QList<StaffPerformance>> staffPerformanceProvider;

extern const FutureProvider<QList<PaymentMethodReport>> paymentMethodsReportProvider;

extern const FutureProvider<PeakHoursData> peakHoursProvider;
