// The grouped figures against the full read they replace: every report and the dashboard, over a
// random history with careless values, in zones with and without daylight saving.
#include "features/offline_desktop/data/local_range_tallies.h"
#include "features/offline_desktop/data/offline_desktop_insight_services.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "local_db/insights_reference.h"
#include "local_db/local_db_fixture.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <ctime>

using namespace offline_insights;

namespace {

// Sets the C library's zone through TZ and tzset, so local dates and times taken afterwards, such
// as QDate::currentDate, follow it. "IST-5:30" is a POSIX zone string with a fixed offset and no
// rules, hence no daylight saving.
void useZone(const QByteArray& zone) {
    qputenv("TZ", zone);
    tzset();
}

// "today" and "today-364" as dates of the zone in use. Rows name them so, not as dates: they are
// made before the zone is set, and at 00:30 UTC it is still yesterday in New York.
QString inZoneToday(const QString& text) {
    // Any other text, a date or a date-time, passes through unchanged.
    const QDate today = QDate::currentDate();
    if (text == u"today") {
        return today.toString(Qt::ISODate);
    }
    if (text == u"today-364") {
        return today.addDays(-364).toString(Qt::ISODate);
    }
    return text;
}

// Lets COMPARE_FIGURES take a record, a list of records or an already stored QJsonValue alike.
template <typename T> QJsonValue asJson(const T& record) {
    return record.toJson();
}
QJsonValue asJson(const QJsonValue& value) {
    return value;
}
template <typename T> QJsonValue asJson(const QList<T>& records) {
    QJsonArray array;
    for (const T& record : records) {
        array << record.toJson();
    }
    return array;
}

// Equal, numbers to within a billionth: sums taken in another order differ in the last bits,
// and rounding both to paise would still part a sum that lands on a half paisa.
bool same(const QJsonValue& a, const QJsonValue& b) {
    // The tolerance is relative above 1 and absolute below it. For 1e6 against a sum off in the
    // last bits, up to 0.001 apart counts as equal; near zero, 1e-9.
    if (a.isDouble() && b.isDouble()) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)});
    }
    if (a.isArray() && b.isArray()) {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        return x.size() == y.size() &&
               std::equal(x.begin(), x.end(), y.begin(),
                          [](const QJsonValue& p, const QJsonValue& q) { return same(p, q); });
    }
    if (a.isObject() && b.isObject()) {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        // keys() are sorted, so this checks both objects have the same key set before comparing
        // values.
        if (x.keys() != y.keys()) {
            return false;
        }
        for (const QString& key : x.keys()) {
            if (!same(x.value(key), y.value(key))) {
                return false;
            }
        }
        return true;
    }
    // Strings, booleans and nulls must match exactly, and values of different JSON types never
    // match.
    return a == b;
}

// Wrapped in an array because QJsonDocument holds only an object or an array, and a figure may be
// a bare number.
QByteArray text(const QJsonValue& value) {
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

// QCOMPARE cuts long texts; a difference is shown whole.
#define COMPARE_FIGURES(actual, expected)                                                          \
    do {                                                                                           \
        const QJsonValue a = asJson(actual);                                                       \
        const QJsonValue e = asJson(expected);                                                     \
        const bool equal = same(a, e);                                                             \
        if (!equal) {                                                                              \
            qWarning().noquote() << "grouped:" << text(a) << "\nfull read:" << text(e);            \
        }                                                                                          \
        QVERIFY2(equal, #actual);                                                                  \
    } while (false)

// The read filter: finalized sales get their whole payload, with items; every other order is read
// from its columns alone.
bool salesNeedPayload(const OrderData& columns) {
    return _isFinalizedSale(columns);
}
// Reads every order from columns only, enough for figures taken from times and totals.
bool noPayloadNeeded(const OrderData&) {
    return false;
}

// A history of `count` orders between mid-2023 and the end of 2024 plus the last eight days,
// thick around the clock changes, with every kind of careless value the columns and payloads can
// hold. Catalogue: four categories, twelve items and one add-on-only item; items 98 and 99 are
// sold but no longer listed (99 under a category that is gone too).
struct RandomHistory {
    // Declared before repository so the holder exists when the repository is built; members
    // initialize in declaration order.
    LocalDbFixture f;
    std::shared_ptr<OfflineDesktopLocalRepository> repository =
        std::make_shared<OfflineDesktopLocalRepository>(f.holder);

    // All orders go in one transaction so a failure leaves no partial history.
    explicit RandomHistory(int count) {
        auto seeding =
            f.db()->transaction([count](SqlExecutor& executor) { seed(executor, count); });
        // Only a guard against a hang: writing the orders takes seconds in the sanitizer build
        // on a busy machine.
        runTask(std::move(seeding), std::chrono::minutes(2));
    }

    // The fixed seed gives the same history on every run, so a failing row can be reproduced.
    static void seed(SqlExecutor& executor, int count) {
        QRandomGenerator random(7);
        const auto pick = [&random](const QStringList& values) {
            return values.at(random.bounded(int(values.size())));
        };
        // Sort orders run 4 down to 1, so the categories are listed in the reverse of their
        // insertion order.
        int sort = 4;
        for (const char* name : {"Mains", "Drinks", "Desserts", "Sides"}) {
            executor.insert(QStringLiteral("categories"), {{"name", name}, {"sort_order", sort--}});
        }
        // Item 13 is the add-on-only item. Categories cycle as 1 + id % 4; item 4 goes to 1 and
        // item 5 to 2.
        for (int id = 1; id <= 13; ++id) {
            executor.insert(QStringLiteral("menu_items"),
                            {{"id", id},
                             {"name", QStringLiteral("Item %1").arg(id)},
                             {"base_price", 10},
                             {"category_id", 1 + id % 4},
                             {"is_addon", id == 13 ? 1 : 0}});
        }
        const QStringList statuses{"Completed", "completed", " Completed ", "COMPLETED", "Pending",
                                   "Served",    "Cancelled", "cancelled",   "Preparing"};
        const QStringList payments{"Paid", "paid", "PAID", "Unpaid", "", "Refunded"};
        const QStringList methods{"Cash",   " cash ", "Card",    "Credit Card",
                                  "debit",  "UPI",    "PhonePe", "Google Pay",
                                  "Cheque", "",       "null"};
        const QStringList types{"Dine-in",       "dine_in", "Takeaway", "TAKE-AWAY",
                                "Home Delivery", "Counter", "",         "null"};
        const QStringList prices{"12.35", "40", "99.99", "0.05", "250.5", "7.125"};
        // Hours around each clock change in London and New York, and plain days.
        const QList<QDateTime> changes{QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC),
                                       QDateTime(QDate(2024, 10, 27), QTime(1, 0), Qt::UTC),
                                       QDateTime(QDate(2024, 3, 10), QTime(7, 0), Qt::UTC),
                                       QDateTime(QDate(2024, 11, 3), QTime(6, 0), Qt::UTC)};
        // The plain-day case spreads up to 580 days from this start.
        const QDateTime start(QDate(2023, 6, 1), QTime(0, 0), Qt::UTC);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QDateTime previous = start;
        for (int n = 1; n <= count; ++n) {
            QDateTime at;
            switch (random.bounded(4)) {
            case 0:
                // Up to 30 hours either side of one of the four UTC change instants.
                at = changes.at(random.bounded(4)).addSecs(random.bounded(-30 * 3600, 30 * 3600));
                break;
            case 1:
                // Within the last eight days, so "today" and the dashboard rows have data.
                at = now.addSecs(-random.bounded(8 * 86400));
                break;
            case 2:
                at = previous; // the same second as another order: the id settles the order
                break;
            default:
                at = start.addSecs(random.bounded(580 * 86400));
            }
            // Sub-second times: up to 999 ms added to every case.
            at = at.addMSecs(random.bounded(1000));
            previous = at;

            OrderData order;
            order.id = n;
            order.localUuid = QStringLiteral("uuid-%1").arg(n);
            order.status = pick(statuses);
            const QString payment = pick(payments);
            order.paymentStatus = payment.isEmpty() ? std::nullopt : std::optional(payment);
            const QString method = pick(methods);
            order.offlinePaymentMethod = method == u"null" ? std::nullopt : std::optional(method);
            const QString type = pick(types);
            order.orderType = type == u"null" ? std::nullopt : std::optional(type);
            order.createdAt = at;
            const int lines = random.bounded(4);
            for (int i = 0; i < lines; ++i) {
                OrderItemData line;
                line.id = i + 1;
                const int which = random.bounded(16);
                // which 0 to 12 gives items 1 to 13; 13, 14 and 15 give 98, 99 and 100. For
                // example, 14 gives 97 + 14 - 12 = 99.
                line.menuItemId = which < 13 ? which + 1 : 97 + which - 12; // 98, 99, 100
                line.quantity = 1 + random.bounded(3);
                line.price = pick(prices).toDouble();
                line.lineSubtotal = line.quantity * line.price;
                // A renamed item: the name first seen in the history is the one listed.
                line.name = QStringLiteral("Item %1%2")
                                .arg(line.menuItemId)
                                .arg(random.bounded(3) == 0 ? QStringLiteral(" (old)") : QString());
                if (line.menuItemId != 100) { // that one was sold without its item kept
                    MenuItem item;
                    item.id = line.menuItemId;
                    item.name = line.name;
                    // The category stored with the line varies from line to line for one item, so
                    // the reference map must settle it for listed items. Item 99 carries 77, a
                    // category never seeded.
                    item.categoryId = line.menuItemId == 99 ? 77 : 1 + random.bounded(4);
                    line.menuItem = item;
                }
                order.items << line;
                order.subtotal += line.lineSubtotal;
            }
            // A flat 5 % on the subtotal; 40 becomes 42. An order with no lines totals 0.
            order.totalPrice = order.subtotal * 1.05;

            QString createdAt = toIsoUtcString(at);
            QString payload =
                QString::fromUtf8(QJsonDocument(order.toJson()).toJson(QJsonDocument::Compact));
            QVariant status = order.status;
            // A few rows of every irregular kind: times SQL cannot compare, texts it cannot
            // lower-case as the program does, and payloads that do not read.
            switch (n % 41) {
            case 1:
                createdAt = QStringLiteral("not a time"); // read as now
                break;
            case 2:
                createdAt = at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                break;
            case 3:
                createdAt = at.toOffsetFromUtc(19800).toString(Qt::ISODate);
                break;
            case 4:
                status = QStringLiteral("Çompleted");
                break;
            case 5:
                payload = QStringLiteral("{not json");
                break;
            case 6:
                payload = QStringLiteral("{}");
                break;
            case 7:
                createdAt = QStringLiteral("2024-02-30T10:00:00.000Z");
                break;
            }
            executor.insert(
                QStringLiteral("local_orders"),
                {{"id", order.id},
                 {"local_uuid", *order.localUuid},
                 {"status", status},
                 {"payment_status",
                  order.paymentStatus ? QVariant(*order.paymentStatus) : QVariant()},
                 {"total_price", order.totalPrice},
                 {"subtotal", order.subtotal},
                 {"order_type", order.orderType ? QVariant(*order.orderType) : QVariant()},
                 {"created_at", createdAt},
                 {"payload_json", payload}});
        }
    }

    // What the full read answered: every order of the range read (sales whole or as their
    // columns), then filed in memory.
    QList<OrderData> orders(const QString& start, const QString& end,
                            const OrderDetailFilter& needsPayload) {
        // When _parseDateRange gives nothing, both bounds are left open and every order is read.
        const std::optional<_DayRange> range = _parseDateRange(start, end);
        return runTask(repository->getAllOrders(range ? std::optional(range->first) : std::nullopt,
                                                range ? std::optional(range->last) : std::nullopt,
                                                needsPayload));
    }
    // Loads the catalogue the reference figures resolve names and categories from.
    _ReferenceData reference() { return runTask(_ReferenceData::load(repository)); }
};

} // namespace

class TestInsightFigures : public QObject {
    Q_OBJECT

    std::unique_ptr<RandomHistory> _history;

    RandomHistory& history() { return *_history; }

private slots:
    // One 3000-order history is built once and shared by every data row of both tests.
    void initTestCase() { _history = std::make_unique<RandomHistory>(3000); }
    void cleanupTestCase() { _history.reset(); }

    void everyReportEqualsTheFullRead_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // London and New York change clocks on different dates; the IST string never does.
        for (const char* zone : {"Europe/London", "America/New_York", "IST-5:30"}) {
            const auto row = [zone](const char* name, const QString& start, const QString& end) {
                QTest::addRow("%s %s", zone, name) << QByteArray(zone) << start << end;
            };
            row("london spring day", "2024-03-31", "2024-03-31");
            row("london autumn day", "2024-10-27", "2024-10-27");
            row("new york spring day", "2024-03-10", "2024-03-10");
            row("new york autumn week", "2024-10-30", "2024-11-05");
            row("a year", "2024-01-01", "2024-12-31");
            row("last 365 days", "today-364", "today");
            row("today", "today", "today");
            // Date-time bounds, one with a zone and one without, across the London spring change.
            row("date-times", "2024-03-30T18:00:00", "2024-04-01T06:00:00Z");
            row("unreadable: every order", "someday", "2024-12-31");
            row("nothing sold", "2030-01-01", "2030-01-31");
        }
    }

    void everyReportEqualsTheFullRead() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, start);
        QFETCH(QString, end);
        useZone(zone);
        // Resolved only after the zone is set, so "today" is the zone's date.
        start = inZoneToday(start);
        end = inZoneToday(end);
        RandomHistory& h = history();
        const _ReferenceData reference = h.reference();
        OfflineDesktopReportsService reports(h.repository);
        namespace old = insights_reference;

        // Read twice: peak hours are reference-computed from columns only, the other reports from
        // the whole sales.
        const QList<OrderData> whole = h.orders(start, end, salesNeedPayload);
        const QList<OrderData> columns = h.orders(start, end, noPayloadNeeded);
        // Every row except the 2030 one must have matched orders, or the comparisons would prove
        // nothing.
        QVERIFY(!whole.isEmpty() || start.startsWith(u"2030"));
        COMPARE_FIGURES(runTask(reports.getSummary(start, end)),
                        old::_buildReportSummary(whole, reference));
        COMPARE_FIGURES(runTask(reports.getCategoryPerformance(start, end)),
                        old::_buildCategoryPerformance(whole, reference));
        COMPARE_FIGURES(runTask(reports.getStaffPerformance(start, end)),
                        old::_buildStaffPerformance(whole));
        COMPARE_FIGURES(runTask(reports.getPaymentMethods(start, end)),
                        old::_buildPaymentMethodReports(whole));
        COMPARE_FIGURES(runTask(reports.getPeakHours(start, end)), old::_buildPeakHours(columns));
    }

    void theDashboardEqualsTheFullRead_data() {
        QTest::addColumn<QByteArray>("zone");
        for (const char* zone : {"Europe/London", "America/New_York", "IST-5:30"}) {
            QTest::newRow(zone) << QByteArray(zone);
        }
    }

    void theDashboardEqualsTheFullRead() {
        QFETCH(QByteArray, zone);
        useZone(zone);
        RandomHistory& h = history();
        OfflineDesktopAnalyticsService analytics(h.repository);
        // The current date in the zone just set, the same day the dashboard's own read uses.
        const QDate today = QDate::currentDate();
        const QString day = _dateKey(today);
        const QList<OrderData> todays =
            runTask(h.repository->getAllOrders(day, day, salesNeedPayload));
        const QList<OrderData> week =
            runTask(h.repository->getAllOrders(_dateKey(today.addDays(-6)), day, noPayloadNeeded));
        // The last-eight-days case makes orders today near certain in each zone.
        QVERIFY(!todays.isEmpty());
        COMPARE_FIGURES(runTask(analytics.getSummary()),
                        insights_reference::_buildAnalyticsSummary(todays, h.reference()));
        COMPARE_FIGURES(runTask(analytics.getSalesTrend()),
                        insights_reference::_buildSalesTrend(week, today));
    }

    // Each tab and the dashboard answer the same whatever was read before them: every order of
    // the five reads over one range, after a read of another range, against a fresh service.
    void everyReadAnswersAsAFreshOne() {
        // A smaller history of 150 keeps the many reads of this test quick.
        useZone("Europe/London");
        RandomHistory h(150);
        const QDate today = QDate::currentDate();
        const QString start = _dateKey(today.addDays(-6));
        const QString end = _dateKey(today);
        OfflineDesktopReportsService fresh(h.repository);
        const QJsonValue summary = asJson(runTask(fresh.getSummary(start, end)));
        const QJsonValue categories = asJson(runTask(fresh.getCategoryPerformance(start, end)));
        const QJsonValue staff = asJson(runTask(fresh.getStaffPerformance(start, end)));
        const QJsonValue payments = asJson(runTask(fresh.getPaymentMethods(start, end)));
        const QJsonValue dashboard =
            asJson(runTask(OfflineDesktopAnalyticsService(h.repository).getSummary()));
        // More than one order type makes sure the stored figures are not trivially empty.
        QVERIFY(summary.toObject().value(QStringLiteral("order_type_breakdown")).toArray().size() >
                1);

        // All 120 orders of the five reads. Each permutation gets new services, first primed with
        // a read of 2024, so any state kept from an earlier range would show.
        std::array<int, 5> order{0, 1, 2, 3, 4};
        do {
            OfflineDesktopReportsService reports(h.repository);
            OfflineDesktopAnalyticsService analytics(h.repository);
            runTask(reports.getPaymentMethods(QStringLiteral("2024-01-01"),
                                              QStringLiteral("2024-12-31")));
            for (const int read : order) {
                switch (read) {
                case 0:
                    COMPARE_FIGURES(runTask(reports.getSummary(start, end)), summary);
                    break;
                case 1:
                    COMPARE_FIGURES(runTask(reports.getCategoryPerformance(start, end)),
                                    categories);
                    break;
                case 2:
                    COMPARE_FIGURES(runTask(reports.getStaffPerformance(start, end)), staff);
                    break;
                case 3:
                    COMPARE_FIGURES(runTask(reports.getPaymentMethods(start, end)), payments);
                    break;
                default:
                    COMPARE_FIGURES(runTask(analytics.getSummary()), dashboard);
                }
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }

    // Every read of a range starts from the creation-time index and reads no other order, on a
    // database the program made, before and after SQLite has gathered its statistics.
    void rangeReadsStartFromTheCreationTimeIndex() {
        // 3000 orders, one every 3000 s back from now, about 104 days in all; every twentieth is
        // cancelled and unpaid.
        LocalDbFixture f;
        auto seeding = f.db()->transaction([](SqlExecutor& executor) {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            for (int n = 1; n <= 3000; ++n) {
                const bool cancelled = n % 20 == 0;
                executor.insert(QStringLiteral("local_orders"),
                                {{"local_uuid", QStringLiteral("uuid-%1").arg(n)},
                                 {"status", cancelled ? QStringLiteral("Cancelled")
                                                      : QStringLiteral("Completed")},
                                 {"payment_status",
                                  cancelled ? QStringLiteral("Unpaid") : QStringLiteral("Paid")},
                                 {"total_price", 100},
                                 {"created_at", toIsoUtcString(now.addSecs(-qint64(n) * 3000))},
                                 {"payload_json", QStringLiteral("{\"items\": []}")}});
            }
        });
        runTask(std::move(seeding));
        const QDate today = QDate::currentDate();
        // Closed ranges of one day to a year, and two with one end left open.
        const QList<offline_local::DateRange> ranges{{today, today},
                                                     {today.addDays(-6), today},
                                                     {today.addDays(-29), today},
                                                     {today.addDays(-364), today},
                                                     {today.addDays(-6), std::nullopt},
                                                     {std::nullopt, today.addDays(-60)}};
        // The same plans must hold with and without SQLite's statistics, since ANALYZE can change
        // the planner's choice.
        for (const bool analyzed : {false, true}) {
            if (analyzed) {
                runTask(f.db()->execute(QStringLiteral("ANALYZE")));
            }
            for (const offline_local::DateRange& range : ranges) {
                // Asks for every tally kind, so every statement a range read can issue is checked.
                const offline_local::LocalRangeTallies tallies(
                    {range,
                     _Tallies::Counts | _Tallies::OrderTypes | _Tallies::PaymentMethods |
                         _Tallies::Lines | _Tallies::Times,
                     true});
                for (const offline_local::SqlStatement& statement : tallies.rangeStatements()) {
                    QStringList plan;
                    // {payload} is replaced with the payload column so the statement can be
                    // planned as SQL.
                    for (const SqlRow& row :
                         f.rows(QStringLiteral("EXPLAIN QUERY PLAN ") +
                                    QString(statement.sql)
                                        .replace(QStringLiteral("{payload}"),
                                                 QStringLiteral("o.payload_json")),
                                statement.args)) {
                        plan << row.value(QStringLiteral("detail")).toString();
                    }
                    const QString text = plan.join(u'\n');
                    // Each statement must search the creation-time index, with no OR of several
                    // indexes and no full scan of the orders table.
                    QVERIFY2(text.contains(QStringLiteral(
                                 "SEARCH o USING INDEX idx_local_orders_created_at (created_at")),
                             qPrintable(text));
                    QVERIFY2(!text.contains(QStringLiteral("MULTI-INDEX OR")), qPrintable(text));
                    QVERIFY2(!text.contains(
                                 QRegularExpression(QStringLiteral("SCAN (o|local_orders)\\b"))),
                             qPrintable(text));
                }
            }
        }
    }

    // The tabs of one range share a read; a write in between is seen all the same.
    void aWriteBetweenTwoTabsIsSeen() {
        useZone("Europe/London");
        // Starts with one paid order for today: one naan, paid by card.
        InsightsWrite x;
        OfflineDesktopReportsService reports(x.repository);
        const QString day = _dateKey(QDate::currentDate());
        // This read of today is the one the later tabs could reuse.
        QCOMPARE(runTask(reports.getSummary(day, day)).orderCount, 1);
        const OrderData second =
            runTask(x.repository->createOrderFromCart({testLine(10, QStringLiteral("Tea"), 2, 20)},
                                                      QStringLiteral("Takeaway"), std::nullopt));
        runTask(x.repository->completePayment(second.id, QStringLiteral("Cash")));
        const QList<CategoryPerformance> categories =
            runTask(reports.getCategoryPerformance(day, day));
        // Both test lines default to category 1, so one category row.
        QCOMPARE(categories.size(), 1);
        QCOMPARE(categories.first().orderCount, 3); // one naan, then two teas
        // The summary read again after the write counts the new sale too.
        QCOMPARE(runTask(reports.getSummary(day, day)).orderCount, 2);
    }

private:
    // A fixture with a single paid dine-in order placed on construction.
    struct InsightsWrite {
        LocalDbFixture f;
        std::shared_ptr<OfflineDesktopLocalRepository> repository =
            std::make_shared<OfflineDesktopLocalRepository>(f.holder);
        InsightsWrite() {
            const OrderData first = runTask(
                repository->createOrderFromCart({testLine(11, QStringLiteral("Naan"), 1, 40)},
                                                QStringLiteral("Dine-in"), std::nullopt));
            runTask(repository->completePayment(first.id, QStringLiteral("Card")));
        }
    };
};

VANDRELL_TEST_MAIN(TestInsightFigures)
#include "tst_insight_figures.moc"
