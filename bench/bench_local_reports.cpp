// The dashboard and the reports with 100,000 stored orders, 1,000 of them in the range asked
// for (all placed today). Each call beside the same call with only those 1,000 orders stored,
// and beside one bare statement reading the range's rows and parsing their payloads.
#include "local_db_bench_support.h"

#include "features/offline_desktop/data/offline_desktop_insight_services.h"

using namespace bench_support;

namespace {

constexpr int kOldOrders = 99000;
constexpr int kRecentOrders = 1000;

BenchDatabase& history() {
    static const std::unique_ptr<BenchDatabase> db = buildDatabase(kOldOrders, kRecentOrders);
    return *db;
}

BenchDatabase& recentOnly() {
    static const std::unique_ptr<BenchDatabase> db = buildDatabase(0, kRecentOrders);
    return *db;
}

void dashboardSummary(benchmark::State& state, BenchDatabase& db) {
    OfflineDesktopAnalyticsService analytics(db.repository);
    for (auto _ : state) {
        const AnalyticsSummary summary = await(analytics.getSummary());
        benchmark::DoNotOptimize(summary.salesToday);
    }
}

void salesTrend(benchmark::State& state, BenchDatabase& db) {
    OfflineDesktopAnalyticsService analytics(db.repository);
    for (auto _ : state) {
        const QList<SalesTrendPoint> trend = await(analytics.getSalesTrend());
        benchmark::DoNotOptimize(trend.constData());
    }
}

void monthReport(benchmark::State& state, BenchDatabase& db) {
    OfflineDesktopReportsService reports(db.repository);
    const QDate today = QDate::currentDate();
    const QString start = today.addDays(-29).toString(Qt::ISODate);
    const QString end = today.toString(Qt::ISODate);
    for (auto _ : state) {
        const DateRangeSummary summary = await(reports.getSummary(start, end));
        benchmark::DoNotOptimize(summary.revenue);
    }
}

void floorOf(benchmark::State& state, int days) {
    const BareConnection bare(history().filePath());
    const QDate today = QDate::currentDate();
    int parsed = 0;
    for (auto _ : state) {
        parsed = readAndParsePayloads(bare.db(), today.addDays(1 - days), today);
    }
    state.counters["orders"] = parsed;
}

void BM_DashboardSummary(benchmark::State& state) {
    dashboardSummary(state, history());
}
void BM_DashboardSummary_RangeOnlyStored(benchmark::State& state) {
    dashboardSummary(state, recentOnly());
}
void BM_DashboardSummary_Floor(benchmark::State& state) {
    floorOf(state, 1);
}
void BM_SalesTrend7Days(benchmark::State& state) {
    salesTrend(state, history());
}
void BM_SalesTrend7Days_RangeOnlyStored(benchmark::State& state) {
    salesTrend(state, recentOnly());
}
void BM_SalesTrend7Days_Floor(benchmark::State& state) {
    floorOf(state, 7);
}
void BM_Report30Days(benchmark::State& state) {
    monthReport(state, history());
}
void BM_Report30Days_RangeOnlyStored(benchmark::State& state) {
    monthReport(state, recentOnly());
}
void BM_Report30Days_Floor(benchmark::State& state) {
    floorOf(state, 30);
}

} // namespace

BENCHMARK(BM_DashboardSummary)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DashboardSummary_RangeOnlyStored)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DashboardSummary_Floor)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SalesTrend7Days)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SalesTrend7Days_RangeOnlyStored)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SalesTrend7Days_Floor)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Report30Days)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Report30Days_RangeOnlyStored)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Report30Days_Floor)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    const auto ratios = [](const char* label, const std::string& name) {
        return std::vector<RatioReporter::Ratio>{
            {std::string(label) + ": 100k stored / range only", name, name + "_RangeOnlyStored",
             1.5},
            {std::string(label) + " / bare read + payload parse", name, name + "_Floor", 3.0}};
    };
    std::vector<RatioReporter::Ratio> all;
    for (const auto& [label, name] : {std::pair{"dashboard summary", "BM_DashboardSummary"},
                                      std::pair{"7-day sales trend", "BM_SalesTrend7Days"},
                                      std::pair{"30-day report summary", "BM_Report30Days"}}) {
        const auto pair = ratios(label, name);
        all.insert(all.end(), pair.begin(), pair.end());
    }
    return runBenchmarks(argc, argv, all);
}
