// The dashboard and the report tabs with 100,000 stored orders, 1,000 of them in the range
// asked for (all placed today). Each reads its providers through the asynchronous API, as the
// pages do, beside the same read with only those 1,000 orders stored, and beside one bare
// statement reading the range's rows and parsing their payloads.
#include "local_db_bench_support.h"

#include "features/admin/providers/reports_provider.h"
#include "features/analytics/providers/analytics_provider.h"
#include "features/offline_desktop/data/offline_desktop_insight_services.h"

using namespace bench_support;

namespace {

constexpr int kOldOrders = 99000;
constexpr int kRecentOrders = 1000;
constexpr int kReportDays = 30;

BenchDatabase& history() {
    static const std::unique_ptr<BenchDatabase> db = buildDatabase(kOldOrders, kRecentOrders);
    return *db;
}

BenchDatabase& recentOnly() {
    static const std::unique_ptr<BenchDatabase> db = buildDatabase(0, kRecentOrders);
    return *db;
}

// The providers of both pages over the local services of `db`, with a 30-day report range.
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

// Everything the dashboard shows: today's summary and the seven-day trend, read together.
void dashboard(benchmark::State& state, BenchDatabase& db) {
    const auto container = containerOver(db);
    for (auto _ : state) {
        container->invalidate(analyticsSummaryProvider);
        container->invalidate(salesTrendProvider);
        auto summary = analyticsSummaryProvider.future(*container);
        auto trend = salesTrendProvider.future(*container);
        benchmark::DoNotOptimize(await(std::move(summary)).salesToday);
        benchmark::DoNotOptimize(await(std::move(trend)).size());
    }
}

template <typename T>
void reportTab(benchmark::State& state, BenchDatabase& db, const FutureProvider<T>& provider) {
    const auto container = containerOver(db);
    for (auto _ : state) {
        container->invalidate(provider);
        const T value = await(provider.future(*container));
        benchmark::DoNotOptimize(&value);
    }
}

void floorOf(benchmark::State& state, std::initializer_list<int> spans) {
    const BareConnection bare(history().filePath());
    const QDate today = QDate::currentDate();
    int parsed = 0;
    for (auto _ : state) {
        parsed = 0;
        for (const int days : spans) {
            parsed += readAndParsePayloads(bare.db(), today.addDays(1 - days), today);
        }
    }
    state.counters["orders"] = parsed;
}

void BM_Dashboard(benchmark::State& state) {
    dashboard(state, history());
}
void BM_Dashboard_RangeOnlyStored(benchmark::State& state) {
    dashboard(state, recentOnly());
}
void BM_Dashboard_Floor(benchmark::State& state) {
    floorOf(state, {1, 7});
}

#define REPORT_TAB(Name, provider)                                                                 \
    void BM_Report30Days_##Name(benchmark::State& state) {                                         \
        reportTab(state, history(), provider);                                                     \
    }                                                                                              \
    void BM_Report30Days_##Name##_RangeOnlyStored(benchmark::State& state) {                       \
        reportTab(state, recentOnly(), provider);                                                  \
    }
REPORT_TAB(Summary, reportSummaryProvider)
REPORT_TAB(Categories, categoryPerformanceProvider)
REPORT_TAB(Staff, staffPerformanceProvider)
REPORT_TAB(Payments, paymentMethodsReportProvider)
#undef REPORT_TAB

void BM_Report30Days_Floor(benchmark::State& state) {
    floorOf(state, {kReportDays});
}

} // namespace

#define MEASURE(fn)                                                                                \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)
MEASURE(BM_Dashboard);
MEASURE(BM_Dashboard_RangeOnlyStored);
MEASURE(BM_Dashboard_Floor);
MEASURE(BM_Report30Days_Summary);
MEASURE(BM_Report30Days_Summary_RangeOnlyStored);
MEASURE(BM_Report30Days_Categories);
MEASURE(BM_Report30Days_Categories_RangeOnlyStored);
MEASURE(BM_Report30Days_Staff);
MEASURE(BM_Report30Days_Staff_RangeOnlyStored);
MEASURE(BM_Report30Days_Payments);
MEASURE(BM_Report30Days_Payments_RangeOnlyStored);
MEASURE(BM_Report30Days_Floor);
#undef MEASURE

int main(int argc, char** argv) {
    std::vector<RatioReporter::Ratio> ratios{
        {"dashboard: 100k stored / range only", "BM_Dashboard", "BM_Dashboard_RangeOnlyStored",
         1.5},
        {"dashboard / bare read + payload parse", "BM_Dashboard", "BM_Dashboard_Floor", 3.0}};
    for (const char* tab : {"Summary", "Categories", "Staff", "Payments"}) {
        const std::string name = std::string("BM_Report30Days_") + tab;
        ratios.push_back({std::string("30-day ") + tab + " tab: 100k stored / range only", name,
                          name + "_RangeOnlyStored", 1.5});
        ratios.push_back({std::string("30-day ") + tab + " tab / bare read + payload parse", name,
                          "BM_Report30Days_Floor", 3.0});
    }
    return runBenchmarks(argc, argv, ratios);
}
