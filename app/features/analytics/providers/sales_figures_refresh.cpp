/*
 * Marks every provider that shows today's sales figures as stale in one call: the dashboard's
 * summary and trend plus the five report providers.
 */
#include "features/analytics/providers/sales_figures_refresh.h"

#include "features/admin/providers/reports_provider.h"
#include "features/analytics/providers/analytics_provider.h"

void invalidateSalesFigures(ProviderContainer& container) {
    container.invalidate(analyticsSummaryProvider);
    container.invalidate(salesTrendProvider);
    container.invalidate(reportSummaryProvider);
    container.invalidate(categoryPerformanceProvider);
    container.invalidate(staffPerformanceProvider);
    container.invalidate(paymentMethodsReportProvider);
    container.invalidate(peakHoursProvider);
}
