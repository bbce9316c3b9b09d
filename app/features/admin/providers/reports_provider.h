#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "features/admin/models/report_models.h"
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
inline const ServiceProvider<ReportsService> reportsServiceProvider{
    "reportsServiceProvider", [](Ref ref) { return makeReportsService(ref); }};
