// What the operator waits for at the counter: placing an order, and the first page of today's
// order history with 100,000 orders stored (1,000 of them today). Each beside its floor: the
// same writes by bare statements in one transaction; the same history call with only today's
// orders stored; one bare statement reading today's rows and parsing their payloads.
#include "local_db_bench_support.h"

using namespace bench_support;

namespace {

// The 99,000 older orders and the 1,000 of today make up the 100,000 stored orders of the history
// database.
constexpr int kOldOrders = 99000;
constexpr int kTodaysOrders = 1000;

// Built on first use and kept for the whole run. Every benchmark that calls it shares this one
// file, both the reads and the writes.
BenchDatabase& history() {
    static const std::unique_ptr<BenchDatabase> db = buildDatabase(kOldOrders, kTodaysOrders);
    return *db;
}

// The same 1,000 orders of today with nothing older, so the ratio against history() shows what the
// 99,000 older rows add to the same call.
BenchDatabase& todayOnly() {
    static const std::unique_ptr<BenchDatabase> db = buildDatabase(0, kTodaysOrders);
    return *db;
}

// Asks for page 1 of today's orders, with the ISO date as both bounds. page.total from the last
// iteration becomes the "orders" counter, which shows whether the read saw today's orders.
void historyFirstPage(benchmark::State& state, BenchDatabase& db) {
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    int total = 0;
    for (auto _ : state) {
        const LocalOrderPage page =
            await(db.repository->getOrders({.dateFrom = today, .dateTo = today, .page = 1}));
        total = page.total;
        benchmark::DoNotOptimize(page.orders.constData());
    }
    state.counters["orders"] = total;
}

void BM_HistoryToday(benchmark::State& state) {
    historyFirstPage(state, history());
}
void BM_HistoryToday_TodayOnlyStored(benchmark::State& state) {
    historyFirstPage(state, todayOnly());
}
// The floor uses no repository: one bare connection to the same file reads today's rows and parses
// their payloads. The count parsed is reported beside BM_HistoryToday's total.
void BM_HistoryToday_Floor(benchmark::State& state) {
    const BareConnection bare(history().filePath());
    const QDate today = QDate::currentDate();
    int parsed = 0;
    for (auto _ : state) {
        parsed = readAndParsePayloads(bare.db(), today, today);
    }
    state.counters["orders"] = parsed;
}

void BM_PlaceOrder(benchmark::State& state) {
    BenchDatabase& db = history();
    // The carts exist before the order is placed, as they do at the counter.
    QList<QList<CartItem>> carts;
    // Sixty-four carts are made before timing. The loop cycles through them with n % 64, so the
    // 65th order reuses cart 0.
    for (int i = 0; i < 64; ++i) {
        carts << cartOf(db.menu, i);
    }
    const QString table = QStringLiteral("T7");
    const QString type = QStringLiteral("Dine-in");
    qsizetype n = 0;
    for (auto _ : state) {
        const OrderData order =
            await(db.repository->createOrderFromCart(carts.at(n++ % carts.size()), type, table));
        benchmark::DoNotOptimize(order.id);
    }
}

// The rows createOrderFromCart writes, by bare statements: the order with an empty payload,
// the payload, whether the table has open orders, its status. With `encodePayload` the payload
// text is also written out from the order each time, as any writer of the row must do.
void placeOrderFloor(benchmark::State& state, bool encodePayload) {
    BenchDatabase& db = history();
    const BareConnection bare(db.filePath());
    QSqlDatabase sql = bare.db();
    // One order is filled once, outside the loop. Its items come from one cart's lines through the
    // repository's own converter, and its subtotal is their value.
    OrderData order;
    order.isOffline = true;
    order.tableNumber = QStringLiteral("T8");
    order.status = QStringLiteral("Pending");
    order.paymentStatus = QStringLiteral("Unpaid");
    order.orderType = QStringLiteral("Dine-in");
    order.createdAt = QDateTime::currentDateTime();
    const QList<CartItem> lines = cartOf(db.menu, 3);
    for (int i = 0; i < lines.size(); ++i) {
        order.items << OfflineDesktopLocalRepository::_orderItemFromCart(lines.at(i), i);
    }
    order.subtotal = cartValue(lines);
    // Encoded once here. When encodePayload is false, every iteration binds this same text, so the
    // encoding stays out of the timing.
    const QString payload =
        QString::fromUtf8(QJsonDocument(order.toJson()).toJson(QJsonDocument::Compact));
    const QString createdAt = toIsoUtcString(order.createdAt);

    // All four statements are prepared once and reused, so each iteration times only binding,
    // execution and the commit.
    QSqlQuery insert(sql), update(sql), count(sql), table(sql);
    // The row goes in with an empty '{}' payload and is rewritten by the update below. Its nine
    // placeholders are bound from values, in order.
    insert.prepare(QStringLiteral(
        "INSERT INTO local_orders (local_uuid, table_number, status, payment_status, total_price, "
        "paid_amount, subtotal, tax_amount, discount_total, order_type, guest_name, guest_phone, "
        "created_at, is_offline, payload_json) VALUES (?, ?, ?, ?, ?, 0, ?, ?, 0, ?, NULL, NULL, "
        "?, 1, '{}')"));
    update.prepare(QStringLiteral(
        "UPDATE local_orders SET local_uuid = ?, table_number = ?, status = ?, payment_status = ?, "
        "total_price = ?, paid_amount = 0, subtotal = ?, tax_amount = ?, discount_total = 0, "
        "order_type = ?, guest_name = NULL, guest_phone = NULL, created_at = ?, is_offline = 1, "
        "payload_json = ? WHERE id = ?"));
    count.prepare(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM local_orders WHERE table_number = ? AND ") +
        OfflineDesktopDatabase::kActiveOrderCondition + QStringLiteral(")"));
    table.prepare(QStringLiteral("UPDATE restaurant_tables SET status = ? WHERE table_number = ?"));
    for (auto _ : state) {
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString text =
            encodePayload
                ? QString::fromUtf8(QJsonDocument(order.toJson()).toJson(QJsonDocument::Compact))
                : payload;
        // These values are bound in this order into the insert's nine placeholders and into the
        // update's first nine. Total is subtotal times 1.05 and tax is subtotal times 0.05, so a
        // subtotal of 200 binds 210 and 10.
        const QVariantList values{uuid,
                                  *order.tableNumber,
                                  order.status,
                                  *order.paymentStatus,
                                  order.subtotal * 1.05,
                                  order.subtotal,
                                  order.subtotal * 0.05,
                                  *order.orderType,
                                  createdAt};
        sql.transaction();
        for (const QVariant& value : values) {
            insert.addBindValue(value);
        }
        insert.exec();
        // The new row's id, which is bound last into the update's WHERE clause.
        const qlonglong id = insert.lastInsertId().toLongLong();
        for (const QVariant& value : values) {
            update.addBindValue(value);
        }
        // The update's tenth and eleventh placeholders: the payload text, then the row id.
        update.addBindValue(text);
        update.addBindValue(id);
        update.exec();
        count.addBindValue(*order.tableNumber);
        count.exec();
        count.next();
        // EXISTS yields 0 or 1. A 1 marks the table Occupied and a 0 marks it Available.
        const bool occupied = count.value(0).toLongLong() > 0;
        // Releases the read, since no more rows are fetched from it, before the table update and
        // the commit.
        count.finish();
        table.addBindValue(occupied ? QStringLiteral("Occupied") : QStringLiteral("Available"));
        table.addBindValue(*order.tableNumber);
        table.exec();
        // The insert, update, read and table update commit together, in one transaction per
        // iteration.
        sql.commit();
    }
}

void BM_PlaceOrder_Floor(benchmark::State& state) {
    placeOrderFloor(state, false);
}
void BM_PlaceOrder_FloorWithPayloadEncoding(benchmark::State& state) {
    placeOrderFloor(state, true);
}

} // namespace

// Three repetitions each, with only their aggregates reported (mean, median and spread), not every
// run.
BENCHMARK(BM_HistoryToday)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HistoryToday_TodayOnlyStored)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HistoryToday_Floor)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
// Writes last: the orders they add are today's.
BENCHMARK(BM_PlaceOrder)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlaceOrder_Floor)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PlaceOrder_FloorWithPayloadEncoding)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Each entry names a measurement, its floor and the largest allowed quotient of their times. The
// history read over 100,000 stored orders may take at most 1.5 times the today-only call, and each
// of the others at most 3 times its bare floor.
int main(int argc, char** argv) {
    return runBenchmarks(argc, argv,
                         {{"history first page: 100k stored / today's 1,000 only",
                           "BM_HistoryToday", "BM_HistoryToday_TodayOnlyStored", 1.5},
                          {"history first page / bare read + payload parse", "BM_HistoryToday",
                           "BM_HistoryToday_Floor", 3.0},
                          {"place order (5 lines) / bare writes in one transaction",
                           "BM_PlaceOrder", "BM_PlaceOrder_Floor", 3.0},
                          {"place order (5 lines) / bare writes + payload encoding",
                           "BM_PlaceOrder", "BM_PlaceOrder_FloorWithPayloadEncoding", 3.0}});
}
