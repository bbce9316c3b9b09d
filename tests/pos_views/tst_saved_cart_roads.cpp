// A table's saved cart beside its order, through the whole shell on real files: what the screen
// shows for a table that no stored order holds is its saved cart, shown once beside its order's
// lines, and a switch of table (the Select Table sheet, the floor, Orders → Edit, Dine-in and
// Takeaway), a write with dishes tapped during it, the saved-carts file held by another program,
// a payment elsewhere or a stop never adds or drops a unit. Each road is a list of steps; after
// every step the test reads the stored orders, the cart on screen and the saved-carts file.
#include "local_db/local_db_fixture.h"
#include "pos_views_fixture.h"
#include "support/another_program.h"
#include "support/offline_test_setup.h"
#include "support/screen_driver.h"
#include "support/sql_worker_gate.h"
#include "support/task_runner.h"
#include "support/test_environment.h"
#include "support/width_theme_rows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/offline_desktop/views/offline_desktop_shell.h"
#include "features/pos/controllers/order_cart_controller.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/saved_cart_writer.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "platform/sql/accepted_writes.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/snack_bar.h"

namespace {

const char* kMenu = R"({"categories": [{"name": "Mains", "items": [
    {"name": "Masala Tea", "price": 20}, {"name": "Paneer Tikka", "price": 180}]}]})";

// What the test expects after a step: the watched place's stored order(s), the cart on screen
// (all of it, and its New lines) and the watched place's saved cart in the file.
struct Expect {
    Units stored;
    Units shown;
    Units shownNew;
    Units file;
};

// One step of a road: an action, its argument (a table number or a dish), what follows.
struct Step {
    QString action;
    QString arg;
    Expect expect;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestSavedCartRoads : public QObject, public ScreenDriver {
    Q_OBJECT

    std::unique_ptr<LocalDbFixture> _local;
    std::unique_ptr<QTemporaryDir> _storeDir; // the saved-carts file's, one for each test
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<OfflineDesktopShell> _shell;
    QString _watched; // the table number whose order and saved cart are read; empty: takeaway
    std::optional<FileWriteHold> _cartsHeld; // another program's hold on the saved-carts file
    QHash<QString, qint64> _dishes;

    QWidget* screenRoot() const override { return _shell.get(); }
    ProviderContainer& c() { return *_container; }
    QString cartsFile() const { return _storeDir->filePath("vandrell_offline.db"); }

    void startShell() {
        _container = signedInDesktopContainer(_local->holder, cartsFile());
        runTask(loadPersistedTableDrafts(c()));
        _shell = std::make_unique<OfflineDesktopShell>(c());
        _shell->resize(1280, 800);
        _shell->show();
        QVERIFY(QTest::qWaitForWindowExposed(_shell.get()));
    }
    void stopShell() {
        _cartsHeld.reset();
        _shell.reset();
        QVERIFY(AcceptedWrites::finish(std::chrono::seconds(20)));
        _container->dispose();
        _container.reset();
    }

    QString snack() const {
        const auto& current = SnackBarHost::of(_shell.get())->current();
        return current ? current->message : QString();
    }
    // Waits for a message that starts with `start`, then clears it. A write that waits on a held
    // file is answered after SQLite's busy timeout (5 s).
    void awaitSnack(const QString& start) {
        QTRY_VERIFY2_WITH_TIMEOUT(snack().startsWith(start), qPrintable(snack()), 15000);
        SnackBarHost::of(_shell.get())->dismissCurrent();
    }
    RestaurantTable table(const QString& number) { return _local->table(number); }
    // Read once: while a test holds the orders file's lane, nothing else may ask it.
    qint64 dishId(const QString& name) {
        if (!_dishes.contains(name)) {
            _dishes.insert(name, _local
                                     ->scalar(QStringLiteral("SELECT id FROM menu_items WHERE "
                                                             "name = ?"),
                                              {name})
                                     .toLongLong());
        }
        return _dishes.value(name);
    }

    // The orders of the watched place (a table number, or the takeaways), newest first.
    QList<qint64> watchedOrders() {
        const SqlRows rows =
            _watched.isEmpty()
                ? _local->rows(QStringLiteral("SELECT id FROM local_orders WHERE table_number IS "
                                              "NULL ORDER BY id DESC"))
                : _local->rows(QStringLiteral("SELECT id FROM local_orders WHERE table_number = "
                                              "? ORDER BY id DESC"),
                               {_watched});
        QList<qint64> ids;
        for (const auto& row : rows) {
            ids << row.first().toLongLong();
        }
        return ids;
    }
    Units storedUnits() {
        Units units;
        for (const qint64 id : watchedOrders()) {
            const std::optional<OrderData> order = runTask(_local->repository.getOrderDetail(id));
            for (const OrderItemData& item : order->items) {
                units[item.name] += item.quantity;
            }
        }
        return units;
    }
    // The saved cart of the watched place, as another program reads the file once every save on
    // its way has landed (at once while the file is held): a table's under its id, a takeaway
    // order's under its negated id.
    Units fileUnits() {
        if (!_cartsHeld) {
            [] { QVERIFY(AcceptedWrites::finish(std::chrono::seconds(20))); }();
        }
        const QList<qint64> orders = watchedOrders();
        const qint64 key =
            _watched.isEmpty() ? (orders.isEmpty() ? 0 : -orders.first()) : table(_watched).id;
        const QVariantList texts = readAsAnotherProgram(
            cartsFile(),
            QStringLiteral("SELECT payload_json FROM offline_table_cart_drafts WHERE table_id = ?"),
            {key});
        return unitsOfSavedCart(texts.value(0).toString());
    }

    void toPos() {
        offlineDesktopShellIndexProvider.set(c(), ShellPage::pos);
        QTRY_VERIFY(find(QStringLiteral("placeOrderButton")));
    }
    void tapDish(const QString& name) {
        toPos();
        const int before = unitsOf(c().read(cartProvider)->state()).value(name);
        tap(QStringLiteral("menuItemCard_%1").arg(dishId(name)));
        QTRY_COMPARE(unitsOf(c().read(cartProvider)->state()).value(name), before + 1);
    }
    // Table POS, the table's card, then its first action ("New Order" or "Update Order").
    void pickOnFloor(const QString& number) {
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        tap(QStringLiteral("tableCard_%1").arg(table(number).id));
        click(QStringLiteral("inspectorOrderButton"));
        QTRY_COMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::pos);
        awaitTable(number);
    }
    // The cart's "(Assign)" or "(Change)" link, the table's card in the sheet, the sheet closed.
    void pickInSheet(const QString& number) {
        toPos();
        click(QStringLiteral("changeTableButton"));
        QTRY_VERIFY(find(QStringLiteral("tableSelectionPicker")));
        tap(QStringLiteral("tableCard_%1").arg(table(number).id));
        awaitTable(number);
        QVERIFY(BottomSheet::closeSheetOf(find(QStringLiteral("tableSelectionPicker"))));
        QTRY_VERIFY(!find(QStringLiteral("tableSelectionPicker")));
    }
    void awaitTable(const QString& number) {
        QTRY_COMPARE(c().read(selectedTableProvider).value_or(RestaurantTable()).tableNumber,
                     number);
        QTRY_VERIFY(!c().read(tableOrderLoadingProvider));
    }
    // Place Order or Update Order; with `dish`, the dish is tapped while the orders file's lane
    // is held, so the tap lands while the write is on its way. With `releaseCarts`, the
    // saved-carts file held by another program is let go once the write is under way.
    void pressOrderButton(const QString& expected, const QString& dish = {},
                          bool releaseCarts = false) {
        toPos();
        std::optional<SqlWorkerGate> lane;
        if (!dish.isEmpty()) {
            dishId(dish);
            lane.emplace(*_local->db());
            QVERIFY(lane->held());
        }
        click(QStringLiteral("placeOrderButton"));
        if (lane) {
            QVERIFY(c().read(orderCartControllerProvider)->isProcessing());
            tapDish(dish);
            lane.reset();
        }
        if (releaseCarts) {
            QVERIFY(c().read(orderCartControllerProvider)->isProcessing());
            QTest::qWait(300);
            _cartsHeld.reset();
        }
        QTRY_VERIFY(!c().read(orderCartControllerProvider)->isProcessing());
        awaitSnack(expected);
    }
    // Table POS → the table → Quick Pay → Confirm; then back to the POS page.
    void quickPay(const QString& number) {
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        tap(QStringLiteral("tableCard_%1").arg(table(number).id));
        click(QStringLiteral("inspectorQuickPayButton"));
        QTRY_VERIFY(find(QStringLiteral("paymentSheet")));
        click(QStringLiteral("paymentConfirmButton"));
        awaitSnack(QStringLiteral("Payment recorded!"));
        // The cart hears of it once the order store has told of the write.
        QTRY_VERIFY(!c().read(editingOrderProvider));
        toPos();
    }
    // The Orders page, the watched place's newest order, Edit.
    void editFromOrders() {
        const qint64 id = watchedOrders().value(0);
        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        tap(QStringLiteral("orderTile_%1").arg(id));
        QTRY_COMPARE(text(QStringLiteral("orderDetailTitle")),
                     QStringLiteral("Order OFF-%1").arg(id));
        click(QStringLiteral("detailEditButton"));
        QTRY_COMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::pos);
        QTRY_COMPARE(c().read(editingOrderProvider).value_or(OrderData()).id, id);
    }

    void act(const Step& step) {
        const QString& a = step.action;
        if (a == u"floor") {
            pickOnFloor(step.arg);
        } else if (a == u"sheet") {
            pickInSheet(step.arg);
        } else if (a == u"dish") {
            tapDish(step.arg);
        } else if (a == u"place") {
            pressOrderButton(QStringLiteral("Order saved locally."), step.arg);
        } else if (a == u"update") {
            pressOrderButton(OrderCartController::updatedMessage, step.arg);
        } else if (a == u"update refused") {
            pressOrderButton(QStringLiteral("Failed to update order: ") +
                             SavedCartWriter::failedMessage);
        } else if (a == u"update, the carts let go meanwhile") {
            pressOrderButton(OrderCartController::updatedMessage, {}, true);
        } else if (a == u"hold carts") {
            _cartsHeld.emplace(cartsFile());
        } else if (a == u"release carts") {
            _cartsHeld.reset();
        } else if (a == u"snack") {
            awaitSnack(step.arg);
        } else if (a == u"takeaway" || a == u"dine-in") {
            toPos();
            click(a == u"takeaway" ? QStringLiteral("takeawayButton")
                                   : QStringLiteral("dineInButton"));
        } else if (a == u"quick pay") {
            quickPay(step.arg);
        } else if (a == u"orders edit") {
            editFromOrders();
        } else if (a == u"restart") {
            stopShell();
            startShell();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + a));
        }
    }

private Q_SLOTS:
    void initTestCase() { applyPosTheme(ThemeMode::light); }

    void init() {
        _local = std::make_unique<LocalDbFixture>();
        _storeDir = std::make_unique<QTemporaryDir>();
        _dishes.clear();
        for (const char* number : {"T5", "T6", "T7", "T8"}) {
            runTask(_local->repository.createTable(
                QJsonObject{{"table_number", number}, {"capacity", 4}}));
        }
        runTask(_local->repository.importMenuItemsFromJson(QString::fromUtf8(kMenu)));
        startShell();
    }
    void cleanup() {
        stopShell();
        _local.reset();
        _storeDir.reset();
    }

    void roads_data() {
        QTest::addColumn<QString>("watched");
        QTest::addColumn<Units>("orderBefore"); // an order the watched table holds at the start
        QTest::addColumn<bool>("storedWithoutSources"); // its lines name no source line
        QTest::addColumn<QList<Step>>("steps");
        const Units none;
        const Units tea1{{"Masala Tea", 1}};
        const Units tea2{{"Masala Tea", 2}};
        const Units paneer1{{"Paneer Tikka", 1}};
        const Units paneer2{{"Paneer Tikka", 2}};
        const Units both11{{"Masala Tea", 1}, {"Paneer Tikka", 1}};
        const Units tea1paneer2{{"Masala Tea", 1}, {"Paneer Tikka", 2}};
        const Units paneer2tea1{{"Paneer Tikka", 2}, {"Masala Tea", 1}};

        // A dish tapped while the table's order is placed: the order's edit shows it once as
        // New, leaving the table (the sheet) and coming back neither adds nor drops it, and
        // Update Order stores it once.
        QTest::newRow("kept from a placement, the sheet away and back")
            << "T6" << none << false
            << QList<Step>{{"floor", "T6", {none, none, none, none}},
                           {"dish", "Masala Tea", {none, tea1, tea1, tea1}},
                           {"place", "Masala Tea", {tea1, tea2, tea1, tea1}},
                           {"sheet", "T7", {tea1, none, none, tea1}},
                           {"sheet", "T6", {tea1, tea2, tea1, tea1}},
                           {"sheet", "T7", {tea1, none, none, tea1}},
                           {"floor", "T6", {tea1, tea2, tea1, tea1}},
                           {"update", "", {tea2, none, none, none}}};
        // A dish tapped while an edit is stored joins the order's next edit as New, once.
        QTest::newRow("kept from an update, the floor away and back")
            << "T8" << tea1 << false
            << QList<Step>{{"floor", "T8", {tea1, tea1, none, none}},
                           {"dish", "Paneer Tikka", {tea1, both11, paneer1, paneer1}},
                           {"update", "Paneer Tikka", {both11, tea1paneer2, paneer1, paneer1}},
                           {"floor", "T7", {both11, none, none, paneer1}},
                           {"floor", "T8", {both11, tea1paneer2, paneer1, paneer1}},
                           {"update", "", {tea1paneer2, none, none, none}}};
        // A takeaway's dish carried to an occupied table joins its order as New, once, however
        // the order's lines were stored; a switch away and back keeps it once.
        for (const bool withoutSources : {false, true}) {
            QTest::addRow("a takeaway carried to an occupied table%s",
                          withoutSources ? ", its order's lines stored without sources" : "")
                << "T5" << paneer2 << withoutSources
                << QList<Step>{{"takeaway", "", {paneer2, none, none, none}},
                               {"dish", "Masala Tea", {paneer2, tea1, tea1, none}},
                               {"dine-in", "", {paneer2, tea1, tea1, none}},
                               {"sheet", "T5", {paneer2, paneer2tea1, tea1, tea1}},
                               {"sheet", "T6", {paneer2, none, none, tea1}},
                               {"sheet", "T5", {paneer2, paneer2tea1, tea1, tea1}},
                               {"update", "", {paneer2tea1, none, none, none}}};
        }
        // Takeaway chosen during a table's edit: the edit stays that table's order's, and the
        // update takes the dish from that table's saved cart.
        QTest::newRow("Takeaway during a table's edit")
            << "T6" << tea1 << false
            << QList<Step>{{"floor", "T6", {tea1, tea1, none, none}},
                           {"dish", "Paneer Tikka", {tea1, both11, paneer1, paneer1}},
                           {"takeaway", "", {tea1, both11, paneer1, paneer1}},
                           {"update", "", {both11, none, none, none}},
                           {"dine-in", "", {both11, none, none, none}},
                           {"floor", "T6", {both11, both11, none, none}}};
        // The order paid on another page while its edit holds a New dish: the dish stays on
        // screen as the table's cart, in its file, and becomes the table's next order.
        QTest::newRow("the order paid elsewhere")
            << "T6" << tea1 << false
            << QList<Step>{{"floor", "T6", {tea1, tea1, none, none}},
                           {"dish", "Paneer Tikka", {tea1, both11, paneer1, paneer1}},
                           {"quick pay", "T6", {tea1, paneer1, paneer1, paneer1}},
                           {"sheet", "T7", {tea1, none, none, paneer1}},
                           {"floor", "T6", {tea1, paneer1, paneer1, paneer1}},
                           {"place", "", {both11, none, none, none}}};
        // A takeaway's dish kept from its placement stays with that order when it is left, and
        // comes back when it is edited from Orders.
        QTest::newRow("a takeaway's edit left and edited again")
            << "" << none << false << QList<Step>{{"takeaway", "", {none, none, none, none}},
                                                  {"dish", "Masala Tea", {none, tea1, tea1, none}},
                                                  {"place", "Masala Tea", {tea1, tea2, tea1, tea1}},
                                                  {"dine-in", "", {tea1, tea2, tea1, tea1}},
                                                  {"sheet", "T7", {tea1, none, none, tea1}},
                                                  {"orders edit", "", {tea1, tea2, tea1, tea1}},
                                                  {"update", "", {tea2, none, none, none}}};
        // A table's cart switched to Takeaway goes with it: it is in one cart only.
        QTest::newRow("a table's cart switched to Takeaway")
            << "T7" << none << false
            << QList<Step>{{"floor", "T7", {none, none, none, none}},
                           {"dish", "Masala Tea", {none, tea1, tea1, tea1}},
                           {"takeaway", "", {none, tea1, tea1, none}},
                           {"dine-in", "", {none, tea1, tea1, none}},
                           {"sheet", "T7", {none, tea1, tea1, tea1}}};
        // A stop with a dish kept beside an order: after a start the table shows it once.
        QTest::newRow("kept from a placement, a restart")
            << "T6" << none << false
            << QList<Step>{{"floor", "T6", {none, none, none, none}},
                           {"dish", "Masala Tea", {none, tea1, tea1, tea1}},
                           {"place", "Paneer Tikka", {tea1, both11, paneer1, paneer1}},
                           {"restart", "", {tea1, none, none, paneer1}},
                           {"floor", "T6", {tea1, both11, paneer1, paneer1}},
                           {"update", "", {both11, none, none, none}}};
        // A dish tapped while another program holds the saved-carts file: the panel says the cart
        // is not saved yet, it reaches the file once the file is let go, and a stop keeps it.
        QTest::newRow("a dish tapped while the carts file is held, then a stop")
            << "T7" << none << false
            << QList<Step>{{"floor", "T7", {none, none, none, none}},
                           {"hold carts", "", {none, none, none, none}},
                           {"dish", "Masala Tea", {none, tea1, tea1, none}},
                           {"snack", "The table's cart is not saved yet", {none, tea1, tea1, none}},
                           {"release carts", "", {none, tea1, tea1, tea1}},
                           {"restart", "", {none, none, none, tea1}},
                           {"floor", "T7", {none, tea1, tea1, tea1}}};
        // Update Order while the file is held: its mark cannot be saved, so nothing is stored and
        // the dish stays New, once, through a stop; the next Update stores it once.
        QTest::newRow("Update Order while the carts file is held, then a stop")
            << "T8" << tea1 << false
            << QList<Step>{{"floor", "T8", {tea1, tea1, none, none}},
                           {"dish", "Paneer Tikka", {tea1, both11, paneer1, paneer1}},
                           {"hold carts", "", {tea1, both11, paneer1, paneer1}},
                           {"update refused", "", {tea1, both11, paneer1, paneer1}},
                           {"release carts", "", {tea1, both11, paneer1, paneer1}},
                           {"restart", "", {tea1, none, none, paneer1}},
                           {"floor", "T8", {tea1, both11, paneer1, paneer1}},
                           {"update", "", {both11, none, none, none}}};
        // Two taps whose saves wait on the held file, the second behind the first: Update waits
        // for the newest to land, and after a stop nothing it stored comes back as New.
        QTest::newRow("a save waiting behind another, awaited by Update, then a stop")
            << "T8" << tea1 << false
            << QList<Step>{
                   {"floor", "T8", {tea1, tea1, none, none}},
                   {"hold carts", "", {tea1, tea1, none, none}},
                   {"dish", "Paneer Tikka", {tea1, both11, paneer1, none}},
                   {"dish", "Paneer Tikka", {tea1, tea1paneer2, paneer2, none}},
                   {"update, the carts let go meanwhile", "", {tea1paneer2, none, none, none}},
                   {"restart", "", {tea1paneer2, none, none, none}},
                   {"floor", "T8", {tea1paneer2, tea1paneer2, none, none}}};
    }
    void roads() {
        QFETCH(QString, watched);
        QFETCH(Units, orderBefore);
        QFETCH(bool, storedWithoutSources);
        QFETCH(QList<Step>, steps);
        _watched = watched;
        if (!orderBefore.isEmpty()) {
            QList<CartItem> lines;
            for (auto it = orderBefore.cbegin(); it != orderBefore.cend(); ++it) {
                const qint64 id = dishId(it.key());
                lines << testLine(id, it.key(), it.value(), it.key() == u"Masala Tea" ? 20 : 180);
            }
            runTask(
                _local->repository.createOrderFromCart(lines, QStringLiteral("Dine-in"), watched));
            if (storedWithoutSources) {
                // As another tool may have written them: every line names no source line.
                _local->rows(QStringLiteral(
                    "UPDATE local_orders SET payload_json = (SELECT json_set(payload_json, "
                    "'$.items', json_group_array(json_set(value, '$.source_order_item_id', "
                    "json('null')))) FROM json_each(payload_json, '$.items'))"));
            }
            c().invalidate(tablesProvider);
        }
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const Step& step = steps.at(i);
            const QByteArray where =
                QStringLiteral("step %1: %2 %3").arg(i + 1).arg(step.action, step.arg).toUtf8();
            qInfo("%s", where.constData());
            act(step);
            if (QTest::currentTestFailed()) {
                return;
            }
            const QList<CartItem> lines = c().read(cartProvider)->state();
            QVERIFY2(!anyStoring(lines), where.constData());
            QCOMPARE(storedUnits(), step.expect.stored);
            QCOMPARE(unitsOf(lines), step.expect.shown);
            QCOMPARE(unitsOf(addedLines(lines)), step.expect.shownNew);
            QCOMPARE(fileUnits(), step.expect.file);
        }
    }

    // What the operator sees once the order whose edit held a New dish was paid elsewhere: the
    // dish as the table's cart, and the message why.
    void screenAfterThePaymentElsewhere_data() { addWidthThemeRows('-', {1280, 850}); }
    void screenAfterThePaymentElsewhere() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        _shell->resize(width, 800);
        _watched = QStringLiteral("T6");
        runTask(_local->repository.createOrderFromCart(
            {testLine(dishId(QStringLiteral("Masala Tea")), QStringLiteral("Masala Tea"), 1, 20)},
            QStringLiteral("Dine-in"), _watched));
        c().invalidate(tablesProvider);
        pickOnFloor(_watched);
        tapDish(QStringLiteral("Paneer Tikka"));
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        tap(QStringLiteral("tableCard_%1").arg(table(_watched).id));
        click(QStringLiteral("inspectorQuickPayButton"));
        click(QStringLiteral("paymentConfirmButton"));
        QTRY_VERIFY(!c().read(editingOrderProvider));
        toPos();
        QTRY_VERIFY(snack().contains(QStringLiteral("its new items stay in the cart")));
        QVERIFY(savePosScreenshot(*_shell, QStringLiteral("pos-kept-after-paid-elsewhere-") +
                                               QString::fromLatin1(QTest::currentDataTag())));
        QCOMPARE(unitsOf(c().read(cartProvider)->state()), (Units{{"Paneer Tikka", 1}}));
        applyPosTheme(ThemeMode::light);
    }

    // What the operator sees when a dish tapped cannot reach the held saved-carts file: the dish
    // in the cart, and the message that it is not saved yet.
    void screenWhileTheCartsFileIsHeld_data() { addWidthThemeRows('-', {1280, 850}); }
    void screenWhileTheCartsFileIsHeld() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        _shell->resize(width, 800);
        _watched = QStringLiteral("T7");
        pickOnFloor(_watched);
        _cartsHeld.emplace(cartsFile());
        tapDish(QStringLiteral("Paneer Tikka"));
        QTRY_VERIFY_WITH_TIMEOUT(
            snack().startsWith(QStringLiteral("The table's cart is not saved")), 15000);
        QVERIFY(savePosScreenshot(*_shell, QStringLiteral("pos-cart-not-saved-yet-") +
                                               QString::fromLatin1(QTest::currentDataTag())));
        _cartsHeld.reset();
        QCOMPARE(fileUnits(), (Units{{"Paneer Tikka", 1}}));
        applyPosTheme(ThemeMode::light);
    }
};

VANDRELL_TEST_MAIN(TestSavedCartRoads)
#include "tst_saved_cart_roads.moc"
