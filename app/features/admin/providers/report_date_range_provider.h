#pragma once

#include <QDateTime>

#include "platform/providers/provider_container.h"

// The report range the reports screen shows: a start and an end local date-time. The report
// providers pass the dates of its ends ("yyyy-MM-dd") to the report service.
struct ReportDateRange {
    QDateTime start;
    QDateTime end;
    // The default range, which moves with the clock until the operator picks one.
    bool followsClock = false;

    bool operator==(const ReportDateRange&) const = default;
};

// The last seven days up to `now`.
inline ReportDateRange defaultReportDateRange(const QDateTime& now) {
    return ReportDateRange{now.addDays(-7), now, true};
}

// At start, the last seven days up to now.
extern const StateProvider<ReportDateRange> reportDateRangeProvider;

// Moves a default range whose last day is no longer today's to end at `now`, so that a program
// left open overnight does not report yesterday as today. A picked range stays.
inline void followClockInReportDateRange(ProviderContainer& container,
                                         const QDateTime& now = QDateTime::currentDateTime()) {
    const ReportDateRange range = container.read(reportDateRangeProvider);
    if (range.followsClock && range.end.date() != now.date()) {
        reportDateRangeProvider.set(container, defaultReportDateRange(now));
    }
}
