/*
 * Checks when the report and analytics providers fetch again after their range, branch or name is
 * invalidated, and how the real report and analytics services post ranges, unwrap lenient payloads
 * and keep cached copies. The provider tests build their own ProviderContainer, overriding the
 * service with a local subclass that counts its calls. The service tests read the services from a
 * ServiceFixture whose server gives scripted answers. Every slot runs between init, which starts
 * the fixture and signs in, and cleanup, which stops it. Cache checks read offline keys built from
 * a report prefix and the two range ends.
 */
#include "features/admin/providers/reports_provider.h"
#include "features/analytics/providers/analytics_provider.h"
#include "features/analytics/providers/sales_figures_refresh.h"
#include "services/service_fixture.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QTimeZone>

#include "core/storage/offline_keys.h"

namespace {
// Records the ranges asked for and answers a summary whose order count counts the calls.
class RecordingReports final : public ReportsService {
public:
    // Each call appends "start/end", so the list's size is the call count and its last entry is
    // the newest range asked for.
    QStringList asked;
    QCoro::Task<DateRangeSummary> getSummary(QString startDate, QString endDate) override {
        asked << startDate + QLatin1Char('/') + endDate;
        DateRangeSummary summary;
        // The count is taken after appending, so the first fetch answers 1 and the second answers
        // 2. This lets a test tell a fresh fetch from a value the provider kept.
        summary.orderCount = static_cast<int>(asked.size());
        co_return summary;
    }
};

// Answers each summary with ordersToday equal to the number of calls so far, so a value of 3 means
// the provider fetched three times.
class CountingAnalytics final : public AnalyticsService {
public:
    int calls = 0;
    QCoro::Task<AnalyticsSummary> getSummary() override {
        AnalyticsSummary summary;
        summary.ordersToday = ++calls;
        co_return summary;
    }
};

// Fixed range ends used by every fixture-backed report call and as the defaults of rangeKey.
const QString kFirst = QStringLiteral("2026-03-01");
const QString kLast = QStringLiteral("2026-03-07");

// Runs the task to completion and returns the thrown exception's message, or an empty string when
// it finished without throwing; the result value is discarded.
QString errorOf(QCoro::Task<DateRangeSummary> task) {
    try {
        runTask(std::move(task));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
} // namespace

class TestInsightProviders : public QObject {
    Q_OBJECT

    ServiceFixture _f;

    // Services come from the fixture's container, so they talk to its scripted server under its
    // signed-in state.
    std::shared_ptr<ReportsService> reports() { return _f.container->read(reportsServiceProvider); }
    std::shared_ptr<AnalyticsService> analytics() {
        return _f.container->read(analyticsServiceProvider);
    }
    // Builds the offline cache key for a report prefix over a range. The defaults are the fixed
    // ends, so the key matches entries written by calls made with kFirst and kLast.
    QString rangeKey(const QString& prefix, const QString& first = kFirst,
                     const QString& last = kLast) {
        return OfflineResourceKeys::reportRange(prefix, first, last);
    }

private Q_SLOTS:
    // Each slot gets a freshly started, signed-in fixture, which cleanup stops afterwards.
    void init() {
        _f.start();
        _f.signIn();
    }
    void cleanup() { _f.stop(); }

    void reportsFollowTheRangeAndTheirName() {
        auto reports = std::make_shared<RecordingReports>();
        // The range ends carry times late and early in the day, yet the recorded request holds
        // only the two calendar days, so the time of day does not reach the service.
        ProviderContainer container({reportsServiceProvider.overrideWithValue(reports),
                                     reportDateRangeProvider.overrideWithValue(
                                         {QDateTime(QDate(2026, 12, 1), QTime(23, 30)),
                                          QDateTime(QDate(2026, 12, 7), QTime(0, 5))})});
        QCOMPARE(runTask(reportSummaryProvider.future(container)).orderCount, 1);
        QCOMPARE(reports->asked, QStringList{QStringLiteral("2026-12-01/2026-12-07")});

        // Setting a new range is enough to make the next read fetch again, shown by the count of 2
        // and the newest recorded range.
        reportDateRangeProvider.set(container, {QDateTime(QDate(2026, 11, 1), QTime(0, 0)),
                                                QDateTime(QDate(2026, 11, 30), QTime(0, 0))});
        QCOMPARE(runTask(reportSummaryProvider.future(container)).orderCount, 2);
        QCOMPARE(reports->asked.last(), QStringLiteral("2026-11-01/2026-11-30"));

        // The sales projection and the sync refresh these providers by name, local order
        // writes through invalidateSalesFigures.
        container.invalidateNamed("reportSummaryProvider");
        // Invalidating by name and invalidateSalesFigures each force one more fetch; counts 3 and
        // 4 show that neither read served the kept summary.
        QCOMPARE(runTask(reportSummaryProvider.future(container)).orderCount, 3);
        invalidateSalesFigures(container);
        QCOMPARE(runTask(reportSummaryProvider.future(container)).orderCount, 4);
    }

    void dashboardReadsAgainWhenRefreshedOrBranchChanges() {
        auto analytics = std::make_shared<CountingAnalytics>();
        ProviderContainer container({analyticsServiceProvider.overrideWithValue(analytics)});
        QCOMPARE(runTask(analyticsSummaryProvider.future(container)).ordersToday, 1);
        container.invalidateNamed("analyticsSummaryProvider");
        QCOMPARE(runTask(analyticsSummaryProvider.future(container)).ordersToday, 2);
        Branch branch;
        branch.id = 1;
        // Changing only the current branch makes the summary fetch again, giving count 3.
        currentBranchProvider.set(container, branch);
        QCOMPARE(runTask(analyticsSummaryProvider.future(container)).ordersToday, 3);
        invalidateSalesFigures(container);
        QCOMPARE(runTask(analyticsSummaryProvider.future(container)).ordersToday, 4);
    }

    // The default range moves with the clock; a picked one stays.
    void theDefaultRangeFollowsTheClock() {
        ProviderContainer container;
        const QDateTime yesterday(QDate(2026, 5, 9), QTime(22, 0));
        const QDateTime today(QDate(2026, 5, 10), QTime(8, 30));
        // The range starts as the default computed from an evening clock. Moving the clock one
        // hour later stays on the same day, so the end is unchanged. Once the clock reaches the
        // next morning, the range becomes the seven days ending at that moment, with its third
        // field true.
        reportDateRangeProvider.set(container, defaultReportDateRange(yesterday));
        followClockInReportDateRange(container, yesterday.addSecs(3600));
        QCOMPARE(container.read(reportDateRangeProvider).end, yesterday); // same day: unchanged
        followClockInReportDateRange(container, today);
        QCOMPARE(container.read(reportDateRangeProvider),
                 (ReportDateRange{today.addDays(-7), today, true}));

        // A range given with only two fields is left alone, even after the clock moves a day
        // ahead.
        const ReportDateRange picked{QDateTime(QDate(2026, 5, 1), QTime()),
                                     QDateTime(QDate(2026, 5, 3), QTime())};
        reportDateRangeProvider.set(container, picked);
        followClockInReportDateRange(container, today.addDays(1));
        QCOMPARE(container.read(reportDateRangeProvider), picked);
    }

    // Every report POSTs the range, unwraps its rows and keeps the answer under both keys.
    void reportsPostTheRangeAndKeepBothCopies() {
        // Each endpoint answers with a shape the parser must unwrap: a nested current_period
        // holding numbers as text, an object without rows, a staff list containing a non-object
        // entry, a plain array, and a day-keyed heatmap.
        _f.answer("POST", "/reports/summary",
                  R"({"success": true, "data": {"revenue": 9, "current_period":
                      {"revenue": "1,250.50", "order_count": "3"}}})");
        _f.answer("POST", "/reports/category-performance",
                  R"({"success": true, "data": {"total": 4}})");
        _f.answer("POST", "/reports/staff-performance",
                  R"({"success": true, "data": {"staff": [{"name": "Asha", "revenue": 10}, 3]}})");
        _f.answer("POST", "/reports/payment-methods",
                  R"({"success": true, "data": [{"method": "Cash", "count": 2}]})");
        _f.answer("POST", "/reports/peak-hours",
                  R"({"success": true, "data": {"Mon": {"9": {"order_count": 4}}}})");

        const DateRangeSummary summary = runTask(reports()->getSummary(kFirst, kLast));
        // The nested current_period wins over the top-level revenue of 9. Its text "1,250.50"
        // reads as 1250.5 once the comma is dropped.
        QCOMPARE(summary.revenue, 1250.5);
        QCOMPARE(summary.orderCount, 3);
        // The request body holds exactly the two range ends, under start_date and end_date.
        const RecordedRequest request = _f.requests("POST", "/reports/summary").first();
        QCOMPARE(request.json().object(),
                 (QJsonObject{{"start_date", kFirst}, {"end_date", kLast}}));

        // A data object without a list parses as no rows, and it is the empty array that gets
        // cached.
        QVERIFY(runTask(reports()->getCategoryPerformance(kFirst, kLast)).isEmpty());
        QCOMPARE(_f.cached(rangeKey("report_category_performance")), QJsonValue(QJsonArray()));
        const QList<StaffPerformance> staff =
            runTask(reports()->getStaffPerformance(kFirst, kLast));
        // The bare number 3 in the staff list is skipped, leaving one row.
        QCOMPARE(staff.size(), 1);
        QCOMPARE(staff.first().name, QStringLiteral("Asha"));
        QCOMPARE(runTask(reports()->getPaymentMethods(kFirst, kLast)).first().count, 2);
        QCOMPARE(runTask(reports()->getPeakHours(kFirst, kLast)).maxOrders, 4);

        // Every report is cached twice: under its range key and under a latest key for the prefix,
        // both holding the same value.
        for (const char* prefix :
             {"report_summary", "report_category_performance", "report_staff_performance",
              "report_payment_methods", "report_peak_hours"}) {
            QVERIFY2(_f.cached(rangeKey(prefix)), prefix);
            QCOMPARE(_f.cached(OfflineResourceKeys::reportLatest(prefix)),
                     _f.cached(rangeKey(prefix)));
        }
    }

    // A failed fetch answers the range's own copy. Another range's figures never stand in:
    // without a copy of its own the request's error reaches the screen.
    void aFailedReportFallsBackToItsOwnRangeOnly() {
        _f.answerOnce("POST", "/reports/summary",
                      R"({"success": true, "data": {"revenue": 500, "order_count": 5}})");
        QCOMPARE(runTask(reports()->getSummary(kFirst, kLast)).revenue, 500.0);

        // From here on every request gets success false. The same range then answers from its
        // cached copy with order_count 5. A range with a different start has no copy of its own,
        // so the service's failure message surfaces instead.
        _f.server->setFallback(ScriptedResponse::json(200, R"({"success": false})"));
        QCOMPARE(runTask(reports()->getSummary(kFirst, kLast)).orderCount, 5);
        QCOMPARE(errorOf(reports()->getSummary(QStringLiteral("2026-04-01"), kLast)),
                 QStringLiteral("Failed to load report summary"));

        // An answer that passes but cannot be read leaves the good copy in place.
        _f.answerOnce("POST", "/reports/summary", R"({"success": true, "data": [1, 2]})");
        // Data given as an array cannot be read as a summary. The read falls back to the cached
        // 500, and the cached entry keeps that value.
        QCOMPARE(runTask(reports()->getSummary(kFirst, kLast)).revenue, 500.0);
        QCOMPARE(_f.cached(rangeKey("report_summary"))->toObject().value("revenue").toDouble(),
                 500.0);
    }

    void reportsWithoutSessionOrBackendFail() {
        // With the auth state cleared and the server answering 500, the error text ends with the
        // server-error message. A success answer that carries no data also fails.
        authStateProvider.set(*_f.container, std::nullopt);
        _f.server->setFallback(ScriptedResponse::json(500, R"({"message": "down"})"));
        QVERIFY(errorOf(reports()->getSummary(kFirst, kLast))
                    .endsWith(QStringLiteral("Server error. Please try again later.")));
        _f.answerOnce("POST", "/reports/summary", R"({"success": true})");
        QVERIFY(!errorOf(reports()->getSummary(kFirst, kLast)).isEmpty());
    }

    // Rows pair a UTC offset in seconds with the expected minutes, whose sign is flipped. For
    // example, 19800 s east is 330 minutes, reported as -330, and 8 hours west is reported as 480.
    void timezoneOffsetIsMinutesToUtc_data() {
        QTest::addColumn<int>("offsetSeconds");
        QTest::addColumn<int>("minutes");
        QTest::newRow("UTC+05:30") << 19800 << -330;
        QTest::newRow("UTC") << 0 << 0;
        QTest::newRow("UTC-08:00") << -28800 << 480;
    }
    void timezoneOffsetIsMinutesToUtc() {
        QFETCH(int, offsetSeconds);
        QFETCH(int, minutes);
        const QDateTime time(QDate(2026, 1, 5), QTime(10, 0), QTimeZone(offsetSeconds));
        QCOMPARE(AnalyticsService::_timezoneOffsetMinutes(time), minutes);
    }

    void analyticsReadThroughTheCache() {
        _f.answerOnce("GET", "/analytics/summary",
                      R"({"success": true, "data": {"sales_today": "1,234.50",
                          "orders_today": 12.9}})");
        _f.answerOnce("GET", "/analytics/sales-trend",
                      R"({"success": true, "data": [{"label": "Mon", "total": 5}, "x", null]})");
        _f.server->setFallback(ScriptedResponse::json(200, R"({"success": false})"));

        const AnalyticsSummary summary = runTask(analytics()->getSummary());
        // The text "1,234.50" reads as 1234.5, and the number 12.9 becomes 12 orders.
        QCOMPARE(summary.salesToday, 1234.5);
        QCOMPARE(summary.ordersToday, 12);
        // The summary request carries the local offset as timezone_offset_minutes, computed the
        // same way as the helper tested above.
        const QUrlQuery query = _f.requests("GET", "/analytics/summary").first().query();
        QCOMPARE(query.queryItemValue("timezone_offset_minutes").toInt(),
                 AnalyticsService::_timezoneOffsetMinutes(QDateTime::currentDateTime()));
        const QList<SalesTrendPoint> trend = runTask(analytics()->getSalesTrend());
        // The entries "x" and null are dropped, leaving the single labelled point.
        QCOMPARE(trend.size(), 1);
        QCOMPARE(trend.first().label, QStringLiteral("Mon"));

        // success false: the cached copies answer.
        QCOMPARE(runTask(analytics()->getSummary()), summary);
        QCOMPARE(runTask(analytics()->getSalesTrend()), trend);
        // Without a copy the failure reaches the provider.
        authStateProvider.set(*_f.container, std::nullopt);
        // With the session cleared, the summary cached just before does not answer, and the error
        // carries the summary's failure text.
        try {
            runTask(analytics()->getSummary());
            QFAIL("a failed read without a copy must fail");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Failed to load analytics summary"));
        }
    }

    void salesTrendOfNullIsEmpty() {
        // A null data payload yields an empty trend rather than an error.
        _f.answer("GET", "/analytics/sales-trend", R"({"success": true, "data": null})");
        QVERIFY(runTask(analytics()->getSalesTrend()).isEmpty());
    }
};

VANDRELL_TEST_MAIN(TestInsightProviders)
#include "tst_insight_providers.moc"
