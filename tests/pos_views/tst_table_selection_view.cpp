/*
 * Runs TableSelectionView in a real, shown window against a PosCatalogue fixture and a scripted
 * order service. The tests check the zone sections, card size and totals, what a tap does at each
 * width and in picker mode, the inspector panel, the right-click action sheet, loading and error
 * states, and the Select Table sheet opened from the cart or the menu grid. init() gives every
 * test a fresh catalogue. make() then builds a new ProviderContainer and window around the view,
 * with the catalogue's overrides, the scripted service and any extras. Widgets are found by object
 * names such as tableCard_<id>, actionRow_<key> and inspectorTitle, so those names are what the
 * tests rely on. QTRY_ checks wait out the asynchronous table and order loads.
 */
#include "features/pos/views/table_selection_view.h"
#include "pos_catalogue_fixture.h"
#include "scripted_order_service.h"
#include "support/figure_checks.h"
#include "support/screen_driver.h"
#include "support/task_runner.h"
#include "support/test_environment.h"
#include "support/width_theme_rows.h"

#include <climits>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "core/widgets/elided_label.h"
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/utils/money.h"
#include "core/widgets/screen_ui.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/pos/controllers/order_lines_model.h"
#include "features/pos/controllers/table_inspector_controller.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/views/menu_grid_view.h"
#include "features/pos/views/order_cart_view.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/snack_bar.h"

namespace {

// Builds offline order 77, status Pending, for the given table number. Its first line, Paneer
// Tikka, has variation Large and three add-ons. The second line, Naan, is a copy of the first
// without the variation and add-ons. Both lines keep quantity 2 and subtotal 480.5, so the
// inspector test expects "2x" and formatRupees(480.5, 0) on both rows.
OrderData orderFor(const QString& table) {
    OrderData order;
    order.id = 77;
    order.isOffline = true;
    order.tableNumber = table;
    order.status = QStringLiteral("Pending");
    order.createdAt = QDateTime::currentDateTime();
    OrderItemData line;
    line.id = 1;
    line.menuItemId = 1;
    line.menuItem = posMenuItem(1, QStringLiteral("Paneer Tikka"), 220);
    line.name = QStringLiteral("Paneer Tikka");
    line.quantity = 2;
    line.price = 240;
    line.lineSubtotal = 480.5;
    line.variationName = QStringLiteral("Large");
    // The add-on with an empty name lets the inspector test check that only named add-ons are
    // listed: "Mint Dip, Onion".
    line.addons = {QJsonObject{{QStringLiteral("name"), QStringLiteral("Mint Dip")}},
                   QJsonObject{{QStringLiteral("name"), QString()}},
                   QJsonObject{{QStringLiteral("name"), QStringLiteral("Onion")}}};
    // The copy keeps quantity, price and lineSubtotal, and only the id, name, variation and
    // add-ons change.
    OrderItemData plain = line;
    plain.id = 2;
    plain.name = QStringLiteral("Naan");
    plain.variationName.reset();
    plain.addons.clear();
    order.items = {line, plain};
    return order;
}

} // namespace

// Serves as the ScreenDriver too: screenRoot() hands back the current window, so find, click and
// text search whatever make() last built.
class TestTableSelectionView : public QObject, public ScreenDriver {
    Q_OBJECT

    std::shared_ptr<ScriptedOrderService> _service;
    PosCatalogue _catalogue;
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<QWidget> _window;
    TableSelectionView* _view = nullptr;

    // Null between tests, since cleanup() resets the window.
    QWidget* screenRoot() const override { return _window.get(); }
    ProviderContainer& c() { return *_container; }

    // Waits for the card first, because tables arrive asynchronously after make(). A right-button
    // tap opens the action sheet rather than the inspector, as actionSheetRows shows.
    void tapCard(qint64 id, Qt::MouseButton button = Qt::LeftButton) {
        const QString name = QStringLiteral("tableCard_%1").arg(id);
        QTRY_VERIFY(find(name));
        QTest::mouseClick(find(name), button);
    }
    // Reads the card's dynamic "selected" property. A card that does not exist counts as not
    // selected.
    bool cardSelected(qint64 id) const {
        QWidget* card = find(QStringLiteral("tableCard_%1").arg(id));
        return card && card->property("selected").toBool();
    }
    // An empty string means no snack bar is showing in this window's host.
    QString snack() const {
        const auto& current = SnackBarHost::of(_window.get())->current();
        return current ? current->message : QString();
    }
    // Returns the keys of the visible action rows. mid(10) strips the ten characters of
    // "actionRow_", so "actionRow_quickPay" becomes "quickPay". Rows come in findChildren order.
    QStringList actionRows() const {
        QStringList rows;
        for (QWidget* w : _window->findChildren<QWidget*>()) {
            if (w->objectName().startsWith(u"actionRow_") && w->isVisibleTo(_window.get())) {
                rows.append(w->objectName().mid(10));
            }
        }
        return rows;
    }

    // The extra overrides go after the catalogue's and the scripted service's, so a test can
    // replace a provider such as tablesProvider. The shell index starts at tablePos, so a test can
    // see a tap move it to pos. The window is 700 high and its width is the test's, which decides
    // whether the view works in inspector mode.
    void make(int width, bool picker = false, std::vector<Override> extra = {}) {
        std::vector<Override> overrides = _catalogue.overrides();
        overrides.push_back(scriptedOrderServiceOverride());
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        _container = std::make_unique<ProviderContainer>(overrides);
        _service = scriptedOrderService(c());
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        _window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        _view = new TableSelectionView(c(), picker);
        layout->addWidget(_view);
        _window->resize(width, 700);
        _window->show();
        // Waits for exposure so that card geometry is laid out before any position is read.
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

private Q_SLOTS:
    // Light theme is the default. tableNumbersStayWhole switches theme per data row and restores
    // light at its end, because the theme is applied globally.
    void initTestCase() { applyPosTheme(ThemeMode::light); }
    // A fresh catalogue, so that edits to its tables in one test do not carry into the next.
    void init() { _catalogue = PosCatalogue(); }
    // The window goes first: the view was built with a reference to the container, so it must not
    // outlive it.
    void cleanup() {
        _window.reset();
        _container.reset();
    }

    // Checks zone order and counts, the left-to-right order of cards within a zone, table 2's
    // total and table 10's seat count and card size.
    void floorSectionsAndCards() {
        make(1280);
        QTRY_VERIFY(find(QStringLiteral("tableCard_2")));
        QStringList sections;
        // Pairs each visible zone title with the zoneCount pill from the same header widget, e.g.
        // "Main Hall" + "3 tables".
        for (auto* name : _window->findChildren<ElidedLabel*>(QStringLiteral("zoneName"))) {
            if (name->isVisibleTo(_window.get())) {
                sections.append(
                    name->text() + u' ' +
                    name->parentWidget()->findChild<Pill*>(QStringLiteral("zoneCount"))->text());
            }
        }
        // The zone names are compared exactly as the catalogue spells them, including the
        // lower-case "patio".
        QCOMPARE(sections,
                 (QStringList{"Main Hall 3 tables", "patio 2 tables", "No Pricing Zone 2 tables"}));
        // Within a zone: 2, 10, A1, left to right.
        const int x2 = find(QStringLiteral("tableCard_2"))->x();
        const int x10 = find(QStringLiteral("tableCard_10"))->x();
        const int xA1 = find(QStringLiteral("tableCard_11"))->x();
        QVERIFY(x2 < x10 && x10 < xA1);
        QCOMPARE(find(QStringLiteral("tableCard_2"))
                     ->findChild<Pill*>(QStringLiteral("tableCardTotal"))
                     ->text(),
                 QStringLiteral("₹1235"));
        QCOMPARE(find(QStringLiteral("tableCard_10"))
                     ->findChild<QLabel*>(QStringLiteral("tableCardSeats"))
                     ->text(),
                 QStringLiteral("6 seats"));
        // A card is at most 108 wide and exactly 88 high at this width.
        QVERIFY(find(QStringLiteral("tableCard_10"))->width() <= 108);
        QCOMPARE(find(QStringLiteral("tableCard_10"))->height(), 88);
    }

    // A longer number widens its badge, then is drawn smaller: never cut to "…", on the cards
    // and in the inspector.
    void tableNumbersStayWhole_data() { addWidthThemeRows('-'); }
    // Gives three tables longer numbers, then taps card 31 so the inspector's badge is counted
    // along with the cards' badges. Each visible badge must show its full text at a pixel size of
    // at least 9. The three new numbers must all appear. A screenshot is saved per data tag.
    void tableNumbersStayWhole() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        _catalogue.tables[5].tableNumber = QStringLiteral("🍕 1");
        _catalogue.tables[6].tableNumber = QStringLiteral("VIP1");
        _catalogue.tables[4].tableNumber = QStringLiteral("Patio 12");
        make(width);
        tapCard(31);
        QTRY_VERIFY(find(QStringLiteral("inspectorTitle")));
        // Gives text fitting a moment to settle after the inspector opens.
        QTest::qWait(30);
        QStringList numbers;
        for (auto* badge :
             _window->findChildren<FigureLabel*>(QStringLiteral("tableNumberBadge"))) {
            if (badge->isVisibleTo(_window.get())) {
                numbers << badge->text();
                QVERIFY2(shownWhole(badge), qPrintable(badge->shownText()));
                QVERIFY(badge->shownPixelSize() >= 9);
            }
        }
        for (const char* number : {"🍕 1", "VIP1", "Patio 12"}) {
            QVERIFY2(numbers.contains(QString::fromUtf8(number)), number);
        }
        // The data tag keeps one screenshot per width and theme row.
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("pos-table-numbers-") +
                                                QString::fromLatin1(QTest::currentDataTag())));
        applyPosTheme(ThemeMode::light);
    }

    // The largest amount an order takes and a seven-digit total read whole on their cards at
    // every width of the floor, as narrow as beside the shell's menu and the open panel and as
    // wide as a desktop's: the floor has fewer columns, never a card too narrow for its total,
    // in every zone alike. A table named in 300 characters gives way in its badge.
    void cardTotalsStayWholeAtEveryWidth() {
        // The long name goes on the patio table whose card also carries the 8888888.5 total, so a
        // wide name and a wide total share one card.
        const QString longName =
            posLongName(QStringLiteral("Chef's"), QStringLiteral("Special Saffron Terrace"));
        _catalogue.tables[1].activeOrderTotal = 10000000;  // table 2, Main Hall
        _catalogue.tables[3].activeOrderTotal = 8888888.5; // P1, patio
        _catalogue.tables[3].tableNumber = longName;
        // Picker mode at 200 wide, so no inspector panel takes room while the width sweeps.
        make(200, true);
        QTRY_VERIFY(find(QStringLiteral("tableCard_21")));
        auto* floor = find<QScrollArea>(QStringLiteral("tableFloor"));
        // Tries every width from 160 to 1400 one pixel at a time. Each card must lie fully inside
        // the viewport horizontally.
        for (int width = 160; width <= 1400; ++width) {
            _window->resize(width, 700);
            // Laid out, not painted: the geometry is what counts, and it is quick. A scroll bar
            // that comes or goes asks for another pass.
            for (int pass = 0; pass < 3; ++pass) {
                QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            }
            QStringList totals;
            int narrowest = INT_MAX;
            int widest = 0;
            // One or two cards from each zone. Only tables 2 and 21 carry a total pill, so the
            // others skip the total check through the continue below.
            for (const qint64 id : {2, 10, 21, 22}) {
                QWidget* card = find(QStringLiteral("tableCard_%1").arg(id));
                narrowest = std::min(narrowest, card->width());
                widest = std::max(widest, card->width());
                const int left = card->mapTo(floor->viewport(), QPoint()).x();
                QVERIFY2(left >= 0 && left + card->width() <= floor->viewport()->width(),
                         qPrintable(QStringLiteral("card %1 at %2").arg(id).arg(width)));
                auto* total = card->findChild<Pill*>(QStringLiteral("tableCardTotal"));
                if (!total) {
                    continue;
                }
                // The pill must show its whole text and sit entirely inside its card.
                QVERIFY2(
                    total->shownText() == total->text() &&
                        card->rect().contains(QRect(total->mapTo(card, QPoint()), total->size())),
                    qPrintable(QStringLiteral("%1 at %2 in a card %3 wide")
                                   .arg(total->shownText())
                                   .arg(width)
                                   .arg(card->width())));
                totals << total->text();
            }
            // 8888888.5 is shown with no decimals, as ₹8888889.
            QCOMPARE(totals, (QStringList{"₹10000000", "₹8888889"}));
            // All four cards share one width across zones. A difference of one pixel is allowed
            // for rounding when the row width is divided into columns.
            QVERIFY2(widest - narrowest <= 1, qPrintable(QString::number(width))); // rounding
        }
    }

    // A tap opens the inspector only on a wide page that is not a picker. Below the 850 edge, or
    // in a picker, a tap serves the table at once.
    void tapByWidthAndMode_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("picker");
        QTest::addColumn<bool>("inspects");
        QTest::newRow("wide page inspects") << 1280 << false << true;
        QTest::newRow("849 wide serves") << 849 << false << false;
        QTest::newRow("wide picker serves") << 1280 << true << false;
    }
    // In the inspecting branch the tap only opens the panel: no table is selected yet, the shell
    // stays on tablePos, and the order button then serves the table. Both branches end with table
    // 10 selected and the shell on pos.
    void tapByWidthAndMode() {
        QFETCH(int, width);
        QFETCH(bool, picker);
        QFETCH(bool, inspects);
        make(width, picker);
        tapCard(10);
        if (inspects) {
            QTRY_COMPARE(text(QStringLiteral("inspectorTitle")), QStringLiteral("Table 10"));
            QVERIFY(!c().read(selectedTableProvider));
            QCOMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::tablePos);
            QTRY_VERIFY(cardSelected(10));
            click(QStringLiteral("inspectorOrderButton"));
        } else {
            QVERIFY(!find(QStringLiteral("inspectorPanel")));
        }
        QTRY_COMPARE(c().read(selectedTableProvider).value_or(RestaurantTable{}).id, 10);
        QCOMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::pos);
        if (!inspects) {
            QTRY_VERIFY(cardSelected(10));
        }
    }

    // The panel follows the window across the mobile edge: gone below 850, back with the same
    // table from 850.
    void inspectorFollowsTheWidth() {
        make(1280);
        tapCard(10);
        QTRY_COMPARE(text(QStringLiteral("inspectorTitle")), QStringLiteral("Table 10"));
        // 849 is one pixel below the edge. The panel goes away and inspectorMode() turns false
        // with it.
        _window->resize(849, 700);
        QTRY_VERIFY(!find(QStringLiteral("inspectorPanel")));
        QVERIFY(!_view->inspectorMode());
        _window->resize(850, 700);
        QTRY_COMPARE(text(QStringLiteral("inspectorTitle")), QStringLiteral("Table 10"));
        QVERIFY(_view->inspectorMode());
    }

    // A new selection redraws the two cards concerned in place: every card stays the same
    // widget, so nothing on the floor moves or loses the keyboard.
    void selectionKeepsTheCards() {
        // QPointer goes null if a card is deleted. So if the three pointers still equal the found
        // cards, the cards were updated in place rather than rebuilt.
        make(1280);
        tapCard(10);
        QTRY_VERIFY(cardSelected(10));
        const QList<QPointer<QWidget>> cards = {find(QStringLiteral("tableCard_2")),
                                                find(QStringLiteral("tableCard_10")),
                                                find(QStringLiteral("tableCard_11"))};
        tapCard(2);
        QTRY_VERIFY(cardSelected(2));
        QVERIFY(!cardSelected(10));
        QCOMPARE(find(QStringLiteral("tableCard_2")), cards[0].data());
        QCOMPARE(find(QStringLiteral("tableCard_10")), cards[1].data());
        QCOMPARE(find(QStringLiteral("tableCard_11")), cards[2].data());
        // Table 2's total pill stays visible on its card once the card is selected.
        QVERIFY(find(QStringLiteral("tableCard_2"))
                    ->findChild<Pill*>(QStringLiteral("tableCardTotal"))
                    ->isVisible());
    }

    // Covers a free table with a running total, an occupied table without and then with an order,
    // the line list's contents and row heights, and closing the panel.
    void inspectorPanel() {
        // A free table with a running total shows it in the panel, not on its card.
        QList<RestaurantTable> tables = _catalogue.tables;
        tables[1].status = QStringLiteral("Available");
        tables[1].activeOrderTotal = 99;
        _catalogue.tables = tables;
        make(1280);
        tapCard(2);
        QTRY_COMPARE(text(QStringLiteral("inspectorMessage")),
                     QStringLiteral("No current items for this table."));
        // The 99 total shows in the panel while the card shows no total pill, and the free table
        // gets no Quick Pay button.
        QCOMPARE(find<Pill>(QStringLiteral("inspectorTotalPill"))->text(), QStringLiteral("₹99"));
        QVERIFY(!find(QStringLiteral("tableCard_2"))
                     ->findChild<Pill*>(QStringLiteral("tableCardTotal")));
        QCOMPARE(find<Pill>(QStringLiteral("inspectorZonePill"))->text(), QStringLiteral("Window"));
        QVERIFY(!find(QStringLiteral("inspectorQuickPayButton")));
        QCOMPARE(find<QPushButton>(QStringLiteral("inspectorOrderButton"))->text(),
                 QStringLiteral("New Order"));

        // An occupied table without an order, then with one.
        tapCard(21);
        QTRY_COMPARE(text(QStringLiteral("inspectorMessage")),
                     QStringLiteral("No active order found for this table."));
        QVERIFY(find(QStringLiteral("inspectorPrintBillButton"))); // whatever the printer
        // The panel reads orders when a card is tapped, so the card is tapped again after the
        // service gets an order for P1 (table 21).
        _service->orders = {orderFor(QStringLiteral("P1"))};
        tapCard(21);
        QTRY_COMPARE(text(QStringLiteral("inspectorLineCount")), QStringLiteral("2 lines"));
        // Each line: quantity, name, variation, the add-ons that have a name, subtotal.
        auto* lines = find<QListView>(QStringLiteral("inspectorItems"));
        QVERIFY(lines);
        // Joins five model roles of one row with " | ", so a whole line can be compared as a
        // single string.
        const auto shown = [lines](int row) {
            QStringList parts;
            for (const int role :
                 {int(OrderLinesModel::QuantityRole), int(Qt::DisplayRole),
                  int(OrderLinesModel::VariationRole), int(OrderLinesModel::AddonsRole),
                  int(OrderLinesModel::SubtotalRole)}) {
                parts << lines->model()->index(row, 0).data(role).toString();
            }
            return parts.join(QStringLiteral(" | "));
        };
        QCOMPARE(lines->model()->rowCount(), 2);
        QCOMPARE(shown(0), QStringLiteral("2x | Paneer Tikka | Large | Mint Dip, Onion | ") +
                               formatRupees(480.5, 0));
        // The plain line has an empty variation and no add-ons, which leaves two empty fields
        // between the separators.
        QCOMPARE(shown(1), QStringLiteral("2x | Naan |  |  | ") + formatRupees(480.5, 0));
        // The line with a variation and add-ons is drawn taller than the plain one.
        QTRY_VERIFY(lines->visualRect(lines->model()->index(1, 0)).height() > 0);
        // The 20-pixel margin shows that the variation and add-on text gives the first row extra
        // lines, not just rounding.
        QVERIFY(lines->visualRect(lines->model()->index(0, 0)).height() >
                lines->visualRect(lines->model()->index(1, 0)).height() + 20);
        QCOMPARE(find<QPushButton>(QStringLiteral("inspectorOrderButton"))->text(),
                 QStringLiteral("Update Order"));

        // Closing through the button removes the panel widget entirely, not just hides it.
        find<QToolButton>(QStringLiteral("inspectorCloseButton"))->click();
        QTRY_VERIFY(!find(QStringLiteral("inspectorPanel")));
    }

    // A right click opens a BottomSheet of actions. Free table 10 offers only "order" in a
    // 400-wide panel. Occupied table 2 adds quickPay and transfer and shows its ₹1235 total.
    void actionSheetRows() {
        make(1280);
        tapCard(10, Qt::RightButton);
        QTRY_COMPARE(actionRows(), QStringList{"order"});
        auto* sheet = _window->findChild<BottomSheet*>();
        QCOMPARE(sheet->panel()->width(), 400);
        // Closes the first sheet so that actionRows() does not also count its rows after the
        // second right click.
        sheet->close();
        tapCard(2, Qt::RightButton);
        QTRY_COMPARE(actionRows(), (QStringList{"order", "quickPay", "transfer"}));
        QCOMPARE(find<Pill>(QStringLiteral("actionsTotalPill"))->text(), QStringLiteral("₹1235"));

        // The first row closes the sheet and serves the table.
        _service->orders = {orderFor(QStringLiteral("2"))};
        QTest::mouseClick(find(QStringLiteral("actionRow_order")), Qt::LeftButton);
        QTRY_COMPARE(c().read(selectedTableProvider).value_or(RestaurantTable{}).id, 2);
        QTRY_COMPARE(c().read(editingOrderProvider).value_or(OrderData{}).id, 77);
        QCOMPARE(c().read(cartProvider)->state().size(), 2);
    }

    // Without an order, Quick Pay and Transfer each show "No active order found". With order 77,
    // Transfer opens its sheet, and Quick Pay hands the order to quickPayOrderProvider and moves
    // the shell to the orders page.
    void orderActions() {
        make(1280);
        tapCard(2);
        QTRY_VERIFY(find(QStringLiteral("inspectorQuickPayButton")));
        click(QStringLiteral("inspectorQuickPayButton"));
        QTRY_COMPARE(snack(), QStringLiteral("No active order found"));
        // Dismissing the first snack bar lets the next QTRY_COMPARE see a new message rather than
        // the one still showing.
        SnackBarHost::of(_window.get())->dismissCurrent();
        click(QStringLiteral("inspectorTransferButton"));
        QTRY_COMPARE(snack(), QStringLiteral("No active order found"));
        SnackBarHost::of(_window.get())->dismissCurrent();

        _service->orders = {orderFor(QStringLiteral("2"))};
        click(QStringLiteral("inspectorTransferButton"));
        QTRY_VERIFY(find(QStringLiteral("transferOrderSheet")));
        BottomSheet::closeSheetOf(find(QStringLiteral("transferOrderSheet")));
        QTRY_VERIFY(!find(QStringLiteral("transferOrderSheet")));
        click(QStringLiteral("inspectorQuickPayButton"));
        QTRY_COMPARE(c().read(quickPayOrderProvider).value_or(OrderData{}).id, 77);
        QCOMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::orders);
    }

    void loadingStates() {
        // The flags live in shared_ptrs because the loader lambda captures them by value: the test
        // flips them later, and the next load sees the change. loads counts each time the loader
        // runs.
        auto fail = std::make_shared<bool>(true);
        auto empty = std::make_shared<bool>(false);
        auto tables = _catalogue.tables;
        auto loads = std::make_shared<int>(0);
        make(1280, false,
             {tablesProvider.overrideWith(
                 [fail, empty, tables, loads](Ref) -> QCoro::Task<QList<RestaurantTable>> {
                     ++*loads;
                     if (*fail) {
                         throw std::runtime_error("no such table: restaurant_tables");
                     }
                     co_return *empty ? QList<RestaurantTable>() : tables;
                 })});
        // The loader's exception text appears after an "Error: " prefix.
        QTRY_COMPARE(text(QStringLiteral("tablesError")),
                     QStringLiteral("Error: no such table: restaurant_tables"));
        QVERIFY(!find(QStringLiteral("refreshTablesButton"))); // no refresh in that state
        *fail = false;
        *empty = true;
        // Invalidating the provider runs the loader again, now returning an empty list, which
        // shows the placeholder.
        c().invalidate(tablesProvider);
        QTRY_VERIFY(find(QStringLiteral("noTablesPlaceholder")));
        *empty = false;
        const int before = *loads;
        auto* refresh = find<QToolButton>(QStringLiteral("refreshTablesButton"));
        // The refresh button disables itself as soon as it is clicked. After one more load it
        // comes back on, which the test allows up to 2000 ms.
        refresh->click();
        QVERIFY(!refresh->isEnabled());
        QTRY_VERIFY(find(QStringLiteral("tableCard_2")));
        QCOMPARE(*loads, before + 1);
        QTRY_VERIFY_WITH_TIMEOUT(refresh->isEnabled(), 2000); // after the 500 ms wait
        // F5 works as soon as the page shows, without a click into it first.
        _window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_window.get()));
        // Sent to the window itself, not to a child that has focus, so the test checks that F5
        // reaches the page without a prior click.
        QTest::keyClick(_window.get(), Qt::Key_F5);
        QTRY_COMPARE(*loads, before + 2);
    }

    // The cart's change-table button opens a 540 by 490 sheet holding a TableSelectionView in
    // picker mode. Tapping table 22 selects it, leaves the sheet open, and updates the cart's
    // table row to "Table P2".
    void selectTableSheetFromTheCart() {
        make(1000);
        auto* cart = new OrderCartView(c(), true);
        _window->layout()->addWidget(cart);
        click(QStringLiteral("changeTableButton"));
        auto* sheet = _window->findChild<BottomSheet*>();
        QVERIFY(sheet);
        QCOMPARE(sheet->panel()->size(), QSize(540, 490));
        auto* picker = sheet->findChild<TableSelectionView*>();
        QVERIFY(picker->picker());
        QTRY_VERIFY(picker->findChild<QWidget*>(QStringLiteral("tableCard_22")));
        QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("tableCard_22")),
                          Qt::LeftButton);
        QTRY_COMPARE(c().read(selectedTableProvider).value_or(RestaurantTable{}).id, 22);
        QVERIFY(sheet->isVisible()); // the operator closes it
        QTRY_COMPARE(text(QStringLiteral("tableRowLabel")), QStringLiteral("Table P2"));
    }

private:
    // Forty more tables in the main hall, so that the floor scrolls.
    void addManyTables() {
        // Adds tables 101 to 140, numbered M1 to M40, all Available and in the first table's zone,
        // so the floor grows taller than the window.
        for (int i = 1; i <= 40; ++i) {
            RestaurantTable t =
                posTable(100 + i, QStringLiteral("M%1").arg(i), QStringLiteral("Available"));
            t.pricingZone = _catalogue.tables.first().pricingZone;
            _catalogue.tables.append(t);
        }
    }
    // A card that the floor's bottom edge cuts, and the point to tap in its visible part.
    QWidget* halfVisibleCard(QScrollArea* floor) const {
        // Picks the first card that sticks out below the viewport's bottom edge and shows more
        // than 20 pixels while at least 20 pixels stay hidden. That leaves a clickable visible
        // part and a cut big enough to tell whether the floor scrolls to reveal it. Returns null
        // if no card qualifies at the current scroll position.
        for (QWidget* card : floor->widget()->findChildren<QWidget*>()) {
            if (!card->objectName().startsWith(u"tableCard_") || !card->isVisible()) {
                continue;
            }
            const QRect inViewport(card->mapTo(floor->viewport(), QPoint(0, 0)), card->size());
            const QRect visible = inViewport.intersected(floor->viewport()->rect());
            if (!visible.isEmpty() && visible.height() < card->height() - 20 &&
                visible.height() > 20 && inViewport.bottom() > floor->viewport()->height()) {
                return card;
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    // The "Select Table" sheet stays where the operator scrolled it and keeps the keyboard,
    // so Escape closes it after a choice.
    void selectTableSheetKeepsItsPlaceAndFocus() {
        // The container and window are built by hand because the root widget here is a
        // MenuGridView, with the shell on pos, not a TableSelectionView. The window is activated
        // so that focus can be checked after each tap.
        addManyTables();
        std::vector<Override> overrides = _catalogue.overrides();
        overrides.push_back(scriptedOrderServiceOverride());
        _container = std::make_unique<ProviderContainer>(overrides);
        offlineDesktopShellIndexProvider.set(c(), ShellPage::pos);
        _window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new MenuGridView(c()));
        _window->resize(1000, 700);
        _window->show();
        _window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_window.get()));
        click(QStringLiteral("changeTableButton"));
        auto* sheet = _window->findChild<BottomSheet*>();
        QVERIFY(sheet);
        auto* floor = sheet->findChild<QScrollArea*>(QStringLiteral("tableFloor"));
        QTRY_VERIFY(floor && floor->verticalScrollBar()->maximum() > 200);
        // Scrolls to half the maximum, so a jump back to the top or to a selected card would show
        // as a changed value.
        floor->verticalScrollBar()->setValue(floor->verticalScrollBar()->maximum() / 2);
        const int scrolled = floor->verticalScrollBar()->value();
        // Taps two different fully visible, unselected cards in turn. After each, the selection
        // must move to that card, the scroll position must stay the same, and focus must stay
        // inside the sheet.
        for (int tap = 0; tap < 2; ++tap) {
            QWidget* card = nullptr;
            for (QWidget* w : floor->widget()->findChildren<QWidget*>()) {
                const QRect at(w->mapTo(floor->viewport(), QPoint(0, 0)), w->size());
                if (w->objectName().startsWith(u"tableCard_") && w->isVisible() &&
                    floor->viewport()->rect().contains(at) && !w->property("selected").toBool()) {
                    card = w;
                    break;
                }
            }
            QVERIFY(card);
            // mid(10) strips "tableCard_" and leaves the table id.
            const qint64 id = card->objectName().mid(10).toLongLong();
            QTest::mouseClick(card, Qt::LeftButton);
            QTRY_COMPARE(c().read(selectedTableProvider).value_or(RestaurantTable{}).id, id);
            QTest::qWait(30);
            QCOMPARE(floor->verticalScrollBar()->value(), scrolled);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(focus && (focus == sheet || sheet->isAncestorOf(focus)),
                     focus ? qPrintable(focus->objectName()) : "no focus");
        }
        // QPointer turns null once the sheet is deleted, which is how the Escape key's effect is
        // detected.
        QPointer<BottomSheet> open(sheet);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!open);
    }

    // A tap on a card that the floor's edge cuts acts on it and leaves the floor where it is.
    void tapOnACutCardKeepsTheFloorStill_data() {
        // At 800 a tap selects the table. At 1280 it updates the inspector, which is opened on
        // table 10 before the floor is scrolled.
        QTest::addColumn<int>("width");
        QTest::newRow("narrow: the table tap") << 800;
        QTest::newRow("wide: the inspector") << 1280;
    }
    void tapOnACutCardKeepsTheFloorStill() {
        QFETCH(int, width);
        addManyTables();
        make(width);
        if (_view->inspectorMode()) {
            tapCard(10); // the panel is open before the floor is scrolled
            QTRY_VERIFY(find(QStringLiteral("inspectorPanel")));
        }
        auto* floor = find<QScrollArea>(QStringLiteral("tableFloor"));
        QTRY_VERIFY(floor->verticalScrollBar()->maximum() > 200);
        QWidget* card = nullptr;
        // Steps the scroll bar by 7 pixels until some card is cut by the bottom edge. The loop
        // stops at the maximum, and the QVERIFY below fails if no cut card turned up.
        for (int value = 0; value <= floor->verticalScrollBar()->maximum() && !card; value += 7) {
            floor->verticalScrollBar()->setValue(value);
            card = halfVisibleCard(floor);
        }
        QVERIFY(card);
        const int scrolled = floor->verticalScrollBar()->value();
        const qint64 id = card->objectName().mid(10).toLongLong();
        // Takes the card's visible part in viewport coordinates and maps it back into the card's
        // own coordinates, so the click lands at the centre of what is actually shown.
        const QRect visible = QRect(card->mapTo(floor->viewport(), QPoint(0, 0)), card->size())
                                  .intersected(floor->viewport()->rect())
                                  .translated(-card->mapTo(floor->viewport(), QPoint(0, 0)));
        QTest::mouseClick(card, Qt::LeftButton, {}, visible.center());
        if (_view->inspectorMode()) {
            QTRY_COMPARE(_view->inspector()->state().table.value_or(RestaurantTable{}).id, id);
        } else {
            QTRY_COMPARE(c().read(selectedTableProvider).value_or(RestaurantTable{}).id, id);
        }
        QTest::qWait(30);
        QCOMPARE(floor->verticalScrollBar()->value(), scrolled);
    }
};

VANDRELL_TEST_MAIN(TestTableSelectionView)
#include "tst_table_selection_view.moc"
