#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QList>

#include "features/admin/providers/branch_provider.h"
#include "features/analytics/models/analytics_summary.h"
#include "platform/providers/provider_container.h"

class ApiClient;

// The dashboard's data service of the connected point of sale: both reads go through the
// resource cache ("analytics_summary", "analytics_sales_trend"), so the last good answer serves
// while the backend cannot be reached. This edition replaces both operations with local ones
// (OfflineDesktopAnalyticsService). Use from the UI thread.
class AnalyticsService : public std::enable_shared_from_this<AnalyticsService> {
public:
    AnalyticsService(Ref ref, std::shared_ptr<ApiClient> client);
    virtual ~AnalyticsService();
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // Today's figures.
    virtual QCoro::Task<AnalyticsSummary> getSummary();
    virtual QCoro::Task<QList<SalesTrendPoint>> getSalesTrend();

    // Minutes to add to local time to reach UTC (UTC+05:30 gives -330), sent with the summary
    // request so that the backend counts "today" in the operator's time zone.
    static int _timezoneOffsetMinutes(const QDateTime& localNow);
    // The cached or fetched forms; the summary must be an object, the trend a list or null
    // (elements that are not objects are left out). Throw JsonParseError otherwise.
    static AnalyticsSummary _decodeSummary(const QJsonValue& raw);
    static QList<SalesTrendPoint> _decodeSalesTrend(const QJsonValue& raw);

protected:
    // For subclasses that never reach the backend.
    AnalyticsService() = default;

    std::optional<Ref> _ref;
    std::shared_ptr<ApiClient> _client;
};

std::shared_ptr<AnalyticsService> makeAnalyticsService(Ref ref);

// A new client makes a new service.
extern const ServiceProvider<AnalyticsService> analyticsServiceProvider;

// Today's dashboard figures and the sales trend; both read again when the branch changes.
extern const FutureProvider<AnalyticsSummary> analyticsSummaryProvider;

extern const FutureProvider<QList<SalesTrendPoint>> salesTrendProvider;
