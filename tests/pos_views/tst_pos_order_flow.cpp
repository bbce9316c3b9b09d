// The operator's road through the real screens and the edition's local services over a real
// SQLite database: pick a table, add items (one with a variation and add-ons), place the order,
// see the table occupied with its total, reopen it, add a second round and update it.
#include "local_db/local_db_fixture.h"
#include "pos_views_fixture.h"
#include "support/offline_test_setup.h"
#include "support/screen_driver.h"
#include "support/sql_worker_gate.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "core/utils/money.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/manager/controllers/table_management.h"
#include "features/manager/controllers/tax_management.h"
#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/offline_desktop/views/offline_desktop_shell.h"
#include "features/pos/controllers/order_cart_controller.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/pricing_quote_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "features/pos/views/customize_item_sheet.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/snack_bar.h"

namespace {

// Menu imported in init. Pizza has two variations (Regular 250, Large 390) and one add-on (Cheese
// 40), so its card opens the customize sheet. Masala Tea has neither and goes straight into the
// cart. teaLine takes the last item returned by getMenuItems and expects it to be the tea.
const char* kMenu = R"({"categories": [
    {"name": "Mains", "items": [
        {"name": "Pizza", "price": 250,
         "variations": [{"name": "Regular", "price": 250}, {"name": "Large", "price": 390}],
         "addons": [{"name": "Cheese", "price": 40}]}]},
    {"name": "Drinks", "items": [{"name": "Masala Tea", "price": 20}]}]})";

} // namespace

// Each test function drives the real OfflineDesktopShell over the fixture's SQLite database, so
// the assertions read both widgets and stored rows. The screenRoot override hands ScreenDriver the
// shell as the widget it works on.
class TestPosOrderFlow : public QObject, public ScreenDriver {
    Q_OBJECT

    std::unique_ptr<LocalDbFixture> _local;
    // One directory lives for the whole test object, so every init builds its container on the
    // same store file path.
    QTemporaryDir _storeDir;
    // Rebuilt in every init and released in cleanup only after the shell that uses it is gone.
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<OfflineDesktopShell> _shell;

    // Returns the current shell, which cleanup resets between tests.
    QWidget* screenRoot() const override { return _shell.get(); }
    ProviderContainer& c() { return *_container; }

    // Yields an empty string while no snack is up, so QTRY_COMPARE can poll until the expected
    // message appears.
    QString snack() const {
        const auto& current = SnackBarHost::of(_shell.get())->current();
        return current ? current->message : QString();
    }
    // Reads straight from the fixture's database, bypassing the screens, so the checks see what
    // was actually stored.
    RestaurantTable table(const QString& number) { return _local->table(number); }
    // The id the screens use in object names such as menuItemCard_<id>.
    qint64 menuItemId(const QString& name) {
        return _local->scalar(QStringLiteral("SELECT id FROM menu_items WHERE name = ?"), {name})
            .toLongLong();
    }
    // A pricing zone that adds 10 %; its id.
    qint64 tenPercentZone(const QString& name) {
        // The repository call's result is not used, so the id is looked up by name afterwards.
        runTask(_local->repository.createPricingZone(
            QJsonObject{{"name", name},
                        {"default_adjustment_type", "percentage"},
                        {"default_adjustment_value", 10}}));
        return _local->scalar(QStringLiteral("SELECT id FROM pricing_zones WHERE name = ?"), {name})
            .toLongLong();
    }
    // A cart line of the menu's last item (Masala Tea, 20) at its base price.
    CartItem teaLine(int quantity) {
        // Built the way the cart would hold a plain tea: unit and base price both equal the menu
        // price, with no variation and no add-ons. Orders created from it look like orders placed
        // at the counter.
        CartItem line;
        line.menuItem = runTask(_local->repository.getMenuItems(std::nullopt)).last();
        line.unitPrice = line.basePrice = line.menuItem.price;
        line.quantity = quantity;
        // An empty add-on list and no variation give the plain-item line id.
        line.lineId = buildLineId(line.menuItem.id, {}, std::nullopt);
        return line;
    }
    // Opens the order's detail on the Orders page and starts its edit, which moves to the POS.
    void editFromOrders(qint64 id) {
        // Setting the shell index provider switches pages without going through the navigation
        // widgets.
        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        tap(QStringLiteral("orderTile_%1").arg(id));
        // Offline orders are titled "OFF-" plus their id. Waiting for this title proves the detail
        // for this order, not an earlier one, is open.
        QTRY_COMPARE(text(QStringLiteral("orderDetailTitle")),
                     QStringLiteral("Order OFF-%1").arg(id));
        click(QStringLiteral("detailEditButton"));
        // The edit has only taken hold once the shell has moved to the POS page.
        QTRY_COMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::pos);
    }

private Q_SLOTS:
    // Runs once before all test functions.
    void initTestCase() { applyPosTheme(ThemeMode::light); }

    // Runs before every test function and every data row. It creates a fresh database with GST, T1
    // (4 seats, Window zone), T2 (2 seats) and the menu, then a signed-in container and a 1280×800
    // shell.
    void init() {
        _local = std::make_unique<LocalDbFixture>();
        // The 5 % tax every expected total assumes, e.g. 450 + 22.50 = 472.50.
        _local->addGst();
        runTask(_local->repository.createTable(
            QJsonObject{{"table_number", "T1"}, {"capacity", 4}, {"zone", "Window"}}));
        runTask(
            _local->repository.createTable(QJsonObject{{"table_number", "T2"}, {"capacity", 2}}));
        runTask(_local->repository.importMenuItemsFromJson(QString::fromUtf8(kMenu)));

        // Built over the fixture's holder, so the screens and _local->repository read and write
        // the same rows.
        _container =
            signedInDesktopContainer(_local->holder, _storeDir.filePath("vandrell_offline.db"));
        _shell = std::make_unique<OfflineDesktopShell>(c());
        _shell->resize(1280, 800);
        _shell->show();
        // Taps and clicks are sent only after the window is exposed, so they reach visible
        // widgets.
        QVERIFY(QTest::qWaitForWindowExposed(_shell.get()));
    }
    // Order matters: the shell's widgets use the container, so the shell goes first. The container
    // is disposed before it is freed, and the database is released last.
    void cleanup() {
        _shell.reset();
        _container->dispose();
        _container.reset();
        _local.reset();
    }

    void placeReopenAndUpdate() {
        const RestaurantTable t1 = table(QStringLiteral("T1"));
        const qint64 pizza = menuItemId(QStringLiteral("Pizza"));
        const qint64 tea = menuItemId(QStringLiteral("Masala Tea"));

        // Table POS: a wide window inspects, "New Order" serves the table.
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        // On the table POS page, tapping a card fills the inspector; its order button carries the
        // table over to the POS page.
        tap(QStringLiteral("tableCard_%1").arg(t1.id));
        click(QStringLiteral("inspectorOrderButton"));
        QTRY_COMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::pos);
        QCOMPARE(c().read(selectedTableProvider)->id, t1.id);

        // The menu: tea goes straight in, the pizza through the sheet (Large with cheese).
        tap(QStringLiteral("menuItemCard_%1").arg(tea));
        tap(QStringLiteral("menuItemCard_%1").arg(pizza));
        QTRY_VERIFY(_shell->findChild<CustomizeItemSheet*>());
        const CustomizeItemSheet* sheet = _shell->findChild<CustomizeItemSheet*>();
        const MenuItem& offered = sheet->customization().item();
        QCOMPARE(offered.variations.size(), 2);
        // Index 1 is the second variation, Large at 390. Adding Cheese 40 gives the 430 unit price
        // checked below.
        tap(QStringLiteral("variationCell_1")); // Large
        const QList<AddonItem> addons = sheet->customization().availableAddons();
        QCOMPARE(addons.size(), 1);
        click(QStringLiteral("addonPlus_%1").arg(addons.first().id));
        click(QStringLiteral("addToOrderButton"));
        // Two lines, tea 20 and pizza 430: subtotal 450, and 5 % tax gives 22.50.
        QTRY_COMPARE(c().read(cartProvider)->state().size(), 2);
        QCOMPARE(c().read(cartProvider)->state().at(1).unitPrice, 430.0);
        // The quote from the active 5 % tax: 450 + 22.50.
        QTRY_COMPARE(find<QLabel>(QStringLiteral("totalValue"))->text(), QStringLiteral("₹472.50"));

        // Placing empties the cart, stores the order and marks T1 Occupied with the exact total.
        click(QStringLiteral("placeOrderButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Order saved locally."));
        SnackBarHost::of(_shell.get())->dismissCurrent();
        QVERIFY(c().read(cartProvider)->state().isEmpty());
        const RestaurantTable placed = table(QStringLiteral("T1"));
        QCOMPARE(placed.status, QStringLiteral("Occupied"));
        QCOMPARE(placed.activeOrderTotal.value_or(0), 472.5);
        // No cart draft is kept for the table once its order is placed.
        QVERIFY(!c().read(tableCartDraftsProvider).contains(t1.id));

        // Back on the floor the card carries the running total; reopening loads the order.
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        // The floor is rebuilt asynchronously, so the test waits until both the card and its total
        // pill exist.
        QTRY_VERIFY(find(QStringLiteral("tableCard_%1").arg(t1.id)) &&
                    find(QStringLiteral("tableCard_%1").arg(t1.id))
                        ->findChild<Pill*>(QStringLiteral("tableCardTotal")));
        // The card rounds to whole rupees: ₹472.50 shows as ₹473.
        QCOMPARE(find(QStringLiteral("tableCard_%1").arg(t1.id))
                     ->findChild<Pill*>(QStringLiteral("tableCardTotal"))
                     ->text(),
                 QStringLiteral("₹473"));
        tap(QStringLiteral("tableCard_%1").arg(t1.id));
        // Only an occupied table's inspector shows a total pill and line count.
        QTRY_VERIFY(find<QLabel>(QStringLiteral("inspectorSubtitle")));
        QCOMPARE(find<QLabel>(QStringLiteral("inspectorSubtitle"))->text(),
                 QStringLiteral("Occupied · 4 seats"));
        QCOMPARE(find<Pill>(QStringLiteral("inspectorTotalPill"))->text(), QStringLiteral("₹473"));
        // The line count arrives later than the subtitle. The ternary keeps the poll from
        // dereferencing a label that is not there yet.
        QTRY_COMPARE(find<QLabel>(QStringLiteral("inspectorLineCount"))
                         ? find<QLabel>(QStringLiteral("inspectorLineCount"))->text()
                         : QString(),
                     QStringLiteral("2 lines"));
        // On an occupied table the same button loads the stored order into the cart as an edit.
        click(QStringLiteral("inspectorOrderButton"));
        QTRY_VERIFY(c().read(editingOrderProvider).has_value());
        const qint64 orderId = c().read(editingOrderProvider)->id;
        QTRY_COMPARE(c().read(cartProvider)->state().size(), 2);
        // In edit mode the place button turns into "Update Order".
        QTRY_COMPARE(find<QPushButton>(QStringLiteral("placeOrderButton"))->text(),
                     QStringLiteral("Update Order"));

        // A second round: one more tea.
        tap(QStringLiteral("menuItemCard_%1").arg(tea));
        // While editing, the new tea becomes a separate third line tagged round 2 instead of
        // raising the first tea's quantity.
        QTRY_COMPARE(c().read(cartProvider)->state().size(), 3);
        QCOMPARE(c().read(cartProvider)->state().last().sourceRound, std::optional<int>(2));
        click(QStringLiteral("placeOrderButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Order updated successfully! 🔄"));
        QTRY_VERIFY(!c().read(editingOrderProvider));
        QVERIFY(c().read(cartProvider)->state().isEmpty());
        const std::optional<OrderData> updated =
            runTask(_local->repository.getOrderDetail(orderId));
        QVERIFY(updated);
        QCOMPARE(updated->items.size(), 3);
        QCOMPARE(updated->items.last().round, 2);
        // 20 + 430 + 20 = 470 subtotal, plus 5 % (23.50), gives 493.50.
        QCOMPARE(updated->totalPrice, 493.5); // 470 + 5 %
        QCOMPARE(table(QStringLiteral("T1")).status, QStringLiteral("Occupied"));
        // After the update the selection stays on T1.
        QCOMPARE(c().read(selectedTableProvider)->id, t1.id);

        // The floor shows the new running total.
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        // Returns an empty string while the card or its pill is being rebuilt, so the QTRY poll
        // keeps waiting.
        const auto cardTotal = [&]() -> QString {
            QWidget* card = find(QStringLiteral("tableCard_%1").arg(t1.id));
            Pill* total = card ? card->findChild<Pill*>(QStringLiteral("tableCardTotal")) : nullptr;
            return total ? total->text() : QString();
        };
        // ₹493.50 rounds to ₹494 on the card.
        QTRY_COMPARE(cardTotal(), QStringLiteral("₹494"));
    }

    // The orders database's lane is held, as by a long order write: a quote that has to read the
    // taxes waits for it. A dish tapped meanwhile shows the figures of the lines on screen at
    // once, never those of the lines the last quote priced, and the quote that follows stands by
    // them. The taxes were read before, or a tax saved on the Taxes page meanwhile waits for the
    // lane too; an order placed before emptied the cart, whose quote read nothing.
    void totalsFollowTheLinesWhileTheDatabaseIsBusy_data() {
        // Columns choose the setup: an order placed (cart emptied) before the gate closes, an
        // order placed while it is held, and a tax saved while it is held.
        QTest::addColumn<bool>("placedBefore");
        QTest::addColumn<bool>("placing");
        QTest::addColumn<bool>("taxSaved");
        QTest::addColumn<QStringList>("footer"); // subtotal, tax, total
        // The tea tapped twice: 2 × 20 = 40, 5 % tax is 2, total 42.
        const QStringList twoTeas{QStringLiteral("₹40.00"), QStringLiteral("₹2.00"),
                                  QStringLiteral("₹42.00")};
        QTest::newRow("an order being stored") << false << true << false << twoTeas;
        QTest::newRow("a tax being saved") << false << false << true << twoTeas;
        QTest::newRow("both") << false << true << true << twoTeas;
        // After placing, the cart holds only the new tea: 20, tax 1, total 21.
        QTest::newRow("the first dish after an order")
            << true << false << false
            << QStringList{QStringLiteral("₹20.00"), QStringLiteral("₹1.00"),
                           QStringLiteral("₹21.00")};
    }
    void totalsFollowTheLinesWhileTheDatabaseIsBusy() {
        QFETCH(bool, placedBefore);
        QFETCH(bool, placing);
        QFETCH(bool, taxSaved);
        QFETCH(QStringList, footer);
        const RestaurantTable t1 = table(QStringLiteral("T1"));
        const QString tea =
            QStringLiteral("menuItemCard_%1").arg(menuItemId(QStringLiteral("Masala Tea")));
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        tap(QStringLiteral("tableCard_%1").arg(t1.id));
        click(QStringLiteral("inspectorOrderButton"));
        QTRY_COMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::pos);
        tap(tea);
        // One tea: 20 plus 1 tax.
        QTRY_COMPARE(text(QStringLiteral("totalValue")), QStringLiteral("₹21.00"));
        if (placedBefore) {
            click(QStringLiteral("placeOrderButton"));
            QTRY_COMPARE(snack(), QStringLiteral("Order saved locally."));
            SnackBarHost::of(_shell.get())->dismissCurrent();
            // The quote for the emptied cart has to finish before the gate is taken, so it cannot
            // be the one left waiting.
            QTRY_VERIFY(!c().read(pricingQuoteProvider).isLoading());
            QCOMPARE(text(QStringLiteral("totalValue")), QStringLiteral("₹0.00"));
        }
        // Read before the gate closes, because saveTax needs the stored row and the lane will be
        // blocked.
        const QJsonObject gst = runTask(_local->repository.getTaxes()).first();
        const auto shown = [this] {
            return QStringList{text(QStringLiteral("subtotalValue")),
                               text(QStringLiteral("taxValue")),
                               text(QStringLiteral("totalValue"))};
        };

        // Holds the database's SQL worker until open() is called. held() confirms the block is in
        // place before anything is started.
        SqlWorkerGate worker(*_local->db());
        QVERIFY(worker.held());
        if (placing) {
            click(QStringLiteral("placeOrderButton"));
            // The placing write is stuck behind the gate, so the controller stays in its
            // processing state.
            QVERIFY(c().read(orderCartControllerProvider)->isProcessing());
        }
        std::optional<QCoro::Task<FormSaveOutcome>> saving;
        if (taxSaved) {
            // Started but not awaited, so the save sits waiting for the lane while the tea is
            // tapped.
            saving.emplace(tax_management::saveTax(c(), tax_management::TaxForm::forExisting(gst)));
        }
        tap(tea);
        // Outside an edit, a second tap of the same tea raises the first line's quantity.
        QCOMPARE(c().read(cartProvider)->state().first().quantity, placedBefore ? 1 : 2);
        // The footer reflects the lines on screen straight away, and no "calculating" row appears
        // even though the quote cannot run yet.
        QCOMPARE(shown(), footer);
        QVERIFY(!find(QStringLiteral("calculatingPricingRow")));
        // After a short wait, no late result has overwritten the figures.
        QTest::qWait(50);
        QCOMPARE(shown(), footer);
        // Kept to check that the quote run after the gate opens prices the same lines.
        const double shownValue = cartValue(c().read(cartProvider)->state());

        // Releases the worker. The held write, the tax save and the pending quote can now run.
        worker.open();
        if (saving) {
            // Awaited only after opening, since it cannot finish while the worker is held.
            QCOMPARE(runTask(std::move(*saving)).message, QStringLiteral("Tax setting saved!"));
        }
        QTRY_VERIFY(!c().read(orderCartControllerProvider)->isProcessing());
        QTRY_VERIFY(!c().read(pricingQuoteProvider).isLoading());
        // The quote of the lines the cart keeps (an order stored takes the lines it stored).
        const double value = cartValue(c().read(cartProvider)->state());
        // When an order was being stored, it took the lines it stored, so the cart's value may
        // differ from the one shown earlier.
        QVERIFY(placing || value == shownValue);
        QCOMPARE(text(QStringLiteral("subtotalValue")), formatRupees(value));
        // The total is the subtotal plus 5 %, rounded the way roundMoney rounds it; 40 gives
        // ₹42.00.
        QCOMPARE(text(QStringLiteral("totalValue")), formatRupees(roundMoney(value * 1.05)));
        QVERIFY(!find(QStringLiteral("calculatingPricingRow")));
    }

    // Editing an order from the Orders page after another was edited and updated: the cart takes
    // the order's own table (or none for a takeaway) with that table's prices, and the update
    // stores it there; the first order and its table stay as they were. T3 is in a zone that
    // adds 10 %, T5 is in none, T9 is gone.
    void editingAnOrderTakesItsOwnTable_data() {
        QTest::addColumn<QString>("first");
        // The test creates T3 and T5; T9 is never created, so its order names a table that does
        // not exist.
        QTest::addColumn<QString>("second"); // a table number; empty: the takeaway
        QTest::addColumn<QString>("tableRow");
        // The new tea's price: 20 at base, 22 at T3 through Garden's +10 %.
        QTest::addColumn<double>("addedPrice");
        QTest::newRow("takeaway after a zoned dine-in") << "T3"
                                                        << ""
                                                        << "No table needed for takeaway" << 20.0;
        QTest::newRow("dine-in after a zoned dine-in") << "T3"
                                                       << "T5"
                                                       << "Table T5" << 20.0;
        QTest::newRow("zoned dine-in after a takeaway") << ""
                                                        << "T3"
                                                        << "Table T3" << 22.0;
        QTest::newRow("dine-in at a table gone") << "T3"
                                                 << "T9"
                                                 << "Table T9" << 20.0;
    }
    // Each run stores four orders of two teas: at T3, T5, T9 and a takeaway. It edits and updates
    // the first-named one unchanged, then edits the second and adds a tea.
    void editingAnOrderTakesItsOwnTable() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, tableRow);
        QFETCH(double, addedPrice);
        const qint64 garden = tenPercentZone(QStringLiteral("Garden"));
        runTask(_local->repository.createTable(QJsonObject{{"table_number", "T3"},
                                                           {"capacity", 4},
                                                           {"zone", "Garden"},
                                                           {"pricing_zone_id", garden}}));
        runTask(
            _local->repository.createTable(QJsonObject{{"table_number", "T5"}, {"capacity", 4}}));
        const qint64 tea = menuItemId(QStringLiteral("Masala Tea"));
        const CartItem line = teaLine(2);
        QHash<QString, qint64> orders;
        for (const QString& number :
             {QStringLiteral("T3"), QStringLiteral("T5"), QStringLiteral("T9"), QString()}) {
            // Keyed by table number, with the takeaway under the empty string.
            orders[number] =
                runTask(
                    _local->repository.createOrderFromCart(
                        {line},
                        number.isEmpty() ? QStringLiteral("Takeaway") : QStringLiteral("Dine-in"),
                        number.isEmpty() ? std::nullopt : std::optional<QString>(number)))
                    .id;
        }
        // Gives -1 when no order is being edited, so comparisons with real ids fail cleanly.
        const auto editingId = [&] {
            const std::optional<OrderData> editing = c().read(editingOrderProvider);
            return editing ? editing->id : qint64(-1);
        };
        const auto edit = [&](qint64 id) {
            editFromOrders(id);
            QCOMPARE(editingId(), id);
        };
        const auto update = [&] {
            click(QStringLiteral("placeOrderButton"));
            QTRY_COMPARE(snack(), QStringLiteral("Order updated successfully! 🔄"));
            SnackBarHost::of(_shell.get())->dismissCurrent();
        };
        const auto stored = [&](const QString& number) {
            return *runTask(_local->repository.getOrderDetail(orders.value(number)));
        };

        // The first edit is updated without changes. Its stored state is taken afterwards as the
        // reference the second update must leave alone.
        edit(orders.value(first));
        update();
        const OrderData firstBefore = stored(first);

        edit(orders.value(second));
        // The row names the second order's own table, not the one left from the first edit.
        QTRY_COMPARE(text(QStringLiteral("tableRowLabel")), tableRow);
        tap(QStringLiteral("menuItemCard_%1").arg(tea));
        // The stored two-tea line plus the new tea make two lines.
        QTRY_COMPARE(c().read(cartProvider)->state().size(), 2);
        // The new line is priced by the second order's table: 22 only when that table is the zoned
        // T3.
        QTRY_COMPARE(c().read(cartProvider)->state().last().unitPrice, addedPrice);
        update();

        const OrderData edited = stored(second);
        QCOMPARE(edited.tableNumber,
                 second.isEmpty() ? std::nullopt : std::optional<QString>(second));
        QCOMPARE(edited.items.size(), 2);
        QCOMPARE(edited.items.last().price, addedPrice);
        const OrderData firstAfter = stored(first);
        // The second update did not rewrite the first order's table, lines or total.
        QCOMPARE(firstAfter.tableNumber, firstBefore.tableNumber);
        QCOMPARE(firstAfter.items.size(), firstBefore.items.size());
        QCOMPARE(firstAfter.totalPrice, firstBefore.totalPrice);
        // T3 carries its own order alone, and its Update Order loads that order, dine-in.
        const RestaurantTable t3 = table(QStringLiteral("T3"));
        QCOMPARE(t3.status, QStringLiteral("Occupied"));
        // T3's running total equals its own order's total alone.
        QCOMPARE(t3.activeOrderTotal.value_or(0), stored(QStringLiteral("T3")).totalPrice);
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        tap(QStringLiteral("tableCard_%1").arg(t3.id));
        click(QStringLiteral("inspectorOrderButton"));
        // T3's inspector button loads T3's order and sets the row to its table.
        QTRY_COMPARE(editingId(), orders.value(QStringLiteral("T3")));
        QTRY_COMPARE(text(QStringLiteral("tableRowLabel")), QStringLiteral("Table T3"));
    }

    // An order under a number that names no table since its table was renamed (T3, zoned
    // +10 %, is now T7): its edit takes no table's zone, whichever table was picked before (in
    // the cart's "Select Table" sheet, which read the floor and is gone), and its new lines are
    // priced at base prices.
    void editingAnOrderOfARenamedTablePricesAtBase_data() {
        // Empty means no table is picked through the sheet before the edit.
        QTest::addColumn<QString>("before"); // the table picked before the edit
        QTest::newRow("the renamed table") << "T3";
        QTest::newRow("another zoned table") << "T5";
        QTest::newRow("none") << "";
    }
    // T3 and T5 both sit in Rooftop (+10 %). T3 is renamed T7, and an order is then stored under
    // "T3". Its edit prices the new tea at the base 20, not 22, and keeps "T3" as the table.
    void editingAnOrderOfARenamedTablePricesAtBase() {
        QFETCH(QString, before);
        const qint64 rooftop = tenPercentZone(QStringLiteral("Rooftop"));
        for (const QString& number : {QStringLiteral("T3"), QStringLiteral("T5")}) {
            runTask(_local->repository.createTable(QJsonObject{{"table_number", number},
                                                               {"capacity", 4},
                                                               {"zone", "Rooftop"},
                                                               {"pricing_zone_id", rooftop}}));
        }
        const qint64 t3 = table(QStringLiteral("T3")).id;

        // Picks a table in the cart's "Select Table" sheet, then closes it; closeSheetOf must
        // report that a sheet was closed.
        if (!before.isEmpty()) {
            click(QStringLiteral("changeTableButton"));
            QTRY_VERIFY(find(QStringLiteral("tableSelectionPicker")));
            tap(QStringLiteral("tableCard_%1").arg(table(before).id));
            QTRY_COMPARE(c().read(selectedTableProvider).value_or(RestaurantTable()).tableNumber,
                         before);
            QVERIFY(BottomSheet::closeSheetOf(find(QStringLiteral("tableSelectionPicker"))));
            QTRY_VERIFY(!_shell->findChild<QWidget*>(QStringLiteral("tableSelectionPicker")));
        }
        table_management::TableForm renamed;
        renamed.id = t3;
        renamed.number = QStringLiteral("T7");
        renamed.zone = QStringLiteral("Rooftop");
        renamed.pricingZoneId = rooftop;
        // Saved through the manager controller, as the Tables page would save it.
        QCOMPARE(runTask(table_management::saveTable(c(), renamed)).message,
                 QStringLiteral("Table updated!"));
        // Placed from a cart that still showed the old number.
        const qint64 tea = menuItemId(QStringLiteral("Masala Tea"));
        // Stored after the rename under the old number, which no table now carries.
        const qint64 orderId =
            runTask(_local->repository.createOrderFromCart({teaLine(1)}, QStringLiteral("Dine-in"),
                                                           QStringLiteral("T3")))
                .id;

        editFromOrders(orderId);
        // The row shows the stored number, even though no table of that number exists.
        QTRY_COMPARE(text(QStringLiteral("tableRowLabel")), QStringLiteral("Table T3"));
        // Waits for the menu to have loaded before tapping a card.
        QTRY_VERIFY(c().read(allMenuItemsProvider).hasValue() &&
                    !c().read(allMenuItemsProvider).isLoading());
        tap(QStringLiteral("menuItemCard_%1").arg(tea));
        QTRY_COMPARE(c().read(cartProvider)->state().size(), 2);
        // Base price 20: no zone applies, neither T7's nor that of the table picked before.
        QCOMPARE(c().read(cartProvider)->state().last().unitPrice, 20.0);
        click(QStringLiteral("placeOrderButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Order updated successfully! 🔄"));
        const OrderData edited = *runTask(_local->repository.getOrderDetail(orderId));
        QCOMPARE(edited.tableNumber, std::optional<QString>(QStringLiteral("T3")));
        QCOMPARE(edited.items.last().price, 20.0);
    }

    // The order being edited at the counter is paid on another screen: the cart learns it from
    // the store, tells the operator and leaves the edit.
    void paidElsewhereEndsTheEdit() {
        // T1 gets an order of two teas stored directly, then the test opens it for editing from
        // the floor.
        const RestaurantTable t1 = table(QStringLiteral("T1"));
        const QList<MenuItem> menu = runTask(_local->repository.getMenuItems(std::nullopt));
        CartItem tea;
        tea.menuItem = menu.last();
        tea.unitPrice = tea.basePrice = tea.menuItem.price;
        tea.quantity = 2;
        tea.lineId = buildLineId(tea.menuItem.id, {}, std::nullopt);
        const OrderData placed = runTask(_local->repository.createOrderFromCart(
            {tea}, QStringLiteral("Dine-in"), QStringLiteral("T1")));

        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        tap(QStringLiteral("tableCard_%1").arg(t1.id));
        click(QStringLiteral("inspectorOrderButton"));
        QTRY_COMPARE(c().read(cartProvider)->state().size(), 1);
        QTRY_COMPARE(find<QPushButton>(QStringLiteral("placeOrderButton"))->text(),
                     QStringLiteral("Update Order"));

        // Paid through the order service directly, as another screen would, while the cart is
        // editing this order.
        const QJsonObject paid = runTask(
            c().read(orderServiceProvider)->completePayment(placed.id, QStringLiteral("cash")));
        QVERIFY(paid.value(QStringLiteral("success")).toBool());
        // The cart notices the payment from the store and reports it with the order id.
        QTRY_COMPARE(snack(), QStringLiteral("Order #%1 was paid elsewhere: the cart has been "
                                             "cleared.")
                                  .arg(placed.id));
        QVERIFY(!c().read(editingOrderProvider));
        QVERIFY(c().read(cartProvider)->state().isEmpty());
        // The edit is gone: the button is back to "Place Order" and the editing banner has been
        // removed.
        QCOMPARE(find<QPushButton>(QStringLiteral("placeOrderButton"))->text(),
                 QStringLiteral("Place Order"));
        QVERIFY(!find(QStringLiteral("editingBanner")));
    }
};

VANDRELL_TEST_MAIN(TestPosOrderFlow)
#include "tst_pos_order_flow.moc"
