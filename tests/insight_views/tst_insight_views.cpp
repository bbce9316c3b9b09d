// The dashboard's and the reports' display rules, charts and page states, over scripted
// services: what each chart draws (values, labels, colours) is read from its series.
#include "pos_views/pos_views_fixture.h"
#include "support/figure_checks.h"
#include "support/task_runner.h"
#include "support/test_environment.h"
#include "support/width_theme_rows.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimeZone>
#include <QVBoxLayout>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QStackedBarSeries>

#include "core/utils/performance_utils.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/figure_label.h"
#include "core/widgets/insight_charts.h"
#include "features/admin/controllers/report_formats.h"
#include "features/admin/providers/reports_provider.h"
#include "features/admin/views/report_charts.h"
#include "features/admin/views/report_tabs.h"
#include "features/admin/views/reports_view.h"
#include "features/analytics/providers/analytics_provider.h"
#include "features/analytics/views/analytics_dashboard_view.h"
#include "features/analytics/views/dashboard_charts.h"
#include "features/analytics/views/dashboard_figures.h"
#include "platform/widgets/date_range_picker.h"

using namespace report_format;
using namespace dashboard_figures;

namespace {

// Expected colour of the ring section that the tests check at one index (8 for twelve report
// categories, 5 for six payment methods, 4 for five order types), compared as a whole ARGB value.
const QColor kIndigoColour(0xFF6366F1);

// Answers what the test sets; an empty error answers the value. A closed gate keeps every
// read loading until it opens.
class ScriptedReports final : public ReportsService {
public:
    // Answered by getSummary. Tests fill in only the fields they need and leave the rest
    // default-constructed.
    DateRangeSummary summary;
    QList<CategoryPerformance> categories;
    // When non-empty, getCategoryPerformance throws a std::runtime_error with this text. Clearing
    // it lets the next read answer `categories`, which is how the retry test recovers a failed
    // tab.
    QString categoryError;
    // Counts getCategoryPerformance calls, including failing ones. Tests read it to show that a
    // tab never shown reads nothing and that a new range makes visited tabs read again.
    int categoryReads = 0;
    int summaryReads = 0;
    bool slow = false; // answers on a later turn of the event loop

    // The summary is copied before the optional sleep, so the answer is what `summary` held when
    // the read began. A change made during the 30 ms wait shows only on the next read.
    QCoro::Task<DateRangeSummary> getSummary(QString, QString) override {
        ++summaryReads;
        const DateRangeSummary copy = summary;
        if (slow) {
            // The delay lets a test see the state a tab shows while a read is still pending, for
            // example that a refresh keeps data on screen but a new range shows loading.
            co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        }
        co_return copy;
    }
    QCoro::Task<QList<CategoryPerformance>> getCategoryPerformance(QString, QString) override {
        ++categoryReads;
        if (!categoryError.isEmpty()) {
            // Because this is a coroutine, the exception is stored in the task and rethrown to
            // whoever awaits it, so the tab sees a failed read rather than a crash at the call
            // site.
            throw std::runtime_error(categoryError.toStdString());
        }
        const QList<CategoryPerformance> copy = categories;
        co_return copy;
    }
    // Default staff and payment rows give the staff and payments tabs data without extra setup.
    // The big-figures test replaces both.
    QList<StaffPerformance> staff{{1, QStringLiteral("Offline Operator"), 3, 900, 300}};
    QList<PaymentMethodReport> payments{{QStringLiteral("Cash"), 3, 900, 100}};
    QCoro::Task<QList<StaffPerformance>> getStaffPerformance(QString, QString) override {
        const QList<StaffPerformance> copy = staff;
        co_return copy;
    }
    QCoro::Task<QList<PaymentMethodReport>> getPaymentMethods(QString, QString) override {
        const QList<PaymentMethodReport> copy = payments;
        co_return copy;
    }
};

// Scripted analytics source for the dashboard. Each read either throws "down" when its fail flag
// is set or answers a copy of the current field.
class ScriptedAnalytics final : public AnalyticsService {
public:
    AnalyticsSummary summary;
    QList<SalesTrendPoint> trend;
    // Read on every getSummary call, so a test can switch it between reads to move a page between
    // error and data.
    bool summaryFails = false;
    bool trendFails = false;
    // Counts summary reads so the refresh test can wait for a new read to happen before checking
    // the page.
    int summaryReads = 0;
    QCoro::Task<AnalyticsSummary> getSummary() override {
        ++summaryReads;
        if (summaryFails) {
            throw std::runtime_error("down");
        }
        const AnalyticsSummary copy = summary;
        co_return copy;
    }
    QCoro::Task<QList<SalesTrendPoint>> getSalesTrend() override {
        if (trendFails) {
            throw std::runtime_error("down");
        }
        const QList<SalesTrendPoint> copy = trend;
        co_return copy;
    }
};

// `page` beside a side bar as wide as the shell's, in a window `width` wide, shown.
std::unique_ptr<QWidget> besideSideBar(QWidget* page, int width) {
    // The window owns everything, including `page` once the layout reparents it. Dropping the
    // returned pointer deletes the page too, which is why callers pass a `new` view without
    // keeping their own owner.
    auto window = std::make_unique<QWidget>();
    // Marks the window with a "page" property and turns on styled-background painting, so style
    // sheet rules that match the property can paint behind the page.
    window->setProperty("page", true);
    window->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(window.get());
    row->setContentsMargins(0, 0, 0, 0);
    auto* sideBar = new QWidget;
    // A fixed 260 px bar, so the page gets `width - 260` minus any spacing. A width row near 850
    // tests the page at the shell's real room, not the window's.
    sideBar->setFixedWidth(260);
    row->addWidget(sideBar);
    // Stretch 1 gives the page all width the side bar leaves.
    row->addWidget(page, 1);
    window->resize(width, 800);
    window->show();
    return window;
}

// Turns bar brushes into plain colours so they can be compared with QCOMPARE against the palette
// run.
QList<QColor> coloursOf(const QList<QBrush>& brushes) {
    QList<QColor> colours;
    for (const QBrush& brush : brushes) {
        colours << brush.color();
    }
    return colours;
}

// The first `count` palette colours in index order. For example, paletteRun(6) is what six bar
// sets should be painted with when each takes the next palette entry.
QList<QColor> paletteRun(qsizetype count) {
    QList<QColor> colours;
    for (qsizetype i = 0; i < count; ++i) {
        colours << _paletteColor(i);
    }
    return colours;
}

CategoryPerformance category(const QString& name, int units, double revenue) {
    // Builds a category with id 0, since no test here reads the id; only name, units sold and
    // revenue matter.
    return CategoryPerformance{0, name, units, revenue};
}

template <typename T = QWidget> T* child(const QWidget* parent, const QString& name) {
    // Searches all descendants, not only direct children, and returns null when none matches.
    // Callers dereference the result, so a missing object name fails the test with a crash rather
    // than a comparison.
    return parent->findChild<T*>(name);
}

// Collects the texts of every descendant label with this object name, in findChildren order, which
// the tests treat as the on-screen row order.
QStringList textsOf(const QWidget* parent, const QString& name) {
    QStringList texts;
    for (const QLabel* label : parent->findChildren<QLabel*>(name)) {
        texts << label->text();
    }
    return texts;
}

} // namespace

class TestInsightViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every test starts from the light theme. Tests that switch themes set light again before they
    // end, so later tests see the same colours.
    void initTestCase() { applyPosTheme(ThemeMode::light); }

    // ---- Display rules ----

    void hourLabelsAndPeak() {
        // Expected labels: 0 → "12a", 12 → "12p", 15 → "3p". Hours 1, 2 and 4 get no label, so
        // only some hours of the axis carry text.
        QCOMPARE(_hourLabel(0), QStringLiteral("12a"));
        QCOMPARE(_hourLabel(3), QStringLiteral("3a"));
        QCOMPARE(_hourLabel(12), QStringLiteral("12p"));
        QCOMPARE(_hourLabel(15), QStringLiteral("3p"));
        QCOMPARE(_hourLabel(21), QStringLiteral("9p"));
        for (const int hour : {1, 2, 4}) {
            QVERIFY(_hourLabel(hour).isEmpty());
        }
        // The tooltip writes the hour as a full clock time and the count with "orders" even for 1,
        // so "1 orders" is the expected text.
        QCOMPARE(_hourTooltip(0, 2), QStringLiteral("12:00 AM\n2 orders"));
        QCOMPARE(_hourTooltip(12, 1), QStringLiteral("12:00 PM\n1 orders"));
        QCOMPARE(_hourTooltip(15, 4), QStringLiteral("3:00 PM\n4 orders"));
        // All-zero counts have no peak (-1). With 2, 5, 5 the first of the tied fives wins, at
        // index 1.
        QCOMPARE(_peakIndex({{9, 0, 0}, {10, 0, 0}}), qsizetype(-1));
        QCOMPARE(_peakIndex({{9, 2, 0}, {10, 5, 0}, {11, 5, 0}}), qsizetype(1));
    }

    void keyFigures_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("badge");
        // A rate of exactly 5.0 is "Healthy"; 5.04 also displays as "5.0%" but is "High". This
        // shows the badge compares the unrounded rate, not the one-decimal text.
        QTest::newRow("5.0") << 5.0 << "5.0%"
                             << "Healthy";
        QTest::newRow("5.04") << 5.04 << "5.0%"
                              << "High";
        QTest::newRow("12.345") << 12.345 << "12.3%"
                                << "High";
        // NaN fails every comparison, so it is never judged healthy and gets "High". Its text is
        // listed but not checked, because the guard below skips it.
        QTest::newRow("nan") << std::nan("") << "nan%"
                             << "High";
    }
    void keyFigures() {
        QFETCH(double, rate);
        QFETCH(QString, value);
        QFETCH(QString, badge);
        AnalyticsSummary summary;
        summary.cancellationRateToday = rate;
        // 1240 in sales is expected to show as "₹1.2K" in the first figure, and one order as "1
        // orders today".
        summary.salesToday = 1240;
        summary.ordersToday = 1;
        summary.totalItemsSoldToday = 12;
        const QList<KpiData> figures = _kpiData(summary);
        QCOMPARE(figures.at(0).value, QStringLiteral("₹1.2K"));
        QCOMPARE(figures.at(0).badge, QStringLiteral("1 orders today"));
        QCOMPARE(figures.at(2).value, QStringLiteral("12"));
        // NaN never compares equal, so the value check runs only for real rates. The badge and
        // accent are checked for every row.
        if (!std::isnan(rate)) {
            QCOMPARE(figures.at(3).value, value);
        }
        QCOMPARE(figures.at(3).badge, badge);
        // The accent follows the badge: one colour for "Healthy" and another for every "High" row.
        QCOMPARE(figures.at(3).accent,
                 badge == u"Healthy" ? QColor(0xFF22C55E) : QColor(0xFFEF4444));
    }

    // ---- Report charts ----

    void reportBarCharts() {
        QList<TopItemReport> items;
        for (const char* name : {"Lemonade", "Veg Thali", "Masala Dosa", "Tea", "Coffee", "Lassi",
                                 "Idli", "Vada", "Juice"}) {
            TopItemReport item;
            item.name = QString::fromUtf8(name);
            // Nine items with totals 1 to 9 in input order. The chart is expected to keep the
            // first six (1..6) unsorted.
            item.totalSold = int(items.size()) + 1;
            items << item;
        }
        reports_view::TopItemsBarChart top(items);
        QCOMPARE(top.chart()->values(), (QList<double>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(top.chart()->series()->barSets().size(), 6);
        QCOMPARE(coloursOf(top.chart()->brushes()), paletteRun(6));
        // The value axis top is 20% above the largest value: 6 × 1.2 = 7.2.
        QCOMPARE(top.chart()->top(), 6 * 1.2);
        // Names longer than eight characters are cut to seven plus an ellipsis: "Veg Thali" (9) →
        // "Veg Tha…", "Masala Dosa" → "Masala …". "Lemonade" (8) stays whole.
        QCOMPARE(top.chart()->categoryLabels().mid(0, 3),
                 (QStringList{"Lemonade", "Veg Tha…", "Masala …"}));
        QCOMPARE(top.chart()->tooltip(1), QStringLiteral("Veg Thali\n2 sold"));
        QCOMPARE(top.chart()->barWidth(), 18);

        QList<CategoryPerformance> twelve;
        for (int i = 0; i < 12; ++i) {
            // Twelve categories whose revenue grows 100 to 1200 with index. The revenue chart is
            // expected to show only eight, largest first, so "Cat 11" (1200) leads and the top is
            // 1440.
            twelve << category(QStringLiteral("Cat %1").arg(i), 12 - i, 100.0 * (i + 1));
        }
        // The first name is changed before the chart is built, so the later check can show the
        // chart sorted its own copy and left the caller's list in input order.
        twelve[0].name = QStringLiteral("Starters");
        reports_view::CategoryRevenueBarChart revenue(twelve);
        QCOMPARE(revenue.chart()->values().size(), 8);
        QCOMPARE(revenue.chart()->values().first(), 1200.0); // largest first
        QCOMPARE(revenue.chart()->top(), 1200 * 1.2);
        QCOMPARE(revenue.chart()->tooltip(0), QStringLiteral("Cat 11\n₹1.2K"));
        QCOMPARE(twelve.first().name, QStringLiteral("Starters")); // the input is not sorted

        reports_view::StaffRevenueBarChart staff(
            {{1, QStringLiteral("Offline Operator"), 3, 900, 300}, {2, QString(), 1, 100, 100}});
        // A staff label keeps only "Offline" from "Offline Operator"; the tooltip still shows the
        // full name. An empty name gives an empty label rather than a placeholder.
        QCOMPARE(staff.chart()->categoryLabels(), (QStringList{"Offline", ""}));
        QCOMPARE(staff.chart()->tooltip(0), QStringLiteral("Offline Operator\n₹900"));

        // Duplicate labels stay, each under its own bar.
        reports_view::PaymentVolumeBarChart volume(
            {{QStringLiteral("Cash"), 3, 300, 75}, {QStringLiteral("Cash"), 1, 100, 25}});
        QCOMPARE(volume.chart()->categoryLabels(), (QStringList{"Cash", "Cash"}));
        QCOMPARE(volume.chart()->values(), (QList<double>{3, 1}));
        QCOMPARE(volume.chart()->tooltip(0), QStringLiteral("Cash\n3 txns"));
        // The lowest value-axis label is "0", so the axis starts at zero even though every count
        // is positive.
        QCOMPARE(volume.chart()->valueLabels().first(), QStringLiteral("0"));
    }

    // Value axes tick on round values that their format writes exactly, each label once.
    void reportValueAxes_data() {
        // True builds a staff revenue chart whose labels use the money format (K for thousands, L
        // for lakhs). False builds a payment chart of plain counts.
        QTest::addColumn<bool>("money"); // revenue of a staff chart, else payment counts
        QTest::addColumn<double>("largest");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("2 lakh") << true << 200000.0 << QStringList{"0", "1L", "2L"};
        // 1912 rounds up to 2K with a 1K step, giving three labels. 900 needs the finer 250 step
        // to end on 1K, and 7 counts tick by 2 up to 8.
        QTest::newRow("1,912") << true << 1912.0 << QStringList{"0", "1K", "2K"};
        QTest::newRow("900") << true << 900.0 << QStringList{"0", "250", "500", "750", "1K"};
        QTest::newRow("7 payments") << false << 7.0 << QStringList{"0", "2", "4", "6", "8"};
        QTest::newRow("1 payment") << false << 1.0 << QStringList{"0", "1"};
    }
    void reportValueAxes() {
        QFETCH(bool, money);
        QFETCH(double, largest);
        QFETCH(QStringList, labels);
        if (money) {
            reports_view::StaffRevenueBarChart staff(
                {{1, QStringLiteral("Asha"), 3, largest, largest / 3},
                 {2, QStringLiteral("Ravi"), 1, 0, 0}});
            QCOMPARE(staff.chart()->valueLabels(), labels);
        } else {
            reports_view::PaymentVolumeBarChart volume(
                {{QStringLiteral("Cash"), int(largest), 300, 75},
                 {QStringLiteral("UPI"), 0, 0, 25}});
            QCOMPARE(volume.chart()->valueLabels(), labels);
        }
    }

    void reportRingsAndLists() {
        QList<CategoryPerformance> twelve;
        for (int i = 0; i < 12; ++i) {
            // Revenue falls from 1200 to 100 with one unit each, so the ring and ranked list see
            // the largest first and the first track is full (fraction 1.0).
            twelve << category(QStringLiteral("Cat %1").arg(i), 1, 100.0 * (12 - i));
        }
        std::unique_ptr<reports_view::ReportRing> ring(
            reports_view::ReportRing::categoryItems(twelve, nullptr));
        QCOMPARE(ring->chart()->values().size(), 12);
        QCOMPARE(ring->chart()->colours().at(8), kIndigoColour);
        QCOMPARE(ring->chart()->colours().at(11), _paletteColor(3));
        // The ring draws all twelve sections, but its legend lists only six, each as name with
        // units in brackets.
        QCOMPARE(ring->legendTexts().size(), 6);
        QCOMPARE(ring->legendTexts().first(), QStringLiteral("Cat 0 (1)"));
        std::unique_ptr<reports_view::ReportRankedList> breakdown(
            reports_view::ReportRankedList::categories(twelve, nullptr));
        QCOMPARE(breakdown->findChildren<ProgressTrack*>().size(), 12);
        QCOMPARE(breakdown->findChildren<ProgressTrack*>().first()->fraction(), 1.0);
        // The count of a category is its units sold.
        QCOMPARE(textsOf(breakdown.get(), "rankedDetail").first(), QStringLiteral("1 items sold"));

        // 30, 19 and 1 of 50 units give 60%, 38% and 2%. The category ring leaves the 2% section
        // unlabelled, while the order-type ring below labels the same share "2%".
        const QList<CategoryPerformance> counts{category("A", 30, 1), category("B", 19, 1),
                                                category("C", 1, 1)};
        ring.reset(reports_view::ReportRing::categoryItems(counts, nullptr));
        QCOMPARE(ring->chart()->labels(), (QStringList{"60%", "38%", ""}));
        std::unique_ptr<reports_view::ReportRing> types(reports_view::ReportRing::orderTypes(
            {{QStringLiteral("A"), 30}, {QStringLiteral("B"), 19}, {QStringLiteral("C"), 1}},
            nullptr));
        QCOMPARE(types->chart()->labels(), (QStringList{"60%", "38%", "2%"}));
        QCOMPARE(types->chart()->holeRadius(), 32);
        types.reset(reports_view::ReportRing::orderTypes(
            {{QStringLiteral("Dine In"), 3}, {QStringLiteral("Takeaway"), 0}}, nullptr));
        QCOMPARE(types->chart()->labels(), (QStringList{"100%", "0%"}));
        QCOMPARE(types->legendTexts(), (QStringList{"Dine In (3)", "Takeaway (0)"}));

        // Amounts are 0 while the percentage fields are 40 and 60. The ring, built from amounts,
        // shows "0%" on both; the ranked list, which prints the percentage field, shows "40.0%"
        // and "60.0%".
        const QList<PaymentMethodReport> unpaid{{QStringLiteral("Cash"), 2, 0, 40},
                                                {QStringLiteral("UPI"), 1, 0, 60}};
        std::unique_ptr<reports_view::ReportRing> share(
            reports_view::ReportRing::paymentShare(unpaid, nullptr));
        QCOMPARE(share->chart()->labels(), (QStringList{"0%", "0%"}));
        QCOMPARE(share->chart()->values(), (QList<double>{0, 0}));
        // All 0: drawn as equal faint sections, each "0%" in its colour on it, in either theme.
        for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
            applyPosTheme(mode);
            std::unique_ptr<dashboard_view::DashboardRing> ring(
                dashboard_view::DashboardRing::paymentMethods(
                    {{"Cash", 0}, {"UPI", 0}, {"Card", 0}}, nullptr));
            QCOMPARE(ring->chart()->labels(), (QStringList{"0%", "0%", "0%"}));
            for (QPieSlice* slice : ring->chart()->series()->slices()) {
                // With every count 0, each of the three slices still takes a third of the ring, so
                // the ring is drawn rather than left empty.
                QCOMPARE(slice->percentage(), 1.0 / 3.0);
                QVERIFY(slice->color() != slice->labelColor()); // the label shows on it
                QVERIFY(slice->isLabelVisible());
            }
            ring->resize(420, 200);
            ring->show();
            QVERIFY(QTest::qWaitForWindowExposed(ring.get()));
            // Waits out the slice animation so the screenshot shows the settled ring.
            QTest::qWait(300); // the sections' animation
            QVERIFY(savePosScreenshot(*ring, QStringLiteral("insight-ring-all-zero-%1")
                                                 .arg(mode == ThemeMode::dark ? "dark" : "light")));
        }
        // Puts back the light theme after the dark pass, so the remaining checks here and later
        // tests keep their expected colours.
        applyPosTheme(ThemeMode::light);
        std::unique_ptr<reports_view::ReportRankedList> details(
            reports_view::ReportRankedList::payments(unpaid, nullptr));
        for (const ProgressTrack* bar : details->findChildren<ProgressTrack*>()) {
            QCOMPARE(bar->fraction(), 0.0);
        }
        QCOMPARE(textsOf(details.get(), "rankedDetail"),
                 (QStringList{"2 transactions · 40.0%", "1 transactions · 60.0%"}));
        share.reset(reports_view::ReportRing::paymentShare(
            {{QStringLiteral("Cash"), 2, 1240, 62.5}}, nullptr));
        // One payment of 1240 shows its amount in the legend in the money format, "₹1.2K".
        QCOMPARE(share->legendTexts(), QStringList{QStringLiteral("Cash (₹1.2K)")});

        std::unique_ptr<reports_view::ReportRankedList> leaders(
            reports_view::ReportRankedList::staff({{1, QString(), 12, 450, 450}}, nullptr));
        QCOMPARE(textsOf(leaders.get(), "rankedDetail"),
                 QStringList{QStringLiteral("12 orders · Avg ₹450")});
    }

    // Category labels keep the report's cut ("Mockta…") wherever their neighbours leave room,
    // and are cut further only where they would come within a few pixels of a neighbour.
    void barLabelsFitTheirRoom() {
        QList<CategoryPerformance> rows;
        for (const char* name : {"Mains", "Mocktails", "Drinks", "Breads", "Starters", "Desserts",
                                 "Soups", "Salads"}) {
            // Revenue 200000 / n for n = 1..8 falls with each row, so the bars keep the input
            // order and the expected cut list lines up with `rows`.
            rows << category(QString::fromLatin1(name), 3, 200000.0 / double(rows.size() + 1));
        }
        // At 470 px names of eight or more characters lose all but six characters: "Mocktails" →
        // "Mockta…", "Starters" → "Starte…". Names of five or six characters stay whole.
        const QStringList cut{"Mains",   "Mockta…", "Drinks", "Breads",
                              "Starte…", "Desser…", "Soups",  "Salads"};
        reports_view::CategoryRevenueBarChart revenue(rows);
        revenue.resize(470, 240);
        revenue.show();
        QVERIFY(QTest::qWaitForWindowExposed(&revenue));
        // Labels are fitted after layout, so QTRY waits until the shown chart has settled on the
        // expected texts.
        QTRY_COMPARE(revenue.chart()->categoryLabels(), cut);

        // Narrower, every other label goes a line lower, and those of a line still keep apart.
        revenue.resize(220, 240);
        QTRY_VERIFY(revenue.chart()->categoryLabels() != cut);
        const QStringList shown = revenue.chart()->categoryLabels();
        auto* axis =
            qobject_cast<QCategoryAxis*>(revenue.chart()->chart()->axes(Qt::Horizontal).first());
        // A label containing "<br>" means the axis staggered its labels over two lines. The checks
        // below then compare each label with the one two places on, which shares its line.
        const int lines = axis->categoriesLabels().filter(QStringLiteral("<br>")).isEmpty() ? 1 : 2;
        QCOMPARE(lines, 2);
        const QFontMetricsF metrics(axis->labelsFont());
        // Each category gets an equal slice of the plot width. On one line, two neighbours'
        // centres are `lines × pitch` apart.
        const double pitch = revenue.chart()->chart()->plotArea().width() / rows.size();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // A narrow label is either the wide label unchanged or a further cut that ends in an
            // ellipsis (U+2026).
            QVERIFY2(shown.at(i) == cut.at(i) || shown.at(i).endsWith(QChar(0x2026)),
                     qPrintable(shown.at(i)));
            if (i + lines < shown.size()) {
                // Half of each of the two widths is the room the pair needs around the gap between
                // their centres. For example, pitch 20 with two lines allows 40 − 5 = 35 px of
                // half-widths, keeping at least 5 px clear.
                const double halves = (metrics.horizontalAdvance(shown.at(i)) +
                                       metrics.horizontalAdvance(shown.at(i + lines))) /
                                      2;
                QVERIFY2(halves <= lines * pitch - 5, qPrintable(shown.join(u',')));
            }
        }
        QTest::qWait(300); // the bars' animation
        QVERIFY(savePosScreenshot(revenue, QStringLiteral("insight-category-bars-narrow")));
    }

    // ---- Dashboard charts ----

    // The trend's curve passes through every day and never leaves the heights of the two days
    // it joins (so it never dips below 0); the area under it is bounded by the same curve above
    // and by 0 below, point for point; the value axis ticks on round values, each label once.
    void salesTrendCurveAndAxis_data() {
        QTest::addColumn<QList<double>>("totals");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("all zero") << QList<double>{0, 0, 0, 0, 0, 0, 0}
                                  << QStringList{"0", "1", "2", "3", "4"};
        QTest::newRow("one large, one zero day")
            << QList<double>{320, 0, 200000, 450, 0, 780, 910} << QStringList{"0", "1L", "2L"};
        QTest::newRow("478 955 1912")
            << QList<double>{478, 955, 1912, 0, 478, 955, 1912} << QStringList{"0", "1K", "2K"};
        QTest::newRow("2 lakh") << QList<double>{180000, 240000, 210000, 0, 0, 0, 150000}
                                << QStringList{"0", "1L", "2L"};
        QTest::newRow("small") << QList<double>{3, 0, 7, 1, 0, 0, 2}
                               << QStringList{"0", "2", "4", "6"};
    }
    void salesTrendCurveAndAxis() {
        QFETCH(QList<double>, totals);
        QFETCH(QStringList, labels);
        QList<SalesTrendPoint> days;
        for (qsizetype i = 0; i < totals.size(); ++i) {
            SalesTrendPoint day;
            day.label = QStringLiteral("%1/3").arg(i + 1);
            day.total = totals.at(i);
            days << day;
        }
        dashboard_view::SalesTrendLineChart trend(days);
        const QList<QPointF> curve = trend.curve();
        for (qsizetype i = 0; i < totals.size(); ++i) {
            // Day i sits at x = i with its exact total, so every day is a point on the curve.
            QVERIFY(curve.contains(QPointF(double(i), totals.at(i))));
        }
        for (const QPointF& point : curve) {
            // The integer part of x picks the segment the point lies on. Clamping to size − 2
            // sends the last day, x = 6, to the segment from day 5 to day 6 instead of reading
            // past the end.
            const qsizetype from = std::min(qsizetype(point.x()), totals.size() - 2);
            const double low = std::min(totals.at(from), totals.at(from + 1));
            const double high = std::max(totals.at(from), totals.at(from + 1));
            // The 1e-6 margin allows for floating error. Checking that each point stays between
            // its two days' totals is what shows the curve never overshoots or dips below 0
            // between a zero day and a large one.
            QVERIFY2(point.y() >= low - 1e-6 && point.y() <= high + 1e-6,
                     qPrintable(QStringLiteral("%1 at %2").arg(point.y()).arg(point.x())));
        }
        // The area's top edge must be exactly the curve, and its bottom the same x values at y =
        // 0, so the fill meets the line with no gap.
        QCOMPARE(trend.areaTop(), curve);
        QList<QPointF> floor;
        for (const QPointF& point : curve) {
            floor << QPointF(point.x(), 0);
        }
        QCOMPARE(trend.areaBottom(), floor);
        QCOMPARE(trend.leftLabels(), labels);
    }

    void dashboardCharts() {
        QList<SalesTrendPoint> flat;
        for (int i = 0; i < 7; ++i) {
            SalesTrendPoint point;
            point.label = QStringLiteral("%1/3").arg(i + 1);
            // Totals are left at their default of zero, giving a flat week whose last point is (6,
            // 0) and whose grid steps by 1.
            flat << point;
        }
        dashboard_view::SalesTrendLineChart trend(flat);
        QCOMPARE(trend.points().size(), 7);
        QCOMPARE(trend.points().last(), QPointF(6, 0));
        QCOMPARE(trend.gridInterval(), 1.0);
        QCOMPARE(trend.bottomLabels().first(), QStringLiteral("1/3"));
        dashboard_view::SalesTrendLineChart none({});
        // A trend with no days takes no height, so it leaves no blank space in the page.
        QCOMPARE(none.height(), 0);

        const auto hours = [](std::initializer_list<int> list, int count) {
            QList<HourlyTraffic> traffic;
            for (const int hour : list) {
                // Each listed hour gets the same order count, so tests can vary only how many
                // hours there are.
                traffic << HourlyTraffic{hour, count, 0};
            }
            return traffic;
        };
        QList<HourlyTraffic> day;
        for (int h = 0; h < 24; ++h) {
            day << HourlyTraffic{h, 0, 0};
        }
        dashboard_view::HourlyTrafficBarChart empty(day);
        QCOMPARE(empty.chart()->barWidth(), 8);
        QCOMPARE(empty.peak(), qsizetype(-1));
        // An all-zero day has no peak and a fixed top of 10, rather than a top of 0 × 1.2 that
        // would leave no scale.
        QCOMPARE(empty.chart()->top(), 10.0);
        dashboard_view::HourlyTrafficBarChart twelve(
            hours({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1));
        // Bars are wider when fewer hours share the chart: 8 px for 24 hours, 14 px for 12.
        QCOMPARE(twelve.chart()->barWidth(), 14);
        dashboard_view::HourlyTrafficBarChart morning(hours({9, 10, 11, 12, 13}, 2));
        QCOMPARE(morning.chart()->categoryLabels(), (QStringList{"9a", "", "", "12p", ""}));
        // Five equal counts: the peak is the first of the ties, hour 9 at index 0. Its bar's
        // gradient starts with the highlight colour checked below.
        QCOMPARE(morning.peak(), qsizetype(0));
        QCOMPARE(morning.chart()->brushes().at(0).gradient()->stops().first().second,
                 QColor(0xFFF59E0B));
        QCOMPARE(morning.chart()->top(), 2 * 1.2);
        dashboard_view::HourlyTrafficBarChart unordered(
            {HourlyTraffic{15, 1, 0}, HourlyTraffic{9, 4, 0}, HourlyTraffic{12, 4, 0}});
        QCOMPARE(unordered.chart()->categoryLabels(), (QStringList{"9a", "12p", "3p"}));
        QCOMPARE(unordered.peak(), qsizetype(0));
        QCOMPARE(unordered.chart()->tooltip(2), QStringLiteral("3:00 PM\n1 orders"));

        std::unique_ptr<dashboard_view::DashboardRing> payments(
            dashboard_view::DashboardRing::paymentMethods(
                {{"Cash", 1}, {"Card", 3}, {"UPI", 0}, {"A", 0}, {"B", 0}, {"C", 0}}, nullptr));
        // Cash 1 and Card 3 of 4 give "25%" and "75%". The four zero entries only fill the ring
        // out to the six colours checked next.
        QCOMPARE(payments->chart()->labels().mid(0, 2), (QStringList{"25%", "75%"}));
        QCOMPARE(payments->chart()->colours().at(5), kIndigoColour);
        std::unique_ptr<dashboard_view::DashboardRing> types(
            dashboard_view::DashboardRing::orderTypes(
                {{"Dine In", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}}, nullptr));
        QCOMPARE(types->chart()->colours().at(4), kIndigoColour);
        QCOMPARE(types->legendTexts().first(), QStringLiteral("Dine In (1)"));

        QList<TopItem> items;
        for (int i = 0; i < 8; ++i) {
            // Eight items with no name; the list is expected to show five and name each by its id,
            // starting with "Item #7".
            items << TopItem{7 + i, 8 - i, std::nullopt, std::nullopt};
        }
        std::unique_ptr<QWidget> sellers(dashboard_view::topItemsList(items, nullptr));
        QCOMPARE(textsOf(sellers.get(), "topItemName").size(), 5);
        QCOMPARE(sellers->findChild<QLabel*>("topItemName")->property("text").toString(),
                 QStringLiteral("Item #7"));
        const QList<QLabel*> badges = sellers->findChildren<QLabel*>("topItemBadge");
        // Badges past the first places use the theme's secondary text colour, while the first
        // carries its own highlight colour.
        QCOMPARE(badges.at(3)->property("badgeColour").value<QColor>(), AppTheme::textSecondary());
        QCOMPARE(badges.at(0)->property("badgeColour").value<QColor>(), QColor(0xFFF59E0B));

        QList<CategorySale> categories;
        for (int i = 0; i < 8; ++i) {
            // Eight categories from 10 to 80; the bars are expected to show six, largest first, so
            // the first is full and reads "₹80".
            categories << CategorySale{QStringLiteral("C%1").arg(i), 10.0 * (i + 1)};
        }
        std::unique_ptr<QWidget> bars(dashboard_view::categorySalesBars(categories, nullptr));
        const QList<ProgressTrack*> tracks = bars->findChildren<ProgressTrack*>();
        QCOMPARE(tracks.size(), 6);
        QCOMPARE(tracks.first()->fraction(), 1.0);
        QCOMPARE(textsOf(bars.get(), "categorySaleAmount").first(), QStringLiteral("₹80"));

        std::unique_ptr<QWidget> staff(
            dashboard_view::staffPerformanceList({{QString(), 2, 150}}, nullptr));
        // An empty staff name shows "?" as its initial. A sole member is its own largest, so its
        // track is full.
        QCOMPARE(textsOf(staff.get(), "staffInitial"), QStringList{QStringLiteral("?")});
        QCOMPARE(staff->findChild<ProgressTrack*>()->fraction(), 1.0);
    }

    // ---- Pages over scripted services ----

    void reportTabsLoadWhenShownAndFailAlone() {
        auto reports = std::make_shared<ScriptedReports>();
        reports->summary.revenue = 1240;
        reports->summary.orderCount = 3;
        reports->summary.avgOrderValue = 413.33;
        // The slow summary and the failing category read let this test see one tab loading or
        // failing while the other keeps its own state.
        reports->slow = true;
        reports->categoryError = QStringLiteral("disk");
        // Every provider read inside this container answers from the scripted service instead of
        // the real one.
        ProviderContainer container({reportsServiceProvider.overrideWithValue(reports)});
        QWidget window;
        window.resize(1000, 700);
        auto* layout = new QVBoxLayout(&window);
        reports_view::ReportTabView* summary = reports_view::buildReportTab(0, container, &window);
        layout->addWidget(summary);
        window.show();
        QTRY_COMPARE(summary->shownState(), AsyncViewState::data);
        QCOMPARE(reports->categoryReads, 0); // a tab not shown reads nothing
        // 1240 → "₹1.2K" and 413.33 → "₹413", so the average drops its decimals.
        QCOMPARE(textsOf(summary, "statValue"), (QStringList{"₹1.2K", "3", "₹413"}));
        // No chart card is built when there are no top items and no order types, since the summary
        // left both empty.
        QVERIFY(!summary->findChild<QFrame*>("chartCard")); // no top items, no order types

        reports_view::ReportTabView* categories =
            reports_view::buildReportTab(1, container, &window);
        layout->addWidget(categories);
        categories->show();
        QTRY_COMPARE(categories->shownState(), AsyncViewState::error);
        QLabel* message = child<QLabel>(categories, "reportErrorMessage");
        QCOMPARE(message->text(), QStringLiteral("Failed to load categories"));
        // One line where there is room; on a narrow page it wraps; every line shows.
        const auto allShown = [message] {
            return message->height() >= message->heightForWidth(message->width());
        };
        QTRY_VERIFY(allShown());
        QVERIFY(message->width() >= message->fontMetrics().horizontalAdvance(message->text()));
        QVERIFY(savePosScreenshot(window, QStringLiteral("insight-reports-categories-error")));
        window.resize(200, 700);
        QTRY_VERIFY(message->width() <= 200);
        QTRY_VERIFY(allShown());
        QVERIFY(message->height() >= 2 * message->fontMetrics().height());
        QVERIFY(
            savePosScreenshot(window, QStringLiteral("insight-reports-categories-error-narrow")));
        window.resize(1000, 700);
        // Resizing and the categories failure leave the summary tab's data in place, so one
        // failing tab does not affect another.
        QCOMPARE(summary->shownState(), AsyncViewState::data);

        reports->categoryError.clear();
        child<QPushButton>(categories, "reportRetryButton")->click();
        // After the retry the read succeeds with an empty list, so the tab shows its empty message
        // instead of data.
        QTRY_VERIFY(categories->showsEmpty());
        QCOMPARE(child<QLabel>(categories, "reportEmptyMessage")->text(),
                 QStringLiteral("No category data"));

        // A refresh keeps the figures on screen; a new range shows the loading view.
        reports->summary.revenue = 2000;
        summary->refresh();
        // Checked right after refresh, while the slow read is still pending: the tab keeps showing
        // data instead of going back to loading.
        QCOMPARE(summary->shownState(), AsyncViewState::data);
        QTRY_COMPARE(textsOf(summary, "statValue").first(), QStringLiteral("₹2.0K"));
        const int readsBefore = reports->categoryReads;
        // Setting a new range is expected to switch the summary to loading at once, then back to
        // data, and to make the visited categories tab read again.
        reportDateRangeProvider.set(container, {QDateTime(QDate(2026, 1, 1), QTime()),
                                                QDateTime(QDate(2026, 1, 2), QTime())});
        QCOMPARE(summary->shownState(), AsyncViewState::loading);
        QTRY_COMPARE(summary->shownState(), AsyncViewState::data);
        QTRY_VERIFY(reports->categoryReads > readsBefore); // every visited tab reads again
    }

    void summaryTabLayouts_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // 849 and 850 sit on either side of the width where the three stat cards go from two rows
        // to one.
        QTest::newRow("849") << 849 << false;
        QTest::newRow("850") << 850 << true;
    }
    void summaryTabLayouts() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        auto reports = std::make_shared<ScriptedReports>();
        reports->summary.orderTypeBreakdown = {{QStringLiteral("Dine In"), 2}};
        ProviderContainer container({reportsServiceProvider.overrideWithValue(reports)});
        QWidget window;
        window.resize(width, 700);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        reports_view::ReportTabView* summary = reports_view::buildReportTab(0, container, &window);
        layout->addWidget(summary);
        window.show();
        QTRY_COMPARE(summary->shownState(), AsyncViewState::data);
        const QList<QFrame*> stats = summary->findChildren<QFrame*>("statCard");
        QCOMPARE(stats.size(), 3);
        QTRY_VERIFY(stats.at(0)->isVisible() && stats.at(2)->width() > 0);
        // Wide: the three in one row; narrow: "Avg Order" alone under "Revenue".
        QCOMPARE(stats.at(2)->y() == stats.at(0)->y(), wide);
        QCOMPARE(stats.at(2)->x() == stats.at(0)->x(), !wide);
        // Only order types: the card fills the chart row.
        const QList<QFrame*> cards = summary->findChildren<QFrame*>("chartCard");
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first()->property("cardTitle").toString(), QStringLiteral("Order Types"));
        // The only chart card must be wider than one and a half stat cards, which shows it spans
        // the row instead of taking half.
        QVERIFY(cards.first()->width() > stats.at(0)->width() * 3 / 2);
    }

    // The page: tabs built when first shown and kept, the range chip and its picker.
    void reportsPageTabsAndRange() {
        auto reports = std::make_shared<ScriptedReports>();
        reports->summary.orderCount = 4;
        ProviderContainer container({reportsServiceProvider.overrideWithValue(reports)});
        ReportsView view(container);
        view.resize(1000, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The chip starts with the default range's text, computed from the current time.
        QCOMPARE(view.rangeText(),
                 _rangeChipText(defaultReportDateRange(QDateTime::currentDateTime())));
        QTRY_COMPARE(view.tab(0)->shownState(), AsyncViewState::data);
        // Only the shown tab is built, so no other tab reads on start.
        QVERIFY(!view.tab(1) && !view.tab(2) && !view.tab(3));
        QCOMPARE(reports->categoryReads, 0);
        view.setCurrentTab(2);
        QTRY_COMPARE(view.tab(2)->shownState(), AsyncViewState::data);
        view.setCurrentTab(0);
        // Switching back finds the kept tab already showing data, with no loading state in
        // between.
        QCOMPARE(view.tab(0)->shownState(), AsyncViewState::data); // kept, not loaded again
        QVERIFY(!view.tab(1));

        // Cancel changes nothing.
        const ReportDateRange before = container.read(reportDateRangeProvider);
        QTest::mouseClick(view.findChild<QWidget*>("reportRangeChip"), Qt::LeftButton);
        QTRY_VERIFY(view.findChild<DateRangePickerDialog*>("dateRangePicker"));
        view.findChild<QPushButton*>("dateRangeCancelButton")->click();
        QTRY_VERIFY(!view.findChild<DateRangePickerDialog*>("dateRangePicker"));
        QCOMPARE(container.read(reportDateRangeProvider), before);

        // Save stores whole days; every visited tab reads the new range.
        const int summaryReads = reports->summaryReads;
        QTest::mouseClick(view.findChild<QWidget*>("reportRangeChip"), Qt::LeftButton);
        QTRY_VERIFY(view.findChild<DateRangePickerDialog*>("dateRangePicker"));
        // Three days ago to today. The saved range is expected to store both ends at midnight with
        // the last field false.
        const QDate first = QDate::currentDate().addDays(-3);
        view.findChild<QCalendarWidget*>("dateRangeStartCalendar")->setSelectedDate(first);
        view.findChild<QCalendarWidget*>("dateRangeEndCalendar")
            ->setSelectedDate(QDate::currentDate());
        view.findChild<QPushButton*>("dateRangeSaveButton")->click();
        QTRY_COMPARE(container.read(reportDateRangeProvider),
                     (ReportDateRange{QDateTime(first, QTime(0, 0)),
                                      QDateTime(QDate::currentDate(), QTime(0, 0)), false}));
        QCOMPARE(view.rangeText(), _rangeChipText(container.read(reportDateRangeProvider)));
        // Saving a new range makes the summary read again and the visited tab 2 settle on data.
        // Tab 1, never visited, is still not built.
        QTRY_VERIFY(reports->summaryReads > summaryReads);
        QTRY_COMPARE(view.tab(2)->shownState(), AsyncViewState::data);
        QVERIFY(!view.tab(1));
    }

    // A year of a busy restaurant in cards about 180 wide (three in a row just above 850 beside
    // the side bar): every amount is shown whole, drawn smaller if it must, and no card is
    // wider than its tab.
    void bigFiguresStayWholeInNarrowCards_data() { addWidthThemeRows('-'); }
    void bigFiguresStayWholeInNarrowCards() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const QString longName =
            QStringLiteral("Paneer Butter Masala with Garlic Naan ").repeated(8);
        auto reports = std::make_shared<ScriptedReports>();
        reports->summary.revenue = 999999999999.99; // "₹9999999.9L"
        reports->summary.orderCount = 100000000;
        reports->summary.avgOrderValue = 9999999.99;
        reports->summary.topItems = {{1, longName, QStringLiteral("Mains"), 100000}};
        reports->summary.orderTypeBreakdown = {{QStringLiteral("Dine-in"), 100000000}};
        reports->categories = {category(longName, 100000000, 999999999999.99),
                               category(QStringLiteral("Drinks"), 12, 360)};
        // Staff and payment rows are replaced too, so every tab gets the oversized figures.
        reports->staff = {{1, longName, 100000000, 999999999999.99, 9999999.99}};
        reports->payments = {{QStringLiteral("Cash"), 100000000, 999999999999.99, 100}};
        ProviderContainer container({reportsServiceProvider.overrideWithValue(reports)});
        // No owner is kept here because besideSideBar's window takes ownership of the view.
        auto* view = new ReportsView(container);
        const std::unique_ptr<QWidget> page = besideSideBar(view, width);
        QWidget& window = *page;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList names{"summary", "categories", "staff", "payments"};
        for (int index = 0; index < names.size(); ++index) {
            view->setCurrentTab(index);
            // Tabs are built on first show, so the tab may be null until setCurrentTab has taken
            // effect; the QTRY waits for both.
            QTRY_VERIFY(view->tab(index) && view->tab(index)->shownState() == AsyncViewState::data);
            reports_view::ReportTabView* tab = view->tab(index);
            QTest::qWait(700); // the charts' animation
            for (QFrame* card : tab->findChildren<QFrame*>(
                     QRegularExpression(QStringLiteral("^(statCard|chartCard)$")))) {
                // Maps each card's right edge into tab coordinates; it must not pass the tab's
                // width.
                QVERIFY2(card->mapTo(tab, QPoint(card->width(), 0)).x() <= tab->width(),
                         qPrintable(names.at(index)));
            }
            for (FigureLabel* figure : tab->findChildren<FigureLabel*>()) {
                QVERIFY2(shownWhole(figure), qPrintable(figure->text()));
            }
            for (QLabel* amount : tab->findChildren<QLabel*>(QRegularExpression(
                     QStringLiteral("^(rankedAmount|rankedDetail|legendFigure)$")))) {
                // Ranked amounts, details and legend figures must get at least their size hint, so
                // their text is never cut.
                QVERIFY2(amount->width() >= amount->sizeHint().width(), qPrintable(amount->text()));
            }
            // A ring keeps a readable size and its titles: its legend goes under it when the
            // card is too narrow for both side by side.
            for (auto* ring : tab->findChildren<reports_view::ReportRing*>()) {
                const QSize chart = ring->chart()->size();
                QVERIFY2(std::min(chart.width(), chart.height()) >=
                             reports_view::ReportRing::smallestRingRoom,
                         qPrintable(ring->objectName()));
                QVERIFY(!ring->chart()->labels().first().isEmpty());
            }
            QVERIFY(savePosScreenshot(window, QStringLiteral("insight-reports-big-%1-%2")
                                                  .arg(names.at(index))
                                                  .arg(QTest::currentDataTag())));
        }
        // The summary tab must show exactly three figure labels named statValue after the loop,
        // whatever the width.
        QCOMPARE(view->tab(0)->findChildren<FigureLabel*>(QStringLiteral("statValue")).size(), 3);
        applyPosTheme(ThemeMode::light);
    }

    // The dashboard at the same widths: its four figures share one row and no card is wider
    // than the page; a long order type gives way in the legend while its count stays whole.
    void dashboardStaysWithinItsPage_data() { bigFiguresStayWholeInNarrowCards_data(); }
    void dashboardStaysWithinItsPage() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        // Turns off animation for this test so layouts settle at once. The source is reset to
        // empty at the end so other tests run with the default.
        PerformanceUtils::setReduceMotionSource([] { return true; });
        const QString longName = QStringLiteral("Takeaway by the back door ").repeated(10);
        auto analytics = std::make_shared<ScriptedAnalytics>();
        AnalyticsSummary& summary = analytics->summary;
        summary.salesToday = 999999999999.99;
        summary.ordersToday = 100000000;
        summary.averageOrderValueToday = 9999999.99;
        summary.totalItemsSoldToday = 100000000;
        summary.cancellationRateToday = 100;
        // Two busy hours, one with a huge count, with long names in every list, so each dashboard
        // card meets an oversized figure or text.
        summary.hourlyTraffic = {{9, 100000000, 1}, {21, 5, 1}};
        summary.paymentMethods = {{longName, 100000000}, {QStringLiteral("Cash"), 3}};
        summary.orderTypeBreakdown = {{longName, 100000000}, {QStringLiteral("Dine In"), 3}};
        summary.topItems = {{1, 100000000, longName, longName}};
        summary.salesByCategory = {{longName, 999999999999.99}};
        summary.waiterPerformance = {{longName, 100000000, 999999999999.99}};
        // A single trend day with a huge total, so the trend card also has to fit an oversized
        // value.
        analytics->trend = {{std::nullopt, QStringLiteral("15/12"), 999999999999.99}};
        ProviderContainer container({analyticsServiceProvider.overrideWithValue(analytics)});
        auto* view = new AnalyticsDashboardView(container);
        const std::unique_ptr<QWidget> page = besideSideBar(view, width);
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QTRY_COMPARE(view->shownState(), AsyncViewState::data);
        QTest::qWait(300); // the charts' animation
        QVERIFY(savePosScreenshot(
            *page, QStringLiteral("insight-dashboard-big-%1").arg(QTest::currentDataTag())));
        const QWidget* viewport = view->findChild<QScrollArea*>()->viewport();
        const QList<QFrame*> kpis = view->findChildren<QFrame*>(QStringLiteral("kpiCard"));
        QCOMPARE(kpis.size(), 4);
        for (const QFrame* card :
             view->findChildren<QFrame*>(QRegularExpression("^(kpi|dashboard)Card$"))) {
            // Each KPI or dashboard card's right edge, mapped into the scroll viewport, must stay
            // inside it. A failure names the card by its KPI label or title.
            QVERIFY2(card->mapTo(viewport, QPoint(card->width(), 0)).x() <= viewport->width(),
                     qPrintable(card->property("kpiLabel").toString() +
                                card->property("cardTitle").toString()));
        }
        for (const QFrame* card : kpis) {
            // Each KPI card's container must share the first card's top, and each card's width
            // must be within 1 px of the first's, so all four figures form one even row.
            QCOMPARE(card->parentWidget()->y(), kpis.first()->parentWidget()->y());
            QVERIFY(std::abs(card->width() - kpis.first()->width()) <= 1);
        }
        // A badge goes under its icon rather than being cut; only a text longer than the card
        // gives way inside its pill.
        for (const ElidedLabel* badge :
             view->findChildren<ElidedLabel*>(QStringLiteral("kpiBadge"))) {
            QVERIFY2(badge->fontMetrics().horizontalAdvance(badge->text()) <=
                         badge->contentsRect().width(),
                     qPrintable(badge->text()));
            // Only badges whose full text starts with '1', such as the order count here, may be
            // elided inside their pill. Every other badge must show its whole text.
            if (!badge->fullText().startsWith(u'1')) {
                QCOMPARE(badge->text(), badge->fullText());
            }
        }
        for (FigureLabel* figure : view->findChildren<FigureLabel*>()) {
            QVERIFY2(shownWhole(figure), qPrintable(figure->text()));
        }
        auto* types =
            view->findChild<dashboard_view::DashboardRing*>(QStringLiteral("orderTypeDonutChart"));
        // The legend text keeps the full long name with its count, while the check below requires
        // the count label itself to show whole inside the ring's width.
        QCOMPARE(types->legendTexts().first(), longName + QStringLiteral(" (100000000)"));
        for (const QLabel* count : types->findChildren<QLabel*>(QStringLiteral("legendFigure"))) {
            QVERIFY2(count->width() >= count->sizeHint().width() &&
                         count->mapTo(types, QPoint(count->width(), 0)).x() <= types->width(),
                     qPrintable(count->text()));
        }
        // Restores the default motion setting and light theme so later tests start as expected.
        PerformanceUtils::setReduceMotionSource({});
        applyPosTheme(ThemeMode::light);
    }

    // New figures replace the page whole, the trend's chart moving with it while its points
    // stay the same; the same figures again leave the page as it is.
    void aDashboardRefreshReplacesItsPageWhole() {
        // Animation is turned off so a replaced page is swapped at once and the QPointer check can
        // see the old page go away.
        PerformanceUtils::setReduceMotionSource([] { return true; });
        auto analytics = std::make_shared<ScriptedAnalytics>();
        analytics->summary.ordersToday = 3;
        analytics->summary.salesToday = 300;
        analytics->summary.topItems = {{1, 3, QStringLiteral("Tea"), QStringLiteral("Drinks")}};
        analytics->trend = {{std::nullopt, QStringLiteral("15/12"), 300}};
        ProviderContainer container({analyticsServiceProvider.overrideWithValue(analytics)});
        AnalyticsDashboardView view(container);
        view.resize(1280, 800);
        view.show();
        QTRY_COMPARE(view.shownState(), AsyncViewState::data);
        QTRY_VERIFY(view.findChild<dashboard_view::SalesTrendLineChart*>());
        const QPointer<QWidget> page = view.findChild<QWidget*>(QStringLiteral("dashboardPage"));
        const QPointer<QWidget> chart = view.findChild<dashboard_view::SalesTrendLineChart*>();

        const int reads = analytics->summaryReads;
        view.refresh();
        QTRY_VERIFY(analytics->summaryReads > reads);
        // Gives the same-figures refresh time to act. The page must still be the same widget
        // afterwards.
        QTest::qWait(50);
        QCOMPARE(view.findChild<QWidget*>(QStringLiteral("dashboardPage")), page.data());

        analytics->summary.ordersToday = 4;
        analytics->summary.topItems = {{2, 4, QStringLiteral("Coffee"), QStringLiteral("Drinks")}};
        // Changed figures are expected to build a new page. The QPointer going null shows the old
        // one was deleted, not just hidden.
        view.refresh();
        QTRY_COMPARE(textsOf(&view, "topItemName"), QStringList{QStringLiteral("Coffee")});
        QTRY_VERIFY(!page);
        QCOMPARE(view.findChildren<QWidget*>(QStringLiteral("dashboardPage")).size(), 1);
        QCOMPARE(view.findChildren<QFrame*>(QStringLiteral("kpiCard")).size(), 4);
        // The trend chart is the same object after the swap, moved into the new page rather than
        // rebuilt, and it stays visible.
        QCOMPARE(view.findChildren<dashboard_view::SalesTrendLineChart*>(),
                 QList<dashboard_view::SalesTrendLineChart*>{
                     static_cast<dashboard_view::SalesTrendLineChart*>(chart.data())});
        QVERIFY(chart->isVisible());
        PerformanceUtils::setReduceMotionSource({});
    }

    void dashboardStates() {
        PerformanceUtils::setReduceMotionSource([] { return true; });
        auto analytics = std::make_shared<ScriptedAnalytics>();
        analytics->summaryFails = true;
        ProviderContainer container({analyticsServiceProvider.overrideWithValue(analytics)});
        AnalyticsDashboardView view(container);
        view.resize(849, 800);
        view.show();
        QTRY_COMPARE(view.shownState(), AsyncViewState::error);
        QCOMPARE(child<QLabel>(&view, "dashboardErrorMessage")->text(),
                 QStringLiteral("Could not load analytics"));
        // A page made anew over the failure, as a theme change makes it, reads again: with the
        // cause gone it shows the figures without a Retry.
        analytics->summaryFails = false;
        {
            // A second view over the same container, created after the failure is fixed, reads
            // again and reaches data on its own without any Retry click.
            AnalyticsDashboardView again(container);
            again.show();
            QTRY_COMPARE(again.shownState(), AsyncViewState::data);
        }
        analytics->summaryFails = true;
        // Invalidating the summary provider makes the first view read again. With the failure back
        // on, it returns to the error state.
        container.invalidate(analyticsSummaryProvider);
        QTRY_COMPARE(view.shownState(), AsyncViewState::error);

        // Retry: six empty lists show the four figures and the two trend cards only; a failed
        // trend leaves its card with the header.
        analytics->summaryFails = false;
        analytics->trendFails = true;
        child<QPushButton>(&view, "dashboardRetryButton")->click();
        QTRY_COMPARE(view.shownState(), AsyncViewState::data);
        QTRY_COMPARE(view.findChildren<QFrame*>("kpiCard").size(), 4);
        const QList<QFrame*> cards = view.findChildren<QFrame*>("dashboardCard");
        QCOMPARE(cards.size(), 2);
        // A failed trend must not keep its loading placeholder or build a chart, leaving only the
        // card's header.
        QTRY_VERIFY(!view.findChild<QWidget*>("salesTrendLoading"));
        QVERIFY(!view.findChild<dashboard_view::SalesTrendLineChart*>());
        // Narrow: the figures in two rows of two.
        const QList<QFrame*> kpis = view.findChildren<QFrame*>("kpiCard");
        // At 849 px the four figures form two rows of two: card 2's row is below card 0's, and
        // card 1 shares card 0's row.
        QTRY_VERIFY(kpis.at(2)->parentWidget()->y() > kpis.at(0)->parentWidget()->y());
        QCOMPARE(kpis.at(1)->parentWidget()->y(), kpis.at(0)->parentWidget()->y());
        PerformanceUtils::setReduceMotionSource({});
    }
};

VANDRELL_TEST_MAIN(TestInsightViews)
#include "tst_insight_views.moc"
