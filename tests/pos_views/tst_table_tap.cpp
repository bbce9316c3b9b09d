/*
 * Tests TableTapController and TableInspectorController without widgets, through providers, a
 * scripted order service and a draft store whose saves can be made to fail. init() builds a fresh
 * container for every test. In it the user is a super_admin, the shell is on tablePos, the order
 * history loads nothing on its own, and the own-price menu holds Paneer Tikka at 220. tap() and
 * the other coroutine calls run to completion through runTask. Cart and draft lines are compared
 * as strings like "Lassix1@r2" (name, quantity, source round). The tests cover carrying cart lines
 * into a tapped table, per-table saved carts, finding a table's active order, failures, competing
 * taps, inspector states and actions, zone re-pricing, reloads after writes, and transfers.
 */
#include "features/pos/controllers/menu_price_sync.h"
#include "features/pos/controllers/order_cart_controller.h"
#include "features/pos/controllers/table_inspector_controller.h"
#include "features/pos/controllers/table_tap_controller.h"
#include "pos_views_fixture.h"
#include "scripted_order_service.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include "core/storage/table_cart_draft_store.h"
#include "features/auth/providers/auth_provider.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/order_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"

namespace {

// Saves fail while `failing` is set; otherwise keeps drafts like the in-memory store.
class SwitchableDraftStore final : public InMemoryTableCartDraftStore {
public:
    // Set by a test to make every later save throw until it is cleared.
    bool failing = false;
    // Throws before delegating, so nothing reaches the in-memory store while failing is set.
    QCoro::Task<> saveTableDraftRows(qint64 branchId, TableDraftRows rows) override {
        if (failing) {
            throw std::runtime_error("disk full");
        }
        co_await InMemoryTableCartDraftStore::saveTableDraftRows(branchId, std::move(rows));
    }
};

// One Paneer Tikka line of quantity 2 at 180, in round 1, whose sourceOrderItemId is its own id
// (id * 10, so 420 for order 42). It appears in the cart as "Paneer Tikkax2@r1".
OrderData activeOrder(qint64 id, const QString& tableNumber, const QString& status = "Pending") {
    OrderData order;
    order.id = id;
    order.isOffline = true;
    order.tableNumber = tableNumber;
    order.status = status;
    order.createdAt = QDateTime::currentDateTime();
    OrderItemData line;
    line.id = id * 10;
    line.menuItemId = 1;
    line.menuItem = posMenuItem(1, QStringLiteral("Paneer Tikka"), 180);
    line.name = line.menuItem->name;
    line.quantity = 2;
    line.price = 180;
    line.lineSubtotal = 360;
    line.round = 1;
    line.sourceOrderItemId = line.id;
    order.items = {line};
    return order;
}

// Formats each line as name, "x", quantity, and "@r" plus the source round when there is one:
// Lassi with quantity 1 and no round becomes "Lassix1", and in round 2 it becomes "Lassix1@r2".
QStringList names(const QList<CartItem>& lines) {
    QStringList out;
    for (const CartItem& line : lines) {
        out.append(
            QStringLiteral("%1x%2%3")
                .arg(line.menuItem.name)
                .arg(line.quantity)
                .arg(line.sourceRound ? QStringLiteral("@r%1").arg(*line.sourceRound) : QString()));
    }
    return out;
}

} // namespace

class TestTableTap : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedOrderService> _service;
    // Kept here as well as handed to the container, so tests can flip failing and read what was
    // actually stored.
    std::shared_ptr<SwitchableDraftStore> _store;
    std::unique_ptr<ProviderContainer> _container;

    ProviderContainer& c() { return *_container; }
    // Returns the cart notifier; its state() holds the cart's lines.
    std::shared_ptr<CartNotifier> cart() { return c().read(cartProvider); }
    void tap(const RestaurantTable& table) {
        // Runs the whole tap, including any order search, before returning.
        runTask(c().read(tableTapControllerProvider)->handleTableTap(table));
    }
    // Adds one unit of a menu item; the price is 100 unless given.
    void add(qint64 id, const char* name, double price = 100) {
        cart()->addToCart(posMenuItem(id, QString::fromUtf8(name), price));
    }
    // Formats the lines of the given table's saved cart from tableCartDraftsProvider.
    QStringList draftOf(qint64 tableId) {
        return names(c().read(tableCartDraftsProvider)[tableId].lines);
    }

    // Two free tables and one occupied table numbered "3". activeOrder(…, "3") is the order that
    // belongs to busy3.
    RestaurantTable free1 = posTable(1, QStringLiteral("1"), QStringLiteral("Available"));
    RestaurantTable free2 = posTable(2, QStringLiteral("2"), QStringLiteral("Available"));
    RestaurantTable busy3 = posTable(3, QStringLiteral("3"), QStringLiteral("Occupied"));

private Q_SLOTS:
    // A new store and container each time, so drafts, selections and scripted orders never carry
    // between tests.
    void init() {
        _store = std::make_shared<SwitchableDraftStore>();
        _container = std::make_unique<ProviderContainer>(std::vector<Override>{
            scriptedOrderServiceOverride(),
            tableCartDraftStoreProvider.overrideWithValue(
                std::shared_ptr<TableCartDraftStore>(_store)),
            // The history holds only what a test gives it; its own loads would ask the service.
            orderHistoryProvider.overrideWith([](Ref ref) {
                return std::make_shared<OrderHistoryNotifier>(ref.read(orderServiceProvider),
                                                              false);
            }),
            ownPriceMenuItemsProvider.overrideWith([](Ref) -> QCoro::Task<QList<MenuItem>> {
                co_return QList<MenuItem>{posMenuItem(1, QStringLiteral("Paneer Tikka"), 220)};
            })});
        _service = scriptedOrderService(c());
        User operatorUser;
        operatorUser.id = 1;
        operatorUser.roles = {QStringLiteral("super_admin")};
        // A super_admin operator is signed in before any tap.
        authStateProvider.set(c(), operatorUser);
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
    }
    void cleanup() { _container.reset(); }

    // Each row sets whether the table is occupied, whether it already has a saved cart (one Naan)
    // and whether its order exists. It then gives the expected cart, whether an order is being
    // edited, and the expected saved cart after tapping with one Lassi already in the cart.
    void cartBuiltBeforeAnyTable_data() {
        QTest::addColumn<bool>("occupied");
        QTest::addColumn<bool>("hasDraft");
        QTest::addColumn<bool>("hasOrder");
        QTest::addColumn<QStringList>("cartAfter");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QStringList>("draftAfter");
        QTest::newRow("free, no draft: the lines stay, as its saved cart")
            << false << false << false << QStringList{"Lassix1"} << false << QStringList{"Lassix1"};
        QTest::newRow("free with a draft: the draft wins")
            << false << true << false << QStringList{"Naanx1"} << false << QStringList{"Naanx1"};
        // Until the update stores them, the lines stay the table's saved cart.
        QTest::newRow("occupied: the lines join the order as round 2")
            << true << false << true << QStringList{"Paneer Tikkax2@r1", "Lassix1@r2"} << true
            << QStringList{"Lassix1@r2"};
        QTest::newRow("occupied with a saved cart: both join the order")
            << true << true << true << QStringList{"Paneer Tikkax2@r1", "Naanx1@r2", "Lassix1@r2"}
            << true << QStringList{"Naanx1@r2", "Lassix1@r2"};
        QTest::newRow("occupied without an order: the lines join its saved cart")
            << true << true << false << QStringList{"Naanx1", "Lassix1"} << false
            << QStringList{"Naanx1", "Lassix1"};
    }
    void cartBuiltBeforeAnyTable() {
        QFETCH(bool, occupied);
        QFETCH(bool, hasDraft);
        QFETCH(bool, hasOrder);
        QFETCH(QStringList, cartAfter);
        QFETCH(bool, editing);
        QFETCH(QStringList, draftAfter);
        // The free rows use table 1 and the occupied rows use table 3, the table order 42 belongs
        // to.
        RestaurantTable table = occupied ? busy3 : free1;
        if (hasDraft) {
            CartItem naan;
            naan.lineId = QStringLiteral("9_base_no-addon");
            naan.menuItem = posMenuItem(9, QStringLiteral("Naan"), 40);
            naan.quantity = 1;
            // The saved Naan is put in place before the tap, so the tap finds it.
            tableCartDraftsProvider.set(c(), withTableDraft({}, table.id, {naan}));
        }
        if (hasOrder) {
            _service->orders = {activeOrder(42, QStringLiteral("3"))};
        }
        // The Lassi goes into the cart before any table is selected, which is the case this test
        // covers.
        add(5, "Lassi");
        tap(table);
        QCOMPARE(c().read(selectedTableProvider), std::optional<RestaurantTable>(table));
        QCOMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::pos);
        QCOMPARE(names(cart()->state()), cartAfter);
        QCOMPARE(c().read(editingOrderProvider).has_value(), editing);
        QCOMPARE(draftOf(table.id), draftAfter);
    }

    // Lines added while a table is selected are saved as that table's cart. Tapping another table
    // empties the cart for it, and tapping back restores the first table's lines.
    void draftsFollowTheTables() {
        tap(free1);
        add(5, "Lassi");
        add(6, "Chai");
        QCOMPARE(draftOf(1), (QStringList{"Lassix1", "Chaix1"}));
        tap(free2);
        QVERIFY(cart()->state().isEmpty());
        QCOMPARE(draftOf(1), (QStringList{"Lassix1", "Chaix1"}));
        add(7, "Dosa");
        tap(free1);
        QCOMPARE(names(cart()->state()), (QStringList{"Lassix1", "Chaix1"}));
        QCOMPARE(draftOf(2), QStringList{"Dosax1"});
        // What reached the store is what the map holds.
        const QMap<qint64, QString> stored = runTask(_store->getTableDrafts(1));
        QCOMPARE(stored.keys(), (QList<qint64>{1, 2}));
    }

    // A second tap on the same table must neither duplicate nor lose the lines the first tap
    // carried in, for a free table, for an occupied table with an order, and for an occupied table
    // whose order is not found.
    void retapKeepsCarriedLines() {
        add(5, "Lassi");
        tap(free1);
        QCOMPARE(draftOf(1), QStringList{"Lassix1"}); // carried over and filed
        tap(free1);
        QCOMPARE(names(cart()->state()), QStringList{"Lassix1"});
        QCOMPARE(draftOf(1), QStringList{"Lassix1"});

        // The same for lines that joined an occupied table's order.
        _container->read(cartProvider)->clearCart();
        selectedTableProvider.set(c(), std::nullopt);
        _service->orders = {activeOrder(42, QStringLiteral("3"))};
        add(6, "Chai");
        tap(busy3);
        tap(busy3);
        QCOMPARE(names(cart()->state()), (QStringList{"Paneer Tikkax2@r1", "Chaix1@r2"}));

        // And for an occupied table whose order is still not found.
        editingOrderProvider.set(c(), std::nullopt);
        cart()->clearCart();
        selectedTableProvider.set(c(), std::nullopt);
        _service->orders.clear();
        add(7, "Naan");
        tap(busy3);
        tap(busy3);
        QCOMPARE(names(cart()->state()), QStringList{"Naanx1"});
        QCOMPARE(draftOf(3), QStringList{"Naanx1"});
    }

    // What an order's edit adds is its table's saved cart, kept when the table is left and
    // shown once as New when it is opened again; the order's own lines never join it.
    void anEditsNewLinesStayItsTables() {
        // A line added while editing order 42 is filed as table 3's saved cart in round 2. Leaving
        // for table 2 ends the edit and empties the cart. Each return to table 3 shows order 42's
        // line plus the saved Lassi exactly once.
        _service->orders = {activeOrder(42, QStringLiteral("3"))};
        tap(busy3);
        add(5, "Lassi");
        QCOMPARE(draftOf(3), QStringList{"Lassix1@r2"});
        tap(free2);
        QCOMPARE(draftOf(3), QStringList{"Lassix1@r2"});
        QVERIFY(!c().read(editingOrderProvider));
        QVERIFY(cart()->state().isEmpty());
        for (int i = 0; i < 2; ++i) {
            tap(busy3);
            QCOMPARE(names(cart()->state()), (QStringList{"Paneer Tikkax2@r1", "Lassix1@r2"}));
            QCOMPARE(draftOf(3), QStringList{"Lassix1@r2"});
        }
    }

    void activeOrderIsAnExactMatchOverAllPages() {
        // Table 1 is occupied; "11" also contains "1" and comes first; the real order of table
        // 1 is on the third page.
        _service->pageSize = 1;
        // Order 11's number contains "1", and order 12 matches but is Completed. Order 13 has " 1
        // " with spaces and the status "served" in lower case. Since 13 is the expected answer,
        // the number must match after trimming and the status must match regardless of case.
        _service->orders = {activeOrder(11, QStringLiteral("11")),
                            activeOrder(12, QStringLiteral("1"), QStringLiteral("Completed")),
                            activeOrder(13, QStringLiteral(" 1 "), QStringLiteral("served"))};
        RestaurantTable one = busy3;
        one.id = 1;
        one.tableNumber = QStringLiteral("1");
        const auto found = runTask(c().read(tableTapControllerProvider)->fetchActiveOrder(one));
        QCOMPARE(found ? found->id : 0, 13);
        // The search asks for orders whose status is Pending, Preparing or Served.
        QCOMPARE(_service->queries.first().status,
                 std::optional<QString>(QStringLiteral("Pending,Preparing,Served")));

        // A table number made only of spaces finds nothing and sends no query at all.
        RestaurantTable blank = one;
        blank.tableNumber = QStringLiteral("  ");
        _service->queries.clear();
        QVERIFY(!runTask(c().read(tableTapControllerProvider)->fetchActiveOrder(blank)));
        QVERIFY(_service->queries.isEmpty());
    }

    // Orders already in the history are checked before the service. Table "30" is passed over for
    // the exact match "3", and the queries list stays empty.
    void cachedOrderComesFirst() {
        auto history = c().read(orderHistoryProvider);
        OrderHistoryState state;
        state.orders = {activeOrder(5, QStringLiteral("30")), activeOrder(6, QStringLiteral("3"))};
        history->setState(state);
        tap(busy3);
        QCOMPARE(c().read(editingOrderProvider)->id, 6);
        QVERIFY(_service->queries.isEmpty());
    }

    void failuresEndTheTapEarly() {
        // A saved cart that cannot be written yet holds up no tap: it stays the table's, and is
        // written once the file takes writes again.
        tap(free1);
        // The Lassi added while saves fail stays table 1's saved cart in memory but is missing
        // from the store. Clearing the flag lets a later write reach the store, which QTRY_VERIFY
        // waits for.
        _store->failing = true;
        add(5, "Lassi");
        tap(free2);
        QCOMPARE(c().read(selectedTableProvider)->id, 2);
        QVERIFY(cart()->state().isEmpty());
        QCOMPARE(draftOf(1), QStringList{"Lassix1"});
        QVERIFY(!runTask(_store->getTableDrafts(1)).contains(1));
        _store->failing = false;
        QTRY_VERIFY(runTask(_store->getTableDrafts(1)).contains(1));

        // A failing order search leaves the table selected with what it holds (here nothing),
        // no order edited, and the previous table's cart as its own.
        _service->listFailure = QStringLiteral("database locked");
        tap(busy3);
        QCOMPARE(c().read(selectedTableProvider)->id, 3);
        QVERIFY(cart()->state().isEmpty());
        QVERIFY(!c().read(editingOrderProvider));
        QCOMPARE(draftOf(1), QStringList{"Lassix1"});
        QVERIFY(!c().read(tableOrderLoadingProvider));
    }

    void laterTapWins() {
        _service->orders = {activeOrder(42, QStringLiteral("3"))};
        // The 150 ms delay keeps the first tap waiting on its order search while the second tap is
        // made.
        _service->listDelay = std::chrono::milliseconds(150);
        tap(free1);
        add(5, "Lassi");
        auto controller = c().read(tableTapControllerProvider);
        // The task is started and kept unfinished, so the later tap meets a running one.
        auto slow = controller->handleTableTap(busy3); // waits for its order search
        QVERIFY(controller->isTapRunning());
        runTask(controller->handleTableTap(free2)); // waits its turn
        runTask(std::move(slow));
        QTRY_VERIFY(!controller->isTapRunning());
        // The later tap to table 2 decides the final state. Table 1's Lassi stays in its own saved
        // cart, and table 3 gets no saved cart.
        QCOMPARE(c().read(selectedTableProvider)->id, 2);
        QVERIFY(!c().read(editingOrderProvider));
        QVERIFY(cart()->state().isEmpty());
        QCOMPARE(draftOf(1), QStringList{"Lassix1"});
        QVERIFY(!c().read(tableCartDraftsProvider).contains(3)); // no mixing into table 3
    }

    // Walks one inspector through a free table, an occupied table without an order, the same table
    // with order 42, and a failing search. It then checks how the inspected table is found again
    // in a fresh list of tables, and that nothing is found after close().
    void inspectorStates() {
        TableInspectorController inspector(c());
        runTask(inspector.inspectTable(free1));
        QCOMPARE(inspector.state(),
                 (TableInspectorState{free1, std::nullopt, false, std::nullopt}));

        runTask(inspector.inspectTable(busy3));
        QCOMPARE(inspector.state().message,
                 std::optional<QString>(TableInspectorController::noOrderForTableMessage));

        _service->orders = {activeOrder(42, QStringLiteral("3"))};
        runTask(inspector.inspectTable(busy3));
        QCOMPARE(inspector.state().order->id, 42);
        QVERIFY(!inspector.state().message);

        _service->listFailure = QStringLiteral("boom");
        runTask(inspector.inspectTable(busy3));
        QCOMPARE(inspector.state().message,
                 std::optional<QString>(TableInspectorController::loadFailedMessage));
        // The loading flag is cleared after a failure too.
        QVERIFY(!inspector.state().loading);

        // The copy found in the new list, matched by table id, wins, so its Available status
        // shows. When the list lacks that id, the inspector keeps its own Occupied copy.
        RestaurantTable freed = busy3;
        freed.status = QStringLiteral("Available");
        QCOMPARE(inspector.resolveInspectedTable({free1, freed})->status,
                 QStringLiteral("Available"));
        QCOMPARE(inspector.resolveInspectedTable({free1})->status, QStringLiteral("Occupied"));
        inspector.close();
        QVERIFY(!inspector.resolveInspectedTable({free1}));
    }

    // The first inspection is slowed to 200 ms and the second runs at once. When the first answer
    // arrives last, it must not replace the state for table 4 and order 43.
    void inspectorDropsStaleAnswers() {
        _service->orders = {activeOrder(42, QStringLiteral("3")),
                            activeOrder(43, QStringLiteral("4"))};
        RestaurantTable busy4 = busy3;
        busy4.id = 4;
        busy4.tableNumber = QStringLiteral("4");
        TableInspectorController inspector(c());
        // The delay is read as each request starts, so only the first inspection is slowed.
        _service->listDelay = std::chrono::milliseconds(200);
        auto first = inspector.inspectTable(busy3);
        QVERIFY(inspector.state().loading);
        _service->listDelay = std::chrono::milliseconds(0);
        runTask(inspector.inspectTable(busy4));
        QCOMPARE(inspector.state().order->id, 43);
        runTask(std::move(first));
        QCOMPARE(inspector.state().table->id, 4);
        QCOMPARE(inspector.state().order->id, 43);
    }

    // quickPay returns no message when it hands an order over. Without an order it returns
    // noActiveOrderMessage in plain tone, and on a failed search fetchFailedMessage in error tone,
    // leaving quickPayOrderProvider empty.
    void quickPayHandsTheOrderOver() {
        TableInspectorController inspector(c());
        QCOMPARE(runTask(inspector.quickPay(busy3)),
                 std::optional<ScreenMessage>(
                     {TableInspectorController::noActiveOrderMessage, MessageTone::plain}));
        _service->orders = {activeOrder(42, QStringLiteral("3"))};
        QVERIFY(!runTask(inspector.quickPay(busy3)));
        QCOMPARE(c().read(quickPayOrderProvider)->id, 42);
        QCOMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::orders);
        _service->listFailure = QStringLiteral("x");
        // Clears the earlier hand-over, so the last check can show that a failure sets nothing.
        quickPayOrderProvider.set(c(), std::nullopt);
        QCOMPARE(runTask(inspector.quickPay(busy3)),
                 std::optional<ScreenMessage>(
                     {TableInspectorController::fetchFailedMessage, MessageTone::error}));
        QVERIFY(!c().read(quickPayOrderProvider));
    }

    // While one quick pay waits on its 100 ms search, a second one returns at once without
    // querying the service. runningChanged fires exactly twice, when the action starts and when it
    // ends.
    void actionsRunOneAtATime() {
        _service->orders = {activeOrder(42, QStringLiteral("3"))};
        _service->listDelay = std::chrono::milliseconds(100);
        TableInspectorController inspector(c());
        QSignalSpy running(&inspector, &TableInspectorController::runningChanged);
        auto first = inspector.quickPay(busy3);
        QVERIFY(inspector.isRunning(TableAction::quickPay));
        QVERIFY(!runTask(inspector.quickPay(busy3))); // refused at once
        QCOMPARE(_service->queries.size(), 1);
        runTask(std::move(first));
        QVERIFY(!inspector.isRunning(TableAction::quickPay));
        QCOMPARE(running.count(), 2);
    }

    // One list of actions serves the panel and the sheet; they differ only in Print Bill (the
    // sheet hides it while no printer is connected) and in Transfer's text.
    void actionsByPlace_data() {
        QTest::addColumn<bool>("occupied");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("free table, panel") << false << false << QStringList{"New Order"};
        QTest::newRow("free table, sheet") << false << true << QStringList{"New Order"};
        QTest::newRow("occupied, panel")
            << true << false << QStringList{"Update Order", "Quick Pay", "Print Bill", "Transfer"};
        QTest::newRow("occupied, sheet without a printer")
            << true << true << QStringList{"Update Order", "Quick Pay", "Transfer Order"};
    }
    // The first action's icon is "edit" for an occupied table and "add" for a free one. Every item
    // is enabled while nothing is running.
    void actionsByPlace() {
        QFETCH(bool, occupied);
        QFETCH(bool, sheet);
        QFETCH(QStringList, texts);
        TableInspectorController inspector(c());
        const QList<TableActionItem> items =
            inspector.actionsFor(occupied ? busy3 : free1,
                                 sheet ? TableActionsPlace::sheet : TableActionsPlace::inspector);
        QStringList shown;
        for (const TableActionItem& item : items) {
            shown.append(item.text);
            QVERIFY(item.enabled);
        }
        QCOMPARE(shown, texts);
        QCOMPARE(items.first().icon, occupied ? QStringLiteral("edit") : QStringLiteral("add"));
    }

    // While the delayed quick pay runs, only its own action is offered disabled, and all actions
    // are enabled again once it finishes.
    void aRunningActionIsOfferedDisabled() {
        _service->orders = {activeOrder(42, QStringLiteral("3"))};
        _service->listDelay = std::chrono::milliseconds(100);
        TableInspectorController inspector(c());
        auto running = inspector.quickPay(busy3);
        QStringList disabled;
        for (const TableActionItem& item :
             inspector.actionsFor(busy3, TableActionsPlace::inspector)) {
            if (!item.enabled) {
                disabled.append(item.key);
            }
        }
        QCOMPARE(disabled, QStringList{"quickPay"});
        runTask(std::move(running));
        for (const TableActionItem& item :
             inspector.actionsFor(busy3, TableActionsPlace::inspector)) {
            QVERIFY(item.enabled);
        }
    }

    // Zone figures belong to the table they were recorded for: a re-pricing on the way out of
    // a zone must not stay on the cart of a table without one.
    void zoneFiguresLeaveWithTheirTable() {
        RestaurantTable rooftop = free1;
        PricingZoneSnapshot zone;
        zone.id = 9;
        zone.name = QStringLiteral("Rooftop");
        zone.isActive = true;
        rooftop.pricingZoneId = zone.id;
        rooftop.pricingZone = zone;
        const MenuItem base = posMenuItem(1, QStringLiteral("Paneer Tikka"), 220);
        MenuItem zoned = base;
        // 242 is 220 plus 10%, so each unit carries a zone share of 22.
        zoned.price = 242; // the rooftop adds 10 %
        const auto sync = c().read(menuPriceSyncProvider);
        const auto orders = c().read(orderCartControllerProvider);
        const auto amount = [this] { return c().read(cartZoneAdjustmentAmountProvider); };
        // Both helpers read the provider again on each call, so every check sees the current
        // value.
        const auto percent = [this] { return c().read(cartZoneAdjustmentPercentProvider); };

        // A line added at the zone's price: the zone's share shows once its own prices are read.
        tap(rooftop);
        cart()->addToCart(zoned);
        // The share appears only once the price sync reads the zoned price, hence QTRY for the
        // first value.
        sync->syncIfChanged({zoned});
        QTRY_COMPARE(amount(), std::optional<double>(22.0));
        // A step of its quantity keeps the row, its share measured again.
        cart()->updateQuantity(cart()->state().first().lineId, 1);
        sync->syncIfChanged({zoned});
        QCOMPARE(percent(), std::optional<double>(10.0));
        QTRY_COMPARE(amount(), std::optional<double>(44.0));

        // Takeaway drops the table; the base menu re-prices the line, and without a table no
        // zone has a share in it.
        orders->setOrderType(OrderCartController::takeaway);
        sync->syncIfChanged({base});
        QCOMPARE(cart()->state().first().unitPrice, 220.0);
        QTest::qWait(20);
        QVERIFY(!amount());

        // The cart goes to a table without a pricing zone: no zone figure applies there.
        orders->setOrderType(OrderCartController::dineIn);
        // Table 2 has no pricing zone, so neither an amount nor a percentage applies after the
        // move.
        tap(free2);
        sync->syncIfChanged({base});
        QCOMPARE(cart()->state().first().unitPrice, 220.0);
        QVERIFY(!amount());
        QVERIFY(!percent());

        // A zone re-pricing at the selected table stays while that table stays selected, also
        // when a refreshed copy of it is selected again.
        cart()->clearCart();
        // Empties the saved carts too, so the rooftop tap starts from a clean cart.
        tableCartDraftsProvider.set(c(), {});
        tap(rooftop);
        cart()->addToCart(base);
        sync->syncIfChanged({zoned});
        QTRY_COMPARE(amount(), std::optional<double>(22.0));
        QCOMPARE(percent(), std::optional<double>(10.0));
        // The same table id with a different total still counts as the same table and keeps the 22
        // share. Clearing the selection removes both figures.
        RestaurantTable refreshed = rooftop;
        refreshed.activeOrderTotal = 10;
        selectedTableProvider.set(c(), refreshed);
        QCOMPARE(amount(), std::optional<double>(22.0));
        selectedTableProvider.set(c(), std::nullopt);
        QVERIFY(!amount());
        QVERIFY(!percent());
    }

    // After "Update Order" or "Place Order" the panel shows its table's order as stored, not
    // the lines it loaded before.
    void inspectorReloadsAfterItsTableIsWritten() {
        // The inspector loads order 42 with its single line before the cart changes it.
        _service->orders = {activeOrder(42, QStringLiteral("3"))};
        TableInspectorController inspector(c());
        runTask(inspector.inspectTable(busy3));
        QCOMPARE(inspector.state().order->items.size(), 1);

        // A tap and one more line in the cart prepare an update. The service then returns order 42
        // with a second line, which the inspector must show on its own after updateOrder succeeds.
        tap(busy3);
        add(5, "Lassi");
        OrderData updated = activeOrder(42, QStringLiteral("3"));
        OrderItemData lassi = updated.items.first();
        lassi.id = 421;
        lassi.name = QStringLiteral("Lassi");
        updated.items.append(lassi);
        _service->orders = {updated};
        const auto orders = c().read(orderCartControllerProvider);
        QVERIFY(runTask(orders->updateOrder(42))->succeeded);
        QTRY_COMPARE(inspector.state().order ? inspector.state().order->items.size() : 0, 2);
        QVERIFY(!inspector.state().loading);
        QVERIFY(!inspector.state().message);

        // A free table inspected before its first order: the placed order shows.
        runTask(inspector.inspectTable(free1));
        QVERIFY(!inspector.state().order);
        tap(free1);
        add(6, "Chai");
        _service->orders = {updated, activeOrder(43, QStringLiteral("1"))};
        QVERIFY(runTask(orders->placeOrder())->succeeded);
        QTRY_COMPARE(inspector.state().order ? inspector.state().order->id : 0, 43);
        QCOMPARE(inspector.state().table->id, 1);

        // An order of another table leaves the panel showing its own table's order.
        tap(free2);
        add(7, "Dosa");
        _service->orders.append(activeOrder(44, QStringLiteral("2")));
        QVERIFY(runTask(orders->placeOrder())->succeeded);
        QTest::qWait(20);
        QCOMPARE(inspector.state().order->id, 43);
        QCOMPARE(inspector.state().table->id, 1);
    }

    // With no order, the transfer lookup returns noActiveOrderMessage. With order 42 being edited
    // at table 3, the lookup finds it. onTransferred then clears the cart, the edited order and
    // table 3's saved cart.
    void transferLookupAndAfterwards() {
        TableInspectorController inspector(c());
        QCOMPARE(runTask(inspector.findOrderForTransfer(busy3)).message->text,
                 TableInspectorController::noActiveOrderMessage);
        _service->orders = {activeOrder(42, QStringLiteral("3"))};
        tap(busy3);
        QCOMPARE(runTask(inspector.findOrderForTransfer(busy3)).order->id, 42);
        inspector.onTransferred();
        QVERIFY(cart()->state().isEmpty());
        QVERIFY(!c().read(editingOrderProvider));
        QVERIFY(!c().read(tableCartDraftsProvider).contains(3));
    }
};

VANDRELL_TEST_MAIN(TestTableTap)
#include "tst_table_tap.moc"
