// The Orders page's order history, loaded through orderHistoryProvider and the edition's local
// order service: the first page of today with 100,000 orders stored (1,000 of them today),
// beside the same with only today's 1,000 stored; and a next page (the second and the last of
// today's 50), beside the first page of the same store.
#include "local_db_bench_support.h"

#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"
#include "features/pos/providers/order_provider.h"
#include "platform/providers/provider_container.h"

using namespace bench_support;

namespace {

constexpr int kOldOrders = 99000;
constexpr int kTodaysOrders = 1000;

// A container over one bench database, its order history created and first loaded.
struct HistoryRig {
    std::unique_ptr<BenchDatabase> db;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<OrderHistoryNotifier> history;

    HistoryRig(int oldOrders, int todaysOrders) : db(buildDatabase(oldOrders, todaysOrders)) {
        auto overrides = offlineDesktopProviderOverrides();
        overrides.push_back(offlineDesktopDatabaseProvider.overrideWithValue(db->holder));
        container = std::make_unique<ProviderContainer>(overrides);
        history = container->read(orderHistoryProvider);
        await(history->fetchOrders()); // the first load's answer, applied
    }
};

HistoryRig& full() {
    static HistoryRig rig(kOldOrders, kTodaysOrders);
    return rig;
}

HistoryRig& todayOnly() {
    static HistoryRig rig(0, kTodaysOrders);
    return rig;
}

void firstPage(benchmark::State& state, HistoryRig& rig) {
    for (auto _ : state) {
        await(rig.history->fetchOrders());
        benchmark::DoNotOptimize(rig.history->state().orders.constData());
    }
    state.counters["orders"] = double(rig.history->state().orders.size());
    state.counters["pages"] = rig.history->state().lastPage;
}

// The page after `previous`, loaded onto a list that already holds `previous` pages.
void nextPage(benchmark::State& state, int previous) {
    HistoryRig& rig = full();
    OrderHistoryState loaded = rig.history->state();
    for (auto _ : state) {
        state.PauseTiming();
        loaded.currentPage = previous;
        rig.history->setState(loaded);
        state.ResumeTiming();
        await(rig.history->fetchOrders(false));
        benchmark::DoNotOptimize(rig.history->state().orders.constData());
    }
    state.counters["page"] = rig.history->state().currentPage;
}

void BM_OrdersFirstPage(benchmark::State& state) {
    firstPage(state, full());
}
void BM_OrdersFirstPage_TodayOnlyStored(benchmark::State& state) {
    firstPage(state, todayOnly());
}
void BM_OrdersSecondPage(benchmark::State& state) {
    nextPage(state, 1);
}
void BM_OrdersLastPage(benchmark::State& state) {
    nextPage(state, kTodaysOrders / 20 - 1);
}

} // namespace

BENCHMARK(BM_OrdersFirstPage)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OrdersFirstPage_TodayOnlyStored)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OrdersSecondPage)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OrdersLastPage)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    // Interleaved, so that a busy machine weighs on a measurement and its floor alike.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    return runBenchmarks(
        count, args.data(),
        {{"Orders first page: 100k stored / today's 1,000 only", "BM_OrdersFirstPage",
          "BM_OrdersFirstPage_TodayOnlyStored", 1.5},
         {"Orders second page / first page", "BM_OrdersSecondPage", "BM_OrdersFirstPage", 1.5},
         {"Orders last (50th) page / first page", "BM_OrdersLastPage", "BM_OrdersFirstPage", 1.5}});
}
