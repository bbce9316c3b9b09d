/*
 * Serves the offline desktop's analytics and report screens from local sales. Each request turns
 * its dates into a RangeTallyQuery, has the repository compute the tallies, and hands them, with
 * reference data where needed, to a builder that shapes the screen's result. The reports service
 * keeps one RangeTallyCache for its lifetime and passes it to every report read, so tabs asking
 * for the same range, kind and parts can share one read; the analytics service passes no cache.
 * Each fetch method logs a failure under its own name and rethrows it to the awaiting caller.
 */
#include "features/offline_desktop/data/offline_desktop_insight_services.h"

#include <QDate>
#include <QDebug>

#include "features/offline_desktop/data/local_range_tallies.h"
#include "features/offline_desktop/data/offline_desktop_insights.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"

using namespace offline_insights;

namespace {

// The bare throw rethrows the exception being handled so it can be inspected, so this must be
// called only inside a catch block; outside one it ends the program through std::terminate. It
// only logs, and callers rethrow afterwards.
void logFailure(const char* operation) {
    try {
        throw;
    } catch (const std::exception& e) {
        // The exception's what() text is read as UTF-8.
        qDebug().noquote() << QLatin1String(operation) + QStringLiteral(" Error: ") +
                                  QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << QLatin1String(operation) + QStringLiteral(" Error: unknown");
    }
}

using offline_local::RangeTallyCache;
using offline_local::RangeTallyQuery;

// Every tab of the Reports page reads the same parts, so that the first tab's read of a range
// serves the others.
constexpr int kReportParts =
    _Tallies::Counts | _Tallies::OrderTypes | _Tallies::PaymentMethods | _Tallies::Lines;

// The tallies of the local days from `first` to `last`. Sales are read whole (their lines and
// payment details) or as their columns, as each figure needs.
QCoro::Task<_Tallies> tallies(const std::shared_ptr<OfflineDesktopLocalRepository>& repository,
                              const std::optional<QString>& first,
                              const std::optional<QString>& last, int parts, bool wholeSales,
                              std::shared_ptr<RangeTallyCache> cache = {}) {
    // The range, parts and wholeSales flag go into one query; the cache is moved on, and the
    // analytics service leaves it as the default empty pointer.
    RangeTallyQuery query{offline_local::DateRange{offline_local::_parseDateOnly(first),
                                                   offline_local::_parseDateOnly(last)},
                          parts, wholeSales};
    // This helper is not a coroutine: it builds the query and returns the repository's task at
    // once.
    return repository->getRangeTallies(std::move(query), std::move(cache));
}

// A report range; every order when either end does not parse.
QCoro::Task<_Tallies> rangeTallies(const std::shared_ptr<OfflineDesktopLocalRepository>& repository,
                                   const QString& startDate, const QString& endDate, int parts,
                                   bool wholeSales, std::shared_ptr<RangeTallyCache> cache) {
    // If either date fails to parse, both ends are sent as none, not just the bad one.
    const std::optional<_DayRange> range = _parseDateRange(startDate, endDate);
    if (!range) {
        return tallies(repository, std::nullopt, std::nullopt, parts, wholeSales, std::move(cache));
    }
    return tallies(repository, range->first, range->last, parts, wholeSales, std::move(cache));
}

} // namespace

// Both constructors keep the repository; this one also passes ref and client to the base.
OfflineDesktopAnalyticsService::OfflineDesktopAnalyticsService(
    Ref ref, std::shared_ptr<ApiClient> client,
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : AnalyticsService(ref, std::move(client)), _repository(std::move(repository)) {}

OfflineDesktopAnalyticsService::OfflineDesktopAnalyticsService(
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : _repository(std::move(repository)) {}

QCoro::Task<AnalyticsSummary> OfflineDesktopAnalyticsService::getSummary() {
    try {
        // Today's local date is used as both ends, so the read covers one day.
        const QString today = _dateKey(QDate::currentDate());
        // Reference data is awaited first; a failure there skips the tally read and lands in the
        // catch.
        const _ReferenceData reference = co_await _ReferenceData::load(_repository);
        // Report parts plus Times, read whole; no cache is passed here.
        auto reading = tallies(_repository, today, today, kReportParts | _Tallies::Times, true);
        const _Tallies figures = co_await reading;
        co_return _buildAnalyticsSummary(figures, reference);
    } catch (...) {
        logFailure("Fetch Analytics Summary");
        // After logging, the same exception is rethrown, so callers still see the failure.
        throw;
    }
}

QCoro::Task<QList<SalesTrendPoint>> OfflineDesktopAnalyticsService::getSalesTrend() {
    try {
        const QDate today = QDate::currentDate();
        // Six days back through today gives seven local days (on the 10th, the 4th through the
        // 10th), and only Times, read from the columns.
        auto reading = tallies(_repository, _dateKey(today.addDays(-6)), _dateKey(today),
                               _Tallies::Times, false);
        const _Tallies figures = co_await reading;
        // Today is passed so that the trend's days line up with the range that was read.
        co_return _buildSalesTrend(figures, today);
    } catch (...) {
        logFailure("Fetch Sales Trend");
        throw;
    }
}

OfflineDesktopReportsService::OfflineDesktopReportsService(
    Ref ref, std::shared_ptr<ApiClient> client,
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : ReportsService(ref, std::move(client))
    , _repository(std::move(repository))
    , _tallies(std::make_shared<offline_local::RangeTallyCache>()) {}

OfflineDesktopReportsService::OfflineDesktopReportsService(
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : _repository(std::move(repository))
    , _tallies(std::make_shared<offline_local::RangeTallyCache>()) {}

QCoro::Task<DateRangeSummary> OfflineDesktopReportsService::getSummary(QString startDate,
                                                                       QString endDate) {
    try {
        const _ReferenceData reference = co_await _ReferenceData::load(_repository);
        // Same parts and kind as the other report tabs, so a range one tab has already read can
        // answer this one from the cache while the database is unchanged.
        auto reading = rangeTallies(_repository, startDate, endDate, kReportParts, true, _tallies);
        const _Tallies figures = co_await reading;
        co_return _buildReportSummary(figures, reference);
    } catch (...) {
        logFailure("Fetch Report Summary");
        throw;
    }
}

QCoro::Task<QList<CategoryPerformance>>
OfflineDesktopReportsService::getCategoryPerformance(QString startDate, QString endDate) {
    try {
        const _ReferenceData reference = co_await _ReferenceData::load(_repository);
        auto reading = rangeTallies(_repository, startDate, endDate, kReportParts, true, _tallies);
        const _Tallies figures = co_await reading;
        co_return _buildCategoryPerformance(figures, reference);
    } catch (...) {
        logFailure("Fetch Category Performance");
        throw;
    }
}

QCoro::Task<QList<StaffPerformance>>
OfflineDesktopReportsService::getStaffPerformance(QString startDate, QString endDate) {
    try {
        // Staff figures need no reference data, so none is loaded; the parts stay kReportParts so
        // the cached read can still be shared.
        auto reading = rangeTallies(_repository, startDate, endDate, kReportParts, true, _tallies);
        const _Tallies figures = co_await reading;
        co_return _buildStaffPerformance(figures);
    } catch (...) {
        logFailure("Fetch Staff Performance");
        throw;
    }
}

QCoro::Task<QList<PaymentMethodReport>>
OfflineDesktopReportsService::getPaymentMethods(QString startDate, QString endDate) {
    try {
        auto reading = rangeTallies(_repository, startDate, endDate, kReportParts, true, _tallies);
        const _Tallies figures = co_await reading;
        co_return _buildPaymentMethodReports(figures);
    } catch (...) {
        logFailure("Fetch Payment Methods");
        throw;
    }
}

QCoro::Task<PeakHoursData> OfflineDesktopReportsService::getPeakHours(QString startDate,
                                                                      QString endDate) {
    try {
        auto reading =
            rangeTallies(_repository, startDate, endDate, _Tallies::Times, false, _tallies);
        const _Tallies figures = co_await reading;
        co_return _buildPeakHours(figures);
    } catch (...) {
        logFailure("Fetch Peak Hours");
        throw;
    }
}
