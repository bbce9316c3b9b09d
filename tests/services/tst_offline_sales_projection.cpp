// Folding an offline sale into cached analytics, report and table answers.
#include "core/utils/json_parse_error.h"
#include "features/pos/providers/offline_sales_projection.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Parses the text and returns it as an array when the document is an array; anything else,
// including text that fails to parse, comes back as an object, which is empty for non-object
// input.
QJsonValue json(const QByteArray& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}
// Returns an empty object when the text is not a JSON object.
QJsonObject object(const QByteArray& text) {
    return QJsonDocument::fromJson(text).object();
}
// Converts each element of a top-level array to an object, so a non-object element becomes an
// empty object; text that is not an array gives an empty list.
QList<QJsonObject> rows(const QByteArray& text) {
    QList<QJsonObject> list;
    for (const QJsonValue& v : QJsonDocument::fromJson(text).array()) {
        list.append(v.toObject());
    }
    return list;
}

// Fills only the fields the projection reads: menu item id, name and category id, plus quantity
// and unit price; every other cart field keeps its default.
CartItem line(qint64 id, const QString& name, qint64 categoryId, int quantity, double unitPrice) {
    CartItem item;
    item.menuItem.id = id;
    item.menuItem.name = name;
    item.menuItem.categoryId = categoryId;
    item.quantity = quantity;
    item.unitPrice = unitPrice;
    return item;
}

// Two dosas and a tea, 250 in all, at 14:05 on Wednesday 1 May 2024.
ProjectedSale sale() {
    ProjectedSale s;
    s.items = {line(1, QStringLiteral("Dosa"), 5, 2, 100),
               line(2, QStringLiteral("Tea"), 6, 1, 50)};
    // Matches the lines: 2 × 100 for the dosas plus 1 × 50 for the tea.
    s.total = 250;
    s.createdAt = QDateTime(QDate(2024, 5, 1), QTime(14, 5));
    s.orderType = QStringLiteral("Dine-in");
    s.userId = 1;
    // The padding is deliberate: the expected staff rows read "Offline Operator", so the
    // projection is expected to trim the name.
    s.userName = QStringLiteral(" Offline Operator ");
    // Only category 5 has a name, so the tea's category 6 is expected to show as "Unknown"
    // wherever categories are named.
    s.categoryNames = {{5, QStringLiteral("Mains")}};
    return s;
}
} // namespace

class OfflineSalesProjectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With a null cached value, every figure comes from the one sale alone.
    void summaryFromNothing() {
        const QJsonObject summary =
            OfflineSalesProjection::mergeAnalyticsSummary(QJsonValue(), sale());
        QCOMPARE(summary.value(QStringLiteral("sales_today")).toDouble(), 250.0);
        QCOMPARE(summary.value(QStringLiteral("orders_today")).toInt(), 1);
        QCOMPARE(summary.value(QStringLiteral("average_order_value_today")).toDouble(), 250.0);
        // Counts units rather than lines: 2 dosas + 1 tea = 3.
        QCOMPARE(summary.value(QStringLiteral("total_items_sold_today")).toInt(), 3);
        // The hour bucket is taken from the sale's 14:05 creation time.
        QCOMPARE(summary.value(QStringLiteral("hourly_traffic")),
                 json(R"([{"hour":14,"count":1,"total":250}])"));
        QCOMPARE(summary.value(QStringLiteral("peak_hour")),
                 json(R"({"hour":14,"count":1,"total":250})"));
        // Category values are quantity × unit price: 2 × 100 = 200 for Mains, and 1 × 50 = 50 for
        // the unnamed category 6.
        QCOMPARE(summary.value(QStringLiteral("sales_by_category")),
                 json(R"([{"name":"Mains","value":200},{"name":"Unknown","value":50}])"));
        QCOMPARE(summary.value(QStringLiteral("order_type_breakdown")),
                 json(R"([{"order_type":"Dine-in","count":1}])"));
        QCOMPARE(summary.value(QStringLiteral("waiter_performance")),
                 json(R"([{"user_id":1,"name":"Offline Operator","count":1,"revenue":250}])"));
        // Only the first row is checked: Dosa, with 2 sold, carries its own name and its
        // category's name.
        QCOMPARE(summary.value(QStringLiteral("top_items")).toArray().first(),
                 json(R"({"menu_item_id":1,"total_sold":2,)"
                      R"("menu_item":{"name":"Dosa","category":{"name":"Mains"}}})"));

        // The trend row is keyed by the sale's calendar day, labelled with its weekday (1 May 2024
        // is a Wednesday), and the average is 250 / 1.
        const QList<QJsonObject> trend =
            OfflineSalesProjection::_mergeSalesTrend(QJsonValue(), sale());
        QCOMPARE(trend, rows(R"([{"date":"2024-05-01","label":"Wed","total":250,"order_count":1,)"
                             R"("avg_order_value":250}])"));
    }

    void summaryOverCachedFigures() {
        const QJsonObject summary = OfflineSalesProjection::mergeAnalyticsSummary(
            json(
                R"({"sales_today":"1000.10","orders_today":4,"extra":"kept",)"
                R"("hourly_traffic":[{"hour":9,"count":3,"total":10},{"hour":14,"count":1,"total":5}]})"),
            sale());
        // The cached string "1000.10" is read as a number: 1000.10 + 250 = 1250.10.
        QCOMPARE(summary.value(QStringLiteral("sales_today")).toDouble(), 1250.10);
        QCOMPARE(summary.value(QStringLiteral("orders_today")).toInt(), 5);
        // The average is recomputed from the merged figures: 1250.10 / 5 = 250.02.
        QCOMPARE(summary.value(QStringLiteral("average_order_value_today")).toDouble(), 250.02);
        // Keys the projection does not know about are carried through unchanged.
        QCOMPARE(summary.value(QStringLiteral("extra")).toString(), QStringLiteral("kept"));
        // Ties of the peak go to the earliest hour.
        QCOMPARE(summary.value(QStringLiteral("peak_hour")),
                 json(R"({"hour":9,"count":3,"total":10})"));
        // Hour 14 already has a cached row (count 1, total 5), so the sale adds to it rather than
        // appending: count 2, total 5 + 250 = 255.
        QCOMPARE(summary.value(QStringLiteral("hourly_traffic")).toArray().last(),
                 json(R"({"hour":14,"count":2,"total":255})"));
        // A cached value of the wrong kind fails the run.
        QVERIFY_THROWS_EXCEPTION(JsonParseError, OfflineSalesProjection::mergeAnalyticsSummary(
                                                     json(R"({"top_items":"x"})"), sale()));
    }

    // Cached rows without a menu_item_id, or with id 0, are dropped. Item 2 matches the tea: its
    // count becomes 1 + 1 = 2, its name and category name are replaced, and its price and category
    // id are kept. Dosa is appended as a new row. Rows come out by total sold, highest first; the
    // two rows tied at 2 keep cached Tea ahead of new Dosa.
    void topItems() {
        const QList<QJsonObject> merged = OfflineSalesProjection::_mergeTopItems(
            json(R"([{"menu_item_id":2,"total_sold":1,"menu_item":{"name":"Old tea","price":9,)"
                 R"("category":{"id":6,"name":"Old"}}},{"total_sold":99},{"menu_item_id":0},)"
                 R"({"menu_item_id":3,"total_sold":5}])"),
            sale());
        QCOMPARE(merged,
                 rows(R"([{"menu_item_id":3,"total_sold":5},)"
                      R"({"menu_item_id":2,"total_sold":2,"menu_item":{"name":"Tea","price":9,)"
                      R"("category":{"id":6,"name":"Unknown"}}},)"
                      R"({"menu_item_id":1,"total_sold":2,"menu_item":{"name":"Dosa",)"
                      R"("category":{"name":"Mains"}}}])"));
    }

    void orderTypesAndPeople() {
        // Matching uses the order_type field exactly, so the row keyed only by label "dine_in"
        // stays at 4, while the "Dine-in" row goes from 1 to 2.
        QCOMPARE(OfflineSalesProjection::_mergeOrderTypeBreakdown(
                     json(R"([{"label":"dine_in","count":4},{"order_type":"Dine-in","count":1}])"),
                     QStringLiteral("Dine-in")),
                 rows(R"([{"label":"dine_in","count":4},{"order_type":"Dine-in","count":2}])"));
        // Found by name, raised, and sorted by revenue.
        QCOMPARE(OfflineSalesProjection::_mergeStaffPerformance(
                     json(R"([{"user_id":7,"name":"Ravi","order_count":2,"revenue":300,)"
                          R"("avg_order_value":150},{"name":"Offline Operator","order_count":1,)"
                          R"("revenue":100,"avg_order_value":100}])"),
                     sale()),
                 rows(R"([{"user_id":1,"name":"Offline Operator","order_count":2,"revenue":350,)"
                      R"("avg_order_value":175},{"user_id":7,"name":"Ravi","order_count":2,)"
                      R"("revenue":300,"avg_order_value":150}])"));
        // A user name that is only whitespace leaves the waiter rows untouched; no row is added
        // for the sale.
        ProjectedSale anonymous = sale();
        anonymous.userName = QStringLiteral("  ");
        QCOMPARE(OfflineSalesProjection::_mergeWaiterPerformance(json(R"([{"name":"Ravi"}])"),
                                                                 anonymous),
                 rows(R"([{"name":"Ravi"}])"));
    }

    // The cached row "2024-05-01T00:00:00Z" is matched to the sale's day by its date part. Its
    // empty label becomes "Wed", the total becomes 100 + 250 = 350 over 2 orders, and the average
    // is 175. The rows end up ordered by date.
    void trendAndReportCategories() {
        QCOMPARE(
            OfflineSalesProjection::_mergeSalesTrend(
                json(R"([{"date":"2024-05-02","total":1},{"date":"2024-05-01T00:00:00Z",)"
                     R"("label":"","total":100,"order_count":1}])"),
                sale()),
            rows(R"([{"date":"2024-05-01T00:00:00Z","label":"Wed","total":350,)"
                 R"("order_count":2,"avg_order_value":175},{"date":"2024-05-02","total":1}])"));
        // Mains is matched on category_name; its order_count rises by the dosa quantity (3 + 2 =
        // 5) and its revenue by 200 (10.5 + 200 = 210.5). The tea's unnamed category is appended
        // as a row keyed by name "Unknown".
        QCOMPARE(OfflineSalesProjection::_mergeReportCategoryPerformance(
                     json(R"([{"category_name":"Mains","order_count":3,"revenue":10.5}])"), sale()),
                 rows(R"([{"category_name":"Mains","order_count":5,"revenue":210.5},)"
                      R"({"name":"Unknown","order_count":1,"revenue":50}])"));
    }

    // When the cache holds a current_period object, the sale goes into it (revenue 100 + 250 =
    // 350, count 2, average 175). previous_period stays as it was, and no top-level revenue key is
    // added.
    void reportSummary() {
        const QJsonObject nested = OfflineSalesProjection::mergeReportSummary(
            json(
                R"({"current_period":{"revenue":100,"order_count":1},"previous_period":{"revenue":7}})"),
            sale());
        QCOMPARE(nested.value(QStringLiteral("previous_period")), json(R"({"revenue":7})"));
        const QJsonObject current = nested.value(QStringLiteral("current_period")).toObject();
        QCOMPARE(current.value(QStringLiteral("revenue")).toDouble(), 350.0);
        QCOMPARE(current.value(QStringLiteral("order_count")).toInt(), 2);
        QCOMPARE(current.value(QStringLiteral("avg_order_value")).toDouble(), 175.0);
        QVERIFY(!nested.contains(QStringLiteral("revenue")));
        // With nothing cached, the summary is flat at the top level, and top_items holds the
        // sale's two items.
        const QJsonObject flat = OfflineSalesProjection::mergeReportSummary(QJsonValue(), sale());
        QCOMPARE(flat.value(QStringLiteral("order_count")).toInt(), 1);
        QCOMPARE(flat.value(QStringLiteral("top_items")).toArray().size(), 2);
    }

    void tables() {
        const QList<QJsonObject> cached = rows(
            R"([{"id":7,"table_number":"T7","status":"Available","active_order_total":null},)"
            R"({"id":8,"table_number":"T4","status":"Occupied","active_order_total":"10.5"}])");
        // Both an id and a number are given here; row 0, matched by id 7, turns Occupied. Its null
        // total counts as 0, so it becomes 0 + 250.
        QCOMPARE(
            OfflineSalesProjection::tablesWithSale(cached, 250, 7, QStringLiteral("T4"))[0],
            object(R"({"id":7,"table_number":"T7","status":"Occupied","active_order_total":250})"));
        // With no id, the number "T4" finds row 1, and its string total "10.5" is read as a
        // number: 10.5 + 250 = 260.5.
        QCOMPARE(
            OfflineSalesProjection::tablesWithSale(cached, 250, std::nullopt,
                                                   QStringLiteral("T4"))[1],
            object(
                R"({"id":8,"table_number":"T4","status":"Occupied","active_order_total":260.5})"));
        // With neither an id nor a number, the rows come back unchanged.
        QCOMPARE(OfflineSalesProjection::tablesWithSale(cached, 250, std::nullopt, std::nullopt),
                 cached);
    }

    void reportRange() {
        const QDateTime start(QDate(2024, 4, 24), QTime(18, 30));
        const QDateTime end(QDate(2024, 5, 1), QTime(9, 0));
        // The key uses only the date parts, so the 18:30 and 09:00 times do not appear in it.
        QCOMPARE(
            OfflineSalesProjection::_reportRangeKey(QStringLiteral("report_summary"), start, end),
            QStringLiteral("report_summary_2024-04-24_2024-05-01"));
        // The range is compared by calendar day: 14:05 on 1 May lies after the 09:00 end time but
        // is still included, and 00:01 on 24 April lies before the 18:30 start but is also
        // included.
        QVERIFY(OfflineSalesProjection::_dateRangeIncludes(start, end, sale().createdAt));
        QVERIFY(OfflineSalesProjection::_dateRangeIncludes(
            start, end, QDateTime(QDate(2024, 4, 24), QTime(0, 1))));
        QVERIFY(!OfflineSalesProjection::_dateRangeIncludes(
            start, end, QDateTime(QDate(2024, 5, 2), QTime(0, 0))));
    }
};

VANDRELL_TEST_MAIN(OfflineSalesProjectionTest)
#include "tst_offline_sales_projection.moc"
