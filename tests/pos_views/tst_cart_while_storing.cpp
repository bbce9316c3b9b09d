// What the operator does while an order is being placed or updated ("Processing..."): a dish
// tapped, a "+" or a "-", another table picked, Takeaway chosen. The write is held on the
// background pool (a cart of 400 lines is worked out there) or on the orders file's lane, so
// everything the test does lands before the write ends; then the stored order, the cart on
// screen and the saved-carts file are each what the screen showed, also after a stop.
#include "local_db/local_db_fixture.h"
#include "pos_views_fixture.h"
#include "support/another_program.h"
#include "support/background_pool_gate.h"
#include "support/offline_test_setup.h"
#include "support/sql_worker_gate.h"
#include "support/task_runner.h"
#include "support/test_environment.h"
#include "support/width_theme_rows.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "core/widgets/busy_button.h"
#include "features/orders/controllers/order_detail_actions.h"
#include "features/pos/controllers/cart_lines_model.h"
#include "features/pos/controllers/order_cart_controller.h"
#include "features/pos/controllers/table_tap_controller.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/order_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "features/pos/views/cart_lines_view.h"
#include "features/pos/views/order_cart_view.h"
#include "platform/sql/accepted_writes.h"

namespace {

// The lines of T1's order as `repository` holds them.
Units storedOrderIn(OfflineDesktopLocalRepository& repository) {
    Units units;
    for (const OrderData& listed : runTask(repository.getAllOrders())) {
        if (listed.tableNumber != u"T1") {
            continue;
        }
        if (const std::optional<OrderData> order = runTask(repository.getOrderDetail(listed.id))) {
            for (const OrderItemData& item : order->items) {
                units[item.name] += item.quantity;
            }
        }
    }
    return units;
}

// Copies the database file at `path` into `folder` as a stop leaves it: with its journal files.
void copyAsStopped(const QString& path, const QString& folder) {
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        const QString from = path + suffix;
        if (QFile::exists(from)) {
            QVERIFY(QFile::copy(from, QDir(folder).filePath(QFileInfo(from).fileName())));
        }
    }
}

Units plus(Units units, const Units& more) {
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        units[it.key()] += it.value();
    }
    return units;
}

// A banquet of 400 dishes: worked out on the background pool when stored.
constexpr int kBanquet = 400;
const QString kFirstDish = QStringLiteral("Banquet dish 1");
const QString kTea = QStringLiteral("Masala Tea");
const QString kDal = QStringLiteral("Dal");

Units banquet() {
    return unitsOf(banquetLines(kBanquet));
}

} // namespace

class TestCartWhileStoring : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalDbFixture> _local;
    QTemporaryDir _storeDir;
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<OrderCartView> _panel;
    const MenuItem _tea = testMenuItem(900, kTea, 20);
    const MenuItem _dal = testMenuItem(901, kDal, 150);

    ProviderContainer& c() { return *_container; }
    std::shared_ptr<CartNotifier> cart() { return c().read(cartProvider); }
    std::shared_ptr<OrderCartController> controller() {
        return c().read(orderCartControllerProvider);
    }

    RestaurantTable table(const QString& number) { return _local->table(number); }
    void tapTable(const QString& number) {
        runTask(c().read(tableTapControllerProvider)->handleTableTap(table(number)));
    }
    // What the panel's list shows.
    const CartLinesModel& shown() {
        return *static_cast<const CartLinesModel*>(
            _panel->findChild<CartLinesView*>(QStringLiteral("cartLines"))->model());
    }
    qsizetype shownLineOf(const QString& dish) {
        const QList<CartItem>& lines = shown().lines();
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            if (lines.at(i).menuItem.name == dish) {
                return i;
            }
        }
        return -1;
    }
    QString cartsFile() const { return _storeDir.filePath("vandrell_offline.db"); }
    // The table's saved cart as the file holds it, once every save on its way has landed.
    Units savedCart(const QString& number) {
        [] { QVERIFY(AcceptedWrites::finish(std::chrono::seconds(20))); }();
        const QMap<qint64, QString> rows =
            runTask(c().read(offlineOrderStoreProvider)->getTableDrafts(1));
        return unitsOfSavedCart(rows.value(table(number).id));
    }
    // The table's saved cart as the file holds it now, read as another program would (while
    // the orders file may be held).
    Units savedCartNow(qint64 tableId) {
        return unitsOfSavedCart(
            readAsAnotherProgram(cartsFile(),
                                 QStringLiteral("SELECT payload_json FROM "
                                                "offline_table_cart_drafts WHERE table_id = ?"),
                                 {tableId})
                .value(0)
                .toString());
    }
    // The lines of T1's order as stored.
    Units storedOrder() { return storedOrderIn(_local->repository); }

    // What a start after a stop now finds: T1's cart as loaded and T1's order.
    struct AfterAStop {
        Units cart;
        Units order;
    };
    AfterAStop startAfterAStop(qint64 t1) {
        QTemporaryDir copies;
        copyAsStopped(_local->holder->filePath(), copies.path());
        copyAsStopped(cartsFile(), copies.path());
        auto database = std::make_shared<OfflineDesktopDatabase>(copies.path());
        auto restarted =
            signedInDesktopContainer(database, copies.filePath(QFileInfo(cartsFile()).fileName()));
        runTask(loadPersistedTableDrafts(*restarted));
        AfterAStop found{unitsOf(restarted->read(tableCartDraftsProvider).value(t1).lines),
                         storedOrderIn(*restarted->read(offlineDesktopLocalRepositoryProvider))};
        runTask(restarted->read(offlineOrderStoreProvider)->close());
        restarted->dispose();
        runTask(database->close());
        return found;
    }
    // T1 is chosen and holds two Dal, saved; T1's id.
    qint64 setT1() {
        tapTable(QStringLiteral("T1"));
        cart()->addToCart(_dal);
        cart()->addToCart(_dal);
        [&] { QCOMPARE(savedCart(QStringLiteral("T1")), (Units{{kDal, 2}})); }();
        return table(QStringLiteral("T1")).id;
    }

    // T2 holds a saved cart of four Dal; T1 is chosen and holds the banquet.
    void setTheTables() {
        tapTable(QStringLiteral("T2"));
        for (int i = 0; i < 4; ++i) {
            cart()->addToCart(_dal);
        }
        tapTable(QStringLiteral("T1"));
        cart()->replaceCart(banquetLines(kBanquet));
        QCOMPARE(savedCart(QStringLiteral("T2")), (Units{{kDal, 4}}));
    }

    // Runs `action` while the order action (place or update) is held on its way; the action's
    // outcome once the write was let go.
    OrderCartController::Outcome whileStoring(const std::function<void()>& action) {
        std::optional<OrderCartController::Outcome> outcome;
        {
            BackgroundPoolGate gate;
            auto writing = controller()->handleOrderAction();
            [&] { QVERIFY(controller()->isProcessing()); }();
            action();
            [&] { QVERIFY(controller()->isProcessing()); }(); // the write was indeed held
            gate.open();
            outcome = runTask(std::move(writing));
        }
        [&] { QVERIFY(outcome); }();
        return outcome.value_or(OrderCartController::Outcome{});
    }

    // The operator's actions during a write; true when it was a table or type switch.
    static void addActionRows() {
        QTest::addColumn<QString>("action");
        QTest::newRow("a dish tapped") << "tap";
        QTest::newRow("+ on a line being stored") << "plus";
        QTest::newRow("- on a line being stored") << "minus";
        QTest::newRow("another table picked") << "table";
        QTest::newRow("another table picked, a dish tapped there") << "table and tap";
        QTest::newRow("Takeaway chosen") << "takeaway";
    }
    // Does the row's action; `line` is the dish stepped.
    void act(const QString& action, const QString& line) {
        if (action == u"tap") {
            cart()->addToCart(_tea);
        } else if (action == u"plus") {
            cart()->updateQuantity(shown().line(int(shownLineOf(line))).lineId, 1);
        } else if (action == u"minus") {
            const int row = int(shownLineOf(line));
            const CartItem before = shown().line(row);
            cart()->updateQuantity(before.lineId, -1);
            cart()->removeItem(before.lineId);
            // Refused, and the screen says so: the stepper is greyed.
            QCOMPARE(shown().line(row), before);
            QVERIFY(!before.canStepDown() && !before.canRemove());
        } else if (action.startsWith(u"table")) {
            tapTable(QStringLiteral("T2"));
            if (action.endsWith(u"tap")) {
                cart()->addToCart(_tea);
            }
        } else {
            controller()->setOrderType(OrderCartController::takeaway);
        }
    }

private Q_SLOTS:
    void initTestCase() { applyPosTheme(ThemeMode::light); }

    void init() {
        _local = std::make_unique<LocalDbFixture>();
        _local->addGst();
        for (const char* number : {"T1", "T2"}) {
            runTask(_local->repository.createTable(
                QJsonObject{{"table_number", number}, {"capacity", 4}}));
        }
        _container =
            signedInDesktopContainer(_local->holder, _storeDir.filePath("vandrell_offline.db"));
        _panel = std::make_unique<OrderCartView>(c(), true);
        _panel->resize(440, 800);
        _panel->show();
    }
    void cleanup() {
        _panel.reset();
        QVERIFY(AcceptedWrites::finish(std::chrono::seconds(20)));
        _container->dispose();
        _container.reset();
        _local.reset();
    }

    // The order stores the cart as it was when Place Order was pressed; what was added to T1
    // meanwhile stays in its saved cart and is shown as New in the order's edit, so the next
    // press adds it to that order; T2's cart is untouched.
    void duringAPlace_data() { addActionRows(); }
    void duringAPlace() {
        QFETCH(QString, action);
        setTheTables();
        const OrderCartController::Outcome outcome = whileStoring([&] { act(action, kFirstDish); });
        QVERIFY(outcome.succeeded);
        QCOMPARE(storedOrder(), banquet());

        const Units keptAtT1 = action == u"tap"    ? Units{{kTea, 1}}
                               : action == u"plus" ? Units{{kFirstDish, 1}}
                                                   : Units{};
        const Units atT2 =
            action == u"table and tap" ? Units{{kDal, 4}, {kTea, 1}} : Units{{kDal, 4}};
        QCOMPARE(savedCart(QStringLiteral("T1")), keptAtT1);
        QCOMPARE(savedCart(QStringLiteral("T2")), atT2);
        const Units shownAfter = action.startsWith(u"table") ? atT2
                                 : action == u"takeaway"     ? Units{}
                                 : keptAtT1.isEmpty()        ? Units{}
                                                             : plus(banquet(), keptAtT1);
        QCOMPARE(unitsOf(shown().lines()), shownAfter);
        const std::optional<OrderData> editing = c().read(editingOrderProvider);
        QCOMPARE(editing.has_value(), !keptAtT1.isEmpty());
        if (editing) {
            QCOMPARE(editing->tableNumber, std::optional<QString>(QStringLiteral("T1")));
            QCOMPARE(unitsOf(addedLines(shown().lines())), keptAtT1);
        }
        QVERIFY(!anyStoring(shown().lines()));
        QCOMPARE(outcome.message.text.endsWith(OrderCartController::keptMeanwhileMessage),
                 !keptAtT1.isEmpty());
        // The order type goes back to Dine-in with the cart that was placed.
        QCOMPARE(c().read(orderTypeProvider), OrderCartController::dineIn);
    }

    // The update stores the edit as it was when Update Order was pressed; what was added to
    // the edit meanwhile is added to the order as stored, as New, and the edit goes on; T2's
    // cart is untouched.
    void duringAnUpdate_data() { addActionRows(); }
    void duringAnUpdate() {
        QFETCH(QString, action);
        setTheTables();
        QVERIFY(runTask(controller()->placeOrder())->succeeded);
        tapTable(QStringLiteral("T1")); // occupied now: its order is loaded for editing
        const qint64 orderId = c().read(editingOrderProvider).value().id;
        cart()->addToCart(_dal);

        const OrderCartController::Outcome outcome = whileStoring([&] { act(action, kDal); });
        QVERIFY(outcome.succeeded);
        const Units edit = plus(banquet(), {{kDal, 1}});
        QCOMPARE(storedOrder(), edit);

        const Units added = action == u"tap"    ? Units{{kTea, 1}}
                            : action == u"plus" ? Units{{kDal, 1}}
                                                : Units{};
        const std::optional<OrderData> editing = c().read(editingOrderProvider);
        QCOMPARE(editing.has_value(), !added.isEmpty());
        if (editing) {
            QCOMPARE(editing->id, orderId);
            QCOMPARE(editing->items.size(), kBanquet + 1); // as stored by the update
            QCOMPARE(unitsOf(shown().lines()), plus(edit, added));
            QCOMPARE(unitsOf(addedLines(shown().lines())), added);
        }
        const Units atT2 =
            action == u"table and tap" ? Units{{kDal, 4}, {kTea, 1}} : Units{{kDal, 4}};
        QCOMPARE(savedCart(QStringLiteral("T2")), atT2);
        QCOMPARE(savedCart(QStringLiteral("T1")), added); // the edit's New lines
        if (action.startsWith(u"table")) {
            QCOMPARE(unitsOf(shown().lines()), atT2);
        } else if (added.isEmpty()) {
            QVERIFY(shown().lines().isEmpty());
        }
        QVERIFY(!anyStoring(shown().lines()));
        QCOMPARE(outcome.message.text.endsWith(OrderCartController::keptMeanwhileMessage),
                 !added.isEmpty());
    }

    // A dish tapped while T1's order is placed was tapped for that order: T1 shows it as New in
    // the order's edit, also once T1 is left (after or during the write) and opened again, or
    // after a stop; it stays T1's saved cart until Update Order stores it once, and T1 keeps
    // one order.
    void aKeptDishJoinsItsOrder_data() {
        QTest::addColumn<QString>("road");
        QTest::newRow("T1 stays shown") << "stay";
        QTest::newRow("T1 left, opened again") << "leave";
        QTest::newRow("T1 left during the write, opened again") << "leave during";
        QTest::newRow("a stop, T1 opened") << "restart";
        QTest::newRow("T1 left, its order edited from Orders") << "orders";
    }
    void aKeptDishJoinsItsOrder() {
        QFETCH(QString, road);
        setTheTables();
        const OrderCartController::Outcome placed = whileStoring([&] {
            cart()->addToCart(_tea);
            if (road == u"leave during") {
                tapTable(QStringLiteral("T2"));
            }
        });
        QVERIFY(placed.succeeded);
        if (road == u"leave" || road == u"orders") {
            tapTable(QStringLiteral("T2"));
        } else if (road == u"restart") {
            _panel.reset();
            QVERIFY(AcceptedWrites::finish(std::chrono::seconds(20)));
            _container->dispose();
            _container =
                signedInDesktopContainer(_local->holder, _storeDir.filePath("vandrell_offline.db"));
            runTask(loadPersistedTableDrafts(c()));
            _panel = std::make_unique<OrderCartView>(c(), true);
            _panel->resize(440, 800);
            _panel->show();
        }
        if (road == u"orders") {
            const qint64 id = _local
                                  ->scalar(QStringLiteral(
                                      "SELECT id FROM local_orders WHERE table_number = 'T1'"))
                                  .toLongLong();
            const std::optional<OrderData> order = runTask(_local->repository.getOrderDetail(id));
            QVERIFY(order);
            QVERIFY(!runTask(OrderDetailActions::_loadOrderIntoCart(c(), *order, false)));
        } else if (road != u"stay") {
            tapTable(QStringLiteral("T1"));
        }
        const std::optional<OrderData> editing = c().read(editingOrderProvider);
        QVERIFY(editing);
        QCOMPARE(editing->tableNumber, std::optional<QString>(QStringLiteral("T1")));
        QCOMPARE(unitsOf(addedLines(shown().lines())), (Units{{kTea, 1}}));
        QCOMPARE(savedCart(QStringLiteral("T1")), (Units{{kTea, 1}}));

        const std::optional<OrderCartController::Outcome> updated =
            runTask(controller()->handleOrderAction());
        QVERIFY(updated && updated->succeeded);
        QCOMPARE(storedOrder(), plus(banquet(), {{kTea, 1}}));
        QCOMPARE(savedCart(QStringLiteral("T1")), Units{});
        QCOMPARE(_local
                     ->scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM local_orders WHERE table_number = 'T1'"))
                     .toInt(),
                 1);
        QVERIFY(!c().read(editingOrderProvider));
        QVERIFY(shown().lines().isEmpty());
    }

    // A dish tapped at a table while its order waits to be stored reaches the saved-carts file
    // at once: the order's write waits behind a long write to the orders file (its lane held),
    // or for another program that holds the orders file (SQLite's busy timeout).
    void aTappedDishIsSavedWhileItsOrderWaits_data() {
        QTest::addColumn<bool>("fileHeld");
        QTest::newRow("the orders file's lane held") << false;
        QTest::newRow("the orders file held by another program") << true;
    }
    void aTappedDishIsSavedWhileItsOrderWaits() {
        QFETCH(bool, fileHeld);
        const qint64 t1 = setT1();
        std::optional<SqlWorkerGate> ordersLane;
        std::optional<FileWriteHold> ordersFile;
        if (fileHeld) {
            ordersFile.emplace(_local->holder->filePath());
        } else {
            ordersLane.emplace(*_local->db());
            QVERIFY(ordersLane->held());
        }
        auto placing = controller()->placeOrder();
        QVERIFY(controller()->isProcessing());
        if (fileHeld) {
            QTest::qWait(100); // the write is waiting for the file by now
        }
        cart()->addToCart(_tea);
        QTRY_COMPARE_WITH_TIMEOUT(savedCartNow(t1), (Units{{kDal, 2}, {kTea, 1}}),
                                  500 * kBuildSlowdown);
        QVERIFY(controller()->isProcessing()); // the order was waiting all along
        ordersLane.reset();
        ordersFile.reset();
        QVERIFY(runTask(std::move(placing))->succeeded);
        QCOMPARE(storedOrder(), (Units{{kDal, 2}}));
        QCOMPARE(savedCart(QStringLiteral("T1")), (Units{{kTea, 1}}));
    }

    // A stop (copies of both files, as a kill leaves them) while the two files disagree about an
    // order placed at T1 with a dish tapped meanwhile: each unit shown is stored or in T1's cart
    // after a start, never both. The cart's save and the order's write land in either order.
    void aStopKeepsEachUnitOnce_data() {
        QTest::addColumn<bool>("orderStored");
        QTest::newRow("the order held, the tapped dish saved") << false;
        QTest::newRow("the order stored, the end of its marks not saved") << true;
    }
    void aStopKeepsEachUnitOnce() {
        QFETCH(bool, orderStored);
        const qint64 t1 = setT1();
        std::optional<SqlWorkerGate> ordersLane(std::in_place, *_local->db());
        QVERIFY(ordersLane->held());
        std::optional<SqlWorkerGate> cartsLane;
        auto placing = controller()->placeOrder();
        cart()->addToCart(_tea);
        QTRY_COMPARE(savedCartNow(t1), (Units{{kDal, 2}, {kTea, 1}}));
        const auto place = [&] { QVERIFY(runTask(std::move(placing))->succeeded); };
        if (orderStored) {
            cartsLane.emplace(*runTask(c().read(offlineOrderStoreProvider)->database()));
            ordersLane.reset();
            place();
            QCOMPARE(savedCartNow(t1), (Units{{kDal, 2}, {kTea, 1}}));
        }

        const AfterAStop found = startAfterAStop(t1);
        const Units tea{{kTea, 1}};
        QCOMPARE(found.cart, orderStored ? tea : plus({{kDal, 2}}, tea));
        QCOMPARE(found.order, orderStored ? (Units{{kDal, 2}}) : Units{});
        ordersLane.reset();
        cartsLane.reset();
        if (!orderStored) {
            place();
        }
        QCOMPARE(savedCart(QStringLiteral("T1")), tea);
    }

    // An occupied table picked while its orders file is busy shows at once: selected, with what
    // it holds and its order loading ("Loading order...", nothing can be placed); a dish tapped
    // meanwhile is its own, and joins its order's edit as New once the order is read.
    void aPickedTableShowsWhileItsOrderIsRead_data() { addThemeRows(); }
    void aPickedTableShowsWhileItsOrderIsRead() {
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        setTheTables();
        QVERIFY(runTask(controller()->placeOrder())->succeeded);
        tapTable(QStringLiteral("T2"));
        const RestaurantTable t1 = table(QStringLiteral("T1"));
        QCOMPARE(t1.status, QStringLiteral("Occupied"));
        const std::shared_ptr<TableTapController> taps = c().read(tableTapControllerProvider);
        // The order history has not listed T1's order yet: the tap reads it from the file.
        const auto history = c().read(orderHistoryProvider);
        QTRY_VERIFY(!history->state().isLoading);
        history->setState(OrderHistoryState{});
        QVERIFY(!taps->cachedActiveOrder(t1));

        std::optional<SqlWorkerGate> ordersLane(std::in_place, *_local->db());
        QVERIFY(ordersLane->held());
        auto tapping = taps->handleTableTap(t1);
        // Once T2's cart is filed (its own file is not busy).
        QTRY_COMPARE(c().read(selectedTableProvider)->id, t1.id);
        QCOMPARE(c().read(tableOrderLoadingProvider), std::optional<qint64>(t1.id));
        QVERIFY(shown().lines().isEmpty());
        cart()->addToCart(_tea);
        QCOMPARE(unitsOf(shown().lines()), (Units{{kTea, 1}}));
        auto* button = _panel->findChild<BusyButton*>(QStringLiteral("placeOrderButton"));
        QVERIFY(button->isBusy() && !button->isEnabled());
        QCOMPARE(button->busyLabel()->text(), QStringLiteral("Loading order..."));
        QVERIFY(!runTask(controller()->handleOrderAction()));
        QVERIFY(savePosScreenshot(*_panel, QStringLiteral("cart-order-loading-") +
                                               QString::fromLatin1(QTest::currentDataTag())));
        QTRY_COMPARE(savedCartNow(t1.id), (Units{{kTea, 1}}));

        ordersLane.reset();
        runTask(std::move(tapping));
        QVERIFY(!c().read(tableOrderLoadingProvider));
        QCOMPARE(c().read(editingOrderProvider)->tableNumber,
                 std::optional<QString>(QStringLiteral("T1")));
        QCOMPARE(unitsOf(addedLines(shown().lines())), (Units{{kTea, 1}}));
        QVERIFY(!button->isBusy() && button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Update Order"));
        QCOMPARE(_local->scalar(QStringLiteral("SELECT COUNT(*) FROM local_orders")).toInt(), 1);
        applyPosTheme(ThemeMode::light);
    }

    // The panel while the banquet is placed, a dish tapped and a line raised meanwhile: the
    // lines being stored show a greyed "-", the others take both steps.
    void screenWhileStoring_data() { addThemeRows(); }
    void screenWhileStoring() {
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        setTheTables();
        const OrderCartController::Outcome outcome = whileStoring([&] {
            cart()->updateQuantity(shown().line(0).lineId, 1);
            cart()->addToCart(_tea);
            QVERIFY(shown().line(0).canStepDown());
            QVERIFY(!shown().line(1).canStepDown() && shown().line(1).canStepUp());
            QVERIFY(shown().line(int(shownLineOf(kTea))).canRemove());
            QVERIFY(savePosScreenshot(*_panel, QStringLiteral("cart-while-storing-") +
                                                   QString::fromLatin1(QTest::currentDataTag())));
        });
        QVERIFY(outcome.succeeded);
        QVERIFY(savePosScreenshot(*_panel, QStringLiteral("cart-after-storing-") +
                                               QString::fromLatin1(QTest::currentDataTag())));
        applyPosTheme(ThemeMode::light);
    }
};

VANDRELL_TEST_MAIN(TestCartWhileStoring)
#include "tst_cart_while_storing.moc"
