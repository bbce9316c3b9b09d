// The dashboard and the reports as the operator waits for them, over a year of trade (99,000
// orders over the last 364 days and 1,000 today) and beside the same calls with only today's
// 1,000 stored:
// - the Dashboard's figures (today's summary and the seven-day trend) read through their
//   providers, and the page itself until its figures show, with the longest turn of the window's
//   event loop (the window thread's CPU time) while the figures are read and shown;
// - the Reports' read of the last 7, 30 and 365 days, which serves every tab, and 365 days with
//   every tab visited in turn, through the services and on the page;
// each beside the bare SQL of the same figures on the same file, in the same run.
#include "local_db_bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

#include <ctime>

#include "core/theme/app_theme.h"
#include "core/widgets/theme_applier.h"
#include "features/admin/providers/reports_provider.h"
#include "features/admin/views/report_tabs.h"
#include "features/admin/views/reports_view.h"
#include "features/analytics/providers/analytics_provider.h"
#include "features/analytics/views/analytics_dashboard_view.h"
#include "features/offline_desktop/data/offline_desktop_insight_services.h"

using namespace bench_support;

namespace {

constexpr int kOldOrders = 99000;
constexpr int kTodaysOrders = 1000;
constexpr int kReportDays = 365;

BenchDatabase& history() {
    static const std::unique_ptr<BenchDatabase> db = buildDatabase(kOldOrders, kTodaysOrders);
    return *db;
}

BenchDatabase& todayOnly() {
    static const std::unique_ptr<BenchDatabase> db = buildDatabase(0, kTodaysOrders);
    return *db;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

// The application, keeping the longest time the window thread spent on one event of its loop:
// its CPU time, which a busy machine does not lengthen.
class TurnTimingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    static void restart() { _longestMs = 0; }
    static double longestMs() { return _longestMs; }

    bool notify(QObject* receiver, QEvent* event) override {
        if (_depth > 0) {
            return QApplication::notify(receiver, event);
        }
        const double start = threadCpuMs();
        ++_depth;
        const bool done = QApplication::notify(receiver, event);
        --_depth;
        _longestMs = std::max(_longestMs, threadCpuMs() - start);
        return done;
    }

private:
    static inline int _depth = 0;
    static inline double _longestMs = 0;
};

// New providers and services each time, so that nothing read before answers.
std::unique_ptr<ProviderContainer> containerOver(BenchDatabase& db, int reportDays = kReportDays) {
    const QDateTime now = QDateTime::currentDateTime();
    return std::make_unique<ProviderContainer>(
        std::vector<Override>{analyticsServiceProvider.overrideWithValue(
                                  std::make_shared<OfflineDesktopAnalyticsService>(db.repository)),
                              reportsServiceProvider.overrideWithValue(
                                  std::make_shared<OfflineDesktopReportsService>(db.repository)),
                              reportDateRangeProvider.overrideWithValue(
                                  ReportDateRange{now.addDays(1 - reportDays), now, false})});
}

// Everything the dashboard shows: today's summary and the seven-day trend, read together.
void dashboard(benchmark::State& state, BenchDatabase& db) {
    for (auto _ : state) {
        const auto container = containerOver(db);
        auto summary = analyticsSummaryProvider.future(*container);
        auto trend = salesTrendProvider.future(*container);
        benchmark::DoNotOptimize(await(std::move(summary)).salesToday);
        benchmark::DoNotOptimize(await(std::move(trend)).size());
    }
}

void BM_Dashboard(benchmark::State& state) {
    dashboard(state, history());
}
void BM_Dashboard_1k(benchmark::State& state) {
    dashboard(state, todayOnly());
}

// The read the Reports page makes for a range: its first tab's, which holds every tab's figures.
void reportRead(benchmark::State& state, int days) {
    for (auto _ : state) {
        const auto container = containerOver(history(), days);
        const DateRangeSummary summary = await(reportSummaryProvider.future(*container));
        benchmark::DoNotOptimize(summary.orderCount);
    }
}

void BM_Report7(benchmark::State& state) {
    reportRead(state, 7);
}
void BM_Report30(benchmark::State& state) {
    reportRead(state, 30);
}
void BM_Report365_Summary(benchmark::State& state) {
    reportRead(state, kReportDays);
}
// The Summary, then each other tab in turn, as the operator visits them; beside the whole, the
// share of the Summary's own read, timed within the same visit so that a busy machine weighs on
// both alike.
void BM_Report365_EveryTab(benchmark::State& state) {
    double summaryMs = 0;
    double everyTabMs = 0;
    for (auto _ : state) {
        const auto container = containerOver(history());
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(await(reportSummaryProvider.future(*container)).orderCount);
        summaryMs += double(clock.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(await(categoryPerformanceProvider.future(*container)).size());
        benchmark::DoNotOptimize(await(staffPerformanceProvider.future(*container)).size());
        benchmark::DoNotOptimize(await(paymentMethodsReportProvider.future(*container)).size());
        everyTabMs += double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["every_tab_per_summary"] = summaryMs > 0 ? everyTabMs / summaryMs : 0;
}

// ---- The pages, offscreen ----

// `page` made over new providers in a window of the program's size, measured from before it is
// made until `shown` says its figures show (false: they did not in time).
template <typename Page, typename Shown>
void pageUntilShown(benchmark::State& state, BenchDatabase& db, Shown shown) {
    AppTheme::setThemeMode(ThemeMode::light);
    ThemeApplier::apply(*qApp);
    double longest = 0;
    for (auto _ : state) {
        const auto container = containerOver(db);
        TurnTimingApplication::restart();
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* page = new Page(*container);
        layout->addWidget(page);
        window.resize(1280, 800);
        window.show();
        if (!shown(page)) {
            state.SkipWithError("the page showed no figures");
            return;
        }
        longest = std::max(longest, TurnTimingApplication::longestMs());
    }
    state.counters["longest_turn_ms"] = longest;
}

void dashboardPage(benchmark::State& state, BenchDatabase& db) {
    pageUntilShown<AnalyticsDashboardView>(state, db, [](AnalyticsDashboardView* page) {
        return waitUntil([page] { return page->shownState() != AsyncViewState::loading; });
    });
}

void BM_DashboardPage(benchmark::State& state) {
    dashboardPage(state, history());
}
void BM_DashboardPage_1k(benchmark::State& state) {
    dashboardPage(state, todayOnly());
}

void BM_ReportsPage365_EveryTab(benchmark::State& state) {
    pageUntilShown<ReportsView>(state, history(), [](ReportsView* page) {
        for (int tab = 0; tab < 4; ++tab) {
            page->setCurrentTab(tab);
            if (!waitUntil([page, tab] {
                    return page->tab(tab) &&
                           page->tab(tab)->shownState() != AsyncViewState::loading;
                })) {
                return false;
            }
        }
        return true;
    });
}

// ---- Floors: bare statements on a plain connection ----

// Planned from the creation-time index, as the program reads a range (see LocalRangeTallies).
const QString kSale = QStringLiteral(
    "(LOWER(+status) = 'completed' OR LOWER(COALESCE(+payment_status, '')) = 'paid')");

int runAll(const QSqlDatabase& db, const QStringList& statements, const QDate& first,
           const QDate& last) {
    const auto [from, to] = utcBounds(first, last);
    int rows = 0;
    for (const QString& sql : statements) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(sql);
        query.addBindValue(from);
        query.addBindValue(to);
        query.exec();
        while (query.next()) {
            ++rows;
        }
    }
    return rows;
}

QString inRange(const QString& alias = {}) {
    return QStringLiteral("%1created_at >= ? AND %1created_at < ? AND %2")
        .arg(alias, QString(kSale).replace(QStringLiteral("+"), QStringLiteral("+") + alias));
}

const QString kCountsFloor =
    QStringLiteral("SELECT order_type, COUNT(*), SUM(total_price) FROM local_orders WHERE ") +
    inRange() + QStringLiteral(" GROUP BY order_type");
const QString kStaffFloor =
    QStringLiteral("SELECT COUNT(*), SUM(total_price) FROM local_orders WHERE ") + inRange();
const QString kLinesFloor =
    QStringLiteral("SELECT j.value ->> '$.menu_item_id' AS item, "
                   "j.value ->> '$.menu_item.category_id' AS category, "
                   "SUM(j.value ->> '$.quantity'), SUM(j.value ->> '$.line_subtotal') "
                   "FROM local_orders o, json_each(o.payload_json, '$.items') j WHERE ") +
    inRange(QStringLiteral("o.")) + QStringLiteral(" GROUP BY item, category");
const QString kMethodsFloor =
    QStringLiteral("SELECT payload_json ->> '$.offline_payment_method' AS method, COUNT(*), "
                   "SUM(total_price) FROM local_orders WHERE ") +
    inRange() + QStringLiteral(" GROUP BY method");
const QString kHoursFloor = QStringLiteral("SELECT strftime('%Y-%m-%d %H', created_at, "
                                           "'localtime') AS hour, COUNT(*), SUM(total_price) "
                                           "FROM local_orders WHERE ") +
                            inRange() + QStringLiteral(" GROUP BY hour");
// Every tab's figures of a range.
const QStringList kReportFloor{kCountsFloor, kLinesFloor, kMethodsFloor};

void floorOf(benchmark::State& state, const QStringList& statements, int days) {
    const BareConnection bare(history().filePath());
    const QDate today = QDate::currentDate();
    int rows = 0;
    for (auto _ : state) {
        rows = runAll(bare.db(), statements, today.addDays(1 - days), today);
    }
    state.counters["rows"] = rows;
}

void BM_Dashboard_Floor(benchmark::State& state) {
    const BareConnection bare(history().filePath());
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        benchmark::DoNotOptimize(runAll(bare.db(),
                                        {kCountsFloor, kLinesFloor, kMethodsFloor, kHoursFloor},
                                        today, today) +
                                 runAll(bare.db(), {kHoursFloor}, today.addDays(-6), today));
    }
}

void BM_Report7_Floor(benchmark::State& state) {
    floorOf(state, kReportFloor, 7);
}
void BM_Report30_Floor(benchmark::State& state) {
    floorOf(state, kReportFloor, 30);
}
void BM_Report365_Floor(benchmark::State& state) {
    floorOf(state, kReportFloor, kReportDays);
}
void BM_ReportsPage365_EveryTab_Floor(benchmark::State& state) {
    floorOf(state, {kCountsFloor, kLinesFloor, kStaffFloor, kMethodsFloor}, kReportDays);
}

} // namespace

#define MEASURE(fn)                                                                                \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
MEASURE(BM_Dashboard_1k);
MEASURE(BM_Dashboard);
MEASURE(BM_Dashboard_Floor);
MEASURE(BM_DashboardPage_1k);
MEASURE(BM_DashboardPage);
MEASURE(BM_Report7);
MEASURE(BM_Report7_Floor);
MEASURE(BM_Report30);
MEASURE(BM_Report30_Floor);
MEASURE(BM_Report365_Summary);
MEASURE(BM_Report365_EveryTab);
MEASURE(BM_Report365_Floor);
MEASURE(BM_ReportsPage365_EveryTab);
MEASURE(BM_ReportsPage365_EveryTab_Floor);
#undef MEASURE

int main(int argc, char** argv) {
    const std::vector<RatioReporter::Ratio> ratios{
        {"dashboard figures: 100k stored / 1k stored", "BM_Dashboard", "BM_Dashboard_1k", 1.5},
        {"dashboard figures / bare SQL of the same figures", "BM_Dashboard", "BM_Dashboard_Floor",
         3.0},
        {"Dashboard page until shown: 100k stored / 1k stored", "BM_DashboardPage",
         "BM_DashboardPage_1k", 1.5},
        {"Reports, 7 days / bare SQL of every tab's figures", "BM_Report7", "BM_Report7_Floor",
         3.0},
        {"Reports, 30 days / bare SQL of every tab's figures", "BM_Report30", "BM_Report30_Floor",
         3.0},
        {"Reports, 365 days / bare SQL of every tab's figures", "BM_Report365_Summary",
         "BM_Report365_Floor", 3.0},
        {"Reports page, 365 days, every tab shown / bare SQL", "BM_ReportsPage365_EveryTab",
         "BM_ReportsPage365_EveryTab_Floor", 3.0}};
    const std::vector<RatioReporter::CounterLimit> counterLimits{
        {"Reports, 365 days: every tab visited / the Summary alone", "BM_Report365_EveryTab",
         "every_tab_per_summary", 1.2},
        {"Dashboard page: longest turn of the window's loop, ms", "BM_DashboardPage",
         "longest_turn_ms", 50},
        {"Dashboard page, 1k: longest turn of the window's loop, ms", "BM_DashboardPage_1k",
         "longest_turn_ms", 50}};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private profile: the pages read preferences.
    QTemporaryDir profile;
    qputenv("XDG_DATA_HOME", profile.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", profile.filePath(QStringLiteral("config")).toUtf8());
    // Interleaved, so that a busy machine weighs on a measurement and its floor alike.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    return runBenchmarks<TurnTimingApplication>(count, args.data(), ratios, {}, counterLimits, [] {
        history();
        todayOnly();
    });
}
