#include "features/admin/providers/reports_provider.h"
#include "features/analytics/providers/analytics_provider.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>

namespace {
// Records the ranges asked for and answers a summary whose order count counts the calls.
class RecordingReports final : public ReportsService {
public:
    QStringList asked;
    QCoro::Task<DateRangeSummary> getSummary(QString startDate, QString endDate) override {
        asked << startDate + QLatin1Char('/') + endDate;
        DateRangeSummary summary;
        summary.orderCount = static_cast<int>(asked.size());
        co_return summary;
    }
};

class CountingAnalytics final : public AnalyticsService {
public:
    int calls = 0;
    QCoro::Task<AnalyticsSummary> getSummary() override {
        AnalyticsSummary summary;
        summary.ordersToday = ++calls;
        co_return summary;
    }
};
} // namespace

class TestInsightProviders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportsFollowTheRangeAndTheirName() {
        auto reports = std::make_shared<RecordingReports>();
        ProviderContainer container({reportsServiceProvider.overrideWithValue(reports),
                                     reportDateRangeProvider.overrideWithValue(
                                         {QDateTime(QDate(2026, 12, 1), QTime(23, 30)),
                                          QDateTime(QDate(2026, 12, 7), QTime(0, 5))})});
        QCOMPARE(runTask(reportSummaryProvider.future(container)).orderCount, 1);
        QCOMPARE(reports->asked, QStringList{QStringLiteral("2026-12-01/2026-12-07")});

        reportDateRangeProvider.set(container, {QDateTime(QDate(2026, 11, 1), QTime(0, 0)),
                                                QDateTime(QDate(2026, 11, 30), QTime(0, 0))});
        QCOMPARE(runTask(reportSummaryProvider.future(container)).orderCount, 2);
        QCOMPARE(reports->asked.last(), QStringLiteral("2026-11-01/2026-11-30"));

        // The sales projection and the sync refresh these providers by name.
        container.invalidateNamed("reportSummaryProvider");
        QCOMPARE(runTask(reportSummaryProvider.future(container)).orderCount, 3);
    }

    void dashboardReadsAgainWhenRefreshedOrBranchChanges() {
        auto analytics = std::make_shared<CountingAnalytics>();
        ProviderContainer container({analyticsServiceProvider.overrideWithValue(analytics)});
        QCOMPARE(runTask(analyticsSummaryProvider.future(container)).ordersToday, 1);
        container.invalidateNamed("analyticsSummaryProvider");
        QCOMPARE(runTask(analyticsSummaryProvider.future(container)).ordersToday, 2);
        Branch branch;
        branch.id = 1;
        currentBranchProvider.set(container, branch);
        QCOMPARE(runTask(analyticsSummaryProvider.future(container)).ordersToday, 3);
    }
};

VANDRELL_TEST_MAIN(TestInsightProviders)
#include "tst_insight_providers.moc"
