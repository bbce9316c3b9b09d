#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include "features/admin/models/report_models.h"
#include "features/admin/providers/branch_provider.h"
#include "features/admin/providers/report_date_range_provider.h"
#include "platform/providers/provider_container.h"

class ApiClient;

// The date-range report service of the connected point of sale; each operation takes the
// range's first and last day ("yyyy-MM-dd"). A fetched answer is kept in the resource cache
// under the range's key and the report's latest key; when a fetch fails, the range's own copy
// answers, else the fetch's error reaches the caller. This edition replaces all five operations
// with local ones (OfflineDesktopReportsService). Use from the UI thread.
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

    // The cache key of one report over one range: the prefix, "_", the first day, "_", the last.
    static QString _rangeKey(const QString& prefix, const QString& startDate,
                             const QString& endDate);

    // The answers' decoders; each throws JsonParseError for a shape it cannot read.
    static DateRangeSummary _decodeSummary(const QJsonValue& raw);
    static QList<CategoryPerformance> _decodeCategories(const QJsonValue& raw);
    static QList<StaffPerformance> _decodeStaff(const QJsonValue& raw);
    static QList<PaymentMethodReport> _decodePaymentMethods(const QJsonValue& raw);

protected:
    // For subclasses that never reach the backend.
    ReportsService() = default;

    std::optional<Ref> _ref;
    std::shared_ptr<ApiClient> _client;

private:
    // Fetches, decodes and keeps the answer under both keys; on any failure answers the
    // range's cached copy, else rethrows. The latest copy belongs to whichever range was
    // fetched last, so it never answers for another range.
    template <typename T>
    QCoro::Task<T> _readWithLatestFallback(std::function<QCoro::Task<QJsonValue>()> fetch,
                                           std::function<T(const QJsonValue&)> decode,
                                           QString rangeKey, QString latestKey);
    // POSTs the range to a report path and answers the unwrapped `data`: the whole of it when
    // `listKey` is empty, else the list it is or holds under `listKey`.
    QCoro::Task<QJsonValue> _fetchReport(QString path, QString startDate, QString endDate,
                                         QString failureMessage, QString listKey);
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
