/*
 * Seeds the report range with the clock-following seven-day default when the provider is built.
 */
#include "features/admin/providers/report_date_range_provider.h"

const StateProvider<ReportDateRange> reportDateRangeProvider{
    "reportDateRangeProvider",
    [](Ref) { return defaultReportDateRange(QDateTime::currentDateTime()); }};
