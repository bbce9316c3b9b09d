#pragma once

#include <QDateTime>

#include "platform/providers/provider_container.h"

// The report range the reports screen shows: a start and an end local date-time. The report
// providers pass the dates of its ends ("yyyy-MM-dd") to the report service.
struct ReportDateRange {
    QDateTime start;
    QDateTime end;

    bool operator==(const ReportDateRange&) const = default;
};

// At start, the last seven days up to now.
extern const StateProvider<ReportDateRange> reportDateRangeProvider;
