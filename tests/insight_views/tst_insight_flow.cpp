// The dashboard and the reports through the real shell, the edition's local
// services and a SQLite file with orders over several days: the figures the
// local analytics compute reach the screens, and placing and paying an order
// changes them. Also renders both pages, light and dark, wide and narrow, to
// PNG files in the build tree (tests/screenshots/).
#include "local_db/local_db_fixture.h"
#include "pos_views/pos_views_fixture.h"
#include "support/figure_checks.h"
#include "support/offline_test_setup.h"
#include "support/screen_driver.h"
#include "support/task_runner.h"
#include "support/test_environment.h"
#include "support/width_theme_rows.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>

#include "core/storage/offline_order_store.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/figure_label.h"
#include "core/widgets/insight_charts.h"
#include "features/admin/controllers/report_formats.h"
#include "features/admin/providers/branch_provider.h"
#include "features/admin/providers/reports_provider.h"
#include "features/admin/views/report_charts.h"
#include "features/admin/views/report_tabs.h"
#include "features/analytics/views/analytics_dashboard_view.h"
#include "features/analytics/views/dashboard_charts.h"
#include "features/auth/providers/auth_provider.h"
#include "features/offline_desktop/data/offline_desktop_insight_services.h"
#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/offline_desktop/views/offline_desktop_shell.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/selected_table_provider.h"
#include "platform/widgets/snack_bar.h"

using report_format::_fmtNum;

namespace {

// Six dishes in four categories, every name longer than eight characters, so each top-seller label
// is shortened. The prices make up the seeded totals; for example, the banquet is 600 × 320 + 12 ×
// 150 = 193,800.
const char* kMenu = R"({"categories": [
    {"name": "Mains", "items": [{"name": "Paneer Tikka", "price": 240},
                                {"name": "Veg Biryani", "price": 320}]},
    {"name": "Breads", "items": [{"name": "Butter Naan", "price": 60}]},
    {"name": "Drinks", "items": [{"name": "Masala Tea", "price": 30},
                                 {"name": "Sweet Lassi", "price": 90}]},
    {"name": "Mocktails", "items": [{"name": "Virgin Mojito", "price": 150}]}]})";

} // namespace

// Derives from ScreenDriver, whose find and click search under screenRoot(). The database is
// seeded once in initTestCase and never reset, so the order placed in figuresFollowTheLocalOrders
// is still present in the slots that run after it.
class TestInsightFlow : public QObject, public ScreenDriver {
    Q_OBJECT

    std::unique_ptr<LocalDbFixture> _local;
    // Built on the same holder as the fixture, so sale() and the analytics and reports services
    // built in the tests read the same SQLite data as the screens.
    std::shared_ptr<OfflineDesktopLocalRepository> _repository;
    // Holds the store file passed to the container; the folder is deleted together with the test
    // object.
    QTemporaryDir _storeDir;
    std::unique_ptr<ProviderContainer> _container;
    // Recreated by openShell for each test and dropped in cleanup, so no test inherits another's
    // window.
    std::unique_ptr<OfflineDesktopShell> _shell;

    QWidget* screenRoot() const override { return _shell.get(); }
    ProviderContainer& c() { return *_container; }

    // Reads the id from SQL so the test can rebuild a POS card's object name, menuItemCard_<id>.
    qint64 menuItemId(const QString& name) {
        return _local->scalar(QStringLiteral("SELECT id FROM menu_items WHERE name = ?"), {name})
            .toLongLong();
    }
    // Scans all menu items on each call and returns a default MenuItem when no name matches.
    MenuItem menuItem(const QString& name) {
        for (const MenuItem& item : runTask(_repository->getMenuItems(std::nullopt))) {
            if (item.name == name) {
                return item;
            }
        }
        return {};
    }

    // A paid order of `lines` placed `daysAgo` days before now.
    qint64 sale(const QList<std::pair<QString, int>>& lines, const QString& method, int daysAgo,
                const QString& type = QStringLiteral("Dine-in")) {
        // Every line is priced at the item's own menu price.
        QList<CartItem> cart;
        for (const auto& [name, quantity] : lines) {
            const MenuItem item = menuItem(name);
            cart << testLine(item, quantity, item.price);
        }
        const OrderData order = runTask(_repository->createOrderFromCart(cart, type, std::nullopt));
        runTask(_repository->completePayment(order.id, method));
        // The creation time is rewritten after payment; daysAgo 0 keeps the order on today.
        if (daysAgo > 0) {
            _local->setCreatedAt(order.id, QDateTime::currentDateTime().addDays(-daysAgo));
        }
        return order.id;
    }

    void openShell(ThemeMode mode, QSize size) {
        // The theme is applied before the shell is built, so its widgets are created under the
        // requested mode.
        applyPosTheme(mode);
        _shell = std::make_unique<OfflineDesktopShell>(c());
        _shell->resize(size);
        _shell->show();
        QVERIFY(QTest::qWaitForWindowExposed(_shell.get()));
    }

    AnalyticsDashboardView* dashboard() const { return find<AnalyticsDashboardView>(); }
    // Reads the values in findChildren order; the test expects index 0 to hold today's sales and
    // index 2 the items sold. It returns an empty list while no dashboard exists.
    QStringList kpiValues() const {
        QStringList values;
        if (AnalyticsDashboardView* view = dashboard()) {
            for (const QFrame* card : view->findChildren<QFrame*>(QStringLiteral("kpiCard"))) {
                values << card->findChild<FigureLabel*>(QStringLiteral("kpiValue"))->text();
            }
        }
        return values;
    }

private Q_SLOTS:
    // Seeds two tables, the menu, and seven paid orders dated five, four, three, two and one day
    // ago plus two today. That gives two orders today and five in the last four days, the counts
    // checked later.
    void initTestCase() {
        _local = std::make_unique<LocalDbFixture>();
        _repository = std::make_shared<OfflineDesktopLocalRepository>(_local->holder);
        runTask(_local->repository.createTable(QJsonObject{{"table_number", "T1"}}));
        runTask(_local->repository.createTable(QJsonObject{{"table_number", "T2"}}));
        runTask(_local->repository.importMenuItemsFromJson(QString::fromUtf8(kMenu)));
        sale({{"Veg Biryani", 2}, {"Sweet Lassi", 2}}, QStringLiteral("Cash"), 5);
        // A banquet of about two lakh between a day without sales and ordinary days.
        sale({{"Veg Biryani", 600}, {"Virgin Mojito", 12}}, QStringLiteral("Card"), 4);
        sale({{"Paneer Tikka", 1}, {"Butter Naan", 4}}, QStringLiteral("Card"), 3,
             QStringLiteral("Takeaway"));
        sale({{"Masala Tea", 6}}, QStringLiteral("UPI"), 2);
        sale({{"Veg Biryani", 1}, {"Butter Naan", 2}}, QStringLiteral("UPI"), 1);
        sale({{"Paneer Tikka", 2}, {"Masala Tea", 2}}, QStringLiteral("Cash"), 0);
        sale({{"Veg Biryani", 3}, {"Sweet Lassi", 1}}, QStringLiteral("Card"), 0,
             QStringLiteral("Takeaway"));

        // Built after seeding, with its store file in the temporary folder.
        _container =
            signedInDesktopContainer(_local->holder, _storeDir.filePath("vandrell_offline.db"));
    }
    void cleanup() { _shell.reset(); }
    // The light theme is restored and the container disposed before anything is freed; the
    // repository is released before the fixture whose holder it was built on.
    void cleanupTestCase() {
        applyPosTheme(ThemeMode::light);
        _container->dispose();
        _container.reset();
        _repository.reset();
        _local.reset();
    }

    // Each screen figure is compared with what the local services compute from the same database,
    // not with hand-written totals.
    void figuresFollowTheLocalOrders() {
        openShell(ThemeMode::light, QSize(1280, 800));
        OfflineDesktopAnalyticsService analytics(_repository);
        const AnalyticsSummary today = runTask(analytics.getSummary());
        QCOMPARE(today.ordersToday, 2);

        // The dashboard: today's figures and the seven-day trend of the local
        // analytics.
        offlineDesktopShellIndexProvider.set(c(), ShellPage::dashboard);
        // Loading is asynchronous, so the test waits until the view reports data before reading
        // any cards.
        QTRY_VERIFY(dashboard() && dashboard()->shownState() == AsyncViewState::data);
        QTRY_COMPARE(kpiValues().size(), 4);
        QCOMPARE(kpiValues().at(0), QStringLiteral("₹") + _fmtNum(today.salesToday));
        QCOMPARE(kpiValues().at(2), QString::number(today.totalItemsSoldToday));
        QTRY_VERIFY(find<dashboard_view::SalesTrendLineChart>());
        const QList<SalesTrendPoint> trend = runTask(analytics.getSalesTrend());
        const QList<QPointF> points = find<dashboard_view::SalesTrendLineChart>()->points();
        // Seven points, one per day from six days ago to today, so index 1 is five days ago: 2 ×
        // 320 + 2 × 90 = 820.
        QCOMPARE(points.size(), 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(points.at(i).y(), trend.at(i).total);
        }
        QVERIFY(points.at(1).y() > 0); // five days ago

        // The reports for a chosen range: the last four days.
        const QDate first = QDate::currentDate().addDays(-3);
        // The range runs from midnight three days ago to midnight today. The reports service is
        // queried with the same two dates as ISO strings, and both of today's orders are among the
        // five it counts.
        reportDateRangeProvider.set(
            c(), {QDateTime(first, QTime(0, 0)), QDateTime(QDate::currentDate(), QTime(0, 0))});
        offlineDesktopShellIndexProvider.set(c(), ShellPage::reports);
        QTRY_VERIFY(find<QLabel>(QStringLiteral("reportRangeText")));
        QCOMPARE(find<QLabel>(QStringLiteral("reportRangeText"))->text(),
                 report_format::_rangeChipText(c().read(reportDateRangeProvider)));
        OfflineDesktopReportsService reports(_repository);
        const DateRangeSummary range = runTask(reports.getSummary(
            first.toString(Qt::ISODate), QDate::currentDate().toString(Qt::ISODate)));
        QCOMPARE(range.orderCount, 5);
        QTRY_VERIFY(find<reports_view::ReportTabView>() &&
                    find<reports_view::ReportTabView>()->shownState() == AsyncViewState::data);
        const auto statValues = [this] {
            QStringList values;
            for (const QLabel* label : find<reports_view::ReportTabView>()->findChildren<QLabel*>(
                     QStringLiteral("statValue"))) {
                values << label->text();
            }
            return values;
        };
        // The summary tab shows three stats in order: revenue, order count and average order
        // value, all formatted like the KPI cards.
        QCOMPARE(statValues(), (QStringList{QStringLiteral("₹") + _fmtNum(range.revenue),
                                            QString::number(range.orderCount),
                                            QStringLiteral("₹") + _fmtNum(range.avgOrderValue)}));
        // Tabs 1 to 3 each rebuild the tab view, so the test waits for data again before counting
        // its three chart cards.
        for (int tab = 1; tab < 4; ++tab) {
            find<QTabBar>(QStringLiteral("reportsTabBar"))->setCurrentIndex(tab);
            QTRY_VERIFY(find<reports_view::ReportTabView>() &&
                        find<reports_view::ReportTabView>()->shownState() == AsyncViewState::data);
            QCOMPARE(find<reports_view::ReportTabView>()
                         ->findChildren<QFrame*>(QStringLiteral("chartCard"))
                         .size(),
                     3);
        }
        // Back on the summary tab, so the refreshed order count can be read there at the end.
        find<QTabBar>(QStringLiteral("reportsTabBar"))->setCurrentIndex(0);

        // Place an order on the POS page and pay it: both pages count it after
        // "Refresh".
        for (const RestaurantTable& table : runTask(_local->repository.getTables())) {
            if (table.tableNumber == u"T2") {
                selectedTableProvider.set(c(), table);
            }
        }
        offlineDesktopShellIndexProvider.set(c(), ShellPage::pos);
        // The card's name comes from the database id, so the test waits until the menu has loaded
        // before clicking.
        QTRY_VERIFY(find(QStringLiteral("menuItemCard_%1").arg(menuItemId("Veg Biryani"))));
        QTest::mouseClick(find(QStringLiteral("menuItemCard_%1").arg(menuItemId("Veg Biryani"))),
                          Qt::LeftButton);
        QTRY_COMPARE(c().read(cartProvider)->state().size(), 1);
        click(QStringLiteral("placeOrderButton"));
        QTRY_VERIFY(c().read(cartProvider)->state().isEmpty());
        // The highest id is the order just placed, because it is the last row inserted into
        // local_orders.
        const qint64 placed =
            _local->scalar(QStringLiteral("SELECT MAX(id) FROM local_orders")).toLongLong();
        // Payment goes through the same order service the app uses, so the analytics see an
        // ordinary paid order.
        const QJsonObject paid = runTask(
            c().read(orderServiceProvider)->completePayment(placed, QStringLiteral("Cash")));
        QVERIFY(paid.value(QStringLiteral("success")).toBool());

        const AnalyticsSummary after = runTask(analytics.getSummary());
        // Two orders seeded for today plus this one.
        QCOMPARE(after.ordersToday, 3);
        offlineDesktopShellIndexProvider.set(c(), ShellPage::dashboard);
        click(QStringLiteral("dashboardRefreshButton"));
        // The refresh is asynchronous; value(0) yields an empty string while the cards are
        // rebuilt, so the retry does not fail on a short list.
        QTRY_COMPARE(kpiValues().value(0), QStringLiteral("₹") + _fmtNum(after.salesToday));
        QTRY_COMPARE(find<dashboard_view::SalesTrendLineChart>()->points().last().y(),
                     runTask(analytics.getSalesTrend()).last().total);

        offlineDesktopShellIndexProvider.set(c(), ShellPage::reports);
        click(QStringLiteral("reportsRefreshButton"));
        // The new order falls today, inside the four-day range, so the count goes from 5 to 6.
        QTRY_COMPARE(statValues().value(1), QString::number(range.orderCount + 1));
    }

    // The Summary's top sellers keep the chart's rule at every width the card stands beside
    // "Order Types": a name longer than 8 shows its first 7 units and "…", never fewer.
    void topSellerLabelsKeepTheirRule_data() { addWidthThemeRows('-', {850, 1000, 1280}); }
    // The range covers the last seven days, which includes every seeded order, so all six dishes
    // appear as top sellers; for example, "Veg Biryani" shows as "Veg Bir…".
    void topSellerLabelsKeepTheirRule() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        reportDateRangeProvider.set(c(), {QDateTime(QDate::currentDate().addDays(-6), QTime(0, 0)),
                                          QDateTime(QDate::currentDate(), QTime(0, 0))});
        openShell(mode, QSize(width, 800));
        offlineDesktopShellIndexProvider.set(c(), ShellPage::reports);
        QTRY_VERIFY(find<QTabBar>(QStringLiteral("reportsTabBar")));
        find<QTabBar>(QStringLiteral("reportsTabBar"))->setCurrentIndex(0);
        QTRY_VERIFY(find<reports_view::TopItemsBarChart>());
        const QStringList rule{"Veg Bir…", "Sweet L…", "Butter …",
                               "Masala …", "Virgin …", "Paneer …"};
        // Looked up on each try: a reload of the tab makes the chart anew.
        const auto shown = [this] {
            const auto* top = find<reports_view::TopItemsBarChart>();
            const QStringList labels = top ? top->chart()->categoryLabels() : QStringList();
            return QSet<QString>(labels.cbegin(), labels.cend());
        };
        // Compared as sets because the bars are ordered by sales, not by name.
        QTRY_COMPARE(shown(), QSet<QString>(rule.cbegin(), rule.cend()));
        QTest::qWait(300); // the bars' animation
        QVERIFY(savePosScreenshot(*_shell, QStringLiteral("insight-reports-top-sellers-%1")
                                               .arg(QString::fromLatin1(QTest::currentDataTag()))));
    }

    // Four named rows plus a light and a dark row for each of three widths: ten in all.
    void screenshots_data() {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide-light") << ThemeMode::light << QSize(1280, 860);
        QTest::newRow("wide-dark") << ThemeMode::dark << QSize(1280, 860);
        QTest::newRow("narrow-light") << ThemeMode::light << QSize(800, 900);
        QTest::newRow("narrow-dark") << ThemeMode::dark << QSize(800, 900);
        for (int width : {860, 1000, 1600}) {
            QTest::addRow("%d-light", width) << ThemeMode::light << QSize(width, 860);
            QTest::addRow("%d-dark", width) << ThemeMode::dark << QSize(width, 860);
        }
    }
    void screenshots() {
        QFETCH(ThemeMode, mode);
        QFETCH(QSize, size);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        reportDateRangeProvider.set(c(), {QDateTime(QDate::currentDate().addDays(-6), QTime(0, 0)),
                                          QDateTime(QDate::currentDate(), QTime(0, 0))});
        openShell(mode, size);
        offlineDesktopShellIndexProvider.set(c(), ShellPage::dashboard);
        QTRY_VERIFY(dashboard() && dashboard()->shownState() == AsyncViewState::data);
        QTRY_VERIFY(find<dashboard_view::SalesTrendLineChart>());
        QTest::qWait(700); // the cards' fade and the charts' animation
        QVERIFY(savePosScreenshot(*_shell, QStringLiteral("insight-dashboard-") + tag));
        // Today's figures are whole at whatever size they are drawn.
        QCOMPARE(dashboard()->findChildren<FigureLabel*>(QStringLiteral("kpiValue")).size(), 4);
        for (FigureLabel* figure :
             dashboard()->findChildren<FigureLabel*>(QStringLiteral("kpiValue"))) {
            QVERIFY2(shownWhole(figure), qPrintable(figure->text()));
        }
        // Their badges are whole too: beside the icon, or under it in a narrow card.
        for (ElidedLabel* badge :
             dashboard()->findChildren<ElidedLabel*>(QStringLiteral("kpiBadge"))) {
            // A badge counts as whole when its shown text equals its full text, with nothing
            // elided.
            QCOMPARE(badge->text(), badge->fullText());
            // The row of the icon and the badge shows both whole.
            const QWidget* row = badge->parentWidget();
            for (const QWidget* part : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                QVERIFY(row->rect().contains(part->geometry()));
            }
            // The row must be at least as tall as its layout asks for at its width, so a badge
            // wrapped under the icon is not clipped.
            QVERIFY(row->height() >= row->heightForWidth(row->width()));
        }
        // The lower cards: rings, top sellers, category revenue and staff.
        auto* scroll = dashboard()->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // Every card fits the page's width: nothing is pushed past its right edge.
        const QList<QFrame*> cards =
            scroll->widget()->findChildren<QFrame*>(QRegularExpression("^(kpi|dashboard)Card$"));
        QCOMPARE(cards.size(), 11);
        for (const QFrame* card : cards) {
            // The card's right edge is mapped into viewport coordinates; the failure message names
            // the card by its KPI label or title and gives the width it needs.
            const int right = card->mapTo(scroll->viewport(), QPoint(card->width(), 0)).x();
            QVERIFY2(right <= scroll->viewport()->width(),
                     qPrintable(QStringLiteral("%1 ends at %2 of %3 (needs %4)")
                                    .arg(card->property("kpiLabel").toString() +
                                         card->property("cardTitle").toString())
                                    .arg(right)
                                    .arg(scroll->viewport()->width())
                                    .arg(card->minimumSizeHint().width())));
        }
        // A ring's legend keeps its figures whole; a name gives way.
        for (const QLabel* figure :
             scroll->widget()->findChildren<QLabel*>(QStringLiteral("legendFigure"))) {
            const QWidget* card = figure->parentWidget();
            // Walks up to the enclosing dashboardCard, since the figure sits inside nested legend
            // widgets.
            while (card->objectName() != QStringLiteral("dashboardCard")) {
                card = card->parentWidget();
            }
            const int right = figure->mapTo(card, QPoint(figure->width(), 0)).x();
            // The figure gets at least its preferred width and ends inside its card, so any
            // shortage has to be taken from the name beside it.
            QVERIFY2(figure->width() >= figure->sizeHint().width() && right <= card->width(),
                     qPrintable(figure->text()));
        }
        // Scrolling to the bottom brings the lower cards into view for the second screenshot.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTest::qWait(300);
        QVERIFY(savePosScreenshot(*_shell, QStringLiteral("insight-dashboard-lower-") + tag));

        offlineDesktopShellIndexProvider.set(c(), ShellPage::reports);
        const QStringList tabs{"summary", "categories", "staff", "payments"};
        // The tab bar is looked up on each pass, and each tab is shot only after its view reports
        // data and its animation has had time to finish.
        for (int tab = 0; tab < tabs.size(); ++tab) {
            QTRY_VERIFY(find<QTabBar>(QStringLiteral("reportsTabBar")));
            find<QTabBar>(QStringLiteral("reportsTabBar"))->setCurrentIndex(tab);
            QTRY_VERIFY(find<reports_view::ReportTabView>() &&
                        find<reports_view::ReportTabView>()->shownState() == AsyncViewState::data);
            QTest::qWait(300);
            QVERIFY(savePosScreenshot(
                *_shell, QStringLiteral("insight-reports-%1-%2").arg(tabs.at(tab), tag)));
        }
    }
};

VANDRELL_TEST_MAIN(TestInsightFlow)
#include "tst_insight_flow.moc"
