// The order listings an operator waits for, with a year's trade stored (100,000 orders, 9 of
// them open, 1,000 placed today), each beside the same call on a database of only today's
// 1,000 orders (9 open): the table screen's lookup of a table's open order, all open orders, a
// page of one status, the first page. A search through every date stands beside one bare
// statement matching the payloads with LIKE; so do the "Paid" chip and searches for an order
// number and an item's name over every date, each beside its bare SQL and beside the same call
// with only today's orders stored, and so does a search for one letter. Both files are opened by
// a start of the program, as a restaurant's profile is. Last, the process's peak memory.
#include "program_opened_database.h"

#include <sys/resource.h>

#include <QApplication>

using namespace bench_support;

namespace {

constexpr int kOldOrders = 99000;
constexpr int kTodaysOrders = 1000;
constexpr int kOpenOrders = 9;

// Both files are opened by a start of the program, as a restaurant's profile is.
BenchDatabase& history() {
    static const std::unique_ptr<BenchDatabase> db =
        programOpened(buildDatabase(kOldOrders, kTodaysOrders, kOpenOrders, 364, Reopen::no));
    return *db;
}

BenchDatabase& todayOnly() {
    static const std::unique_ptr<BenchDatabase> db =
        programOpened(buildDatabase(0, kTodaysOrders, kOpenOrders, 364, Reopen::no));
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
// The Orders page over every date: the "Paid" chip, and searches for an order number and an
// item's name.
const LocalOrderQuery kPaid{.paymentStatus = QStringLiteral("Paid")};
const LocalOrderQuery kOrderNumber{.search = QStringLiteral("OFF-777")};
const LocalOrderQuery kItemName{.search = QStringLiteral("Menu item 42")};
// A letter in every order's text, and one in none.
const LocalOrderQuery kOneLetter{.search = QStringLiteral("m")};
const LocalOrderQuery kOneLetterNowhere{.search = QStringLiteral("k")};

void BM_SearchEveryDate(benchmark::State& state) {
    listing(state, history(), kRegularGuest);
}
void BM_Paid(benchmark::State& state) {
    listing(state, history(), kPaid);
}
void BM_Paid_1k(benchmark::State& state) {
    listing(state, todayOnly(), kPaid);
}
void BM_SearchNumber(benchmark::State& state) {
    listing(state, history(), kOrderNumber);
}
void BM_SearchNumber_1k(benchmark::State& state) {
    listing(state, todayOnly(), kOrderNumber);
}
void BM_SearchItem(benchmark::State& state) {
    listing(state, history(), kItemName);
}
void BM_SearchItem_1k(benchmark::State& state) {
    listing(state, todayOnly(), kItemName);
}
void BM_SearchLetter(benchmark::State& state) {
    listing(state, history(), kOneLetter);
}
void BM_SearchLetter_1k(benchmark::State& state) {
    listing(state, todayOnly(), kOneLetter);
}
void BM_SearchLetterNowhere(benchmark::State& state) {
    listing(state, history(), kOneLetterNowhere);
}
void BM_SearchLetterNowhere_1k(benchmark::State& state) {
    listing(state, todayOnly(), kOneLetterNowhere);
}

// The bare statement a search comes down to: the orders whose number or stored text holds it,
// their payloads read.
void likeFloor(benchmark::State& state, const QString& search) {
    const BareConnection bare(history().filePath());
    QSqlQuery query(bare.db());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id, payload_json FROM local_orders WHERE 'OFF-' || id "
                                 "LIKE ? OR payload_json LIKE ?"));
    int found = 0;
    for (auto _ : state) {
        query.addBindValue(u'%' + search + u'%');
        query.addBindValue(u'%' + search + u'%');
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

void BM_SearchEveryDate_Floor(benchmark::State& state) {
    likeFloor(state, QString::fromLatin1(kRegularGuestPhone));
}
void BM_SearchNumber_Floor(benchmark::State& state) {
    likeFloor(state, *kOrderNumber.search);
}
void BM_SearchItem_Floor(benchmark::State& state) {
    likeFloor(state, *kItemName.search);
}

// The chip's page as bare SQL: the paid orders counted, the newest twenty read and parsed.
void BM_Paid_Floor(benchmark::State& state) {
    const BareConnection bare(history().filePath());
    const QString paid = QStringLiteral("LOWER(COALESCE(payment_status, '')) = 'paid'");
    for (auto _ : state) {
        QSqlQuery count(bare.db());
        count.exec(QStringLiteral("SELECT COUNT(*) FROM local_orders WHERE ") + paid);
        count.next();
        benchmark::DoNotOptimize(count.value(0).toInt());
        QSqlQuery page(bare.db());
        page.setForwardOnly(true);
        page.exec(QStringLiteral("SELECT payload_json FROM local_orders WHERE %1 ORDER BY "
                                 "datetime(created_at) DESC, id DESC LIMIT 20")
                      .arg(paid));
        while (page.next()) {
            benchmark::DoNotOptimize(
                QJsonDocument::fromJson(page.value(0).toString().toUtf8()).isObject());
        }
    }
}

} // namespace

#define LISTING_BENCHMARK(name)                                                                    \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)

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
LISTING_BENCHMARK(BM_Paid_1k);
LISTING_BENCHMARK(BM_Paid);
LISTING_BENCHMARK(BM_Paid_Floor);
LISTING_BENCHMARK(BM_SearchNumber_1k);
LISTING_BENCHMARK(BM_SearchNumber);
LISTING_BENCHMARK(BM_SearchNumber_Floor);
LISTING_BENCHMARK(BM_SearchItem_1k);
LISTING_BENCHMARK(BM_SearchItem);
LISTING_BENCHMARK(BM_SearchItem_Floor);
LISTING_BENCHMARK(BM_SearchLetter_1k);
LISTING_BENCHMARK(BM_SearchLetter);
LISTING_BENCHMARK(BM_SearchLetterNowhere_1k);
LISTING_BENCHMARK(BM_SearchLetterNowhere);

int main(int argc, char** argv) {
    const int result = runBenchmarks<QApplication>(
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
          "BM_SearchEveryDate_Floor", 3.0},
         {"\"Paid\" over every date / bare SQL of its page", "BM_Paid", "BM_Paid_Floor", 3.0},
         {"search for an order number / bare LIKE", "BM_SearchNumber", "BM_SearchNumber_Floor",
          3.0},
         {"search for an item's name / bare LIKE", "BM_SearchItem", "BM_SearchItem_Floor", 3.0},
         // The same reads with only today's orders stored: what the Orders page waits for
         // beyond them is measured page and all in bench_orders_list.
         {"\"Paid\" over every date: 100k stored / 1k stored", "BM_Paid", "BM_Paid_1k", 1.5},
         {"order number search: 100k stored / 1k stored", "BM_SearchNumber", "BM_SearchNumber_1k",
          1.5},
         {"item name search: 100k stored / 1k stored", "BM_SearchItem", "BM_SearchItem_1k", 1.5},
         {"one-letter search: 100k stored / 1k stored", "BM_SearchLetter", "BM_SearchLetter_1k",
          1.5},
         {"one-letter search, no match: 100k stored / 1k stored", "BM_SearchLetterNowhere",
          "BM_SearchLetterNowhere_1k", 1.5}},
        {}, {}, [] {
            history();
            todayOnly();
        });
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux.
    std::printf("\n%-58s %6.0f MB %5.0f MB %s\n", "peak memory of the process",
                double(usage.ru_maxrss) / 1024.0, 150.0,
                usage.ru_maxrss <= 150 * 1024 ? "ok" : "OVER");
    return result;
}
