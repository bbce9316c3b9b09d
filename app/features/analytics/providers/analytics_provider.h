#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>

#include "features/admin/providers/branch_provider.h"
#include "features/analytics/models/analytics_summary.h"
#include "platform/providers/provider_container.h"

class ApiClient;

// The dashboard's data service of the connected point of sale. This edition replaces both
// operations with local ones (OfflineDesktopAnalyticsService); the connected-mode bodies are
// not part of this build yet and fail with a plain error.
class AnalyticsService : public std::enable_shared_from_this<AnalyticsService> {
public:
    AnalyticsService(Ref ref, std::shared_ptr<ApiClient> client);
    virtual ~AnalyticsService();
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // Today's figures.
    virtual QCoro::Task<AnalyticsSummary> getSummary();
    virtual QCoro::Task<QList<SalesTrendPoint>> getSalesTrend();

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
