// The order listings an operator waits for, with a year's trade stored (100,000 orders, 9 of
// them open, 1,000 placed today), each beside the same call on a database of only today's
// 1,000 orders (9 open): the table screen's lookup of a table's open order, all open orders, a
// page of one status, the first page. A search through every date stands beside one bare
// statement matching the payloads with LIKE. Last, the process's peak memory.
#include "local_db_bench_support.h"

#include <sys/resource.h>

using namespace bench_support;

namespace {

constexpr int kOldOrders = 99000;
constexpr int kTodaysOrders = 1000;
constexpr int kOpenOrders = 9;

BenchDatabase& history() {
    static const std::unique_ptr<BenchDatabase> db =
        buildDatabase(kOldOrders, kTodaysOrders, kOpenOrders);
    return *db;
}

BenchDatabase& todayOnly() {
    static const std::unique_ptr<BenchDatabase> db = buildDatabase(0, kTodaysOrders, kOpenOrders);
    return *db;
}

void listing(benchmark::State& state, BenchDatabase& db, const LocalOrderQuery& query) {
    LocalOrderPage page;
    for (auto _ : state) {
        page = await(db.repository->getOrders(query));
        benchmark::DoNotOptimize(page.orders.constData());
    }
    state.counters["orders"] = double(page.orders.size());
    state.counters["total"] = page.total;
}

const LocalOrderQuery kTableOrder{.status = QStringLiteral("Pending,Preparing,Served"),
                                  .search = QStringLiteral("T5")};
const LocalOrderQuery kOpenOrdersQuery{.status = QStringLiteral("Pending,Preparing,Served")};
const LocalOrderQuery kCancelledPage{.status = QStringLiteral("Cancelled")};
const LocalOrderQuery kCompletedPage{.status = QStringLiteral("Completed")};
const LocalOrderQuery kFirstPage{};
const LocalOrderQuery kRegularGuest{.search = QString::fromLatin1(kRegularGuestPhone)};

void BM_TableOrder(benchmark::State& state) {
    listing(state, history(), kTableOrder);
}
void BM_TableOrder_1k(benchmark::State& state) {
    listing(state, todayOnly(), kTableOrder);
}
void BM_OpenOrders(benchmark::State& state) {
    listing(state, history(), kOpenOrdersQuery);
}
void BM_OpenOrders_1k(benchmark::State& state) {
    listing(state, todayOnly(), kOpenOrdersQuery);
}
void BM_CancelledPage(benchmark::State& state) {
    listing(state, history(), kCancelledPage);
}
void BM_CancelledPage_1k(benchmark::State& state) {
    listing(state, todayOnly(), kCancelledPage);
}
void BM_CompletedPage(benchmark::State& state) {
    listing(state, history(), kCompletedPage);
}
void BM_CompletedPage_1k(benchmark::State& state) {
    listing(state, todayOnly(), kCompletedPage);
}
void BM_FirstPage(benchmark::State& state) {
    listing(state, history(), kFirstPage);
}
void BM_FirstPage_1k(benchmark::State& state) {
    listing(state, todayOnly(), kFirstPage);
}
void BM_SearchEveryDate(benchmark::State& state) {
    listing(state, history(), kRegularGuest);
}
void BM_SearchEveryDate_Floor(benchmark::State& state) {
    const BareConnection bare(history().filePath());
    QSqlQuery query(bare.db());
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT id, payload_json FROM local_orders WHERE payload_json LIKE ?"));
    int found = 0;
    for (auto _ : state) {
        query.addBindValue(u'%' + QString::fromLatin1(kRegularGuestPhone) + u'%');
        query.exec();
        found = 0;
        while (query.next()) {
            benchmark::DoNotOptimize(query.value(1).toString().size());
            ++found;
        }
        query.finish();
    }
    state.counters["orders"] = found;
}

} // namespace

#define LISTING_BENCHMARK(name)                                                                    \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)

// The databases are built before the first measurement.
LISTING_BENCHMARK(BM_TableOrder_1k);
LISTING_BENCHMARK(BM_TableOrder);
LISTING_BENCHMARK(BM_OpenOrders_1k);
LISTING_BENCHMARK(BM_OpenOrders);
LISTING_BENCHMARK(BM_CancelledPage_1k);
LISTING_BENCHMARK(BM_CancelledPage);
LISTING_BENCHMARK(BM_CompletedPage_1k);
LISTING_BENCHMARK(BM_CompletedPage);
LISTING_BENCHMARK(BM_FirstPage_1k);
LISTING_BENCHMARK(BM_FirstPage);
LISTING_BENCHMARK(BM_SearchEveryDate_Floor);
LISTING_BENCHMARK(BM_SearchEveryDate);

int main(int argc, char** argv) {
    const int result = runBenchmarks(
        argc, argv,
        {{"open order of a table: 100k stored / 1k stored", "BM_TableOrder", "BM_TableOrder_1k",
          1.5},
         {"all open orders: 100k stored / 1k stored", "BM_OpenOrders", "BM_OpenOrders_1k", 1.5},
         {"cancelled page: 100k stored / 1k stored", "BM_CancelledPage", "BM_CancelledPage_1k",
          1.5},
         {"completed page: 100k stored / 1k stored", "BM_CompletedPage", "BM_CompletedPage_1k",
          1.5},
         {"first page: 100k stored / 1k stored", "BM_FirstPage", "BM_FirstPage_1k", 1.5},
         {"search through every date / bare LIKE over the payloads", "BM_SearchEveryDate",
          "BM_SearchEveryDate_Floor", 3.0}});
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux.
    std::printf("\n%-58s %6.0f MB %5.0f MB %s\n", "peak memory of the process",
                double(usage.ru_maxrss) / 1024.0, 150.0,
                usage.ru_maxrss <= 150 * 1024 ? "ok" : "OVER");
    return result;
}
