// Shared by the local database benchmarks: a restaurant's database with years of order history,
// bare-SQLite floors, and a reporter that prints each measurement beside its floor.
#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/local_db/offline_desktop_database.h"
#include "core/utils/iso_date_time.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "platform/sql/sql_database.h"

namespace bench_support {

template <typename T> T await(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<void> task) {
    QCoro::waitFor(std::move(task));
}

// Runs the event loop for `ms`, waiting for events as the program does (never spinning).
inline void runEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds; false if it does not within `timeoutMs`.
template <typename Done> bool waitUntil(Done done, int timeoutMs = 120000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        runEventLoop(1);
    }
    return true;
}

// A database in its own folder, as a restaurant's program left it: 10 categories, a 200-item menu
// (one item in four comes in two sizes, one in five has two add-ons), 30 tables, one 5 % tax, and
// orders of one to three lines, written as the program writes them (about 1.5 KB of payload
// each). `oldOrders` are spread over the `oldSpanDays` days before today, `recentOrders` over
// today (local time). Most orders are completed and paid, one in twenty cancelled; `openOrders`
// of today's are open (on tables T1, T2, ...); one order in ten names a guest with a phone, and
// one regular guest ("9900123456") comes back every 5,000 orders. The program creates the file
// at its first version, upgrades and indexes it when it opens it again, as it does a profile an
// older release wrote, and SQLite gathers no statistics, as in the program.
struct BenchDatabase {
    QTemporaryDir dir;
    std::shared_ptr<OfflineDesktopDatabase> holder;
    std::shared_ptr<OfflineDesktopLocalRepository> repository;
    QList<MenuItem> menu;

    // Where the file is: the holder's folder, or the profile the program opened it from.
    QString file;

    QString filePath() const { return file.isEmpty() ? holder->filePath() : file; }
};

// A line of `item` as the counter adds it: an item with sizes in its first size, one with
// add-ons with its first add-on.
inline CartItem cartLineOf(const MenuItem& item, int quantity) {
    CartItem line;
    line.menuItem = item;
    line.basePrice = item.price;
    if (!item.variations.isEmpty()) {
        line.variationId = item.variations.first().id;
        line.variationName = item.variations.first().name;
        line.basePrice = item.variations.first().price;
    }
    line.unitPrice = line.basePrice;
    if (!item.addons.isEmpty()) {
        const AddonItem& addon = item.addons.first();
        line.addons = {CartAddon{addon.id, addon.name, addon.price, 1}};
        line.unitPrice += addon.price;
    }
    line.quantity = quantity;
    line.lineId = buildLineId(item.id, line.addons, line.variationId);
    return line;
}

// A cart of `lines` lines, from the item at `first` on, every 37th item.
inline QList<CartItem> cartOf(const QList<MenuItem>& menu, int first, int lines = 5) {
    QList<CartItem> cart;
    for (int i = 0; i < lines; ++i) {
        cart << cartLineOf(menu.at((first + i * 37) % menu.size()), 1 + i % 3);
    }
    return cart;
}

inline void seedCatalogue(SqlExecutor& executor) {
    for (int c = 1; c <= 10; ++c) {
        executor.insert(
            QStringLiteral("categories"),
            {{"id", c}, {"name", QStringLiteral("Category %1").arg(c)}, {"sort_order", c}});
    }
    for (int i = 1; i <= 200; ++i) {
        const double price = 50 + (i * 7) % 400;
        const bool sizes = i % 4 == 0;
        const QString variations =
            sizes
                ? QStringLiteral(
                      R"([{"id":%1,"name":"Regular","price":%2,"is_available":true,"sort_order":0},)"
                      R"({"id":%3,"name":"Large","price":%4,"is_available":true,"sort_order":1}])")
                      .arg(i * 10)
                      .arg(price)
                      .arg(i * 10 + 1)
                      .arg(price + 40)
                : QStringLiteral("[]");
        const QString addons =
            i % 5 == 0
                ? QStringLiteral(
                      R"([{"id":%1,"name":"Extra cheese","price":30,"is_available":true,"pivot":{"price_override":30,"min_quantity":0,"max_quantity":3,"is_required":false,"default_quantity":0}},)"
                      R"({"id":%2,"name":"Dip","price":15,"is_available":true,"pivot":{"price_override":15,"min_quantity":0,"max_quantity":3,"is_required":false,"default_quantity":0}}])")
                      .arg(5000 + i * 2)
                      .arg(5001 + i * 2)
                : QStringLiteral("[]");
        executor.insert(QStringLiteral("menu_items"),
                        {{"id", i},
                         {"name", QStringLiteral("Menu item %1").arg(i)},
                         {"slug", QStringLiteral("menu-item-%1").arg(i)},
                         {"description", QStringLiteral("A dish of the house, number %1").arg(i)},
                         {"base_price", price},
                         {"category_id", 1 + i % 10},
                         {"has_variations", sizes ? 1 : 0},
                         {"variation_type_id", sizes ? QVariant(1) : QVariant()},
                         {"variations_json", variations},
                         {"addons_json", addons},
                         {"sort_order", i}});
    }
    for (int t = 1; t <= 30; ++t) {
        executor.insert(QStringLiteral("restaurant_tables"),
                        {{"table_number", QStringLiteral("T%1").arg(t)}});
    }
    executor.insert(QStringLiteral("taxes"), {{"name", "GST"}, {"rate", 5.0}});
}

inline constexpr auto kRegularGuestPhone = "9900123456";

// Back to the file an older release left: its first version, without what later ones add (the
// order indexes, the search texts and their triggers). The program's next open adds them again.
inline void backToFirstRelease(SqlExecutor& executor) {
    for (const SqlRow& row : executor.rawQuery(QStringLiteral(
             "SELECT type, name FROM sqlite_master WHERE (type = 'index' AND name LIKE "
             "'idx_local_orders_%') OR (type = 'trigger') OR name = 'local_order_search'"))) {
        executor.execute(QStringLiteral("DROP %1 IF EXISTS %2")
                             .arg(row.value(QStringLiteral("type")).toString().toUpper(),
                                  row.value(QStringLiteral("name")).toString()));
    }
    executor.execute(QStringLiteral("PRAGMA user_version = 1"));
}

// How buildDatabase's file is opened once written: again by the benchmark's own holder and
// repository, or left closed for a start of the program (programOpened).
enum class Reopen { byBenchmark, no };

inline std::unique_ptr<BenchDatabase> buildDatabase(int oldOrders, int recentOrders,
                                                    int openOrders = 9, int oldSpanDays = 364,
                                                    Reopen reopen = Reopen::byBenchmark) {
    auto bench = std::make_unique<BenchDatabase>();
    bench->holder = std::make_shared<OfflineDesktopDatabase>(bench->dir.path());
    bench->repository = std::make_shared<OfflineDesktopLocalRepository>(bench->holder);
    auto db = await(bench->holder->open());
    await(db->transaction([](SqlExecutor& executor) { seedCatalogue(executor); }));
    bench->menu = await(bench->repository->getMenuItems());

    const QList<MenuItem> menu = bench->menu;
    const QDate today = QDate::currentDate();
    auto writing = db->transaction([menu, today, oldOrders, recentOrders, openOrders,
                                    oldSpanDays](SqlExecutor& executor) {
        QRandomGenerator random(42);
        const QStringList methods{"Cash", "Card", "UPI", "Credit Card", "PhonePe"};
        const QStringList types{"Dine-in", "Dine-in", "Takeaway", "Delivery"};
        const int total = oldOrders + recentOrders;
        // Written in the order they were taken, as a restaurant writes them: ids follow time.
        QList<QDateTime> times;
        times.reserve(total);
        for (int n = 0; n < total; ++n) {
            const QDate day =
                n >= oldOrders ? today : today.addDays(-1 - random.bounded(oldSpanDays));
            times << QDateTime(day, QTime(0, 0).addSecs(random.bounded(86400)));
        }
        std::sort(times.begin(), times.end());
        for (int n = 0; n < total; ++n) {
            const QList<CartItem> lines = cartOf(menu, random.bounded(200), 1 + random.bounded(3));
            OrderData order;
            order.id = n + 1;
            order.localUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            order.isOffline = true;
            order.tableNumber = QStringLiteral("T%1").arg(1 + random.bounded(30));
            const int open = n - (total - openOrders);
            order.status = open >= 0 ? QStringList{"Pending", "Preparing", "Served"}.at(open % 3)
                           : random.bounded(20) == 0 ? QStringLiteral("Cancelled")
                                                     : QStringLiteral("Completed");
            if (open >= 0) {
                order.tableNumber = QStringLiteral("T%1").arg(open + 1);
            }
            if (n % 5000 == 17) {
                order.guestName = QStringLiteral("Meera Iyer");
                order.guestPhone = QString::fromLatin1(kRegularGuestPhone);
            } else if (random.bounded(10) == 0) {
                order.guestName = QStringLiteral("Guest %1").arg(n);
                order.guestPhone =
                    QStringLiteral("98%1").arg(random.bounded(100000000), 8, 10, QLatin1Char('0'));
            }
            order.paymentStatus =
                order.status == u"Completed" ? QStringLiteral("Paid") : QStringLiteral("Unpaid");
            if (order.status == u"Completed") {
                order.offlinePaymentMethod = methods.at(random.bounded(methods.size()));
            }
            order.orderType = types.at(random.bounded(types.size()));
            order.subtotal = cartValue(lines);
            order.taxAmount = order.subtotal * 0.05;
            order.totalPrice = order.subtotal + order.taxAmount;
            order.createdAt = times.at(n);
            for (int i = 0; i < lines.size(); ++i) {
                order.items << OfflineDesktopLocalRepository::_orderItemFromCart(lines.at(i), i);
            }
            executor.insert(
                QStringLiteral("local_orders"),
                {{"id", order.id},
                 {"local_uuid", *order.localUuid},
                 {"table_number", *order.tableNumber},
                 {"status", order.status},
                 {"payment_status", *order.paymentStatus},
                 {"total_price", order.totalPrice},
                 {"subtotal", order.subtotal},
                 {"tax_amount", order.taxAmount},
                 {"order_type", *order.orderType},
                 {"guest_name", order.guestName ? QVariant(*order.guestName) : QVariant()},
                 {"guest_phone", order.guestPhone ? QVariant(*order.guestPhone) : QVariant()},
                 {"created_at", toIsoUtcString(order.createdAt)},
                 {"is_offline", 1},
                 {"payload_json",
                  QString::fromUtf8(
                      QJsonDocument(order.toJson()).toJson(QJsonDocument::Compact))}});
        }
    });
    await(std::move(writing));
    await(db->transaction(&backToFirstRelease));
    await(bench->holder->close());
    if (reopen == Reopen::byBenchmark) {
        await(bench->holder->open());
    }
    return bench;
}

// A plain connection on the calling thread, for the floors.
class BareConnection {
public:
    explicit BareConnection(const QString& path)
        : _name(QStringLiteral("bench_bare_%1").arg(quintptr(this))) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    ~BareConnection() { QSqlDatabase::removeDatabase(_name); }
    QSqlDatabase db() const { return QSqlDatabase::database(_name, false); }

private:
    QString _name;
};

// The UTC text bounds of a span of local days, as created_at stores them.
inline std::pair<QString, QString> utcBounds(const QDate& first, const QDate& last) {
    return {toIsoUtcString(QDateTime(first, QTime(0, 0))),
            toIsoUtcString(QDateTime(last.addDays(1), QTime(0, 0)))};
}

// Floor of every date-range read: one statement for the range's rows, each payload parsed.
inline int readAndParsePayloads(const QSqlDatabase& db, const QDate& first, const QDate& last) {
    const auto [from, to] = utcBounds(first, last);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT payload_json FROM local_orders WHERE created_at >= ? AND created_at < ?"));
    query.addBindValue(from);
    query.addBindValue(to);
    query.exec();
    int parsed = 0;
    while (query.next()) {
        const QJsonDocument document = QJsonDocument::fromJson(query.value(0).toString().toUtf8());
        parsed += document.isObject() ? 1 : 0;
    }
    return parsed;
}

// Prints the console report, then each named ratio with its limit.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string label;
        std::string measured;
        std::string floor;
        double limit;
    };

    // A measurement that must stay under an absolute time.
    struct Limit {
        std::string label;
        std::string measured;
        double seconds;
    };

    // A counter of a measurement that must stay under `maximum`.
    struct CounterLimit {
        std::string label;
        std::string measured;
        std::string counter;
        double maximum;
    };

    RatioReporter(std::vector<Ratio> ratios, std::vector<Limit> limits,
                  std::vector<CounterLimit> counterLimits = {})
        : _ratios(std::move(ratios))
        , _limits(std::move(limits))
        , _counterLimits(std::move(counterLimits)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the median stands for the benchmark (the machine is shared).
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !_fromMedian.count(name))) {
                _times[name] = run.GetAdjustedRealTime();
                _seconds[name] =
                    run.real_accumulated_time / double(std::max<int64_t>(run.iterations, 1));
                for (const auto& [counter, value] : run.counters) {
                    _counters[name][counter] = value.value;
                }
            }
            if (median) {
                _fromMedian.insert(name);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Limit& limit : _limits) {
            const auto seconds = _seconds.find(limit.measured);
            if (seconds != _seconds.end()) {
                std::printf("%-58s %7.3fs %5.1fs %s\n", limit.label.c_str(), seconds->second,
                            limit.seconds, seconds->second <= limit.seconds ? "ok" : "OVER");
            }
        }
        for (const CounterLimit& limit : _counterLimits) {
            const auto counters = _counters.find(limit.measured);
            if (counters == _counters.end() || !counters->second.count(limit.counter)) {
                continue;
            }
            const double value = counters->second.at(limit.counter);
            std::printf("%-58s %8.2f %6.1f %s\n", limit.label.c_str(), value, limit.maximum,
                        value <= limit.maximum ? "ok" : "OVER");
        }
        if (_ratios.empty()) {
            return;
        }
        std::printf("\n%-58s %8s %6s\n", "ratio", "measured", "limit");
        for (const Ratio& ratio : _ratios) {
            const auto measured = _times.find(ratio.measured);
            const auto floor = _times.find(ratio.floor);
            if (measured == _times.end() || floor == _times.end() || floor->second <= 0) {
                continue;
            }
            const double value = measured->second / floor->second;
            std::printf("%-58s %8.2f %6.1f %s\n", ratio.label.c_str(), value, ratio.limit,
                        value <= ratio.limit ? "ok" : "OVER");
        }
    }

private:
    std::vector<Ratio> _ratios;
    std::vector<Limit> _limits;
    std::vector<CounterLimit> _counterLimits;
    std::map<std::string, double> _times;
    std::map<std::string, std::map<std::string, double>> _counters;
    std::map<std::string, double> _seconds;
    std::set<std::string> _fromMedian;
};

// `Application` is QApplication where the benchmarks show widgets.
template <typename Application = QCoreApplication>
int runBenchmarks(int argc, char** argv, std::vector<RatioReporter::Ratio> ratios,
                  std::vector<RatioReporter::Limit> limits = {},
                  std::vector<RatioReporter::CounterLimit> counterLimits = {},
                  const std::function<void()>& prepare = {}) {
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // What every measurement reads (the databases) is made before the first one.
    if (prepare) {
        prepare();
    }
    RatioReporter reporter(std::move(ratios), std::move(limits), std::move(counterLimits));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench_support
