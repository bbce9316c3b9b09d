// A banquet's order of many lines written through the program's local order services on a SQLite
// file the program made, beside the day's 1,000 ordinary orders:
// - an order of 1,000 lines and one of 16,000 placed, updated (every line's quantity stepped)
//   and paid, each step timed: the 16,000-line write costs at most 20 times the 1,000-line one
//   (the lines are 16 times as many);
// - one-line takeaways placed while the 16,000-line order is being placed, updated or paid
//   (writes wait for each other): each stored within 1 s of its call;
// - the first open of the file as an older release left it (the program makes the order indexes
//   and search texts then, a large order's text just after the open) holding the 16,000-line
//   order, within 2 times the same file without it; the same for a year of trade (100,000
//   orders), where the large order is a smaller share.
#include <list>

#include <QDir>
#include <QFile>

#include "local_db_bench_support.h"

using namespace bench_support;

namespace {

constexpr int kSmallLines = 1000;
constexpr int kLargeLines = 16000;

BenchDatabase& database() {
    static const std::unique_ptr<BenchDatabase> db = buildDatabase(0, 1000);
    return *db;
}

BenchDatabase& yearOfTrade() {
    static const std::unique_ptr<BenchDatabase> db = buildDatabase(99000, 1000);
    return *db;
}

// `count` lines, a line of each menu item in turn, `step` added to every quantity.
QList<CartItem> linesOf(const QList<MenuItem>& menu, int count, int step = 0) {
    QList<CartItem> lines;
    lines.reserve(count);
    for (int n = 0; n < count; ++n) {
        lines << cartLineOf(menu.at(n % menu.size()), 1 + (n + step) % 3);
    }
    return lines;
}

OrderData placeOrder(BenchDatabase& db, int lines) {
    return await(db.repository->createOrderFromCart(
        linesOf(db.menu, lines), QStringLiteral("Dine-in"), QStringLiteral("T20")));
}

QCoro::Task<QJsonObject> payOrder(BenchDatabase& db, qint64 id) {
    return db.repository->completePayment(id, QStringLiteral("Cash"), std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt);
}

double msSince(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// Places, updates and pays an order of `lines` lines each iteration; each step's time is a
// counter.
void writeOrder(benchmark::State& state, int lines) {
    BenchDatabase& db = database();
    const QList<CartItem> stepped = linesOf(db.menu, lines, 1);
    double placeMs = 0;
    double updateMs = 0;
    double payMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const OrderData order = placeOrder(db, lines);
        placeMs += msSince(clock);
        clock.restart();
        if (!await(db.repository->updateOrderFromCart(order.id, stepped, std::nullopt, std::nullopt,
                                                      std::nullopt))) {
            state.SkipWithError("the order was not updated");
            break;
        }
        updateMs += msSince(clock);
        clock.restart();
        if (!await(payOrder(db, order.id)).value(QStringLiteral("success")).toBool()) {
            state.SkipWithError("the order was not paid");
            break;
        }
        payMs += msSince(clock);
    }
    const double runs = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["placeMs"] = placeMs / runs;
    state.counters["updateMs"] = updateMs / runs;
    state.counters["payMs"] = payMs / runs;
}

void BM_Write1000Lines(benchmark::State& state) {
    writeOrder(state, kSmallLines);
}
void BM_Write16000Lines(benchmark::State& state) {
    writeOrder(state, kLargeLines);
}

// The write of a 16,000-line order that one-line takeaways are placed beside.
enum class LargeWrite { place, update, pay };

// One-line takeaways placed while a 16,000-line order is placed, updated or paid, one every
// 25 ms from the moment the write is asked for until it ends, so that some are asked while it
// writes: the longest any of them took to be stored (the manual time), how many there were, and
// the large write's own time.
void oneLineWhile(benchmark::State& state, LargeWrite write) {
    BenchDatabase& db = database();
    const QList<CartItem> oneLine = linesOf(db.menu, 1);
    const QList<CartItem> large = linesOf(db.menu, kLargeLines);
    const QList<CartItem> stepped = linesOf(db.menu, kLargeLines, 1);
    for (auto _ : state) {
        const qint64 id = write == LargeWrite::place ? 0 : placeOrder(db, kLargeLines).id;
        QElapsedTimer clock;
        clock.start();
        std::optional<double> writtenMs;
        auto writing = [&]() -> QCoro::Task<> {
            switch (write) {
            case LargeWrite::place:
                co_await db.repository->createOrderFromCart(large, QStringLiteral("Dine-in"),
                                                            QStringLiteral("T20"));
                break;
            case LargeWrite::update:
                co_await db.repository->updateOrderFromCart(id, stepped);
                break;
            case LargeWrite::pay:
                co_await payOrder(db, id);
                break;
            }
            writtenMs = msSince(clock);
        };
        double slowestMs = 0;
        int placed = 0;
        int storing = 0;
        auto placing = [&]() -> QCoro::Task<> {
            ++storing;
            const double askedMs = msSince(clock);
            co_await db.repository->createOrderFromCart(oneLine, QStringLiteral("Takeaway"),
                                                        std::nullopt);
            slowestMs = std::max(slowestMs, msSince(clock) - askedMs);
            ++placed;
            --storing;
        };
        QCoro::Task<> largeWrite = writing();
        std::list<QCoro::Task<>> takeaways;
        double nextMs = 0;
        const bool ended = waitUntil(
            [&] {
                if (!writtenMs && msSince(clock) >= nextMs) {
                    takeaways.push_back(placing());
                    nextMs += 25;
                }
                return writtenMs && storing == 0;
            },
            600000);
        if (!ended) {
            state.SkipWithError("the writes did not end");
            break;
        }
        state.SetIterationTime(slowestMs / 1000);
        state.counters["largeWriteMs"] = *writtenMs;
        state.counters["takeaways"] = placed;
    }
}

void BM_OneLineWhilePlacing16000(benchmark::State& state) {
    oneLineWhile(state, LargeWrite::place);
}
void BM_OneLineWhileUpdating16000(benchmark::State& state) {
    oneLineWhile(state, LargeWrite::update);
}
void BM_OneLineWhilePaying16000(benchmark::State& state) {
    oneLineWhile(state, LargeWrite::pay);
}

// The file as an older release left it, without and with a 16,000-line order (unpaid, on its
// table); each open starts from a copy of it.
struct OlderFiles {
    QTemporaryDir without;
    QTemporaryDir with;
};

void copyClosedFile(BenchDatabase& db, const QString& folder) {
    auto sql = await(db.holder->database());
    await(sql->transaction(&backToFirstRelease));
    await(db.holder->close());
    QFile::copy(db.filePath(), QDir(folder).filePath(OfflineDesktopDatabase::kFileName));
}

std::unique_ptr<OlderFiles> olderFilesOf(BenchDatabase& db) {
    auto made = std::make_unique<OlderFiles>();
    copyClosedFile(db, made->without.path());
    placeOrder(db, kLargeLines);
    copyClosedFile(db, made->with.path());
    return made;
}

OlderFiles& olderFiles() {
    static const std::unique_ptr<OlderFiles> files = olderFilesOf(database());
    return *files;
}

OlderFiles& olderYearFiles() {
    static const std::unique_ptr<OlderFiles> files = olderFilesOf(yearOfTrade());
    return *files;
}

void firstOpen(benchmark::State& state, const QString& file) {
    QTemporaryDir folder;
    const QString copy = folder.filePath(OfflineDesktopDatabase::kFileName);
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"}) {
            QFile::remove(copy + QLatin1String(suffix));
        }
        QFile::copy(QDir(file).filePath(OfflineDesktopDatabase::kFileName), copy);
        auto holder = std::make_shared<OfflineDesktopDatabase>(folder.path());
        // The repository sets the judge of the search texts, as the program's does.
        OfflineDesktopLocalRepository repository(holder);
        state.ResumeTiming();
        await(holder->open());
        state.PauseTiming();
        await(holder->close());
        state.ResumeTiming();
    }
}

void BM_FirstOpenWith16000Lines(benchmark::State& state) {
    firstOpen(state, olderFiles().with.path());
}
void BM_FirstOpenWithout_Floor(benchmark::State& state) {
    firstOpen(state, olderFiles().without.path());
}
void BM_FirstOpenYearWith16000Lines(benchmark::State& state) {
    firstOpen(state, olderYearFiles().with.path());
}
void BM_FirstOpenYearWithout_Floor(benchmark::State& state) {
    firstOpen(state, olderYearFiles().without.path());
}

} // namespace

BENCHMARK(BM_Write1000Lines)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write16000Lines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLineWhilePlacing16000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLineWhileUpdating16000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLineWhilePaying16000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstOpenWithout_Floor)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstOpenWith16000Lines)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstOpenYearWithout_Floor)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstOpenYearWith16000Lines)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv,
                         {{"write of 16,000 lines / of 1,000 (place, update, pay)",
                           "BM_Write16000Lines", "BM_Write1000Lines", 20.0},
                          {"first open of an older file: with 16,000 lines / without",
                           "BM_FirstOpenWith16000Lines", "BM_FirstOpenWithout_Floor", 2.0},
                          {"first open of a year's file (100,000 orders): with 16,000 / without",
                           "BM_FirstOpenYearWith16000Lines", "BM_FirstOpenYearWithout_Floor", 2.0}},
                         {{"one line placed while 16,000 are placed: slowest stored after",
                           "BM_OneLineWhilePlacing16000", 1.0},
                          {"one line placed while 16,000 are updated: slowest stored after",
                           "BM_OneLineWhileUpdating16000", 1.0},
                          {"one line placed while 16,000 are paid: slowest stored after",
                           "BM_OneLineWhilePaying16000", 1.0}},
                         {}, [] {
                             database();
                             olderFiles();
                             olderYearFiles();
                         });
}
