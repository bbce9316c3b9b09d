/*
 * Checks the formatting helpers and JSON record parsers behind the report and analytics screens,
 * with no server or providers involved. Number formatting, label cutting, share percentages,
 * payment icons and range chip text are compared against fixed strings. The record tests feed
 * small JSON literals through fromJson or fromPayload. They check lenient defaults, dropped
 * entries, round trips through toJson, and which wrong-typed fields throw JsonParseError.
 */
#include "core/utils/json_parse_error.h"
#include "features/admin/controllers/report_formats.h"
#include "features/admin/models/inventory_models.h"
#include "features/admin/models/report_models.h"
#include "features/admin/providers/report_date_range_provider.h"
#include "features/analytics/models/analytics_summary.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Yields an empty object when the text is not a JSON object, because the parsed document is then
// null or an array.
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// Wraps the text in brackets and takes the first element, so a bare scalar such as 5, a null or a
// top-level array comes back as a QJsonValue.
QJsonValue value(const char* json) {
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().first();
}

} // namespace

using namespace report_format;

class TestInsightRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Below 1000, _fmtNum rounds to a whole number, so 999.6 shows as 1000. From 1000 it shows
    // thousands with one decimal and K, so 99999 is 100.0K. From 100000 it uses L, so 12345678 is
    // 123.5L. _fmtAxis drops the decimal and rounds, so 1499 is 1K and 1500 is 2K. Negative values
    // stay plain.
    void numberFormats_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("axis");
        QTest::newRow("0") << 0.0 << "0"
                           << "0";
        QTest::newRow("500") << 500.0 << "500"
                             << "500";
        QTest::newRow("950") << 950.0 << "950"
                             << "950";
        QTest::newRow("999.6") << 999.6 << "1000"
                               << "1000";
        QTest::newRow("1000") << 1000.0 << "1.0K"
                              << "1K";
        QTest::newRow("1240") << 1240.0 << "1.2K"
                              << "1K";
        QTest::newRow("1499") << 1499.0 << "1.5K"
                              << "1K";
        QTest::newRow("1500") << 1500.0 << "1.5K"
                              << "2K";
        QTest::newRow("99999") << 99999.0 << "100.0K"
                               << "100K";
        QTest::newRow("100000") << 100000.0 << "1.0L"
                                << "1L";
        QTest::newRow("120000") << 120000.0 << "1.2L"
                                << "1L";
        QTest::newRow("150000") << 150000.0 << "1.5L"
                                << "2L";
        QTest::newRow("12345678") << 12345678.0 << "123.5L"
                                  << "123L";
        QTest::newRow("-1500") << -1500.0 << "-1500"
                               << "-1500";
    }
    void numberFormats() {
        QFETCH(double, value);
        QFETCH(QString, num);
        QFETCH(QString, axis);
        QCOMPARE(_fmtNum(value), num);
        QCOMPARE(_fmtAxis(value), axis);
    }

    void labelsSharesAndIcons() {
        // A label no longer than the first length stays whole. A longer one keeps the second
        // length of characters plus an ellipsis. For example, Starters has 8 letters, above 7, so
        // it becomes six letters and "…". With 8 and 7, Masala Dosa keeps its trailing space.
        QCOMPARE(_cutLabel(QStringLiteral("Dessert"), 7, 6), QStringLiteral("Dessert"));
        QCOMPARE(_cutLabel(QStringLiteral("Starters"), 7, 6), QStringLiteral("Starte…"));
        QCOMPARE(_cutLabel(QStringLiteral("Beverages"), 7, 6), QStringLiteral("Bevera…"));
        QCOMPARE(_cutLabel(QStringLiteral("Lemonade"), 8, 7), QStringLiteral("Lemonade"));
        QCOMPARE(_cutLabel(QStringLiteral("Veg Thali"), 8, 7), QStringLiteral("Veg Tha…"));
        QCOMPARE(_cutLabel(QStringLiteral("Masala Dosa"), 8, 7), QStringLiteral("Masala …"));
        QCOMPARE(_firstWord(QStringLiteral("Offline Operator")), QStringLiteral("Offline"));
        QCOMPARE(_firstWord(QString()), QString());
        // _shareText gives the part's rounded percentage of the whole, so 19 of 50 is 38%. A zero
        // whole gives 0% instead of dividing by zero.
        QCOMPARE(_shareText(1, 4), QStringLiteral("25%"));
        QCOMPARE(_shareText(19, 50), QStringLiteral("38%"));
        QCOMPARE(_shareText(0, 0), QStringLiteral("0%"));
        QCOMPARE(_shareText(1, 8), QStringLiteral("13%")); // 12.5 rounds away from zero
        QCOMPARE(_paletteColor(8), QColor(0xFF6366F1));
        // Payment icons group names: UPI with online, and Credit Card with card. A name containing
        // both cash and card takes the cash icon. An unmatched name such as Wallet gets an icon
        // different from all three.
        QCOMPARE(_paymentIcon(QStringLiteral("UPI")), _paymentIcon(QStringLiteral("online")));
        QCOMPARE(_paymentIcon(QStringLiteral("Credit Card")), _paymentIcon(QStringLiteral("card")));
        QCOMPARE(_paymentIcon(QStringLiteral("Cash card")), _paymentIcon(QStringLiteral("Cash")));
        QVERIFY(_paymentIcon(QStringLiteral("Wallet")) != _paymentIcon(QStringLiteral("UPI")));
        QVERIFY(_paymentIcon(QStringLiteral("Wallet")) != _paymentIcon(QStringLiteral("Cash")));
        QVERIFY(_paymentIcon(QStringLiteral("Wallet")) != _paymentIcon(QStringLiteral("Card")));
        // The chip shows day/month for the start and day/month/year for the end, even when the
        // range crosses a year. A default range built from a given day starts seven days before
        // it.
        QCOMPARE(_rangeChipText({QDateTime(QDate(2025, 12, 28), QTime()),
                                 QDateTime(QDate(2026, 1, 3), QTime())}),
                 QStringLiteral("28/12 – 3/1/2026"));
        QCOMPARE(
            _rangeChipText(defaultReportDateRange(QDateTime(QDate(2025, 12, 13), QTime(9, 0)))),
            QStringLiteral("6/12 – 13/12/2025"));
    }

    void reportRecordsReadLenientlyWithTheirDefaults() {
        // Values come from the nested current_period. A top item without menu_item is named
        // Unknown, and 3.7 becomes 3. The text "3.0" in total_sold reads as 0, so item counts do
        // not parse text the way revenue does.
        const DateRangeSummary summary = DateRangeSummary::fromJson(object(
            R"({"revenue": 9, "current_period": {"revenue": "1,250.50", "order_count": "3",
                 "top_items": [{"total_sold": 3.7}, {"menu_item": {"name": "Tea",
                 "category": {"name": "Hot"}}, "total_sold": "3.0"}],
                 "order_type_breakdown": [{"count": 2}]}})"));
        QCOMPARE(summary.revenue, 1250.5);
        QCOMPARE(summary.orderCount, 3);
        QCOMPARE(summary.topItems.at(0).name, QStringLiteral("Unknown"));
        QCOMPARE(summary.topItems.at(0).totalSold, 3);
        QCOMPARE(summary.topItems.at(1).name, QStringLiteral("Tea"));
        QCOMPARE(summary.topItems.at(1).categoryName,
                 std::optional<QString>(QStringLiteral("Hot")));
        QCOMPARE(summary.topItems.at(1).totalSold, 0);
        QCOMPARE(summary.orderTypeBreakdown.first().orderType, QStringLiteral("Unknown"));
        // Writing the summary out and reading it back gives an equal record.
        QCOMPARE(DateRangeSummary::fromJson(summary.toJson()), summary);

        // A blank category_name and a null name fall through to category.name, which is trimmed. A
        // category given as plain text is not read, which leaves Unknown.
        QCOMPARE(
            CategoryPerformance::fromJson(
                object(
                    R"({"category_name": "  ", "name": null, "category": {"name": " Drinks "}})"))
                .name,
            QStringLiteral("Drinks"));
        QCOMPARE(CategoryPerformance::fromJson(object(R"({"category": "Drinks"})")).name,
                 QStringLiteral("Unknown"));
        // A missing method becomes Other and a missing staff name becomes Unknown, but a number
        // where method text is expected throws.
        QCOMPARE(PaymentMethodReport::fromJson(object(R"({"count": "2"})")).method,
                 QStringLiteral("Other"));
        QCOMPARE(StaffPerformance::fromJson(object("{}")).name, QStringLiteral("Unknown"));
        QVERIFY_THROWS_EXCEPTION(JsonParseError,
                                 PaymentMethodReport::fromJson(object(R"({"method": 5})")));
        QVERIFY_THROWS_EXCEPTION(JsonParseError,
                                 DateRangeSummary::fromJson(object(R"({"top_items": [1]})")));
    }

    void peakHoursAcceptEveryHeatmapShape() {
        // A day mapped to a number is dropped. A max_orders of 0 is replaced by the largest cell
        // count, 4. Only the keys of day_names are kept. The numeric peak_time 19 becomes the text
        // "19".
        const PeakHoursData byDay = PeakHoursData::fromPayload(value(
            R"({"heatmap": {"Mon": {"9": {"order_count": 4}}, "Tue": 5}, "max_orders": 0,
                "day_names": {"Mon": 1, "Tue": 2}, "peak_time": 19})"));
        QCOMPARE(byDay.heatmap.size(), 1);
        QCOMPARE(byDay.heatmap.first().day, QStringLiteral("Mon"));
        QCOMPARE(byDay.heatmap.first().hours,
                 QList<PeakHoursData::Slot>({{QStringLiteral("9"), PeakHourCell{4, 0}}}));
        QCOMPARE(byDay.maxOrders, 4);
        QCOMPARE(byDay.dayNames, QStringList({"Mon", "Tue"}));
        QCOMPARE(byDay.peakTime, std::optional<QString>(QStringLiteral("19")));

        // Rows for the same day and hour merge, and the later count replaces the earlier one: Fri
        // at 20 ends at 1, and maxOrders is 1 rather than 3. day_index serves as the day when no
        // name is given. An hour entry without hour_of_day is dropped. A row with no day is
        // dropped. A day without an hour lands at hour 0.
        const PeakHoursData rows = PeakHoursData::fromPayload(value(
            R"([{"day": "Fri", "hour": 20, "order_count": 2},
                {"day_index": 5, "hours": [{"hour_of_day": 21, "revenue": 10}, {"revenue": 3}]},
                {"hour": 7},
                {"day_name": "Sat", "order_count": 1},
                {"day": "Fri", "hour": "20", "order_count": 1}])"));
        QCOMPARE(rows.heatmap.size(), 3);
        QCOMPARE(rows.heatmap.at(0).day, QStringLiteral("Fri"));
        QCOMPARE(rows.heatmap.at(0).hours,
                 QList<PeakHoursData::Slot>({{QStringLiteral("20"), PeakHourCell{1, 0}}}));
        QCOMPARE(rows.heatmap.at(1).day, QStringLiteral("5"));
        QCOMPARE(rows.heatmap.at(1).hours,
                 QList<PeakHoursData::Slot>({{QStringLiteral("21"), PeakHourCell{0, 10}}}));
        QCOMPARE(rows.heatmap.at(2).hours.first().hour, QStringLiteral("0"));
        QCOMPARE(rows.maxOrders, 1);
        // A scalar payload yields an empty heatmap.
        QVERIFY(PeakHoursData::fromPayload(value("5")).heatmap.isEmpty());
    }

    void analyticsRecordsReadTextsStrictly() {
        // A null category becomes nullopt. The order type falls back to status, then to source
        // when order_type is missing or null. Missing peak_hour fields read as 0, and a null
        // waiter_performance gives an empty list.
        const AnalyticsSummary summary = AnalyticsSummary::fromJson(object(
            R"({"sales_today": "120.5", "orders_today": 2, "top_items": [{"menu_item_id": 4,
                 "total_sold": 2, "menu_item": {"name": "Tea", "category": null}}],
                 "order_type_breakdown": [{"status": "Pending", "source": "web", "count": 1},
                                          {"order_type": null, "source": "qr", "count": 2}],
                 "peak_hour": {"hour": 9}, "waiter_performance": null})"));
        QCOMPARE(summary.salesToday, 120.5);
        QCOMPARE(summary.topItems.first(), (TopItem{4, 2, QStringLiteral("Tea"), std::nullopt}));
        QCOMPARE(summary.orderTypeBreakdown, QList<OrderBreakdown>({{"Pending", 1}, {"qr", 2}}));
        QCOMPARE(summary.peakHour, std::optional<PeakHour>(PeakHour{9, 0, 0}));
        QVERIFY(summary.waiterPerformance.isEmpty());
        QCOMPARE(AnalyticsSummary::fromJson(summary.toJson()), summary);

        // Each literal puts a wrong type where a record is strict: a number as an item, an object
        // where a list belongs, a number as a name or as order_type, a bare number as peak_hour,
        // and text as menu_item.
        for (const char* bad : {R"({"top_items": [5]})", R"({"payment_methods": {}})",
                                R"({"sales_by_category": [{"name": 5}]})", R"({"peak_hour": 9})",
                                R"({"top_items": [{"menu_item": "Tea"}]})",
                                R"({"order_type_breakdown": [{"order_type": 1}]})"}) {
            QVERIFY_THROWS_EXCEPTION(JsonParseError, AnalyticsSummary::fromJson(object(bad)));
        }
        // A total given as text reads as 5, and every other field takes its default.
        QCOMPARE(SalesTrendPoint::fromJson(object(R"({"total": "5"})")),
                 (SalesTrendPoint{std::nullopt, QString(), 5, 0, 0}));
    }

    void ingredientsReadCostsAndIdsByTheirRules() {
        // The unit defaults to pcs. A missing cost stays empty, while unreadable cost text becomes
        // 0. A large negative whole id is accepted, and stock given as text parses.
        const Ingredient plain = Ingredient::fromJson(object(R"({"id": 3})"));
        QCOMPARE(plain.unit, QStringLiteral("pcs"));
        QCOMPARE(plain.costPerUnit, std::nullopt);
        QCOMPARE(Ingredient::fromJson(object(R"({"id": 3, "cost_per_unit": "abc"})")).costPerUnit,
                 std::optional<double>(0));
        QCOMPARE(
            Ingredient::fromJson(object(R"({"id": -1700000000000000, "stock_quantity": "2.5"})"))
                .stockQuantity,
            2.5);
        // Each literal throws: an id given as text, a missing id, a fractional id, or a number for
        // sku.
        for (const char* bad :
             {R"({"id": "3"})", R"({"name": "x"})", R"({"id": 1.5})", R"({"id": 1, "sku": 5})"}) {
            QVERIFY_THROWS_EXCEPTION(JsonParseError, Ingredient::fromJson(object(bad)));
        }
        const Ingredient full = Ingredient::fromJson(object(
            R"({"id": 1, "name": "Rice", "sku": "R1", "unit": "kg", "stock_quantity": 4,
                "low_stock_threshold": 1, "cost_per_unit": 40, "created_at": "2024-01-01"})"));
        // A fully populated ingredient survives a round trip through toJson unchanged.
        QCOMPARE(Ingredient::fromJson(full.toJson()), full);
    }
};

VANDRELL_TEST_MAIN(TestInsightRecords)
#include "tst_insight_records.moc"
