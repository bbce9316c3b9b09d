/*
 * Checks the offline analytics and reports services against a local database seeded with three
 * categories and four menu items. InsightsFixture builds the one repository both services share.
 * Its add() builds an order from cart lines, then overwrites status, payment fields and creation
 * time and saves it in a transaction, so a test can place a sale at any local day and hour. The
 * tests pin today's dashboard, the seven-day trend, the date-range reports, how order types and
 * payment methods are grouped into labels, tolerance of damaged payloads and unreadable times, and
 * that database failures are logged and rethrown.
 */
#include "features/offline_desktop/data/offline_desktop_insight_services.h"
#include "features/offline_desktop/data/offline_desktop_insights.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "local_db/local_db_fixture.h"
#include "platform/sql/sql_exception.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QRegularExpression>

#include <ctime>

using namespace offline_insights;

namespace {

// India: 00:30 local is 19:00 UTC on the day before, which the day filters must see through.
const bool kTimeZoneSet = [] {
    // Runs during static initialisation, before any test. tzset makes the C library apply the new
    // TZ value at once.
    qputenv("TZ", "IST-5:30");
    tzset();
    return true;
}();

// One order for add(). The defaults make a paid, completed dine-in sale at noon today, so a test
// names only the fields it varies.
struct Sale {
    QList<CartItem> lines{};
    QString status = QStringLiteral("Completed");
    QString paymentStatus = QStringLiteral("Paid");
    // Empty means no payment method is recorded, which the dashboard files as "Other".
    std::optional<QString> method{};
    QString orderType = QStringLiteral("Dine-in");
    QTime time{12, 0};
    int daysAgo = 0;
};

// Catalogue: Mains (Curry 200, Naan 40), Drinks (Lassi 60), Desserts (Cake 90).
struct InsightsFixture {
    // Declared first: members are built in declaration order, so the database exists before the
    // repository takes its holder.
    LocalDbFixture f;
    std::shared_ptr<OfflineDesktopLocalRepository> repository =
        std::make_shared<OfflineDesktopLocalRepository>(f.holder);
    // Both services read the same repository, so a sale added once shows in every figure.
    OfflineDesktopAnalyticsService analytics{repository};
    OfflineDesktopReportsService reports{repository};
    MenuItem curry = testMenuItem(10, QStringLiteral("Curry"), 200, 1);
    MenuItem naan = testMenuItem(11, QStringLiteral("Naan"), 40, 1);
    MenuItem lassi = testMenuItem(12, QStringLiteral("Lassi"), 60, 2);
    MenuItem cake = testMenuItem(13, QStringLiteral("Cake"), 90, 3);

    // Inserts the categories with sort orders 1 to 3 in list order (Mains, Drinks, Desserts), the
    // order the tests expect in category lists. Then it inserts each menu item with its price and
    // category.
    InsightsFixture() {
        int sort = 1;
        for (const auto& [id, name] : {std::pair{1, "Mains"}, {2, "Drinks"}, {3, "Desserts"}}) {
            f.insert(QStringLiteral("categories"),
                     {{"id", id}, {"name", name}, {"sort_order", sort++}});
        }
        for (const MenuItem& item : {curry, naan, lassi, cake}) {
            f.insert(QStringLiteral("menu_items"), {{"id", item.id},
                                                    {"name", item.name},
                                                    {"base_price", item.price},
                                                    {"category_id", item.categoryId}});
        }
    }

    // Charges the catalogue price, so a line's subtotal is price times quantity; for example two
    // Curry give 400.
    CartItem line(const MenuItem& item, int quantity) const {
        return testLine(item, quantity, item.price);
    }

    // The cart path sets no status, payment or time. So the returned order is changed and written
    // again through _saveOrderWithExecutor in a transaction. createdAt is local time, daysAgo days
    // back at sale.time. Returns the id so a test can damage that row afterwards.
    qint64 add(const Sale& sale) {
        OrderData order =
            runTask(repository->createOrderFromCart(sale.lines, sale.orderType, std::nullopt));
        order.status = sale.status;
        order.paymentStatus = sale.paymentStatus;
        order.offlinePaymentMethod = sale.method;
        order.createdAt = QDateTime(QDate::currentDate().addDays(-sale.daysAgo), sale.time);
        auto saving = f.db()->transaction([order](SqlExecutor& executor) {
            OfflineDesktopLocalRepository::_saveOrderWithExecutor(executor, order);
        });
        runTask(std::move(saving));
        return order.id;
    }
};

// Turns each category into "name=value" in the summary's order, so one comparison checks names,
// values and order together; a value of 720.0 prints as "720".
QStringList categorySales(const AnalyticsSummary& summary) {
    QStringList result;
    for (const CategorySale& sale : summary.salesByCategory) {
        result << QStringLiteral("%1=%2").arg(sale.name).arg(sale.value);
    }
    return result;
}

} // namespace

class TestLocalInsights : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One sale yesterday keeps the tables non-empty while today has none. Even so, today's figures
    // keep fixed shapes: 24 hourly buckets, every catalogue category, three payment labels, three
    // order types and a single operator row.
    void aDayWithoutOrdersHasTheFixedZeroFigures() {
        InsightsFixture x;
        x.add({.lines = {x.line(x.curry, 1)}, .daysAgo = 1}); // yesterday: not today
        const AnalyticsSummary s = runTask(x.analytics.getSummary());
        QCOMPARE(s.salesToday, 0.0);
        QCOMPARE(s.ordersToday, 0);
        QCOMPARE(s.averageOrderValueToday, 0.0);
        QCOMPARE(s.totalItemsSoldToday, 0);
        QCOMPARE(s.cancellationRateToday, 0.0);
        QVERIFY(s.topItems.isEmpty());
        QCOMPARE(s.hourlyTraffic.size(), 24);
        for (int hour = 0; hour < 24; ++hour) {
            QCOMPARE(s.hourlyTraffic.at(hour), (HourlyTraffic{hour, 0, 0}));
        }
        QCOMPARE(categorySales(s), QStringList({"Mains=0", "Drinks=0", "Desserts=0"}));
        QCOMPARE(s.paymentMethods,
                 QList<PaymentMethodStat>({{"Cash", 0}, {"Card", 0}, {"UPI", 0}}));
        QCOMPARE(s.orderTypeBreakdown,
                 QList<OrderBreakdown>({{"Dine In", 0}, {"Takeaway", 0}, {"Delivery", 0}}));
        QCOMPARE(s.waiterPerformance, QList<WaiterPerformance>({{"Offline Operator", 0, 0}}));
    }

    // The first four orders are unpaid and none is completed, so none is a sale, and one of four
    // is cancelled: 25 %. The next three each count as a sale: completed but unpaid, pending but
    // paid, and cancelled but paid. Status and payment words are matched trimmed and ignoring
    // case, while "served" is not completed. Sales are 3 × 200 = 600, and cancellations are 2 of 7
    // orders.
    void cancellationsAndFinalizedSalesAreCountedApart() {
        InsightsFixture x;
        const auto order = [&](const char* status, const char* payment) {
            x.add({.lines = {x.line(x.curry, 1)}, .status = status, .paymentStatus = payment});
        };
        order("Cancelled", "Unpaid");
        order("Pending", "Unpaid");
        order("Preparing", "Unpaid");
        order("served", "Unpaid");
        AnalyticsSummary s = runTask(x.analytics.getSummary());
        QCOMPARE(s.cancellationRateToday, 25.0);
        QCOMPARE(s.ordersToday, 0);

        order(" COMPLETED ", "Unpaid");
        order("Pending", " paid");
        order("Cancelled", "PAID");
        s = runTask(x.analytics.getSummary());
        QCOMPARE(s.ordersToday, 3);
        QCOMPARE(s.salesToday, 600.0);
        QCOMPARE(s.averageOrderValueToday, 200.0);
        QCOMPARE(s.totalItemsSoldToday, 3);
        QCOMPARE(s.cancellationRateToday, 2.0 / 7.0 * 100);
    }

    // The same input goes through both normalisers. Order types that mention dine-in, takeaway or
    // delivery in any case or spelling shown become the fixed labels, and anything else stays as
    // trimmed text. Payment methods become Cash, Card or UPI the same way. An absent or blank
    // value becomes Unknown for the order type and Other for the method.
    void labelsGroupTypesAndMethods_data() {
        QTest::addColumn<std::optional<QString>>("input");
        QTest::addColumn<QString>("orderType");
        QTest::addColumn<QString>("method");
        using T = std::optional<QString>;
        QTest::newRow("absent") << T() << "Unknown"
                                << "Other";
        QTest::newRow("blank") << T("  ") << "Unknown"
                               << "Other";
        QTest::newRow("dine_in") << T("dine_in") << "Dine In"
                                 << "dine_in";
        QTest::newRow("TAKE-AWAY") << T("TAKE-AWAY") << "Takeaway"
                                   << "TAKE-AWAY";
        QTest::newRow("Home Delivery") << T("Home Delivery") << "Delivery"
                                       << "Home Delivery";
        QTest::newRow("Counter") << T(" Counter ") << "Counter"
                                 << "Counter";
        QTest::newRow("cash") << T(" CASH ") << "CASH"
                              << "Cash";
        QTest::newRow("Credit Card") << T("Credit Card") << "Credit Card"
                                     << "Card";
        QTest::newRow("debit") << T("debit") << "debit"
                               << "Card";
        QTest::newRow("PhonePe") << T("PhonePe") << "PhonePe"
                                 << "UPI";
        QTest::newRow("Google Pay") << T("Google Pay") << "Google Pay"
                                    << "UPI";
        QTest::newRow("Cheque") << T("Cheque") << "Cheque"
                                << "Cheque";
        // First match wins.
        QTest::newRow("takeaway delivery") << T("Takeaway delivery") << "Takeaway"
                                           << "Takeaway delivery";
    }
    void labelsGroupTypesAndMethods() {
        QFETCH(std::optional<QString>, input);
        QFETCH(QString, orderType);
        QFETCH(QString, method);
        QCOMPARE(_normalizeOrderType(input), orderType);
        QCOMPARE(_normalizePaymentMethod(input), method);
    }

    // Four finalized sales and one pending. The pending Cake order for five must be left out of
    // every figure.
    void theDashboardFilesTodaysSales() {
        InsightsFixture x;
        // 00:30 and 23:59 local are both today; the first is yesterday in UTC.
        x.add({.lines = {x.line(x.curry, 2), x.line(x.lassi, 1)},
               .method = QStringLiteral("Credit Card"),
               .time = QTime(0, 30)});
        x.add({.lines = {x.line(x.naan, 3)},
               .method = QStringLiteral("cash"),
               .orderType = QStringLiteral("takeaway"),
               .time = QTime(23, 59)});
        x.add({.lines = {x.line(x.curry, 1)},
               .method = QStringLiteral("PhonePe"),
               .orderType = QStringLiteral("Home Delivery"),
               .time = QTime(23, 10)});
        // A sold item no longer in the catalogue: filed under the category its line carries,
        // else under "Uncategorized".
        x.add({.lines = {testLine(testMenuItem(90, "Old Kulfi", 50, 3), 1, 50),
                         testLine(testMenuItem(91, "Gone", 30, 44), 1, 30)},
               .method = QStringLiteral("cash")});
        x.add({.lines = {x.line(x.cake, 5)},
               .status = QStringLiteral("Pending"),
               .paymentStatus = QStringLiteral("Unpaid")});

        const AnalyticsSummary s = runTask(x.analytics.getSummary());
        // Sales are 460 + 120 + 200 + 80 = 860, and units 3 + 3 + 1 + 2 = 9. Hour 0 holds the
        // 00:30 sale of 460, hour 23 the sales of 120 and 200, and hour 12 the noon default of 80.
        QCOMPARE(s.ordersToday, 4);
        QCOMPARE(s.salesToday, 460.0 + 120 + 200 + 80);
        QCOMPARE(s.totalItemsSoldToday, 3 + 3 + 1 + 2);
        QCOMPARE(s.hourlyTraffic.at(0), (HourlyTraffic{0, 1, 460}));
        QCOMPARE(s.hourlyTraffic.at(23), (HourlyTraffic{23, 2, 320}));
        QCOMPARE(s.hourlyTraffic.at(12), (HourlyTraffic{12, 1, 80}));
        // Mains is 400 + 120 + 200 = 720. Old Kulfi's 50 goes to its line's category 3, Desserts.
        // "Gone" points to category 44, which does not exist, so its 30 is filed as Uncategorized.
        QCOMPARE(categorySales(s),
                 QStringList({"Mains=720", "Drinks=60", "Desserts=50", "Uncategorized=30"}));
        // Equal quantities come in no particular order.
        QCOMPARE(s.topItems.size(), 5);
        // Returns an empty TopItem when the id is missing, so the comparison fails with a readable
        // difference instead of crashing.
        const auto top = [&](qint64 id) {
            for (const TopItem& item : s.topItems) {
                if (item.menuItemId == id) {
                    return item;
                }
            }
            return TopItem{};
        };
        QCOMPARE(top(10), (TopItem{10, 3, QStringLiteral("Curry"), QStringLiteral("Mains")}));
        QCOMPARE(top(11), (TopItem{11, 3, QStringLiteral("Naan"), QStringLiteral("Mains")}));
        // The two items sold three times must lead the list, whichever of them comes first.
        QVERIFY(s.topItems.at(0).totalSold == 3 && s.topItems.at(1).totalSold == 3);
        QCOMPARE(top(90),
                 (TopItem{90, 1, QStringLiteral("Old Kulfi"), QStringLiteral("Desserts")}));
        QCOMPARE(top(91),
                 (TopItem{91, 1, QStringLiteral("Gone"), QStringLiteral("Uncategorized")}));
        // "Credit Card" becomes Card, both cash spellings become Cash, and the wallet name becomes
        // UPI. The two sales with the default order type make Dine In 2.
        QCOMPARE(s.paymentMethods,
                 QList<PaymentMethodStat>({{"Card", 1}, {"Cash", 2}, {"UPI", 1}}));
        QCOMPARE(s.orderTypeBreakdown,
                 QList<OrderBreakdown>({{"Dine In", 2}, {"Takeaway", 1}, {"Delivery", 1}}));
        // A single operator row carries all four sales and the whole day's takings.
        QCOMPARE(s.waiterPerformance,
                 QList<WaiterPerformance>({{"Offline Operator", 4, s.salesToday}}));
    }

    // Nine items sold 9 down to 1. Only the best eight are kept, so the last one kept sold 2. The
    // report summary keeps the same cap when its range does not parse.
    void topItemsStopAtEight() {
        InsightsFixture x;
        QList<CartItem> lines;
        for (int i = 0; i < 9; ++i) {
            lines << testLine(testMenuItem(100 + i, QStringLiteral("Item %1").arg(i), 10, 1), 9 - i,
                              10);
        }
        x.add({.lines = lines});
        const AnalyticsSummary s = runTask(x.analytics.getSummary());
        QCOMPARE(s.topItems.size(), 8);
        QCOMPARE(s.topItems.first().totalSold, 9);
        QCOMPARE(s.topItems.last().totalSold, 2);
        QCOMPARE(
            runTask(x.reports.getSummary(QStringLiteral("x"), QStringLiteral("y"))).topItems.size(),
            8);
    }

    // Index i is today plus i − 6, oldest first, labelled day/month. Both sales from two days ago,
    // including the 00:05 one, land at index 4 with 200 + 60 = 260. The pending sale and the one
    // seven days ago are left out.
    void theTrendHasSevenDaysEvenWithOneDayOfSales() {
        InsightsFixture x;
        x.add({.lines = {x.line(x.curry, 1)}, .daysAgo = 2});
        x.add({.lines = {x.line(x.lassi, 1)}, .time = QTime(0, 5), .daysAgo = 2});
        x.add({.lines = {x.line(x.lassi, 1)},
               .status = QStringLiteral("Pending"),
               .paymentStatus = QStringLiteral("Unpaid")});
        x.add({.lines = {x.line(x.curry, 1)}, .daysAgo = 7}); // outside the window
        const QList<SalesTrendPoint> trend = runTask(x.analytics.getSalesTrend());
        QCOMPARE(trend.size(), 7);
        const QDate today = QDate::currentDate();
        for (int i = 0; i < 7; ++i) {
            const QDate day = today.addDays(i - 6);
            QCOMPARE(trend.at(i).label, QStringLiteral("%1/%2").arg(day.day()).arg(day.month()));
            QCOMPARE(trend.at(i).total, i == 4 ? 260.0 : 0.0);
        }

        // A database with no orders at all still gives seven zero points ending today.
        LocalDbFixture empty;
        OfflineDesktopAnalyticsService none(
            std::make_shared<OfflineDesktopLocalRepository>(empty.holder));
        const QList<SalesTrendPoint> zeros = runTask(none.getSalesTrend());
        QCOMPARE(zeros.size(), 7);
        QCOMPARE(zeros.last().label, _shortDateLabel(today));
        QCOMPARE(_shortDateLabel(QDate(2024, 3, 5)), QStringLiteral("5/3"));
        // Keys pad the year to four digits and the month and day to two.
        QCOMPARE(_dateKey(QDate(987, 3, 5)), QStringLiteral("0987-03-05"));
    }

    void reportsCoverTheRangesFinalizedSales() {
        InsightsFixture x;
        // Curry with a 5 % tax: the category revenue is the line subtotal, not the total.
        runTask(
            x.repository->createTax(QJsonObject{{"name", "GST"}, {"rate", 5}, {"is_active", 1}}));
        // With the tax created first, the totals carry 5 %: 460 × 1.05 = 483 here and 40 × 1.05 =
        // 42 for the Naan. The Cake sale ten days ago is outside the range, and the cancelled
        // unpaid order is not a sale.
        x.add({.lines = {x.line(x.curry, 2), x.line(x.lassi, 1)},
               .method = QStringLiteral("UPI"),
               .daysAgo = 3});
        x.add({.lines = {x.line(x.naan, 1)}, .method = QStringLiteral("Cash"), .daysAgo = 1});
        x.add({.lines = {x.line(x.cake, 1)}, .method = QStringLiteral("Cash"), .daysAgo = 10});
        x.add({.lines = {x.line(x.cake, 4)},
               .status = QStringLiteral("Cancelled"),
               .paymentStatus = QStringLiteral("Unpaid"),
               .daysAgo = 1});
        const QDate today = QDate::currentDate();
        const QString start = _dateKey(today.addDays(-6));
        // The end carries a time of day; both sales in range are on earlier days, so this cutoff
        // does not exclude them.
        const QString end = today.toString(Qt::ISODate) + QStringLiteral("T18:00:00");

        const DateRangeSummary summary = runTask(x.reports.getSummary(start, end));
        QCOMPARE(summary.orderCount, 2);
        QCOMPARE(summary.revenue, 483.0 + 42.0);
        // Two sales give (483 + 42) / 2 = 262.5.
        QCOMPARE(summary.avgOrderValue, 262.5);
        QCOMPARE(summary.orderTypeBreakdown, QList<OrderTypeBreakdown>({{"Dine In", 2}}));
        QCOMPARE(summary.topItems.first().name, QStringLiteral("Curry"));
        QCOMPARE(summary.topItems.first().totalSold, 2);

        // Mains has 2 Curry plus 1 Naan, so 3 units and subtotals 400 + 40 = 440 without the tax.
        // Desserts stays listed at zero.
        QCOMPARE(runTask(x.reports.getCategoryPerformance(start, end)),
                 QList<CategoryPerformance>(
                     {{1, "Mains", 3, 440}, {2, "Drinks", 1, 60}, {3, "Desserts", 0, 0}}));
        QCOMPARE(runTask(x.reports.getStaffPerformance(start, end)),
                 QList<StaffPerformance>({{0, "Offline Operator", 2, 525, 262.5}}));
        // Each share is the method's revenue over the range total of 525.
        QCOMPARE(runTask(x.reports.getPaymentMethods(start, end)),
                 QList<PaymentMethodReport>(
                     {{"UPI", 1, 483, 483.0 / 525 * 100}, {"Cash", 1, 42, 42.0 / 525 * 100}}));

        // A range that does not parse covers every order.
        QCOMPARE(runTask(x.reports.getSummary(QStringLiteral("last week"), end)).orderCount, 3);
        // Peak hours: the two sales of the range by weekday and hour (both at noon).
        const PeakHoursData peak = runTask(x.reports.getPeakHours(start, end));
        // Seven day names always, but heatmap entries only for weekdays that had a sale: here the
        // days three and one before today, each with one noon cell.
        QCOMPARE(peak.dayNames.size(), 7);
        QCOMPARE(peak.heatmap.size(), 2);
        double revenue = 0;
        for (const PeakHoursData::Day& day : peak.heatmap) {
            QCOMPARE(day.hours.size(), 1);
            QCOMPARE(day.hours.first().hour, QStringLiteral("12"));
            revenue += day.hours.first().cell.revenue;
        }
        QCOMPARE(revenue, 525.0);
        QCOMPARE(peak.maxOrders, 1);
        QCOMPARE(peak.peakTime, std::optional<QString>(QStringLiteral("12:00")));
        // A range with no sales has no peak time.
        QVERIFY(!runTask(x.reports.getPeakHours(_dateKey(today.addDays(30)),
                                                _dateKey(today.addDays(30))))
                     .peakTime);

        // Nothing sold in the range: the fixed zero structures.
        const QString future = _dateKey(today.addDays(30));
        // A range with no sales still lists every fixed payment label, order type and operator row
        // at zero.
        QCOMPARE(
            runTask(x.reports.getPaymentMethods(future, future)),
            QList<PaymentMethodReport>({{"Cash", 0, 0, 0}, {"Card", 0, 0, 0}, {"UPI", 0, 0, 0}}));
        QCOMPARE(runTask(x.reports.getSummary(future, future)).orderTypeBreakdown,
                 QList<OrderTypeBreakdown>({{"Dine In", 0}, {"Takeaway", 0}, {"Delivery", 0}}));
        QCOMPARE(runTask(x.reports.getStaffPerformance(future, future)),
                 QList<StaffPerformance>({{0, "Offline Operator", 0, 0, 0}}));
    }

    // Whatever shape a stored payload has, the dashboard, the four tabs and the Orders page
    // read: a line counts when it is written as the store writes one, and an order whose lines
    // cannot be read counts by its columns.
    void anyPayloadShapeIsReadWithoutFailing_data() {
        QTest::addColumn<QString>("payload"); // SQL over the stored payload_json
        QTest::addColumn<int>("naans");       // the damaged order's units that still count
        QTest::addColumn<QString>("method");  // its payment method's label
        // Each row damages only the Naan order (3 units, UPI). "naans" is 3 when its line is still
        // read and 0 when the line is skipped. The method becomes Other when the stored method
        // cannot be read as text.
        const auto row = [](const char* name, const char* payload, int naans, const char* method) {
            QTest::newRow(name) << QString::fromLatin1(payload) << naans
                                << QString::fromLatin1(method);
        };
        row("as stored", "payload_json", 3, "UPI");
        row("items a string", "json_set(payload_json, '$.items', 'oops')", 0, "UPI");
        row("items a number", "json_set(payload_json, '$.items', 5)", 0, "UPI");
        row("items an object",
            "json_set(payload_json, '$.items', json_object('a', payload_json -> '$.items[0]'))", 0,
            "UPI");
        row("items missing", "json_remove(payload_json, '$.items')", 0, "UPI");
        // Elements that are not lines are skipped one by one, and the real line after them still
        // counts.
        row("elements a string, a null and a list before a line",
            "json_set(payload_json, '$.items', json_array('x', NULL, json('[1, 2]'), "
            "payload_json -> '$.items[0]'))",
            3, "UPI");
        // A field of the wrong type or outside the allowed range drops the whole line rather than
        // being converted; quantity "3" as text counts nothing.
        row("quantity as text", "json_set(payload_json, '$.items[0].quantity', '3')", 0, "UPI");
        row("quantity null", "json_set(payload_json, '$.items[0].quantity', NULL)", 0, "UPI");
        row("quantity huge", "json_set(payload_json, '$.items[0].quantity', 1e300)", 0, "UPI");
        row("quantity beyond 64 bits",
            "replace(payload_json, '\"quantity\":3', '\"quantity\":99999999999999999999999')", 0,
            "UPI");
        row("quantity in part", "json_set(payload_json, '$.items[0].quantity', 2.5)", 0, "UPI");
        row("subtotal as text", "json_set(payload_json, '$.items[0].line_subtotal', '120')", 0,
            "UPI");
        row("subtotal null", "json_set(payload_json, '$.items[0].line_subtotal', NULL)", 0, "UPI");
        row("subtotal huge", "json_set(payload_json, '$.items[0].line_subtotal', -1e300)", 0,
            "UPI");
        row("menu item missing", "json_remove(payload_json, '$.items[0].menu_item')", 0, "UPI");
        row("menu item not an object", "json_set(payload_json, '$.items[0].menu_item', 'Naan')", 0,
            "UPI");
        row("menu item id as text", "json_set(payload_json, '$.items[0].menu_item_id', '11')", 0,
            "UPI");
        row("payment method an object",
            "json_set(payload_json, '$.offline_payment_method', json('{\"a\": 1}'))", 3, "Other");
        row("payment method a number", "json_set(payload_json, '$.offline_payment_method', 7)", 3,
            "Other");
        // A payload that is not a readable object loses both its lines and its method, but the
        // order still counts by its columns.
        row("a list", "'[1, 2]'", 0, "Other");
        row("not JSON", "'{\"items\": [oops'", 0, "Other");
        // A blob, or text with a byte-order mark and whitespace around it, is still read in full.
        row("a blob", "CAST(payload_json AS BLOB)", 3, "UPI");
        row("after a byte-order mark", "char(65279) || payload_json", 3, "UPI");
        row("spaces and marks around", "char(65279, 10) || payload_json || char(11, 32)", 3, "UPI");
        row("not JSON after a mark", "char(65279) || '{\"items\": [oops'", 0, "Other");
    }

    // Two sales today: Curry × 2 for 400 paid Cash, and the damaged Naan × 3 for 120. Order
    // counts, revenue, the trend and payment totals come from the columns and never change. Units,
    // category totals and top items depend on naans; for example, 3 gives Mains 400 + 120 = 520.
    void anyPayloadShapeIsReadWithoutFailing() {
        QFETCH(QString, payload);
        QFETCH(int, naans);
        QFETCH(QString, method);
        InsightsFixture x;
        x.add({.lines = {x.line(x.curry, 2)}, .method = QStringLiteral("Cash")});
        const qint64 damaged =
            x.add({.lines = {x.line(x.naan, 3)}, .method = QStringLiteral("UPI")});
        // The row's SQL is placed into the UPDATE, so the database's JSON functions rewrite the
        // payload where it is stored.
        runTask(x.f.db()->rawUpdate(
            QStringLiteral("UPDATE local_orders SET payload_json = %1 WHERE id = ?").arg(payload),
            {damaged}));
        const QString today = _dateKey(QDate::currentDate());

        const AnalyticsSummary s = runTask(x.analytics.getSummary());
        QCOMPARE(s.ordersToday, 2);
        QCOMPARE(s.salesToday, 400.0 + 120);
        QCOMPARE(s.totalItemsSoldToday, 2 + naans);
        QCOMPARE(categorySales(s), QStringList({QStringLiteral("Mains=%1").arg(400 + naans * 40),
                                                "Drinks=0", "Desserts=0"}));
        QCOMPARE(runTask(x.analytics.getSalesTrend()).last().total, 520.0);

        const DateRangeSummary summary = runTask(x.reports.getSummary(today, today));
        QCOMPARE(summary.orderCount, 2);
        QCOMPARE(summary.revenue, 520.0);
        QCOMPARE(summary.topItems.size(), naans > 0 ? 2 : 1);
        QCOMPARE(summary.orderTypeBreakdown, QList<OrderTypeBreakdown>({{"Dine In", 2}}));
        QCOMPARE(runTask(x.reports.getCategoryPerformance(today, today)).first(),
                 (CategoryPerformance{1, "Mains", 2 + naans, 400.0 + naans * 40}));
        QCOMPARE(runTask(x.reports.getStaffPerformance(today, today)),
                 QList<StaffPerformance>({{0, "Offline Operator", 2, 520, 260}}));
        QCOMPARE(runTask(x.reports.getPaymentMethods(today, today)),
                 QList<PaymentMethodReport>(
                     {{"Cash", 1, 400, 400.0 / 520 * 100}, {method, 1, 120, 120.0 / 520 * 100}}));

        // The Orders page lists it, and a search through its lines reads.
        QCOMPARE(runTask(x.repository->getOrders({})).total, 2);
        QCOMPARE(runTask(x.repository->getOrders({.search = QStringLiteral("curry")})).total, 1);
        // A search through the damaged lines must finish without throwing; its count is not
        // checked.
        runTask(x.repository->getOrders({.search = QStringLiteral("naan")}));
    }

    // An order whose stored time cannot be read, in its column or its payload, is today's in
    // every figure, with its lines and its payment method.
    void anOrderOfAnUnreadableTimeCountsWhole() {
        // The second order was placed three days ago. With both its created_at column and its
        // payload time set to "garbage", every figure must treat it as today's. Sales are 200 +
        // 120 + 60 = 380 and units 1 + 3 + 1. Mains holds 4 units for 200 + 120 = 320, and the
        // order keeps its Takeaway type and UPI method.
        InsightsFixture x;
        x.add({.lines = {x.line(x.curry, 1)}, .method = QStringLiteral("Cash")});
        const qint64 unreadable = x.add({.lines = {x.line(x.naan, 3), x.line(x.lassi, 1)},
                                         .method = QStringLiteral("UPI"),
                                         .orderType = QStringLiteral("Takeaway"),
                                         .daysAgo = 3});
        runTask(x.f.db()->rawUpdate(
            QStringLiteral("UPDATE local_orders SET created_at = 'garbage', payload_json = "
                           "json_set(payload_json, '$.created_at', 'garbage') WHERE id = ?"),
            {unreadable}));
        const QString today = _dateKey(QDate::currentDate());
        const QString yesterday = _dateKey(QDate::currentDate().addDays(-1));

        const AnalyticsSummary s = runTask(x.analytics.getSummary());
        QCOMPARE(s.ordersToday, 2);
        QCOMPARE(s.salesToday, 200.0 + 180);
        QCOMPARE(s.totalItemsSoldToday, 1 + 3 + 1);
        QCOMPARE(s.paymentMethods, QList<PaymentMethodStat>({{"Cash", 1}, {"UPI", 1}}));
        QCOMPARE(s.orderTypeBreakdown, QList<OrderBreakdown>({{"Dine In", 1}, {"Takeaway", 1}}));

        const DateRangeSummary summary = runTask(x.reports.getSummary(today, today));
        QCOMPARE(summary.orderCount, 2);
        QCOMPARE(summary.topItems.first(),
                 (TopItemReport{11, QStringLiteral("Naan"), QStringLiteral("Mains"), 3}));
        QCOMPARE(runTask(x.reports.getCategoryPerformance(today, today)),
                 QList<CategoryPerformance>(
                     {{1, "Mains", 4, 320}, {2, "Drinks", 1, 60}, {3, "Desserts", 0, 0}}));
        QCOMPARE(runTask(x.reports.getPaymentMethods(today, today)),
                 QList<PaymentMethodReport>(
                     {{"Cash", 1, 200, 200.0 / 380 * 100}, {"UPI", 1, 180, 180.0 / 380 * 100}}));
        // Counted as today, it must not also appear on any other day.
        QCOMPARE(runTask(x.reports.getSummary(yesterday, yesterday)).orderCount, 0);
    }

    // With local_orders dropped, every public call must log a debug line naming its operation and
    // the table, and then throw SqlException. Each ignoreMessage is registered just before its
    // call, and an expected message that never appears fails the test.
    void aFailureIsLoggedAndReachesTheCaller() {
        InsightsFixture x;
        runTask(x.f.db()->execute(QStringLiteral("DROP TABLE local_orders")));
        const auto expectLog = [](const char* operation) {
            QTest::ignoreMessage(
                QtDebugMsg,
                QRegularExpression(
                    QStringLiteral("^%1 Error: .*local_orders").arg(QLatin1String(operation))));
        };
        expectLog("Fetch Analytics Summary");
        QVERIFY_THROWS_EXCEPTION(SqlException, runTask(x.analytics.getSummary()));
        expectLog("Fetch Sales Trend");
        QVERIFY_THROWS_EXCEPTION(SqlException, runTask(x.analytics.getSalesTrend()));
        expectLog("Fetch Report Summary");
        QVERIFY_THROWS_EXCEPTION(SqlException,
                                 runTask(x.reports.getSummary("2024-01-01", "2024-01-02")));
        expectLog("Fetch Category Performance");
        QVERIFY_THROWS_EXCEPTION(SqlException, runTask(x.reports.getCategoryPerformance("a", "b")));
        expectLog("Fetch Staff Performance");
        QVERIFY_THROWS_EXCEPTION(SqlException, runTask(x.reports.getStaffPerformance("a", "b")));
        expectLog("Fetch Payment Methods");
        QVERIFY_THROWS_EXCEPTION(SqlException, runTask(x.reports.getPaymentMethods("a", "b")));
        expectLog("Fetch Peak Hours");
        QVERIFY_THROWS_EXCEPTION(SqlException, runTask(x.reports.getPeakHours("a", "b")));
    }
};

VANDRELL_TEST_MAIN(TestLocalInsights)
#include "tst_local_insights.moc"
