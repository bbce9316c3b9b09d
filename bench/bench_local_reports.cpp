// The dashboard and every report tab over the last 365 days with 100,000 stored orders (1,000 of
// them today), each read cold through its provider as the pages read it, beside the bare SQL that
// computes the same figures on the same file; then the pages themselves, offscreen: the Dashboard
// until its figures show, and the Reports page on the last 365 days with each tab shown in turn
// until its figures show. While a figure is computed, a timer on the window's thread measures the
// longest gap between its ticks: the window's longest stall.
#include "local_db_bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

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
    // Every old order lies within the report's year (31 to 364 days back).
    static const std::unique_ptr<BenchDatabase> db =
        buildDatabase(kOldOrders, kTodaysOrders, std::nullopt, kReportDays - 32);
    return *db;
}

// Ticks every 2 ms while alive and keeps the longest gap between two ticks.
class StallProbe {
public:
    StallProbe() {
        _clock.start();
        QObject::connect(&_timer, &QTimer::timeout,
                         [this] { _longest = std::max(_longest, _clock.restart()); });
        _timer.start(2);
    }
    qint64 longestMs() const { return std::max(_longest, _clock.elapsed()); }

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _longest = 0;
};

// New providers and services each time, so that nothing read before answers.
std::unique_ptr<ProviderContainer> containerOver(BenchDatabase& db) {
    const QDateTime now = QDateTime::currentDateTime();
    return std::make_unique<ProviderContainer>(
        std::vector<Override>{analyticsServiceProvider.overrideWithValue(
                                  std::make_shared<OfflineDesktopAnalyticsService>(db.repository)),
                              reportsServiceProvider.overrideWithValue(
                                  std::make_shared<OfflineDesktopReportsService>(db.repository)),
                              reportDateRangeProvider.overrideWithValue(
                                  ReportDateRange{now.addDays(1 - kReportDays), now, false})});
}

void recordStall(benchmark::State& state, qint64 longest) {
    state.counters["stall_ms"] =
        benchmark::Counter(double(longest), benchmark::Counter::kAvgThreads);
}

// Everything the dashboard shows: today's summary and the seven-day trend, read together.
void BM_Dashboard(benchmark::State& state) {
    qint64 longest = 0;
    for (auto _ : state) {
        const auto container = containerOver(history());
        StallProbe probe;
        auto summary = analyticsSummaryProvider.future(*container);
        auto trend = salesTrendProvider.future(*container);
        benchmark::DoNotOptimize(await(std::move(summary)).salesToday);
        benchmark::DoNotOptimize(await(std::move(trend)).size());
        longest = std::max(longest, probe.longestMs());
    }
    recordStall(state, longest);
}

template <typename T> void reportTab(benchmark::State& state, const FutureProvider<T>& provider) {
    qint64 longest = 0;
    for (auto _ : state) {
        const auto container = containerOver(history());
        StallProbe probe;
        const T value = await(provider.future(*container));
        benchmark::DoNotOptimize(&value);
        longest = std::max(longest, probe.longestMs());
    }
    recordStall(state, longest);
}

// ---- The pages, offscreen ----

// `page` made over new providers in a window of the program's size, measured from before it is
// made until `shown` says its figures show (false: they did not in time).
template <typename Page, typename Shown> void pageUntilShown(benchmark::State& state, Shown shown) {
    AppTheme::setThemeMode(ThemeMode::light);
    ThemeApplier::apply(*qApp);
    qint64 longest = 0;
    for (auto _ : state) {
        const auto container = containerOver(history());
        StallProbe probe;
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
        longest = std::max(longest, probe.longestMs());
    }
    recordStall(state, longest);
}

void BM_DashboardPage(benchmark::State& state) {
    pageUntilShown<AnalyticsDashboardView>(state, [](AnalyticsDashboardView* page) {
        return waitUntil([page] { return page->shownState() != AsyncViewState::loading; });
    });
}

void BM_ReportsPage365_EveryTab(benchmark::State& state) {
    pageUntilShown<ReportsView>(state, [](ReportsView* page) {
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

const QString kSale =
    QStringLiteral("(LOWER(status) = 'completed' OR LOWER(COALESCE(payment_status, '')) = 'paid')");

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
    return QStringLiteral("%1created_at >= ? AND %1created_at < ? AND %2").arg(alias, kSale);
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
    inRange(QStringLiteral("o."))
        .replace(QStringLiteral("(LOWER(status"), QStringLiteral("(LOWER(o.status")) +
    QStringLiteral(" GROUP BY item, category");
const QString kMethodsFloor =
    QStringLiteral("SELECT payload_json ->> '$.offline_payment_method' AS method, COUNT(*), "
                   "SUM(total_price) FROM local_orders WHERE ") +
    inRange() + QStringLiteral(" GROUP BY method");
const QString kHoursFloor = QStringLiteral("SELECT strftime('%Y-%m-%d %H', created_at, "
                                           "'localtime') AS hour, COUNT(*), SUM(total_price) "
                                           "FROM local_orders WHERE ") +
                            inRange() + QStringLiteral(" GROUP BY hour");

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

void BM_ReportsPage365_EveryTab_Floor(benchmark::State& state) {
    floorOf(state, {kCountsFloor, kLinesFloor, kStaffFloor, kMethodsFloor}, kReportDays);
}

void BM_Report365_Summary(benchmark::State& state) {
    reportTab(state, reportSummaryProvider);
}
void BM_Report365_Summary_Floor(benchmark::State& state) {
    floorOf(state, {kCountsFloor, kLinesFloor}, kReportDays);
}
void BM_Report365_Categories(benchmark::State& state) {
    reportTab(state, categoryPerformanceProvider);
}
void BM_Report365_Categories_Floor(benchmark::State& state) {
    floorOf(state, {kLinesFloor}, kReportDays);
}
void BM_Report365_Staff(benchmark::State& state) {
    reportTab(state, staffPerformanceProvider);
}
void BM_Report365_Staff_Floor(benchmark::State& state) {
    floorOf(state, {kStaffFloor}, kReportDays);
}
void BM_Report365_Payments(benchmark::State& state) {
    reportTab(state, paymentMethodsReportProvider);
}
void BM_Report365_Payments_Floor(benchmark::State& state) {
    floorOf(state, {kMethodsFloor}, kReportDays);
}

} // namespace

#define MEASURE(fn)                                                                                \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)
MEASURE(BM_Dashboard);
MEASURE(BM_Dashboard_Floor);
MEASURE(BM_Report365_Summary);
MEASURE(BM_Report365_Summary_Floor);
MEASURE(BM_Report365_Categories);
MEASURE(BM_Report365_Categories_Floor);
MEASURE(BM_Report365_Staff);
MEASURE(BM_Report365_Staff_Floor);
MEASURE(BM_Report365_Payments);
MEASURE(BM_Report365_Payments_Floor);
MEASURE(BM_DashboardPage);
MEASURE(BM_ReportsPage365_EveryTab);
MEASURE(BM_ReportsPage365_EveryTab_Floor);
#undef MEASURE

int main(int argc, char** argv) {
    std::vector<RatioReporter::Ratio> ratios{
        {"dashboard / bare SQL of the same figures", "BM_Dashboard", "BM_Dashboard_Floor", 3.0}};
    for (const char* tab : {"Summary", "Categories", "Staff", "Payments"}) {
        const std::string name = std::string("BM_Report365_") + tab;
        ratios.push_back({std::string("365-day ") + tab + " tab / bare SQL of the same figures",
                          name, name + "_Floor", 3.0});
    }
    // The Dashboard page is measured for its stall: building its cards outweighs today's few
    // figures, so a ratio to their SQL would weigh the widgets, not the read.
    ratios.push_back({"Reports page, 365 days, every tab shown / bare SQL",
                      "BM_ReportsPage365_EveryTab", "BM_ReportsPage365_EveryTab_Floor", 3.0});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private profile: the pages read preferences.
    QTemporaryDir profile;
    qputenv("XDG_DATA_HOME", profile.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", profile.filePath(QStringLiteral("config")).toUtf8());
    return runBenchmarks<QApplication>(argc, argv, ratios);
}
