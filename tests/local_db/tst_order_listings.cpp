// The order history's listings against the way they were read before (every row read, mapped
// and filtered in memory), on a random history full of awkward values, and the indexes they use.
#include "features/offline_desktop/data/local_order_listing.h"
#include "features/offline_desktop/data/local_order_rows.h"
#include "features/offline_desktop/data/local_value_readers.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/offline_desktop/data/parsed_order_cache.h"
#include "local_db/local_db_fixture.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUuid>

#include <ctime>

using namespace offline_local;

namespace {

// Central European time: the history spans the night the clocks go forward.
const bool kTimeZoneSet = [] {
    // This runs during static initialization, before the test main starts. tzset makes the C
    // runtime pick up the new TZ at once, so later local-time conversions use it.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    return true;
}();

// ---- The listing as it was: every row read, then filtered, searched and paged in memory ----

std::optional<QDate> oracleDateOnly(const std::optional<QString>& text) {
    // Absent, blank or unparsable text gives no bound; otherwise the parsed date-time's date is
    // used. So a pair like {"nonsense", X} filters exactly like {nullopt, X}.
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const auto parsed = parseIsoDateTime(trimmed);
    if (!parsed) {
        return std::nullopt;
    }
    return parsed->date();
}

// Joins the normalized display id, table, guest, phone and every line name with single spaces,
// then looks for the search as a substring. A search can therefore run across a field boundary,
// for example the end of the display id, a space and the start of the table number.
bool oracleSearch(const OrderData& order, const QString& search) {
    QStringList parts{_normalizeText(order.displayId()), _normalizeText(orNull(order.tableNumber)),
                      _normalizeText(orNull(order.guestName)),
                      _normalizeText(orNull(order.guestPhone))};
    for (const OrderItemData& item : order.items) {
        parts << _normalizeText(item.name);
    }
    return parts.join(u' ').contains(search);
}

// The reference listing. It reads every row newest first, filters on date, status and payment
// status using column values only, and parses the payload only where the search or the page needs
// it. It then counts and pages in memory, and the repository's SQL listing must match it exactly.
LocalOrderPage oracleGetOrders(LocalDbFixture& f, const LocalOrderQuery& query) {
    const std::optional<QDate> from = oracleDateOnly(query.dateFrom);
    const std::optional<QDate> to = oracleDateOnly(query.dateTo);
    // Both bounds are inclusive, and a missing bound leaves that side open.
    const auto inRange = [&](const QDate& date) {
        return (!from || date >= *from) && (!to || date <= *to);
    };
    // Every row, its date as the order reads it: a time that cannot be read is the current one.
    const SqlRows rows = f.rows(
        QStringLiteral("SELECT * FROM local_orders ORDER BY datetime(created_at) DESC, id DESC"));
    // The search goes through the same _normalizeText as each field of the order, so both sides
    // are compared in the form that function produces.
    const QString search = _normalizeText(orNull(query.search));

    // In SQLite a NULL sorts below every value. So rows whose created_at makes datetime() return
    // NULL come last in the DESC order above, ordered among themselves by id descending.
    QList<qsizetype> matching;
    QList<OrderData> searched;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // _orderFromColumns reads only the columns. Its createdAt decides the date range, so a row
        // with an unreadable time is filtered by the time the reader substitutes for it.
        const OrderData columns = OfflineDesktopLocalRepository::_orderFromColumns(rows.at(i));
        if (!inRange(columns.createdAt.date()) ||
            !_matchesCsvFilter(columns.status, query.status) ||
            !_matchesCsvFilter(columns.paymentStatus.value_or(QString()), query.paymentStatus)) {
            continue;
        }
        // Without a search, only the row's index is kept, and payloads are parsed later for the
        // requested page alone.
        if (search.isEmpty()) {
            matching << i;
            continue;
        }
        // _orderFromRow gives nullopt for a payload it cannot read. Such an order can never match
        // a search and is not counted in a searched total.
        std::optional<OrderData> order = OfflineDesktopLocalRepository::_orderFromRow(rows.at(i));
        if (order && oracleSearch(*order, search)) {
            searched << std::move(*order);
        }
    }
    constexpr int pageSize = OfflineDesktopLocalRepository::kOrdersPageSize;
    LocalOrderPage page;
    // Without a search, the total counts every row that passed the filters, even rows whose
    // payload later fails to parse. A page can therefore hold fewer orders than pageSize while the
    // total still counts them.
    page.total = int(search.isEmpty() ? matching.size() : searched.size());
    // This is a ceiling division that never goes below 1. With a page size of 20, a total of 40
    // gives 39/20 + 1 = 2 pages, 41 gives 3, and 0 gives 1.
    page.lastPage = page.total == 0 ? 1 : (page.total - 1) / pageSize + 1;
    // Page 0 or a negative page is read as page 1. A page past the end, such as 17, gives a start
    // beyond the rows and an empty list, but the same total.
    const qsizetype start = qsizetype(std::max(query.page, 1) - 1) * pageSize;
    if (!search.isEmpty()) {
        // A start past the searched orders leaves page.orders empty, while total and lastPage are
        // still filled in.
        if (start < searched.size()) {
            page.orders = searched.mid(start, pageSize);
        }
        return page;
    }
    // Walks only the page's window of matching rows. A row whose payload fails to parse is skipped
    // here and not replaced by the next one.
    for (qsizetype i = start; i < matching.size() && i < start + pageSize; ++i) {
        if (std::optional<OrderData> order =
                OfflineDesktopLocalRepository::_orderFromRow(rows.at(matching.at(i)))) {
            page.orders << std::move(*order);
        }
    }
    return page;
}

// ---- A random history ----

template <typename T> const T& pick(QRandomGenerator& random, const QList<T>& values) {
    // Uniform choice; `values` must not be empty.
    return values.at(random.bounded(int(values.size())));
}

// Returns nothing for roughly absentPercent of calls. bounded(100) gives 0 to 99, so 15 leaves the
// value out for 15 of the 100 outcomes.
std::optional<QString> maybe(QRandomGenerator& random, const QStringList& values,
                             int absentPercent) {
    if (int(random.bounded(100)) < absentPercent) {
        return std::nullopt;
    }
    return pick(random, values);
}

// Orders with statuses, payment statuses, times and texts of every kind a listing must cope
// with: any case, spaces at the ends, letters beyond ASCII, LIKE's wildcards, quotes, times in
// other forms or no time at all, payloads that cannot be read, orders made online.
void fillRandomHistory(LocalDbFixture& f, int count, quint32 seed) {
    // With the same seed, the statuses, times, texts and payload damage repeat from run to run.
    // The uuids do not, because they come from QUuid rather than from this generator.
    QRandomGenerator random(seed);
    // "Completed" appears four times in twenty entries, so it is drawn about a fifth of the time,
    // beside its variants with other case and spacing.
    const QStringList statuses{"Pending",      "pending",    "PENDING",   "Preparing",
                               "Served",       "served",     "Completed", "Completed",
                               "Completed",    "Cancelled",  "Done",      "",
                               "Completed ",   " Served",    "\tPending", "Servéd",
                               "PEND\u0130NG", "Pre paring", "completed", "Completed"};
    const QStringList payments{"Paid",    "paid", "Unpaid",      "UNPAID", " Paid",
                               "Partial", "",     "\u00dcnpaid", "Paid",   "Unpaid"};
    const QStringList tables{"T1", "T2", "T3", "T5", "T12", "t1", " T1 ", "Patio 2", "T15", "K1"};
    const QStringList guests{"Ravi",    "Meera K",    "\u0130lker", "Kelvin \u212a", "Zoë",
                             "O'Brien", "Chef \"Q\"", "Tikka_Fan",  "Ravi Kumar"};
    const QStringList phones{"+91 98450 12345", "98450", "555_0100", "100%", "  7781  "};
    const QStringList lineNames{
        "Tea",      "Masala Dosa",        "\u0130skender", "Café Crème",        "Sub_Item",
        "100% Veg", "Chef's \"Special\"", "Back\\slash",   "Kelvin\u212a stew", "Paneer Tikka",
        "TEA",      "  Lassi  "};
    // The starting point is a local time. Adding up to four days of seconds spans the night the
    // clocks change under the TZ set above.
    const QDateTime first(QDate(2024, 3, 29), QTime(0, 0));
    // Every created_at written so far is kept here, so a later order can reuse one exactly and two
    // rows share a time that only the id breaks.
    QList<QString> times;

    auto writing = [&](SqlExecutor& executor) {
        for (int n = 1; n <= count; ++n) {
            OrderData order;
            order.id = n;
            order.localUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            // About nine orders in ten are offline; the rest are stored with is_offline 0.
            order.isOffline = random.bounded(10) != 0;
            order.status = pick(random, statuses);
            order.paymentStatus = maybe(random, payments, 15);
            order.tableNumber = maybe(random, tables, 15);
            order.guestName = maybe(random, guests, 60);
            order.guestPhone = maybe(random, phones, 70);
            order.orderType = QStringLiteral("Dine-in");
            order.totalPrice = random.bounded(1000);
            // A whole number of seconds within four days, plus 0 to 999 milliseconds, so the times
            // carry fractional seconds.
            order.createdAt =
                first.addMSecs(qint64(random.bounded(4 * 24 * 3600)) * 1000 + random.bounded(1000));
            // Zero to three lines, so some orders have no items at all and contribute no names to
            // a search.
            const int lines = random.bounded(4);
            for (int i = 0; i < lines; ++i) {
                OrderItemData item;
                item.id = i + 1;
                item.menuItemId = 10 + i;
                item.name = pick(random, lineNames);
                item.menuItem = testMenuItem(item.menuItemId, item.name, 50);
                item.quantity = 1;
                item.price = 50;
                item.lineSubtotal = 50;
                order.items << item;
            }
            // Normally the time is written the way the program writes it. One order in twelve
            // reuses an earlier stored time, once there is one. Of the rest, one in twelve gets a
            // text from the list below that differs from that format or cannot be read.
            QString createdAt = toIsoUtcString(order.createdAt);
            if (!times.isEmpty() && random.bounded(12) == 0) {
                createdAt = pick(random, times); // another order of the same moment
            } else if (random.bounded(12) == 0) {
                createdAt = pick(random, QStringList{
                                             "2024-03-30T10:00:00Z",
                                             "2024-03-30T10:00:00.000+05:30",
                                             "2024-03-31 01:30:00",
                                             "2024-03-30T23:30:00",
                                             "garbage",
                                             "2024-02-30T10:00:00.000Z",
                                             "0999-01-01T00:00:00.000Z",
                                             "2024-03-31T24:00:00.000Z",
                                             "2024-03-30T10:00:00.1234Z",
                                             "",
                                         });
            }
            times << createdAt;
            // By default the payload is the order's own compact JSON, so its lines match what the
            // columns say.
            QString payload =
                QString::fromUtf8(QJsonDocument(order.toJson()).toJson(QJsonDocument::Compact));
            // Cases 0 to 4 each take one draw in sixteen, so about five payloads in sixteen differ
            // from the order's own JSON. Case 4 replaces the status key's value with a number and
            // moves the old value to a key the reader does not expect.
            switch (random.bounded(16)) {
            case 0:
                payload = QStringLiteral("{}");
                break;
            case 1:
                payload = QString();
                break;
            case 2:
                payload = QStringLiteral("{\"id\": 5, ");
                break;
            case 3:
                payload = QStringLiteral("{\"id\": \"x\"}");
                break;
            case 4: // JSON with its lines, that the order's reader refuses
                payload.replace(QStringLiteral("\"status\":"),
                                QStringLiteral("\"status\":5,\"was\":"));
                break;
            default:
                break;
            }
            // The columns always receive the order's real values, even when the payload was
            // replaced, so a row's columns and its payload can disagree.
            executor.insert(QStringLiteral("local_orders"),
                            {{"id", order.id},
                             {"local_uuid", *order.localUuid},
                             {"table_number", orNull(order.tableNumber)},
                             {"status", order.status},
                             {"payment_status", orNull(order.paymentStatus)},
                             {"total_price", order.totalPrice},
                             {"order_type", *order.orderType},
                             {"guest_name", orNull(order.guestName)},
                             {"guest_phone", orNull(order.guestPhone)},
                             {"created_at", createdAt},
                             {"is_offline", order.isOffline ? 1 : 0},
                             {"payload_json", payload}});
        }
    };
    // All inserts run in one transaction, so the history is written in a single commit.
    auto filling = f.db()->transaction(writing);
    runTask(std::move(filling));
}

// The ids in list order; comparing these lists checks both which orders are listed and their
// order.
QList<qint64> ids(const QList<OrderData>& orders) {
    QList<qint64> result;
    for (const OrderData& order : orders) {
        result << order.id;
    }
    return result;
}

// An order as compared: its JSON, but for the time of orders whose stored time is unreadable
// (they are read at the current time, which moves between two reads).
QJsonObject comparable(const OrderData& order) {
    QJsonObject json = order.toJson();
    json.remove(QStringLiteral("created_at"));
    return json;
}

// A one-line description of a query for failure messages. Values are quoted so leading and
// trailing spaces show, and "-" marks an absent filter.
QString describe(const LocalOrderQuery& query) {
    const auto text = [](const std::optional<QString>& value) {
        return value ? u'"' + *value + u'"' : QStringLiteral("-");
    };
    return QStringLiteral("status %1, payment %2, search %3, from %4, to %5, page %6")
        .arg(text(query.status), text(query.paymentStatus), text(query.search),
             text(query.dateFrom), text(query.dateTo))
        .arg(query.page);
}

// Runs the statement's SQL prefixed with EXPLAIN QUERY PLAN and its own bound arguments, and
// returns the detail text of each plan step.
QStringList planOf(LocalDbFixture& f, const SqlStatement& statement) {
    QStringList details;
    for (const SqlRow& row :
         f.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.args)) {
        details << row.value(QStringLiteral("detail")).toString();
    }
    return details;
}

} // namespace

class TestOrderListings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 500 random queries over filters, searches, date ranges and pages. Each query's total, last
    // page, ids in order, and every order's JSON apart from created_at must match the in-memory
    // reference.
    void everyListingReadsWhatTheWholeHistoryRead() {
        // The Orders page's first list: today's, where orders of an unreadable time stand.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        LocalDbFixture f;
        // 320 orders from a fixed seed, so every run lists the same history.
        fillRandomHistory(f, 320, 20240331);
        // The history holds rows that SQL alone would misjudge, and rows whose letters fold.
        QVERIFY(f.scalar(QStringLiteral("SELECT COUNT(*) FROM local_orders WHERE ") +
                         OfflineDesktopDatabase::kIrregularOrderCondition)
                    .toInt() > 20);
        // Both counts are lower bounds on what this seed produces. They guard that the history
        // still holds enough irregular rows and enough rows with those characters for the
        // comparison to test something.
        QVERIFY(f.scalar(QStringLiteral("SELECT COUNT(*) FROM local_orders WHERE "
                                        "instr(payload_json || COALESCE(guest_name, ''), "
                                        "char(304)) OR instr(payload_json || "
                                        "COALESCE(guest_name, ''), char(8490))"))
                    .toInt() > 10);

        // Status filters cover an absent filter, lists, another case, stray spaces and blanks
        // between commas, commas only, a letter beyond ASCII, and the empty string.
        // _matchesCsvFilter decides each of these in the reference.
        const QList<std::optional<QString>> statuses{
            std::nullopt, "Pending,Preparing,Served", "pending", "Completed", " pending , ,SERVED",
            ",,,",        "cancelled,done",           "servéd",  ""};
        const QList<std::optional<QString>> payments{std::nullopt, "paid",        "unpaid,",
                                                     "partial",    "\u00fcnpaid", " "};
        const QList<std::optional<QString>> searches{
            std::nullopt, "t1",          "T1",     "off-1",   "OFF-12", "-1",    "1",
            "ff",         "iskender",    "i",      "k",       "café",   "crème", "100%",
            "sub_item",   "\"special\"", "chef's", "patio 2", "98450",  "  ",    "a t",
            "é",          "back\\slash", "kelvin", "ravi",    "zoë",    "_",     "%",
            "  Lassi ",   "ilker",       "k1",     "off-",    "f-3",    "4 tea", "1 t1"};
        const QList<std::pair<std::optional<QString>, std::optional<QString>>> dates{
            {std::nullopt, std::nullopt},
            {"2024-03-30", "2024-03-30"},
            {"2024-03-29", "2024-03-31"},
            {"2024-03-31", std::nullopt},
            {std::nullopt, "2024-03-30"},
            {"nonsense", "2024-03-31"},
            {"2024-04-01", "2024-03-30"},
            {" 2024-03-30T23:30:00Z ", std::nullopt},
            {today, today},
            {"2024-03-30", today}};
        // Page 1 is listed twice so first pages are drawn more often. Page 0 must act as page 1,
        // and page 17 lies past the end of any listing here.
        const QList<int> pages{1, 1, 2, 0, 3, 17};

        QRandomGenerator random(7);
        int compared = 0;
        int nonEmpty = 0;
        // The queries come from their own seed (7), so the same 500 queries run on every run.
        for (int n = 0; n < 500; ++n) {
            LocalOrderQuery query;
            query.status = pick(random, statuses);
            query.paymentStatus = pick(random, payments);
            query.search = pick(random, searches);
            const auto& [from, to] = pick(random, dates);
            query.dateFrom = from;
            query.dateTo = to;
            query.page = pick(random, pages);

            const LocalOrderPage expected = oracleGetOrders(f, query);
            const LocalOrderPage actual = runTask(f.repository.getOrders(query));
            const QString what = describe(query);
            // Totals are compared first, with both numbers in the message, since a wrong total
            // usually explains the differences that follow.
            QVERIFY2(actual.total == expected.total,
                     qPrintable(what + QStringLiteral(": total %1, expected %2")
                                           .arg(actual.total)
                                           .arg(expected.total)));
            QVERIFY2(actual.lastPage == expected.lastPage, qPrintable(what));
            QVERIFY2(ids(actual.orders) == ids(expected.orders), qPrintable(what));
            for (qsizetype i = 0; i < actual.orders.size(); ++i) {
                QVERIFY2(comparable(actual.orders.at(i)) == comparable(expected.orders.at(i)),
                         qPrintable(what));
            }
            ++compared;
            nonEmpty += expected.orders.isEmpty() ? 0 : 1;
        }
        QCOMPARE(compared, 500);
        // More than 150 of the 500 pages must hold orders, so the comparison is not mostly between
        // two empty lists.
        QVERIFY(nonEmpty > 150);
    }

    // An order whose stored time cannot be read is read as made now, so it is today's in the
    // list, in a search for its number and in today's figures, as its detail says.
    void ordersOfAnUnreadableTimeAreTodays() {
        LocalDbFixture f;
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // An order placed through the repository is stored with the current time, so it belongs to
        // today.
        const OrderData placed = runTask(f.repository.createOrderFromCart(
            {testLine(1, QStringLiteral("Tea"), 1, 40)}, QStringLiteral("Takeaway"), {}));
        QList<qint64> unreadable;
        // An unreadable text and an empty one; insert returns each new row's id.
        for (const char* time : {"garbage", ""}) {
            unreadable << f.insert(QStringLiteral("local_orders"),
                                   {{"local_uuid", QUuid::createUuid().toString()},
                                    {"status", "Pending"},
                                    {"payment_status", "Unpaid"},
                                    {"total_price", 90},
                                    {"created_at", QString::fromLatin1(time)},
                                    {"payload_json", "{}"}});
        }
        const auto listed = [&](std::optional<QString> search) {
            LocalOrderQuery query;
            query.dateFrom = today;
            query.dateTo = today;
            query.search = std::move(search);
            return ids(runTask(f.repository.getOrders(query)).orders);
        };
        // After the orders of a readable time, the higher id first.
        const QList<qint64> todays{placed.id, unreadable.at(1), unreadable.at(0)};
        QCOMPARE(listed(std::nullopt), todays);
        for (const qint64 id : unreadable) {
            // A search for an order's display id finds exactly that order, even though its stored
            // time cannot be read.
            QCOMPARE(listed(QStringLiteral("OFF-%1").arg(id)), QList<qint64>{id});
            // The detail reads the unreadable time as now, which places the order on today's date
            // like the listing does.
            QCOMPARE(runTask(f.repository.getOrderDetail(id))->createdAt.date(),
                     QDate::currentDate());
        }
        // getAllOrders over today gives the same three orders in the same order as the listing.
        QCOMPARE(ids(runTask(f.repository.getAllOrders(today, today))), todays);
        // A range in the past holds none of them, so an unreadable time does not fall on every
        // day.
        QVERIFY(runTask(f.repository.getAllOrders(QStringLiteral("2020-01-01"),
                                                  QStringLiteral("2020-01-02")))
                    .isEmpty());
    }

    // A large order read again is read as it is stored now: a line renamed in the payload alone
    // (to a name of the same length) shows, and is found, at once, in the listing and the
    // detail alike.
    void aLargeOrderIsReadAsStoredEachTime() {
        LocalDbFixture f;
        QList<CartItem> lines;
        // 400 lines make the payload longer than kSmallestKept, the checked condition for
        // ParsedOrderCache to keep the parsed order.
        for (int i = 1; i <= 400; ++i) {
            lines << testLine(i, QStringLiteral("Dish %1").arg(i), 1, 100);
        }
        const OrderData placed =
            runTask(f.repository.createOrderFromCart(lines, QStringLiteral("Dine-in"), "T7"));
        QVERIFY(f.scalar(QStringLiteral("SELECT length(payload_json) FROM local_orders")).toInt() >
                ParsedOrderCache::kSmallestKept);
        // The first line's name in the first order of the first page, or an empty string when the
        // page holds no orders.
        const auto firstLine = [&](std::optional<QString> search) {
            const LocalOrderPage page = runTask(f.repository.getOrders({.search = search}));
            return page.orders.isEmpty() ? QString() : page.orders.first().items.first().name;
        };
        for (int round = 0; round < 2; ++round) { // the second round reads what the first kept
            QCOMPARE(firstLine(std::nullopt), QStringLiteral("Dish 1"));
            QCOMPARE(firstLine(QStringLiteral("t7")), QStringLiteral("Dish 1"));
            QCOMPARE(runTask(f.repository.getOrderDetail(placed.id))->items.size(), 400);
        }
        // The quotes limit the change to the exact name "Dish 1", leaving names like "Dish 10"
        // alone. The same length means only the text itself, not its size, tells the new payload
        // from the one already kept.
        runTask(f.db()->rawUpdate(
            QStringLiteral("UPDATE local_orders SET payload_json = replace(payload_json, ?, ?)"),
            {QStringLiteral("\"Dish 1\""), QStringLiteral("\"Dosa 1\"")})); // the same length
        QCOMPARE(firstLine(std::nullopt), QStringLiteral("Dosa 1"));
        QCOMPARE(firstLine(QStringLiteral("t7")), QStringLiteral("Dosa 1"));
        QCOMPARE(firstLine(QStringLiteral("dosa 1")), QStringLiteral("Dosa 1")); // in a line only
        // The detail must show the renamed line as well, not the one parsed before the update.
        QCOMPARE(runTask(f.repository.getOrderDetail(placed.id))->items.first().name,
                 QStringLiteral("Dosa 1"));
    }

    // The cache holds a bounded number of orders and of bytes: the oldest goes first, and an
    // order larger than the whole budget is never kept.
    void theParsedOrderCacheStaysBounded() {
        // Keys are payload texts. Each test payload is `size` copies of one letter, so the letter
        // and the length together pick a distinct text.
        ParsedOrderCache cache;
        const auto payload = [](char c, qsizetype size) { return QByteArray(size, c); };
        const auto order = [](qint64 id) {
            OrderData o;
            o.id = id;
            return o;
        };
        const qsizetype small = ParsedOrderCache::kSmallestKept;
        // After a, b and then c are kept, a is gone even though it was just found. So eviction
        // follows the order of keeping, and a find does not protect an entry.
        cache.keep(payload('a', small), order(1));
        cache.keep(payload('b', small), order(2));
        QCOMPARE(cache.find(payload('a', small))->id, 1);
        cache.keep(payload('c', small), order(3));
        QVERIFY(!cache.find(payload('a', small)));
        QCOMPARE(cache.find(payload('b', small))->id, 2);
        QCOMPARE(cache.find(payload('c', small))->id, 3);
        // A lookup compares the whole text: c's letter at one byte more is another payload and
        // misses.
        QVERIFY(!cache.find(payload('c', small + 1))); // another text, even a longer one
        // Two thirds of the budget each: the newer pushes the older out.
        const qsizetype large = ParsedOrderCache::kBudget * 2 / 3;
        cache.keep(payload('d', large), order(4));
        cache.keep(payload('e', large), order(5));
        QVERIFY(!cache.find(payload('d', large)));
        QCOMPARE(cache.find(payload('e', large))->id, 5);
        QVERIFY(!cache.find(payload('c', small))); // within the count, beyond the budget
        // A payload over the whole budget is refused even though evicting everything else would
        // leave room.
        cache.keep(payload('f', ParsedOrderCache::kBudget + 1), order(6));
        QVERIFY(!cache.find(payload('f', ParsedOrderCache::kBudget + 1)));
    }

    // Each row gives a listing's filters and the index that must appear in its query plan. An
    // empty cell means that filter is absent, and the date cell serves as both bounds.
    void listingsReadTheirIndexes_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("paymentStatus");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("index");
        // The table screen's lookup of a table's order and the list of open orders.
        QTest::newRow("active order of a table") << "Pending,Preparing,Served"
                                                 << ""
                                                 << "T5"
                                                 << ""
                                                 << "idx_local_orders_active_table";
        QTest::newRow("open orders") << "Pending,Preparing,Served"
                                     << ""
                                     << ""
                                     << ""
                                     << "idx_local_orders_active_table";
        // A single open status in another case still reaches the active-table partial index.
        QTest::newRow("one open status") << "served"
                                         << ""
                                         << ""
                                         << ""
                                         << "idx_local_orders_active_table";
        // With no filters the first page is read in history order through
        // idx_local_orders_history.
        QTest::newRow("first page") << ""
                                    << ""
                                    << ""
                                    << ""
                                    << "idx_local_orders_history";
        QTest::newRow("a day") << ""
                               << ""
                               << ""
                               << "2024-03-30"
                               << "idx_local_orders_history";
        // A status outside the open ones uses the status index instead of the partial one.
        QTest::newRow("a status") << "Completed"
                                  << ""
                                  << ""
                                  << ""
                                  << "idx_local_orders_status";
        // A payment status given in lower case must still use the payment index.
        QTest::newRow("a payment status") << ""
                                          << "unpaid"
                                          << ""
                                          << ""
                                          << "idx_local_orders_payment";
    }
    void listingsReadTheirIndexes() {
        QFETCH(QString, status);
        QFETCH(QString, paymentStatus);
        QFETCH(QString, search);
        QFETCH(QString, date);
        QFETCH(QString, index);
        LocalDbFixture f;
        // A 60-order history from seed 5; only the plan is checked here, not the rows.
        fillRandomHistory(f, 60, 5);
        const auto given = [](const QString& text) {
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        };
        // The listing's own selection statement is planned, with the same SQL and arguments the
        // repository runs.
        const LocalOrderListing listing({.status = given(status),
                                         .paymentStatus = given(paymentStatus),
                                         .search = given(search),
                                         .dateFrom = given(date),
                                         .dateTo = given(date)});
        const QStringList plan = planOf(f, listing.selectionStatement());
        // SQLite writes "USING COVERING INDEX" when the index alone answers the query, so either
        // wording is accepted.
        QVERIFY2(plan.join(u'\n').contains(QStringLiteral("USING INDEX ") + index) ||
                     plan.join(u'\n').contains(QStringLiteral("USING COVERING INDEX ") + index),
                 qPrintable(plan.join(u'\n')));
        // The rows SQL might misjudge are found through their own index.
        const QStringList irregular =
            planOf(f, {QStringLiteral("SELECT * FROM local_orders WHERE ") +
                           OfflineDesktopDatabase::kIrregularOrderCondition,
                       {}});
        // Irregular rows are found through their own index, so the listing can reach them without
        // scanning the table.
        QVERIFY2(irregular.join(u'\n').contains(QStringLiteral("idx_local_orders_irregular")),
                 qPrintable(irregular.join(u'\n')));
    }

    // The search texts follow every write, whoever makes it, and a file written without them
    // gets them when it opens; a search through every date reads them, not the orders.
    void searchTextsFollowEveryWrite() {
        LocalDbFixture f;
        const auto found = [&](const char* search) {
            return ids(
                runTask(f.repository.getOrders({.search = QString::fromUtf8(search)})).orders);
        };
        const OrderData tea = runTask(f.repository.createOrderFromCart(
            {testLine(1, QStringLiteral("Masala Tea"), 1, 40)}, QStringLiteral("Takeaway"), {}));
        const OrderData dosa = runTask(f.repository.createOrderFromCart(
            {testLine(2, QStringLiteral("Dosa"), 2, 90)}, QStringLiteral("Dine-in"), "T4"));
        // The text written when the order was placed already holds the line name, so the search
        // finds the order at once.
        QCOMPARE(found("masala"), QList<qint64>{tea.id});

        // Another tool renames a line, names a guest and removes an order.
        runTask(f.db()->rawUpdate(
            QStringLiteral("UPDATE local_orders SET payload_json = replace(payload_json, "
                           "'Masala Tea', 'Ginger Tea') WHERE id = ?"),
            {tea.id}));
        runTask(f.db()->rawUpdate(
            QStringLiteral("UPDATE local_orders SET guest_name = 'Meera' WHERE id = ?"),
            {dosa.id}));
        // The raw UPDATE bypasses the repository, yet the text no longer holds the old name, so a
        // trigger on local_orders rewrote it.
        QVERIFY(found("masala").isEmpty());
        QCOMPARE(found("ginger tea"), QList<qint64>{tea.id});
        // The table number and guest name sit next to each other in the text, separated by one
        // space, so "t4 meera" matches across the two fields.
        QCOMPARE(found("t4 meera"), QList<qint64>{dosa.id});
        runTask(
            f.db()->rawDelete(QStringLiteral("DELETE FROM local_orders WHERE id = ?"), {dosa.id}));
        // The raw DELETE removes the order's text too, which leaves only tea's row.
        QVERIFY(found("meera").isEmpty());
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM local_order_search")).toInt(), 1);

        // An older file: no texts, no triggers.
        runTask(f.db()->execute(QStringLiteral("DROP TABLE local_order_search")));
        // All three text triggers are dropped, so the insert below gets no text row.
        for (const char* trigger : {"insert", "update", "delete"}) {
            runTask(f.db()->execute(
                QStringLiteral("DROP TRIGGER local_orders_search_%1").arg(QLatin1String(trigger))));
        }
        f.insert(QStringLiteral("local_orders"), {{"local_uuid", "old"},
                                                  {"status", "Completed"},
                                                  {"guest_name", "Ravi"},
                                                  {"created_at", "2024-03-30T10:00:00.000Z"},
                                                  {"payload_json", "{}"}});
        // The close makes the next repository call reopen the file. That open recreates the text
        // table and its triggers and writes texts for the orders already there, including Ravi's.
        runTask(f.holder->close());
        QCOMPARE(found("ginger"), QList<qint64>{tea.id});
        QCOMPARE(found("ravi").size(), 1);

        // The plan for a search over every date must read the texts (it must hold "SCAN s") and
        // must never name local_orders.
        QStringList plan;
        const LocalOrderListing listing({.search = QStringLiteral("tea")});
        for (const QString& line : planOf(f, listing.selectionStatement())) {
            plan << line;
        }
        QVERIFY2(plan.join(u'\n').contains(QStringLiteral("SCAN s")), qPrintable(plan.join(u'\n')));
        QVERIFY2(!plan.join(u'\n').contains(QStringLiteral("local_orders")),
                 qPrintable(plan.join(u'\n')));
    }

    // A file an earlier release opened keeps that release's triggers; one of them wrote each
    // text by looking every line up in the whole payload, which made a large order slow to
    // write. The next open makes each trigger as this release does, without writing the texts
    // again, and the open of a file in step leaves its schema as it is.
    void anEarlierReleasesTriggersAreMadeAgain() {
        // Every trigger's name and full CREATE text, sorted by name, so two files compare trigger
        // for trigger and word for word.
        const auto triggers = [](LocalDbFixture& f) {
            QStringList made;
            for (const SqlRow& row : f.rows(QStringLiteral(
                     "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name"))) {
                made << row.value(QStringLiteral("name")).toString() + QStringLiteral(": ") +
                            row.value(QStringLiteral("sql")).toString();
            }
            return made;
        };
        LocalDbFixture fresh;
        const QStringList current = triggers(fresh);
        // Six triggers, by the names the tests drop: local_orders_search_ insert, update and
        // delete, and local_order_search_trigram_ insert, update and delete.
        QCOMPARE(current.size(), 6);

        LocalDbFixture f;
        const OrderData tea = runTask(f.repository.createOrderFromCart(
            {testLine(1, QStringLiteral("Masala Tea"), 1, 40)}, QStringLiteral("Takeaway"), {}));
        runTask(f.db()->execute(QStringLiteral("DROP TRIGGER local_orders_search_update")));
        runTask(f.db()->execute(QStringLiteral(
            "CREATE TRIGGER local_orders_search_update AFTER UPDATE ON local_orders BEGIN UPDATE "
            "local_order_search SET search_text = 'stale' WHERE order_id = new.id; END")));
        // A mark that writing the texts again would wipe.
        runTask(f.db()->rawUpdate(QStringLiteral("UPDATE local_order_search SET search_text = "
                                                 "search_text || ' kept' WHERE order_id = ?"),
                                  {tea.id}));
        // The reopen happens on the fixture's next call.
        runTask(f.holder->close());
        // After reopening, the triggers match a fresh file's exactly, so the replaced trigger was
        // rebuilt.
        QCOMPARE(triggers(f), current);
        const auto text = [&] {
            return f
                .scalar(QStringLiteral("SELECT search_text FROM local_order_search WHERE "
                                       "order_id = ?"),
                        {tea.id})
                .toString();
        };
        // The " kept" mark survives, so remaking the triggers did not rewrite the stored texts.
        QVERIFY(text().endsWith(QStringLiteral(" kept")));
        // schema_version changes with every schema change, so an unchanged value shows that
        // reopening an up-to-date file changed nothing.
        const qint64 schema = f.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
        runTask(f.holder->close());
        QCOMPARE(f.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong(), schema);

        QVERIFY(runTask(f.repository.updateOrderStatus(tea.id, QStringLiteral("Preparing"))));
        // The text is "off-<id>", then three spaces for the empty table, guest and phone, then "
        // masala tea" for the line: four spaces in all. It was rewritten by the rebuilt update
        // trigger when the status changed.
        QCOMPARE(text(), QStringLiteral("off-%1    masala tea").arg(tea.id));
        QCOMPARE(ids(runTask(f.repository.getOrders({.search = QStringLiteral("masala")})).orders),
                 QList<qint64>{tea.id});
    }

    // A payload another tool wrote with a byte-order mark in front is read by its search text as
    // the program reads it: the text holds its lines and is judged exact. A file whose earlier
    // triggers left those lines out has that text made again when it opens.
    void aPayloadAfterAByteOrderMarkIsSearchedByItsLines() {
        LocalDbFixture f;
        const OrderData tea = runTask(f.repository.createOrderFromCart(
            {testLine(1, QStringLiteral("Masala Tea"), 1, 40)}, QStringLiteral("Takeaway"), {}));
        const auto searchRow = [&] {
            return f.rows(QStringLiteral("SELECT search_text, exact FROM local_order_search WHERE "
                                         "order_id = ?"),
                          {tea.id});
        };
        const auto found = [&] {
            return ids(
                runTask(f.repository.getOrders({.search = QStringLiteral("masala")})).orders);
        };
        // The expected text row holds the head and the line name, with exact 1.
        const SqlRows exact{
            {{"search_text", QStringLiteral("off-%1    masala tea").arg(tea.id)}, {"exact", 1}}};
        // Adds the mark in front of the stored payload through a raw UPDATE, so the update trigger
        // reads the payload with the mark in place.
        runTask(f.db()->rawUpdate(
            QStringLiteral("UPDATE local_orders SET payload_json = char(65279) || payload_json "
                           "WHERE id = ?"),
            {tea.id}));
        runTask(f.holder->close());
        QCOMPARE(found(), QList<qint64>{tea.id});
        // The text still holds the line name and is judged exact, because the payload's JSON is
        // read past the leading mark.
        QCOMPARE(searchRow(), exact);

        // The text an earlier release made and judged.
        runTask(f.db()->execute(QStringLiteral("DROP TRIGGER local_orders_search_update")));
        // An update trigger that does nothing, so the text written next is not replaced before the
        // reopen.
        runTask(f.db()->execute(
            QStringLiteral("CREATE TRIGGER local_orders_search_update AFTER UPDATE ON "
                           "local_orders BEGIN SELECT 1; END")));
        // The text is cut back to its head alone, with no line names, and judged not exact.
        runTask(f.db()->rawUpdate(QStringLiteral("UPDATE local_order_search SET search_text = ?, "
                                                 "exact = 0 WHERE order_id = ?"),
                                  {QStringLiteral("off-%1   ").arg(tea.id), tea.id}));
        runTask(f.holder->close());
        QCOMPARE(found(), QList<qint64>{tea.id});
        // This text is remade on reopen, unlike the " kept" text in the previous test. Here the
        // text is marked exact 0 and holds no names.
        QCOMPARE(searchRow(), exact);
    }

    // Searches that the trigram index and the verdicts on the search texts serve find what the
    // whole history's read finds: awkward texts of every kind, orders the program wrote, one
    // renamed since, one deleted, a field only the payload holds, searches short and long. The
    // same answers come by the days' texts (a range bounded on both sides) and without verdicts.
    void searchesThroughTheTrigramIndexFindWhatTheHistoryHolds() {
        LocalDbFixture f;
        // 240 orders from seed 77, plus the orders the program writes below.
        fillRandomHistory(f, 240, 77);
        const OrderData chai = runTask(
            f.repository.createOrderFromCart({testLine(1, QStringLiteral("Masala Chai"), 1, 40),
                                              testLine(2, QStringLiteral("Crème Brûlée"), 1, 90)},
                                             QStringLiteral("Dine-in"), "T9"));
        // This order is updated through the repository, replacing its line and adding a guest name
        // and phone. The old line name "uttapam" must then find nothing.
        const OrderData renamed = runTask(f.repository.createOrderFromCart(
            {testLine(3, QStringLiteral("Onion Uttapam"), 1, 80)}, QStringLiteral("Takeaway"), {}));
        QVERIFY(runTask(f.repository.updateOrderFromCart(
            renamed.id, {testLine(4, QStringLiteral("Rava Dosa"), 2, 70)}, std::nullopt,
            QStringLiteral("Ιωάννα"), QStringLiteral("+30 210"))));
        // Holds every trigram of "kulfi falooda" but not the words together.
        const OrderData kulfi = runTask(
            f.repository.createOrderFromCart({testLine(6, QStringLiteral("Kulfi Falooda"), 1, 120)},
                                             QStringLiteral("Takeaway"), {}));
        // This order's names run " falooda kulfi fine". It is therefore the one found for "falooda
        // kulfi", across its two lines, and not for "kulfi falooda".
        const OrderData almost = runTask(
            f.repository.createOrderFromCart({testLine(7, QStringLiteral("Falooda"), 1, 90),
                                              testLine(8, QStringLiteral("Kulfi Fine"), 1, 60)},
                                             QStringLiteral("Takeaway"), {}));
        // Deleted with raw SQL, so only the delete trigger can take it out of the texts; "gone
        // thali" and "thali" must then find nothing.
        const OrderData gone = runTask(f.repository.createOrderFromCart(
            {testLine(5, QStringLiteral("Gone Thali"), 1, 150)}, QStringLiteral("Dine-in"), "T8"));
        runTask(
            f.db()->rawDelete(QStringLiteral("DELETE FROM local_orders WHERE id = ?"), {gone.id}));
        // The verdicts of the random history's texts come when the file opens again.
        runTask(f.holder->close());
        // After the reopen every text has a verdict: many exact, some not, and none left NULL.
        QVERIFY(f.scalar(QStringLiteral("SELECT COUNT(*) FROM local_order_search WHERE exact = 1"))
                    .toInt() > 100);
        QVERIFY(f.scalar(QStringLiteral("SELECT COUNT(*) FROM local_order_search WHERE exact = 0"))
                    .toInt() > 20);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM local_order_search WHERE exact IS "
                                         "NULL"))
                     .toInt(),
                 0);

        QStringList searches{"MaSaLa ChAi", "masala chai", "crème",       "CRÈME BRÛ", "brûlée",
                             "rava dosa",   "uttapam",     "ιωάννα",      "ΙΩΆΝΝΑ",    "+30 210",
                             "gone thali",  "thali",       "iskender",    "İskender",  "kelvin",
                             "KELVINK",     "100%",        "%",           "_",         "sub_item",
                             "\\",          "back\\slash", "\"special\"", "chef's",    "t1",
                             "1",           "t",           "off-1",       "OFF-12",    "dine-in",
                             "cash",        "  Lassi ",    "a t",         "4 tea",     "ravi kumar",
                             "zoë",         "98450 1",     "patio"};
        searches << "kulfi falooda"
                 << "falooda kulfi"; // each with a near miss
        // A pasted paragraph: more different trigrams than are counted.
        searches << QStringLiteral("The quick brown fox jumps over the lazy dog. ").repeated(7);
        // Every date, or a range bounded on both sides that holds every order's time, so the days'
        // texts path is compared with the same expected answers.
        const QList<std::pair<std::optional<QString>, std::optional<QString>>> ranges{
            {std::nullopt, std::nullopt}, {"1990-01-01", "2100-12-31"}};
        // Each search is compared over each range and on pages 1 and 2. Both the total and the ids
        // in order must match the in-memory reference.
        const auto compare = [&](const QString& when) {
            for (const QString& search : searches) {
                for (const auto& [from, to] : ranges) {
                    for (const int page : {1, 2}) {
                        const LocalOrderQuery query{
                            .search = search, .dateFrom = from, .dateTo = to, .page = page};
                        const LocalOrderPage expected = oracleGetOrders(f, query);
                        const LocalOrderPage actual = runTask(f.repository.getOrders(query));
                        const QString what = when + QStringLiteral(": ") + describe(query);
                        QVERIFY2(actual.total == expected.total,
                                 qPrintable(what + QStringLiteral(": total %1, expected %2")
                                                       .arg(actual.total)
                                                       .arg(expected.total)));
                        QVERIFY2(ids(actual.orders) == ids(expected.orders), qPrintable(what));
                    }
                }
            }
        };
        compare(QStringLiteral("judged"));
        const auto found = [&](const char* search) {
            return ids(
                runTask(f.repository.getOrders({.search = QString::fromUtf8(search)})).orders);
        };
        QCOMPARE(found("chai"), QList<qint64>{chai.id});
        QCOMPARE(found("kulfi falooda"), QList<qint64>{kulfi.id});
        // The reverse order of words finds only the order whose two lines run in that order.
        QCOMPARE(found("falooda kulfi"), QList<qint64>{almost.id});
        QCOMPARE(found("RAVA DOSA"), QList<qint64>{renamed.id});
        QVERIFY(found("uttapam").isEmpty());
        QVERIFY(found("thali").isEmpty());
        QVERIFY(found("dine-in").isEmpty()); // in the payload, but no searched field
        // Clearing every verdict and comparing again, with no reopen in between, shows the answers
        // do not depend on the verdicts.
        runTask(f.db()->execute(QStringLiteral("UPDATE local_order_search SET exact = NULL")));
        compare(QStringLiteral("unjudged"));
    }

    // A large order's write, worked out away from the SQL worker, judges its search text itself:
    // the text is judged after placing and after paying, and a search finds the order by a line.
    // Opening a file with such a text unjudged judges the small ones at once and the large one
    // after the open; a search in between finds it.
    void aLargeOrdersTextIsJudgedByItsWriteAndAfterTheOpen() {
        LocalDbFixture f;
        // 3000 lines make the payload longer than kLargePayload, as checked below, so this write
        // takes the large-order path.
        const QList<CartItem> lines = banquetLines(3000);
        const OrderData banquet =
            runTask(f.repository.createOrderFromCart(lines, QStringLiteral("Dine-in"), "T4"));
        const qint64 small =
            runTask(f.repository.createOrderFromCart({testLine(1, QStringLiteral("Chai"), 1, 20)},
                                                     QStringLiteral("Takeaway"), {}))
                .id;
        QVERIFY(f.scalar(QStringLiteral("SELECT length(payload_json) FROM local_orders WHERE id "
                                        "= ?"),
                         {banquet.id})
                    .toLongLong() > offline_local::kLargePayload);
        // The text of the exact column: "1" or "0", or an empty string while the verdict is NULL.
        const auto verdict = [&](qint64 id) {
            return f
                .scalar(QStringLiteral("SELECT exact FROM local_order_search WHERE order_id "
                                       "= ?"),
                        {id})
                .toString(); // empty while unjudged
        };
        QCOMPARE(verdict(banquet.id), QStringLiteral("1"));
        // Paying rewrites the order. It must still hold all 3000 lines, and its text must still be
        // judged afterwards.
        const QJsonObject paid =
            runTask(f.repository.completePayment(banquet.id, QStringLiteral("Cash")));
        QVERIFY(paid.value(QStringLiteral("success")).toBool());
        QCOMPARE(paid.value(QStringLiteral("order"))
                     .toObject()
                     .value(QStringLiteral("items"))
                     .toArray()
                     .size(),
                 3000);
        QCOMPARE(verdict(banquet.id), QStringLiteral("1"));
        QCOMPARE(
            ids(runTask(f.repository.getOrders({.search = QStringLiteral("dish 2999")})).orders),
            QList<qint64>{banquet.id});

        // All verdicts are set back to NULL before the reopen, so the open must judge them again.
        runTask(f.db()->execute(QStringLiteral("UPDATE local_order_search SET exact = NULL")));
        runTask(f.holder->close());
        QCOMPARE(
            ids(runTask(f.repository.getOrders({.search = QStringLiteral("dish 2999")})).orders),
            QList<qint64>{banquet.id});
        // The small order is judged by the time the open has finished. The large one is judged
        // later, so QTRY_COMPARE polls, running the event loop, until it reads "1".
        QCOMPARE(verdict(small), QStringLiteral("1"));
        QTRY_COMPARE(verdict(banquet.id), QStringLiteral("1"));
    }

    // A file whose large order has no search text (written before the texts existed) opens
    // without making it: the program makes it after the open, and a search meanwhile, by a line
    // or beside a status, reads that order whole and finds it.
    void aLargeOrderLeftWithoutATextIsFoundWhileItsTextIsMade() {
        LocalDbFixture f;
        // 1000 lines bring the payload to at least kLargePayload, as checked below.
        const QList<CartItem> lines = banquetLines(1000);
        const OrderData banquet =
            runTask(f.repository.createOrderFromCart(lines, QStringLiteral("Dine-in"), "T4"));
        const OrderData chai = runTask(f.repository.createOrderFromCart(
            {testLine(1, QStringLiteral("Banquet chai"), 1, 20)}, QStringLiteral("Takeaway"), {}));
        QVERIFY(f.scalar(QStringLiteral("SELECT length(payload_json) FROM local_orders WHERE id "
                                        "= ?"),
                         {banquet.id})
                    .toLongLong() >= offline_local::kLargePayload);
        // The text the write produced is kept so the one remade after the open can be compared
        // with it.
        const QString madeText = f.scalar(QStringLiteral("SELECT search_text FROM "
                                                         "local_order_search WHERE order_id = ?"),
                                          {banquet.id})
                                     .toString();
        // Removing every text leaves the file as one written before the texts existed. The close
        // makes the next call reopen it.
        runTask(f.db()->execute(QStringLiteral("DELETE FROM local_order_search")));
        runTask(f.holder->close());

        const auto found = [&](const QString& search, const std::optional<QString>& status = {}) {
            return ids(
                runTask(f.repository.getOrders({.status = status, .search = search})).orders);
        };
        // A search by a line name finds the banquet while its text may still be missing.
        QCOMPARE(found(QStringLiteral("dish 999")), QList<qint64>{banquet.id});
        // Beside a status, both Pending orders are found, the newer one (chai) first.
        QCOMPARE(found(QStringLiteral("banquet"), QStringLiteral("Pending")),
                 (QList<qint64>{chai.id, banquet.id}));
        // With a status neither order has, the search must return nothing, text or no text.
        QCOMPARE(found(QStringLiteral("dish 999"), QStringLiteral("Completed")), QList<qint64>{});
        // temp. is the connection's own temporary schema. The rows of local_order_search_pending
        // fall to zero once the texts left out at open have been made, so QTRY_COMPARE waits for
        // that.
        QTRY_COMPARE(
            f.scalar(QStringLiteral("SELECT COUNT(*) FROM temp.local_order_search_pending"))
                .toInt(),
            0);
        // The remade text equals the one the write made, and it is judged exact.
        QCOMPARE(f.scalar(QStringLiteral("SELECT search_text || ' ' || exact FROM "
                                         "local_order_search WHERE order_id = ?"),
                          {banquet.id})
                     .toString(),
                 madeText + QStringLiteral(" 1"));
        QCOMPARE(found(QStringLiteral("dish 999")), QList<qint64>{banquet.id});
        QCOMPARE(found(QStringLiteral("banquet"), QStringLiteral("Pending")),
                 (QList<qint64>{chai.id, banquet.id}));
        // A phrase query straight against the trigram table matches exactly one row, so the remade
        // text also reached the index.
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM local_order_search_trigrams "
                                         "WHERE local_order_search_trigrams MATCH '\"dish 999\"'")),
                 QVariant(1));
    }

    // A search of any length answers, as the whole history's read does: a thousand words, the
    // same or all different, through the index, by the days' texts and beside a status.
    void aSearchOfAThousandWordsAnswers() {
        LocalDbFixture f;
        fillRandomHistory(f, 40, 3);
        // One thousand copies of "kadai", joined by single spaces with no trailing space.
        const QString words = QStringLiteral("kadai ").repeated(1000).trimmed();
        const auto place = [&](const QString& name) {
            return runTask(f.repository.createOrderFromCart({testLine(1, name, 1, 40)},
                                                            QStringLiteral("Takeaway"), {}))
                .id;
        };
        const qint64 plain = place(words);
        const qint64 folded = place(QStringLiteral("Crème ") + words.toUpper()); // not plain
        // Contains "kadai" once, so it must not match the thousand-word search.
        place(QStringLiteral("Kadai Paneer"));
        QStringList different;
        for (int i = 0; i < 1000; ++i) {
            different << QStringLiteral("w%1").arg(i);
        }
        // Only w0 to w998 are placed. The full thousand-word search therefore ends in a word this
        // order lacks, and must find nothing.
        place(different.mid(0, 999).join(u' '));
        runTask(f.holder->close()); // the verdicts on the texts

        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // No filter, today as both bounds, and a status; each shape takes a different path through
        // the listing.
        const QList<LocalOrderQuery> shapes{
            {}, {.dateFrom = today, .dateTo = today}, {.status = QStringLiteral("Pending")}};
        // The searches are: the words as placed, the words in capitals with spaces around each, a
        // thousand different words, and the same words joined by a non-ASCII letter.
        for (const QString& search :
             {words, QStringLiteral(" KADAI ").repeated(1000), different.join(u' '),
              different.join(QStringLiteral(" é "))}) {
            for (LocalOrderQuery query : shapes) {
                query.search = search;
                const LocalOrderPage expected = oracleGetOrders(f, query);
                const LocalOrderPage actual = runTask(f.repository.getOrders(query));
                QVERIFY2(ids(actual.orders) == ids(expected.orders), qPrintable(describe(query)));
                QCOMPARE(actual.total, expected.total);
            }
        }
        // Both orders that hold the words are found, the folded one first because it is newer.
        QCOMPARE(ids(runTask(f.repository.getOrders({.search = words})).orders),
                 (QList<qint64>{folded, plain}));
    }

    // A search of three characters or more through every date starts from the trigram index,
    // in a file the program made, in one it opened again, and in one a release before the index
    // left (with an order written since that release): the index is made on the next open, with
    // every order in it.
    void aSearchStartsFromTheTrigramIndexInEveryFile() {
        LocalDbFixture f;
        const OrderData tea = runTask(f.repository.createOrderFromCart(
            {testLine(1, QStringLiteral("Masala Tea"), 1, 40)}, QStringLiteral("Takeaway"), {}));
        const auto found = [&](const char* search) {
            return ids(
                runTask(f.repository.getOrders({.search = QString::fromUtf8(search)})).orders);
        };
        // The search is planned with `day` as both bounds when it is given, or over every date
        // when it is nullopt.
        const auto planOfSearch = [&](const char* search, std::optional<QString> day) {
            return planOf(f,
                          LocalOrderListing(
                              {.search = QString::fromUtf8(search), .dateFrom = day, .dateTo = day})
                              .selectionStatement())
                .join(u'\n');
        };
        // The plan must read the virtual table's index and do "SEARCH t USING INTEGER PRIMARY
        // KEY". It must never do "SCAN t", and it must never name local_orders.
        const auto usesTheIndex = [&](const char* search) {
            const QString plan = planOfSearch(search, std::nullopt);
            return plan.contains(QStringLiteral("VIRTUAL TABLE INDEX")) &&
                   plan.contains(QStringLiteral("SEARCH t USING INTEGER PRIMARY KEY")) &&
                   !plan.contains(QStringLiteral("SCAN t")) &&
                   !plan.contains(QStringLiteral("local_orders"));
        };
        // The number of rows in the trigram table, which counts the orders the index holds.
        const auto indexed = [&] {
            return f.scalar(QStringLiteral("SELECT COUNT(*) FROM local_order_search_trigrams"))
                .toInt();
        };
        // The same checks run on the file as the fixture made it, then again after a reopen.
        for (int opening = 0; opening < 2; ++opening) {
            for (const char* search :
                 {"tea", "OFF-1", "masala tea", "paneer crème", "100%", "a\"b"}) {
                QVERIFY2(usesTheIndex(search), qPrintable(planOfSearch(search, std::nullopt)));
            }
            // No three plain characters in a row, or a bounded range: the texts themselves.
            for (const char* search : {"te", "crème", "ab é"}) {
                QVERIFY(!planOfSearch(search, std::nullopt).contains(QStringLiteral("VIRTUAL")));
            }
            // A range bounded to one day does not go through the index, even for a three-letter
            // search.
            QVERIFY(!planOfSearch("tea", QStringLiteral("2024-03-30"))
                         .contains(QStringLiteral("VIRTUAL")));
            QCOMPARE(found("masala"), QList<qint64>{tea.id});
            QCOMPARE(indexed(), 1);
            runTask(f.holder->close());
        }

        // The file as the release before left it: no index, no verdicts.
        runTask(f.db()->execute(QStringLiteral("DROP TABLE local_order_search_trigrams")));
        for (const char* trigger : {"insert", "update", "delete"}) {
            runTask(f.db()->execute(QStringLiteral("DROP TRIGGER local_order_search_trigram_%1")
                                        .arg(QLatin1String(trigger))));
        }
        // The unjudged index and the exact column are removed along with the trigram table and its
        // triggers.
        runTask(f.db()->execute(QStringLiteral("DROP INDEX idx_local_order_search_unjudged")));
        runTask(
            f.db()->execute(QStringLiteral("ALTER TABLE local_order_search DROP COLUMN exact")));
        // Inserted with raw SQL while the triggers are gone. Its payload is tea's detail copied
        // under id tea.id + 1 with guest Ravi, so the payload's id matches the row's.
        const qint64 older = f.insert(
            QStringLiteral("local_orders"),
            {{"local_uuid", "older"},
             {"status", "Completed"},
             {"guest_name", "Ravi"},
             {"created_at", "2024-03-30T10:00:00.000Z"},
             {"payload_json",
              QString::fromUtf8(QJsonDocument(runTask(f.repository.getOrderDetail(tea.id))
                                                  ->copyWith({.id = tea.id + 1,
                                                              .guestName = QStringLiteral("Ravi")})
                                                  .toJson())
                                    .toJson(QJsonDocument::Compact))}});
        // The row id the insert returned must be the one written into the payload.
        QCOMPARE(older, tea.id + 1);
        runTask(f.holder->close());
        // The reopen rebuilds the index with both orders, and every text gets a verdict.
        QCOMPARE(indexed(), 2);
        QVERIFY(usesTheIndex("masala"));
        QCOMPARE(found("ravi"), QList<qint64>{older});
        // Both orders hold "Masala Tea", and the newer one comes first.
        QCOMPARE(found("masala"), (QList<qint64>{tea.id, older}));
        QCOMPARE(
            f.scalar(QStringLiteral("SELECT COUNT(*) FROM local_order_search WHERE exact IS NULL"))
                .toInt(),
            0);

        // An index that lost an order is made again when the file opens.
        runTask(f.db()->execute(
            QStringLiteral("INSERT INTO local_order_search_trigrams (local_order_search_trigrams, "
                           "rowid, search_text) SELECT 'delete', order_id, search_text FROM "
                           "local_order_search WHERE order_id = ?"),
            {older}));
        // Inserting 'delete' into the column named after the table is the FTS5 command that
        // removes one row's entry from the index, while the text row stays. The count drops to 1.
        QCOMPARE(indexed(), 1);
        runTask(f.holder->close());
        // The reopen notices the index is missing an order and rebuilds it.
        QCOMPARE(indexed(), 2);
        QCOMPARE(found("ravi"), QList<qint64>{older});
    }

    // The names part of an order's search text, for every shape a stored line may have: a line
    // that is no object, or a name that is no text, marks the text as not plain.
    void searchTextsReadEveryShapeOfLine_data() {
        // Each row gives a stored payload, the names part of its search text, and whether the text
        // is plain.
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("names");
        QTest::addColumn<bool>("plain");
        // mark begins the names part of rows where a line or a name has the wrong shape. The
        // escaped-name row is not plain yet has no mark.
        const QString mark(1, QChar(1));
        // Each name is trimmed and lowercased and written after a single space.
        QTest::newRow("names") << "{\"items\": [{\"menu_item\": {\"name\": \"  Masala Tea \"}}, "
                                  "{\"menu_item\": {\"name\": \"Dosa\"}}]}"
                               << " masala tea dosa" << true;
        // A line with no menu_item still adds its space, so one line gives " ".
        QTest::newRow("no record") << "{\"items\": [{\"name\": \"Tea\"}]}"
                                   << " " << true;
        QTest::newRow("null name") << "{\"items\": [{\"menu_item\": {\"name\": null}}]}"
                                   << " " << true;
        QTest::newRow("blank name") << "{\"items\": [{\"menu_item\": {\"name\": \"   \"}}]}"
                                    << " " << true;
        QTest::newRow("record no object") << "{\"items\": [{\"menu_item\": \"Tea\"}]}"
                                          << " " << true;
        // A number as a name is written as its JSON text, and the text is not plain.
        QTest::newRow("number name")
            << "{\"items\": [{\"menu_item\": {\"name\": 5}}]}" << mark + " 5" << false;
        QTest::newRow("object name") << "{\"items\": [{\"menu_item\": {\"name\": {\"a\": 1}}}]}"
                                     << mark + " {\"a\":1}" << false;
        // The first five lines are not objects and each adds a space; the sixth adds " tea". That
        // gives six spaces before "tea", after the mark.
        QTest::newRow("lines no objects")
            << "{\"items\": [7, \"Tea\", null, [1], true, {\"menu_item\": {\"name\": \"Tea\"}}]}"
            << mark + "      tea" << false;
        // Escapes are decoded and the result lowercased, but the text is not plain.
        QTest::newRow("escaped name")
            << "{\"items\": [{\"menu_item\": {\"name\": \"Caf\\u00e9 \\\"Q\\\" \\\\ \\/\"}}]}"
            << QStringLiteral(" café \"q\" \\ /") << false;
        // With a duplicate key, the first value is the one read, for the line's menu_item and for
        // items alike.
        QTest::newRow("record twice") << "{\"items\": [{\"menu_item\": {\"name\": \"First\"}, "
                                         "\"menu_item\": {\"name\": \"Second\"}}]}"
                                      << " first" << true;
        QTest::newRow("list twice") << "{\"items\": [{\"menu_item\": {\"name\": \"First\"}}], "
                                       "\"items\": [{\"menu_item\": {\"name\": \"Second\"}}]}"
                                    << " first" << true;
        // An items object that is not a list, an empty list and unreadable JSON all give an empty
        // names part, and the text stays plain.
        QTest::newRow("no list") << "{\"items\": {\"0\": {\"menu_item\": {\"name\": \"Tea\"}}}}"
                                 << "" << true;
        QTest::newRow("empty list") << "{\"items\": []}"
                                    << "" << true;
        QTest::newRow("no JSON") << "{\"items\": [{\"menu_item\": {\"name\": \"Tea\"}}"
                                 << "" << true;
        // A list inside the list is the wrong shape: the mark, then one space for that line.
        QTest::newRow("nested lists")
            << "{\"items\": [[{\"menu_item\": {\"name\": \"Tea\"}}]]}" << mark + " " << false;
        // Another tool's byte-order marks and spaces around the payload. Each starts with a space:
        // SQLite drops a mark that opens a text bound as UTF-16.
        const QString bom(1, QChar(0xFEFF));
        const QString dosa = QStringLiteral("{\"items\": [{\"menu_item\": {\"name\": \"Dosa\"}}]}");
        QTest::newRow("names after a mark") << " " + bom + dosa << " dosa" << true;
        QTest::newRow("names among spaces and marks") << " " + bom + "\n" + bom + dosa + "\v\f "
                                                      << " dosa" << true;
        QTest::newRow("a mark alone") << " " + bom << "" << true;
        // A mark after the object leaves nothing read, so the names part is empty.
        QTest::newRow("a mark after the object") << dosa + bom << "" << true;
    }
    void searchTextsReadEveryShapeOfLine() {
        QFETCH(QString, payload);
        QFETCH(QString, names);
        QFETCH(bool, plain);
        LocalDbFixture f;
        // The names part is the search text after head_length characters. With no table, guest or
        // phone given, the head is "off-<id>" and three spaces.
        const auto check = [&](qint64 id) {
            const SqlRows rows = f.rows(
                QStringLiteral("SELECT plain, substr(search_text, head_length + 1) AS names, "
                               "head_length FROM local_order_search WHERE order_id = ?"),
                {id});
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().value(QStringLiteral("names")).toString(), names);
            QCOMPARE(rows.first().value(QStringLiteral("plain")).toBool(), plain);
            QCOMPARE(rows.first().value(QStringLiteral("head_length")).toInt(),
                     QStringLiteral("off-%1   ").arg(id).size());
        };
        // Written by an insert, by an update, and when a file without the texts opens.
        const qint64 id =
            f.insert(QStringLiteral("local_orders"), {{"local_uuid", "shape"},
                                                      {"status", "Pending"},
                                                      {"created_at", "2024-03-30T10:00:00.000Z"},
                                                      {"payload_json", payload}});
        // Checked first after the insert trigger wrote the text.
        check(id);
        // Setting '{}' and then the payload again makes the update trigger write the text from
        // this payload afresh.
        runTask(f.db()->rawUpdate(
            QStringLiteral("UPDATE local_orders SET payload_json = '{}' WHERE id = ?"), {id}));
        runTask(f.db()->rawUpdate(
            QStringLiteral("UPDATE local_orders SET payload_json = ? WHERE id = ?"),
            {payload, id}));
        check(id);
        // All texts are removed and the file reopened, so the third check reads the text made by
        // the open.
        runTask(f.db()->execute(QStringLiteral("DELETE FROM local_order_search")));
        runTask(f.holder->close());
        check(id);
    }

    void theStoredTimeIsRegularExactlyWhenSqlReadsItAsTheProgramDoes() {
        LocalDbFixture f;
        QRandomGenerator random(11);
        // Every time the program writes is regular...
        QDateTime time(QDate(1990, 1, 1), QTime(0, 0));
        for (int i = 0; i < 400; ++i) {
            // Each step is up to 199999 × 10^6 ms, about 6.3 years, plus a few milliseconds. Over
            // 400 steps that averages about twelve centuries of times written by the program.
            time =
                time.addMSecs(qint64(random.bounded(200000)) * 1000 * 1000 + random.bounded(1000));
            const QString text = toIsoUtcString(time);
            // The one-row subquery supplies the three columns the condition reads, so
            // kIrregularOrderCondition is judged on this time alone and must be false.
            QVERIFY2(f.scalar(QStringLiteral("SELECT NOT (%1) FROM (SELECT 'Pending' AS status, "
                                             "NULL AS payment_status, ? AS created_at)")
                                  .arg(OfflineDesktopDatabase::kIrregularOrderCondition),
                              {text})
                         .toBool(),
                     qPrintable(text));
            // ... and its history key is the second it names.
            QCOMPARE(f.scalar(QStringLiteral("SELECT datetime(?)"), {text}).toString(),
                     time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
    }
};

VANDRELL_TEST_MAIN(TestOrderListings)
#include "tst_order_listings.moc"
