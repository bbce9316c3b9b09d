// The shell: lazy pages kept alive, re-creation on theme change, side bar and drawer, the app
// bar's pills and health centre.
#include "offline_desktop_fixture.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

#include "core/config/build_config.h"
#include "core/printer/desktop_printer.h"
#include "core/printer/printer_service.h"
#include "core/routing/shell_navigation.h"
#include "core/theme/app_icons.h"
#include "core/updates/views/app_updates_settings_view.h"
#include "core/widgets/connectivity_health_center.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/status_pill.h"
#include "features/admin/providers/branch_provider.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/offline_desktop/views/offline_desktop_shell.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "platform/channel/method_messenger.h"
#include "platform/preferences/preferences.h"
#include "support/task_runner.h"

namespace {

// A shell in a container of its own, themed the way the root view themes it.
struct ShellFixture {
    // Shared with the container's overrides, so a test can change the reported network later, as
    // healthCentreFollowsTheNetwork does.
    std::shared_ptr<FixedConnectivityMonitor> monitor;
    // Built after monitor, because the test overrides are given that monitor.
    ProviderContainer container;
    // The context the theme listener is registered against. The listener is tied to the fixture's
    // lifetime.
    QObject themeListener;
    std::unique_ptr<OfflineDesktopShell> shell;

    explicit ShellFixture(int width = 1280, QList<ConnectionKind> network = {ConnectionKind::wifi})
        : monitor(std::make_shared<FixedConnectivityMonitor>(std::move(network)))
        , container(offlineDesktopTestOverrides(monitor)) {
        // Applies every later theme change from the provider, mirroring the root view.
        container.listen(offlineDesktopThemeModeProvider, &themeListener,
                         [](ThemeMode mode) { OfflineDesktopApp::applyThemeMode(mode); });
        // Applies the current mode once, before the shell exists, so the pages it builds first
        // already carry that mode in their object names.
        OfflineDesktopApp::applyThemeMode(container.read(offlineDesktopThemeModeProvider));
        shell = std::make_unique<OfflineDesktopShell>(container);
        // The window is sized before show(), so the first layout already picks the side bar or the
        // drawer for this width.
        resize(width);
        shell->show();
        flush();
    }
    void resize(int width) {
        // Only the width varies between tests; the height is always 700.
        shell->resize(width, 700);
        flush();
    }
    // Deletes the widgets that the shell retired.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The shell is destroyed first, while the container and the theme listener it may rely on
    // still exist.
    ~ShellFixture() { shell.reset(); }

    // Searches the shell's whole tree by object name, and returns null when nothing of type T has
    // that name.
    template <typename T = QWidget> T* find(const QString& name) const {
        return shell->findChild<T*>(name);
    }
    // The whole label of a pill, however much of it shows.
    QString pillText(const char* name) const {
        // The pill's own label(), which keeps the full text even when the display is cut short.
        return find<StatusPill>(QString::fromLatin1(name))->label();
    }
    // What a pill shows of its label.
    QString pillShows(const char* name) const {
        // The inner label named statusPillLabel, whose text may be elided.
        return find(QString::fromLatin1(name))->findChild<QLabel*>("statusPillLabel")->text();
    }
    // The pages that exist, in page order.
    QList<ShellPage> builtPages() const {
        // A page counts as built when page() returns it. The list is built in index order from 0
        // to shellPageCount − 1.
        QList<ShellPage> built;
        for (int i = 0; i < shellPageCount; ++i) {
            if (shell->page(ShellPage(i))) {
                built << ShellPage(i);
            }
        }
        return built;
    }
};

} // namespace

class TestShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function, so a theme toggled in one test cannot change the "-system"
    // page names that the next test expects.
    void init() { AppTheme::setThemeMode(ThemeMode::system); }

    void navigationTable() {
        const auto& items = offlineDesktopNavigationItems();
        QStringList labels;
        QStringList headers;
        for (int i = 0; i < int(items.size()); ++i) {
            labels << items[i].label;
            // An index with no header before it becomes an empty string, keeping headers the same
            // length as labels.
            headers << navigationGroupHeaderBefore(items, i).value_or(QString());
        }
        QCOMPARE(labels, (QStringList{"POS", "Dashboard", "Reports", "Orders", "Table POS",
                                      "Categories", "Menu Mgmt", "Table Mgmt", "Inventory",
                                      "Pricing Zones", "Taxes", "Printer", "Updates"}));
        // MANAGEMENT comes back above "Taxes": the row before it has no group.
        QCOMPARE(headers, (QStringList{"OPERATIONS", "INSIGHTS", "", "", "", "MANAGEMENT", "", "",
                                       "", "", "MANAGEMENT", "SETTINGS", ""}));
        QCOMPARE(items[int(ShellPage::pricingZones)].icon, AppIcons::branchIconName());
        QCOMPARE(items[int(ShellPage::updates)].icon, AppUpdatesSettingsView::iconName());
    }

    // At start only the POS page exists. Its object name carries the page index 0 and the theme
    // mode.
    void pagesAreBuiltOnFirstVisitAndKeptAlive() {
        ShellFixture f;
        QCOMPARE(f.builtPages(), QList<ShellPage>{ShellPage::pos});
        QPointer<QWidget> pos = f.shell->page(ShellPage::pos);
        QCOMPARE(pos->objectName(), QStringLiteral("offline-desktop-0-system"));

        // Item 3 is "Orders", the fourth label in navigationTable. Clicking it builds that page
        // and moves the shell index.
        QTest::mouseClick(f.find("sidebarItem_3"), Qt::LeftButton);
        QCOMPARE(f.container.read(offlineDesktopShellIndexProvider), ShellPage::orders);
        QCOMPARE(f.builtPages(), (QList<ShellPage>{ShellPage::pos, ShellPage::orders}));
        QVERIFY(f.shell->page(ShellPage::orders)->isVisible());
        // The POS page is hidden, not destroyed; pos would read null if it had been deleted.
        QVERIFY(!pos->isVisible());
        QVERIFY(f.find<NavRow>("sidebarItem_3")->isSelected());
        QVERIFY(!f.find<NavRow>("sidebarItem_0")->isSelected());

        navigateToPosShell(f.container);
        f.flush();
        // The same pointer as before: the page was kept alive with its state rather than rebuilt.
        QCOMPARE(f.shell->page(ShellPage::pos), pos.data()); // the same page, with its state
        QVERIFY(pos->isVisible());
        QCOMPARE(f.builtPages(), (QList<ShellPage>{ShellPage::pos, ShellPage::orders}));
    }

    // Both visited pages are rebuilt under the new theme, and the unvisited pages stay unbuilt.
    void themeChangeRecreatesVisitedPagesOnly() {
        ShellFixture f;
        navigateToOrdersShell(f.container);
        QPointer<QWidget> oldPos = f.shell->page(ShellPage::pos);
        QPointer<QWidget> oldOrders = f.shell->page(ShellPage::orders);
        // init set the mode to system, so one toggle moves it to dark.
        QTest::mouseClick(f.find("themeToggleButton"), Qt::LeftButton);
        QCOMPARE(f.container.read(offlineDesktopThemeModeProvider), ThemeMode::dark);
        f.flush();
        // Null only after the flush, because the old pages go through deferred deletion.
        QVERIFY(!oldPos);
        QVERIFY(!oldOrders);
        QCOMPARE(f.builtPages(), (QList<ShellPage>{ShellPage::pos, ShellPage::orders}));
        QCOMPARE(f.shell->page(ShellPage::pos)->objectName(),
                 QStringLiteral("offline-desktop-0-dark"));
        // Index 3 is Orders, now named under the dark theme.
        QCOMPARE(f.shell->page(ShellPage::orders)->objectName(),
                 QStringLiteral("offline-desktop-3-dark"));
        QVERIFY(f.shell->page(ShellPage::orders)->isVisible());
        QVERIFY(f.find<NavRow>("sidebarItem_3")->isSelected());
        // The toggle stored the mode in the preferences, so the stored key is removed to keep
        // later tests from starting in dark.
        QVERIFY(Preferences::instance().remove(QString::fromLatin1(offlineDesktopThemeModeKey)));
    }

    // The breakpoint is 850: 849 is narrow and 850 is wide.
    void sideBarFrom850DrawerBelow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("849") << 849 << false;
        QTest::newRow("850") << 850 << true;
    }
    void sideBarFrom850DrawerBelow() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        ShellFixture f(width);
        QCOMPARE(f.shell->isWide(), wide);
        // The drawer button exists only in a narrow window, and the side bar only in a wide one.
        QCOMPARE(f.find("drawerMenuButton") != nullptr, !wide);
        QCOMPARE(f.shell->sideBar() != nullptr, wide);
        // The drawer is built when it is first opened, and only in a narrow window.
        QVERIFY(!f.shell->drawer());
        // In a wide window this builds no drawer and opens nothing.
        f.shell->openDrawer();
        QCOMPARE(f.shell->drawer() != nullptr, !wide);
        QCOMPARE(f.shell->isDrawerOpen(), !wide);
        f.shell->closeDrawer();
        if (wide) {
            QVERIFY(f.shell->sideBar()->isVisible());
            // In a wide window the side bar is always 260 pixels wide.
            QCOMPARE(f.shell->sideBar()->width(), 260);
        }
        // Crossing the breakpoint switches the navigation in place.
        f.resize(wide ? 849 : 850);
        QCOMPARE(f.shell->isWide(), !wide);
        QCOMPARE(f.shell->sideBar() != nullptr, !wide);
    }

    // Windows of 300, 400 and 450 give drawers of four fifths of their width (240, 320 and 360),
    // and 451 gives the same 360 as 450.
    void drawerWidth_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("drawer");
        QTest::newRow("451") << 451 << 360;
        QTest::newRow("450") << 450 << 360;
        QTest::newRow("400") << 400 << 320;
        QTest::newRow("300") << 300 << 240;
    }
    // Only the window width is fetched; QTEST compares the drawer width against the "drawer"
    // column directly.
    void drawerWidth() {
        QFETCH(int, window);
        ShellFixture f(window);
        QVERIFY(!f.shell->isDrawerOpen());
        QTest::mouseClick(f.find("drawerMenuButton"), Qt::LeftButton);
        QVERIFY(f.shell->isDrawerOpen());
        QTEST(f.shell->drawer()->width(), "drawer");
        // The drawer always spans the shell's full height.
        QCOMPARE(f.shell->drawer()->height(), f.shell->height());
    }

    void drawerTapClosesThenSelects() {
        // 800 is below the breakpoint, so a drawer is available.
        ShellFixture f(800);
        f.shell->openDrawer();
        // Item 12 is "Updates", the thirteenth label. Tapping it must close the drawer as well as
        // select the page.
        QTest::mouseClick(f.find("drawerItem_12"), Qt::LeftButton);
        QVERIFY(!f.shell->isDrawerOpen());
        QCOMPARE(f.container.read(offlineDesktopShellIndexProvider), ShellPage::updates);
        // The Updates page holds the updates settings view.
        QVERIFY(f.shell->page(ShellPage::updates)->findChild<AppUpdatesSettingsView*>());
        QVERIFY(f.find<NavRow>("drawerItem_12")->isSelected());
    }

    // A long branch name gives way in the app bar: it elides at a word, while "Vandrell" and the
    // greeting stay whole. The Printer page beside the side bar fits its settings column, every
    // button of it whole and clear of the devices.
    void longBranchNameOnThePrinterPage_data() {
        // At 850 the long name must be cut; at 1280 it fits whole.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("elided");
        QTest::newRow("850") << 850 << true;
        QTest::newRow("1280") << 1280 << false;
    }
    void longBranchNameOnThePrinterPage() {
        QFETCH(int, width);
        QFETCH(bool, elided);
        ShellFixture f(width);
        const QString name =
            QStringLiteral("The Grand Vandrell Riverside Kitchen And Banquet Hall");
        Branch branch = offlineDesktopDefaultBranch();
        branch.name = name;
        currentBranchProvider.set(f.container, branch);
        // Sets the page through the provider rather than by clicking a row.
        offlineDesktopShellIndexProvider.set(f.container, ShellPage::printer);
        f.flush();
        // Gives the event loop time to lay out and elide before the widths are measured.
        QTest::qWait(50);

        QWidget* bar = f.find("offlineDesktopAppBar");
        // The title and the greeting show their whole text at both widths.
        for (const char* own : {"appBarTitle", "appBarGreeting"}) {
            auto* label = f.find<ElidedLabel>(QString::fromLatin1(own));
            QCOMPARE(label->text(), label->fullText());
        }
        const QString shown = f.pillShows("branchPill");
        QCOMPARE(f.pillText("branchPill"), name);
        if (elided) {
            // Elided at a word: the text ends in an ellipsis and has something before it, and that
            // part plus a space starts the full name. "The Grand…" passes because the name starts
            // with "The Grand ".
            QVERIFY2(shown.endsWith(u'…') && shown.size() > 1 &&
                         name.startsWith(shown.chopped(1) + u' '),
                     qPrintable(shown));
        } else {
            QCOMPARE(shown, name);
        }
        // Each widget's rectangle, mapped into the bar, must lie inside the bar, so none of them
        // is pushed out by the long name.
        for (const char* part : {"branchPill", "editionPill", "themeToggleButton"}) {
            const QWidget* w = f.find(QString::fromLatin1(part));
            QVERIFY2(bar->rect().contains(QRect(w->mapTo(bar, QPoint()), w->size())), part);
        }

        auto* column = f.find<QScrollArea>("settingsColumn");
        QWidget* devices = f.find("devicesPane");
        QWidget* page = f.find("printerSettingsView");
        QVERIFY(column && devices && page);
        // The right edge of the settings column, in page coordinates, must not pass the left edge
        // of the devices pane.
        const int columnRight = column->mapTo(page, QPoint(column->width(), 0)).x();
        QVERIFY2(columnRight <= devices->mapTo(page, QPoint()).x(),
                 qPrintable(QStringLiteral("column ends at %1, devices start at %2")
                                .arg(columnRight)
                                .arg(devices->mapTo(page, QPoint()).x())));
        // The devices pane must also end within the page.
        QVERIFY(devices->mapTo(page, QPoint(devices->width(), 0)).x() <= page->width());
        int buttons = 0;
        // Hidden buttons are skipped; each visible one must sit within the viewport's width and be
        // no narrower than its minimum size hint.
        for (QAbstractButton* button : column->widget()->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(column)) {
                continue;
            }
            const QRect at(button->mapTo(column->viewport(), QPoint()), button->size());
            const QString what = button->objectName();
            QVERIFY2(at.left() >= 0 && at.right() < column->viewport()->width(), qPrintable(what));
            QVERIFY2(button->width() >= button->minimumSizeHint().width(), qPrintable(what));
            ++buttons;
        }
        QVERIFY(buttons >= 5); // Edit, Bluetooth, System, Reconnect Now, 58mm, 80mm
    }

    // The branch pill follows the current branch provider directly, without any navigation.
    void appBarPills() {
        ShellFixture f;
        QCOMPARE(f.pillText("editionPill"), QStringLiteral("Offline Desktop Edition"));
        QCOMPARE(f.pillText("branchPill"), QStringLiteral("Offline Branch")); // no branch yet
        Branch branch = offlineDesktopDefaultBranch();
        branch.name = QStringLiteral("Harbour Road");
        currentBranchProvider.set(f.container, branch);
        QCOMPARE(f.pillText("branchPill"), QStringLiteral("Harbour Road"));
        QCOMPARE(f.find("themeToggleButton")->toolTip(), QStringLiteral("Toggle theme"));
    }

    // A messenger installed as the default before the fixture exists, so the printer service talks
    // to this handler.
    void healthCentreWithPrinterUpAndNetworkDown() {
        // The program's printer plug-in, as far as this needs it: one connected queue.
        MethodMessenger messenger;
        MethodMessenger::setDefaultMessenger(&messenger);
        messenger.setMethodCallHandler(
            DesktopPrinterChannel::name, [](MethodCall call, MethodResult result) {
                if (call.method == DesktopPrinterChannel::connect ||
                    call.method == DesktopPrinterChannel::isConnected) {
                    result.success(true);
                } else if (call.method == DesktopPrinterChannel::getConnectedPrinterName) {
                    result.success(QStringLiteral("Counter"));
                } else {
                    result.notImplemented();
                }
            });
        {
            // No connection at all, so the cloud dot must settle on local-only mode.
            ShellFixture f(1280, {ConnectionKind::none});
            // Reads the current look of a health dot found by object name.
            auto dot = [&f](const char* name) {
                return f.find<HealthDot>(QString::fromLatin1(name))->look();
            };
            // Before any connect, the printer dot shows offline.
            QCOMPARE(dot("healthDot_printer").tooltip, QStringLiteral("Printer Offline"));
            runTask(
                f.container.read(printerServiceProvider)
                    ->connect(PrinterDevice{QStringLiteral("Counter"), std::nullopt, std::nullopt,
                                            std::nullopt, PrinterConnectionType::usb}));
            // After the connect succeeds through the messenger, the dot turns to ready.
            QCOMPARE(dot("healthDot_printer").tooltip, QStringLiteral("Printer Ready"));
            QCOMPARE(dot("healthDot_printer").color, AppTheme::successColor());
            QCOMPARE(dot("healthDot_sync").tooltip, QStringLiteral("All data synced"));
            QCOMPARE(dot("healthDot_sync").color, AppTheme::successColor());
            // Waited for, because the cloud status reaches the dot later than the other two.
            QTRY_COMPARE(dot("healthDot_cloud").tooltip,
                         QStringLiteral("Offline Mode (Local Only)"));
            QCOMPARE(dot("healthDot_cloud").color, AppTheme::warningColor());
        }
        // Calls the printer service made before it was disposed are answered by this messenger.
        QTest::qWait(100);
        // Removed only after the fixture's scope has ended and the wait is over.
        MethodMessenger::setDefaultMessenger(nullptr);
        // Clears every preference key, so nothing set during this test carries into the next.
        for (const auto& key : Preferences::instance().keys()) {
            QVERIFY(Preferences::instance().remove(key));
        }
    }

    void healthCentreFollowsTheNetwork() {
        ShellFixture f(1280, {ConnectionKind::none});
        auto dot = [&f](const char* name) {
            return f.find<HealthDot>(QString::fromLatin1(name))->look();
        };
        QTRY_COMPARE(dot("healthDot_cloud").tooltip, QStringLiteral("Offline Mode (Local Only)"));
        QCOMPARE(dot("healthDot_cloud").color, AppTheme::warningColor());
        QCOMPARE(dot("healthDot_sync").tooltip, QStringLiteral("All data synced"));
        QCOMPARE(dot("healthDot_sync").color, AppTheme::successColor());
        QCOMPARE(dot("healthDot_printer").tooltip, QStringLiteral("Printer Offline"));
        QCOMPARE(dot("healthDot_printer").color, AppTheme::errorColor());
        // Switching the fixed monitor to ethernet must turn the cloud dot to connected.
        f.monitor->change({ConnectionKind::ethernet});
        QTRY_COMPARE(dot("healthDot_cloud").tooltip, QStringLiteral("Connected to Cloud"));
        QCOMPARE(dot("healthDot_cloud").color, AppTheme::successColor());
        // Marks a sync as running. The sync dot then shows syncing and a spinner.
        offlineSyncActivityProvider.set(f.container, OfflineSyncActivity().copyWith(true));
        QCOMPARE(dot("healthDot_sync").tooltip, QStringLiteral("Syncing data…"));
        QVERIFY(dot("healthDot_sync").spinner);
    }

    // The rows feed dotsFor directly, with no widgets involved. printerState is the integer value
    // of a PrinterReadiness state, and 0 is used for rows where the printer is off.
    void healthDots_data() {
        QTest::addColumn<bool>("printer");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<int>("pending");
        QTest::addColumn<QStringList>("tooltips");
        QTest::addColumn<QList<QColor>>("colors");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<int>("printerState"); // PrinterReadiness::State
        QTest::addColumn<QString>("printerMessage");
        const QColor green = AppTheme::successColor();
        const QColor red = AppTheme::errorColor();
        const QColor amber = AppTheme::warningColor();
        QTest::newRow("printer up, network down")
            << true << false << false << 0
            << QStringList{"Printer Ready", "All data synced", "Offline Mode (Local Only)"}
            << QList<QColor>{green, green, amber} << false << 0 << QString();
        // A connected printer that cannot print now is not shown as ready.
        QTest::newRow("printer not answering")
            << true << true << false << 0
            << QStringList{"Printer Not Answering", "All data synced", "Connected to Cloud"}
            << QList<QColor>{amber, green, green} << false
            << int(PrinterReadiness::State::notAnswering) << QString();
        // The printer's own refusal message is appended to the tooltip.
        QTest::newRow("queue refusing jobs")
            << true << true << false << 0
            << QStringList{"Printer Not Accepting Jobs: Out of paper", "All data synced",
                           "Connected to Cloud"}
            << QList<QColor>{amber, green, green} << false
            << int(PrinterReadiness::State::rejecting) << "Out of paper";
        QTest::newRow("queue stopped")
            << true << true << false << 0
            << QStringList{"Printer Stopped", "All data synced", "Connected to Cloud"}
            << QList<QColor>{amber, green, green} << false << int(PrinterReadiness::State::stopped)
            << QString();
        // Pending items turn the sync dot amber, and the tooltip shows their count.
        QTest::newRow("items pending")
            << false << true << false << 3
            << QStringList{"Printer Offline", "3 items pending sync", "Connected to Cloud"}
            << QList<QColor>{red, amber, green} << false << 0 << QString();
        QTest::newRow("syncing, nothing pending")
            << false << true << true << 0
            << QStringList{"Printer Offline", "Syncing data…", "Connected to Cloud"}
            << QList<QColor>{red, green, green} << true << 0 << QString();
        // Even while syncing, pending items keep the sync dot amber; the tooltip still says
        // syncing.
        QTest::newRow("syncing with pending")
            << false << false << true << 2
            << QStringList{"Printer Offline", "Syncing data…", "Offline Mode (Local Only)"}
            << QList<QColor>{red, amber, amber} << true << 0 << QString();
    }
    void healthDots() {
        QFETCH(bool, printer);
        QFETCH(bool, online);
        QFETCH(bool, syncing);
        QFETCH(int, pending);
        QFETCH(QStringList, tooltips);
        QFETCH(QList<QColor>, colors);
        QFETCH(bool, spinner);
        QFETCH(int, printerState);
        QFETCH(QString, printerMessage);
        // Builds the status inline: printer connected, online or offline, syncing, pending count,
        // and printer readiness.
        const auto dots = ConnectivityHealthCenter::dotsFor(
            {printer, online ? AppConnectivityStatus::online : AppConnectivityStatus::offline,
             syncing, pending,
             PrinterReadiness{PrinterReadiness::State(printerState), printerMessage}});
        // The dots always come in this order: Printer, Sync, Cloud.
        QCOMPARE(dots[0].label, QStringLiteral("Printer"));
        QCOMPARE(dots[1].label, QStringLiteral("Sync"));
        QCOMPARE(dots[2].label, QStringLiteral("Cloud"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(dots[i].tooltip, tooltips[i]);
            QCOMPARE(dots[i].color, colors[i]);
        }
        QCOMPARE(dots[1].spinner, spinner);
        // Only the sync dot ever shows a spinner.
        QVERIFY(!dots[0].spinner && !dots[2].spinner);
    }

    void updatesPageReadsThePackageInformation() {
        AppUpdatesSettingsView page;
        auto* line = page.findChild<QLabel*>(QStringLiteral("buildInfoLabel"));
        // The page starts with a loading line and fills in the version later, so the check below
        // waits for it.
        QCOMPARE(line->text(), QStringLiteral("Loading build info..."));
        QTRY_COMPARE(line->text(), QStringLiteral("Current version %1 (%2)")
                                       .arg(QString::fromUtf8(BuildConfig::appVersion),
                                            QString::fromUtf8(BuildConfig::buildNumber)));
        // buildLine formats the version and build number given to it; the first field is left
        // empty here.
        QCOMPARE(
            AppUpdatesSettingsView::buildLine({{}, QStringLiteral("1.0.0"), QStringLiteral("5")}),
            QStringLiteral("Current version 1.0.0 (5)"));
    }
};

VANDRELL_TEST_MAIN(TestShell)
#include "tst_shell.moc"
