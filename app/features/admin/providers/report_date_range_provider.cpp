#include "features/admin/providers/report_date_range_provider.h"

const StateProvider<ReportDateRange> reportDateRangeProvider{
    "reportDateRangeProvider", [](Ref) {
        const QDateTime now = QDateTime::currentDateTime();
        return ReportDateRange{now.addDays(-7), now};
    }};
