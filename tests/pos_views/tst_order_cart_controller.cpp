/*
 * Tests OrderCartController through a ProviderContainer that init rebuilds for each test. The
 * container holds a scripted order service, an in-memory draft store that can be made to fail or
 * be held by a gate, and table, pending-count and order-detail providers that count their own
 * loads. An action drives the controller or the cart, and the test then reads back the service's
 * recorded calls, the cart, the selected table, the edit and the saved drafts. touch rereads the
 * counted providers, so a count that grows after an action shows that the action invalidated that
 * provider. Several tests start a place or update without awaiting it, then tap a table, switch
 * the order type or announce a write while it runs, to fix what the controller does with
 * overlapping steps.
 */
#include "features/pos/controllers/order_cart_controller.h"
#include "pos_views_fixture.h"
#include "scripted_order_service.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include "core/network/connectivity.h"
#include "core/storage/offline_resource_cache.h"
#include "core/storage/table_cart_draft_store.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/controllers/cart_place.h"
#include "features/pos/controllers/order_cart_logic.h"
#include "features/pos/controllers/table_tap_controller.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/order_provider.h"
#include "features/pos/providers/pricing_quote_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"

#include <QCoro/QCoroSignal>

namespace {

// Holds what waits on it until opened.
class Gate final : public QObject {
    Q_OBJECT
public:
    // Resumes every coroutine currently awaiting `opened`; a waiter that starts awaiting after
    // this call is not released by it.
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// A draft store that can refuse or hold saves, so a test can make the saved-carts file fail or
// stay busy while other steps run.
class FailingDraftStore final : public InMemoryTableCartDraftStore {
public:
    // While set, each save throws before it stores anything, so the store keeps what it held
    // before.
    bool failing = false;
    Gate* gate = nullptr; // while set, saves land one after another once it opens
    // Saves only: reads go straight to the in-memory store, which lets a test check what has
    // really landed with getTableDrafts.
    QCoro::Task<> saveTableDraftRows(qint64 branchId, TableDraftRows rows) override {
        if (failing) {
            // Thrown inside the coroutine, so it surfaces in whoever awaits the save rather than
            // at the call.
            throw std::runtime_error("disk full");
        }
        if (gate) {
            // Waits for the next `opened` signal, so every save started while the gate is set
            // lands only once open is called.
            co_await qCoro(gate, &Gate::opened);
        }
        co_await InMemoryTableCartDraftStore::saveTableDraftRows(branchId, std::move(rows));
    }
};

// A backend whose quote takes ₹5 off and adds ₹2 tax, counting how often it is asked.
class CountingQuotes final : public PricingQuoteBackend {
public:
    int asked = 0;
    // Two teas at 20 give a subtotal of 40 and a total of 37, that is 40 less 5 plus 2, the
    // figures aQuoteOutlivesTheMarks expects in the footer.
    QCoro::Task<std::optional<PricingQuote>> quotePricing(QList<CartItem> items,
                                                          std::optional<qint64>) override {
        // Counted on every call, so any re-quote the controller triggers shows up even if its
        // result is never shown.
        ++asked;
        const double subtotal = cartValue(items);
        co_return PricingQuote{subtotal, 5, 2, subtotal - 3};
    }
    // No taxes come from either call, so the only tax in play is the fixed 2 of the quote.
    QCoro::Task<QList<QJsonObject>> getActiveTaxes() override { co_return {}; }
    QCoro::Task<QList<QJsonObject>> getCachedActiveTaxes() override { co_return {}; }
};

// Order 42, offline and Pending, at table number "5", the same number as the test's _table. The
// edit, settled-elsewhere and update tests all refer to this order.
OrderData editedOrder() {
    OrderData order;
    order.id = 42;
    order.isOffline = true;
    order.status = QStringLiteral("Pending");
    order.tableNumber = QStringLiteral("5");
    order.createdAt = QDateTime::currentDateTime();
    return order;
}

} // namespace

// Each slot starts from the container built by init, so no provider state or counter carries over
// between tests.
class TestOrderCartController : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedOrderService> _service;
    // The same object is handed to the container as the draft store and read directly by the
    // tests, so they can check what has actually been saved.
    std::shared_ptr<FailingDraftStore> _store;
    std::unique_ptr<ProviderContainer> _container;
    // The counters live in shared ints because the provider overrides capture copies of these
    // pointers, and every copy has to bump the same number.
    std::shared_ptr<int> _tableLoads;
    std::shared_ptr<int> _pendingLoads;
    std::shared_ptr<int> _detailLoads;
    // An Available table with id 5 and number "5", used wherever a test serves or edits at a
    // table.
    RestaurantTable _table = posTable(5, QStringLiteral("5"), QStringLiteral("Available"));

    // Valid only between init and cleanup, because cleanup destroys the container.
    ProviderContainer& c() { return *_container; }
    // Read anew on each call, so a test sees the controller the current container holds, including
    // after aQuoteOutlivesTheMarks rebuilds it.
    std::shared_ptr<OrderCartController> controller() {
        return c().read(orderCartControllerProvider);
    }
    std::shared_ptr<CartNotifier> cart() { return c().read(cartProvider); }
    // The cart becomes the (empty) cart of `table`.
    void serve(const RestaurantTable& table) { cart_place::serveTable(c(), table, {}); }
    // The cart becomes the edit of order 42 at table 5.
    void editAtTheTable() { cart_place::editOrder(c(), editedOrder(), {}, _table); }
    // Reads the counted providers so that an invalidation shows as one more load.
    void touch() {
        // runTask awaits each future, so an override runs and bumps its counter only if the
        // provider was invalidated since it was last read.
        runTask(tablesProvider.future(c()));
        runTask(offlinePendingOrderCountProvider.future(c()));
        runTask(orderDetailProvider(42).future(c()));
    }

    // A container of the test's overrides and `extra`.
    void _build(std::vector<Override> extra) {
        // A new store on each build, so drafts saved in one test or build are gone in the next.
        _store = std::make_shared<FailingDraftStore>();
        _tableLoads = std::make_shared<int>(0);
        _pendingLoads = std::make_shared<int>(0);
        _detailLoads = std::make_shared<int>(0);
        // Local copies of the pointers, captured by value below, so the lambdas keep the counters
        // alive as long as the container holds them.
        auto tables = _tableLoads;
        auto pending = _pendingLoads;
        auto details = _detailLoads;
        std::vector<Override> overrides{
            scriptedOrderServiceOverride(),
            tableCartDraftStoreProvider.overrideWithValue(
                std::shared_ptr<TableCartDraftStore>(_store)),
            tablesProvider.overrideWith([tables](Ref) -> QCoro::Task<QList<RestaurantTable>> {
                // Counts the load and returns no tables; only the count matters to the tests.
                ++*tables;
                co_return QList<RestaurantTable>{};
            }),
            offlinePendingOrderCountProvider.overrideWith([pending](Ref) -> QCoro::Task<int> {
                ++*pending;
                co_return 0;
            }),
            orderDetailProvider.overrideWith(
                [details](Ref, const qint64&) -> QCoro::Task<std::optional<OrderData>> {
                    ++*details;
                    co_return std::nullopt;
                })};
        // Extra overrides go after the defaults; aQuoteOutlivesTheMarks uses this to add a quote
        // backend and connectivity.
        for (Override& o : extra) {
            overrides.push_back(std::move(o));
        }
        // The old container, with its providers and the counters they captured, is destroyed
        // before the new one is built.
        _container.reset();
        _container = std::make_unique<ProviderContainer>(overrides);
        _service = scriptedOrderService(c());
        User operatorUser;
        operatorUser.id = 1;
        // Sets the signed-in user to id 1 before any cart action, so every test starts with an
        // operator signed in.
        authStateProvider.set(c(), operatorUser);
        // Each counter reads 1 from here on, so a later reading of 2 means exactly one
        // invalidation by the step under test.
        touch();
    }

private Q_SLOTS:
    void init() { _build({}); }
    void cleanup() { _container.reset(); }

    // Dine-in is the default order type and no table is selected, so placing is refused with a
    // warning before the service is called and without leaving the controller busy.
    void dineInNeedsATable() {
        cart()->addToCart(posMenuItem(1, QStringLiteral("Tea"), 20));
        const auto outcome = runTask(controller()->placeOrder());
        QCOMPARE(outcome->message, (ScreenMessage{OrderCartController::selectTableFirstMessage,
                                                  MessageTone::warning}));
        QVERIFY(!outcome->succeeded);
        QVERIFY(_service->placeCalls.isEmpty());
        QVERIFY(!controller()->isProcessing());
    }

    // A successful dine-in place clears the cart and the table's draft, both in memory and in the
    // store, while the table stays selected.
    void placingClearsTheTable() {
        serve(_table);
        cart()->addToCart(posMenuItem(1, QStringLiteral("Tea"), 20));
        QVERIFY(c().read(tableCartDraftsProvider).contains(5));
        const auto historyBefore = c().read(orderHistoryProvider);
        const auto outcome = runTask(controller()->handleOrderAction());
        QCOMPARE(outcome->message,
                 (ScreenMessage{QStringLiteral("Order saved locally."), MessageTone::success}));
        QVERIFY(outcome->succeeded);
        QCOMPARE(_service->placeCalls.size(), 1);
        QCOMPARE(_service->placeCalls.first().tableId, std::optional<qint64>(5));
        QCOMPARE(_service->placeCalls.first().tableNumber, std::optional<QString>("5"));
        QCOMPARE(_service->placeCalls.first().orderType, QStringLiteral("Dine-in"));
        QVERIFY(cart()->state().isEmpty());
        QVERIFY(!c().read(tableCartDraftsProvider).contains(5));
        QVERIFY(runTask(_store->getTableDrafts(1)).isEmpty());
        QCOMPARE(c().read(selectedTableProvider)->id, 5); // the table stays selected
        QVERIFY(c().read(orderHistoryProvider) != historyBefore);
        // Table and pending counts of 2 show that placing invalidated both providers; a detail
        // count of 1 shows that order details were left alone.
        touch();
        QCOMPARE(*_tableLoads, 2);
        QCOMPARE(*_pendingLoads, 2);
        QCOMPARE(*_detailLoads, 1);
    }

    // A result marked queued offline turns the outcome into a warning, and the order type falls
    // back to Dine-in once the place ends.
    void takeawayAndQueuedOrders() {
        controller()->setOrderType(OrderCartController::takeaway);
        cart()->addToCart(posMenuItem(1, QStringLiteral("Tea"), 20));
        // Marks the scripted result as queued offline, which is what turns the outcome's tone into
        // a warning.
        _service->placeResult.queuedOffline = true;
        _service->placeResult.message = QStringLiteral("Saved offline.");
        const auto outcome = runTask(controller()->placeOrder());
        QCOMPARE(outcome->message.tone, MessageTone::warning);
        QCOMPARE(_service->placeCalls.first().orderType, QStringLiteral("Takeaway"));
        QVERIFY(!_service->placeCalls.first().tableId);
        QVERIFY(!_service->placeCalls.first().tableNumber);
        QCOMPARE(c().read(orderTypeProvider), QStringLiteral("Dine-in"));
        touch();
        // The pending count is still reloaded, going from 1 to 2, because a queued order adds to
        // what waits to sync.
        QCOMPARE(*_tableLoads, 1); // a queued order leaves the tables alone
        QCOMPARE(*_pendingLoads, 2);
    }

    // A failed placement keeps the cart, and its identity: a retry is the same order (refused
    // where the failure did store it), and only the order after a success is another.
    void failedPlacementsKeepTheCart_data() {
        QTest::addColumn<bool>("throws");
        QTest::addColumn<bool>("atTable");
        QTest::addColumn<QString>("message");
        // Four rows: a result that reports failure or a thrown error, each for a takeaway and for
        // a served table. A thrown error is expected to show prefixed with "Failed to place order:
        // ".
        for (const bool atTable : {false, true}) {
            const char* where = atTable ? "at a table" : "takeaway";
            QTest::addRow("answered, %s", where) << false << atTable << "Kitchen closed";
            QTest::addRow("thrown, %s", where)
                << true << atTable << "Failed to place order: database is locked";
        }
    }
    void failedPlacementsKeepTheCart() {
        QFETCH(bool, throws);
        QFETCH(bool, atTable);
        QFETCH(QString, message);
        // Kept so that the retry below can be made to succeed again.
        const OrderPlacementResult success = _service->placeResult;
        if (throws) {
            _service->placeFailure = QStringLiteral("database is locked");
        } else {
            // A result that reports failure, carrying the row's message as its text.
            _service->placeResult = OrderPlacementResult{false, false, message, std::nullopt};
        }
        if (atTable) {
            serve(_table);
        } else {
            controller()->setOrderType(OrderCartController::takeaway);
        }
        // Read after choosing the mode, so the test can check that a failed place does not reset
        // the order type.
        const QString type = c().read(orderTypeProvider);
        const MenuItem tea = posMenuItem(1, QStringLiteral("Tea"), 20);
        cart()->addToCart(tea);
        const auto outcome = runTask(controller()->placeOrder());
        QCOMPARE(outcome->message, (ScreenMessage{message, MessageTone::error}));
        QCOMPARE(cart()->state().size(), 1);
        // After the failure, no line is left marked as storing.
        QVERIFY(!anyStoring(cart()->state()));
        QCOMPARE(c().read(orderTypeProvider), type);
        QVERIFY(!controller()->isProcessing());

        // The retry succeeds, and must reuse the first attempt's cart order uuid, since the failed
        // attempt counts as the same order.
        _service->placeFailure.reset();
        _service->placeResult = success;
        cart()->addToCart(tea);
        QVERIFY(runTask(controller()->placeOrder())->succeeded);
        // A successful takeaway has reset the type to Dine-in, so it is set back; at a table this
        // changes nothing, since the table stays selected.
        controller()->setOrderType(type); // a placed takeaway goes back to Dine-in
        cart()->addToCart(tea);
        QVERIFY(runTask(controller()->placeOrder())->succeeded);
        const auto& calls = _service->placeCalls;
        QCOMPARE(calls.size(), 3);
        // Calls: 0 the failed attempt, 1 the retry, which shares 0's uuid, and 2 the next order,
        // which gets a new uuid.
        QVERIFY(calls.at(0).cartOrderUuid && !calls.at(0).cartOrderUuid->isEmpty());
        QCOMPARE(calls.at(1).cartOrderUuid, calls.at(0).cartOrderUuid);
        QVERIFY(calls.at(2).cartOrderUuid != calls.at(0).cartOrderUuid);
    }

    // A takeaway carried to an occupied table while it is placed, the table's order read after
    // the place ended: the table is shown at once with the dishes, its order loading (no second
    // order can be placed from it meanwhile); then its edit holds none of what the takeaway
    // stored, and no mark that no write will settle. A failed place leaves them as New lines.
    void aTakeawayCarriedToAnOccupiedTable_data() {
        QTest::addColumn<bool>("placed");
        QTest::newRow("the takeaway is stored") << true;
        QTest::newRow("the takeaway fails") << false;
    }
    void aTakeawayCarriedToAnOccupiedTable() {
        QFETCH(bool, placed);
        // Occupied table 5, whose tap loads order 42 from the service's orders into an edit.
        const RestaurantTable busy = posTable(5, QStringLiteral("5"), QStringLiteral("Occupied"));
        _service->orders = {editedOrder()};
        if (!placed) {
            // In the "fails" row, the takeaway place returns a failure result instead of storing.
            _service->placeResult =
                OrderPlacementResult{false, false, QStringLiteral("Kitchen closed"), std::nullopt};
        }
        controller()->setOrderType(OrderCartController::takeaway);
        const MenuItem tea = posMenuItem(1, QStringLiteral("Tea"), 20);
        cart()->addToCart(tea);
        cart()->addToCart(tea);
        // The place ends after 20 ms and the table's order list after 200 ms, so the tap's load is
        // still running when the place ends.
        _service->placeDelay = std::chrono::milliseconds(20);
        _service->listDelay = std::chrono::milliseconds(200); // the order is read after the place
        // The task runs up to its first wait at once, so the lines are already marked storing
        // while the test goes on without awaiting it.
        auto placing = controller()->placeOrder();
        controller()->setOrderType(OrderCartController::dineIn);
        // Tapped while the takeaway place is still running; the tap's task is awaited only later.
        auto tapping = c().read(tableTapControllerProvider)->handleTableTap(busy);

        QCOMPARE(c().read(selectedTableProvider)->id, 5);
        QCOMPARE(c().read(tableOrderLoadingProvider), std::optional<qint64>(5));
        // The two teas form one line of quantity 2, still shown and still marked storing while the
        // place runs.
        QCOMPARE(cart()->state().size(), 1);
        QVERIFY(anyStoring(cart()->state()));
        // Refused while the table's order is loading and the place is running, so no second order
        // is written from this cart.
        QVERIFY(!runTask(controller()->updateOrder(42)));

        const auto outcome = runTask(std::move(placing));
        QCOMPARE(outcome->succeeded, placed);
        // Nothing was added meanwhile: the table's dishes are its own, not the takeaway's.
        QVERIFY(!outcome->message.text.contains(OrderCartController::keptMeanwhileMessage));
        // The place has ended, but the table's order is still loading, because its list takes
        // longer than the place.
        QCOMPARE(c().read(tableOrderLoadingProvider), std::optional<qint64>(5));
        // Finishing the tap turns the cart into the edit of order 42.
        runTask(std::move(tapping));
        QVERIFY(!c().read(tableOrderLoadingProvider));
        QCOMPARE(c().read(editingOrderProvider)->id, 42);
        const QList<CartItem> lines = cart()->state();
        QVERIFY(!anyStoring(lines));
        // Stored: the takeaway's lines are gone, so the value is 0. Failed: the two teas at 20
        // stay, for 40.
        QCOMPARE(cartValue(lines), placed ? 0.0 : 40.0);
        QCOMPARE(_service->placeCalls.size(), 1);
        // The place kept the takeaway type it started with, although the type was switched to
        // dine-in while it ran.
        QCOMPARE(_service->placeCalls.first().orderType, OrderCartController::takeaway);
        // Nothing holds the edit: it can be dropped, and the table's saved cart is what it shows.
        QCOMPARE(cartValue(c().read(tableCartDraftsProvider).value(5).lines), cartValue(lines));
        // Cancelling works, which shows that no pending write is holding the edit.
        controller()->cancelEditing();
        QVERIFY(!c().read(editingOrderProvider));
    }

    // Marks come and go while the lines stay the same: the quote shown stays, discount and tax
    // included, and no other quote is asked for.
    void aQuoteOutlivesTheMarks() {
        auto quotes = std::make_shared<CountingQuotes>();
        // Rebuilt with the counting backend and an online status in place of the default
        // providers.
        _build({pricingQuoteBackendProvider.overrideWithValue(
                    std::shared_ptr<PricingQuoteBackend>(quotes)),
                connectivityStatusProvider.overrideWithValue(AppConnectivityStatus::online)});
        serve(_table);
        cart()->addToCart(posMenuItem(1, QStringLiteral("Tea"), 20));
        cart()->addToCart(posMenuItem(1, QStringLiteral("Tea"), 20));
        // Awaits the first quote, which sets `asked` to 1.
        runTask(pricingQuoteProvider.future(c()));
        QCOMPARE(quotes->asked, 1);
        const CartFooterFigures priced =
            cartFooterFigures(c().read(pricingQuoteProvider), cart()->state());
        // Two teas at 20: subtotal 40, discount 5, tax 2, total 37.
        QCOMPARE(priced, (CartFooterFigures{40, 5, 2, 37, false}));

        // The place fails after 20 ms, so the lines are marked storing and then unmarked again,
        // while their contents never change.
        _service->placeResult =
            OrderPlacementResult{false, false, QStringLiteral("Kitchen closed"), std::nullopt};
        _service->placeDelay = std::chrono::milliseconds(20);
        auto placing = controller()->placeOrder();
        QVERIFY(anyStoring(cart()->state()));
        QCOMPARE(cartFooterFigures(c().read(pricingQuoteProvider), cart()->state()), priced);
        runTask(std::move(placing));
        QVERIFY(!anyStoring(cart()->state()));
        QCOMPARE(cartFooterFigures(c().read(pricingQuoteProvider), cart()->state()), priced);
        // Leaves time for any re-quote the marks might trigger before the count is checked again.
        QTest::qWait(20);
        QCOMPARE(quotes->asked, 1);
    }

    // A draft save that throws does not turn a successful place into a failure, and the cart is
    // still cleared.
    void aDraftThatCannotBeSavedIsNoFailure() {
        serve(_table);
        cart()->addToCart(posMenuItem(1, QStringLiteral("Tea"), 20));
        _store->failing = true;
        const auto outcome = runTask(controller()->placeOrder());
        QVERIFY(outcome->succeeded);
        QCOMPARE(outcome->message.tone, MessageTone::success);
        QVERIFY(cart()->state().isEmpty());
    }

    void oneRequestAtATime() {
        // The delay keeps the first place running while the other requests are tried.
        _service->placeDelay = std::chrono::milliseconds(100);
        controller()->setOrderType(OrderCartController::takeaway);
        cart()->addToCart(posMenuItem(1, QStringLiteral("Tea"), 20));
        auto first = controller()->placeOrder();
        QVERIFY(controller()->isProcessing());
        // Both a second place and an update return an empty result while the first request runs,
        // and neither reaches the service.
        QVERIFY(!runTask(controller()->placeOrder()));
        QVERIFY(!runTask(controller()->updateOrder(42)));
        QVERIFY(runTask(std::move(first))->succeeded);
        QCOMPARE(_service->placeCalls.size(), 1);
        QVERIFY(!controller()->isProcessing());
    }

    // Another table picked while the order is placed, the saved carts' file still busy when
    // the order is stored: the pick shows the other table's cart at once, the place's end takes
    // the placed lines from the table they came from, and the file ends up as the screen.
    void aTableSwitchThatEndsAfterThePlace() {
        // Table 6 gets a saved cart of two dals, and then the place runs for table 5's tea while
        // table 6 is tapped.
        const RestaurantTable other = posTable(6, QStringLiteral("6"), QStringLiteral("Available"));
        const MenuItem dal = posMenuItem(2, QStringLiteral("Dal"), 150);
        const MenuItem tea = posMenuItem(1, QStringLiteral("Tea"), 20);
        serve(other);
        cart()->addToCart(dal);
        cart()->addToCart(dal);
        serve(_table);
        cart()->addToCart(tea);
        // Draft saves are asynchronous, so the test waits until table 5's draft has reached the
        // store before holding further saves.
        QTRY_VERIFY(runTask(_store->getTableDrafts(1)).contains(5));
        _service->placeDelay = std::chrono::milliseconds(1);

        Gate gate;
        // From here on, every save waits for the gate, so the store lags behind what the screen
        // shows.
        _store->gate = &gate;
        auto placing = controller()->placeOrder();
        runTask(c().read(tableTapControllerProvider)->handleTableTap(other));
        QCOMPARE(c().read(selectedTableProvider)->id, 6);
        QCOMPARE(cart()->state().size(), 1);
        // The tap shows table 6's own cart at once: the one dal line with quantity 2.
        QCOMPARE(cart()->state().first().quantity, 2);
        const auto placed = runTask(std::move(placing));
        QVERIFY(placed->succeeded);
        QVERIFY(!placed->message.text.contains(OrderCartController::keptMeanwhileMessage));
        QCOMPARE(c().read(selectedTableProvider)->id, 6);
        QCOMPARE(cart()->state().first().quantity, 2);
        // The placed lines are taken from table 5's draft in memory, although the store has not
        // yet written it.
        QVERIFY(!c().read(tableCartDraftsProvider).contains(5));
        // Only the tea line from table 5 was placed, not the dal from table 6.
        QCOMPARE(_service->placeCalls.first().items.size(), 1);

        // Releases the held saves; the pointer is then cleared so that later saves do not wait on
        // a gate that dies with this test.
        gate.open();
        _store->gate = nullptr;
        // Once the held saves land, the store matches the screen: table 5 has no draft and table 6
        // keeps its own.
        QTRY_VERIFY(!runTask(_store->getTableDrafts(1)).contains(5));
        QVERIFY(runTask(_store->getTableDrafts(1)).contains(6));
    }

    // A successful update sends order 42 at table 5, then ends the edit, clears the cart and table
    // 5's draft, and keeps the table selected.
    void updatingWritesTheEdit() {
        editAtTheTable();
        cart()->addToCart(posMenuItem(1, QStringLiteral("Tea"), 20));
        QVERIFY(c().read(tableCartDraftsProvider).contains(5));
        const auto outcome = runTask(controller()->handleOrderAction());
        QCOMPARE(outcome->message,
                 (ScreenMessage{OrderCartController::updatedMessage, MessageTone::info}));
        QCOMPARE(_service->updateCalls.size(), 1);
        QCOMPARE(_service->updateCalls.first().orderId, 42);
        QCOMPARE(_service->updateCalls.first().tableId, std::optional<qint64>(5));
        QCOMPARE(_service->updateCalls.first().order->id, 42);
        QVERIFY(cart()->state().isEmpty());
        QVERIFY(!c().read(editingOrderProvider));
        QVERIFY(!c().read(tableCartDraftsProvider).contains(5));
        QCOMPARE(c().read(selectedTableProvider)->id, 5);
        // Tables and order details are reloaded, each going from 1 to 2.
        touch();
        QCOMPARE(*_tableLoads, 2);
        QCOMPARE(*_detailLoads, 2);
        QCOMPARE(*_pendingLoads, 1); // an update leaves the pending count alone
    }

    void failedUpdatesKeepEditing_data() {
        QTest::addColumn<bool>("throws");
        QTest::addColumn<QString>("message");
        QTest::newRow("false") << false << "Failed to update order.";
        QTest::newRow("thrown") << true << "Failed to update order: no such table";
    }
    void failedUpdatesKeepEditing() {
        QFETCH(bool, throws);
        QFETCH(QString, message);
        // Both rows fail. The thrown row also raises an error, which is expected to show prefixed
        // with "Failed to update order: ".
        _service->updateResult = false;
        if (throws) {
            _service->updateFailure = QStringLiteral("no such table");
        }
        // Starts the edit directly, without serving a table first.
        editingOrderProvider.set(c(), editedOrder());
        cart()->addToCart(posMenuItem(1, QStringLiteral("Tea"), 20));
        const auto outcome = runTask(controller()->handleOrderAction());
        QCOMPARE(outcome->message, (ScreenMessage{message, MessageTone::error}));
        QCOMPARE(cart()->state().size(), 1);
        // After a failed update, the edit and its line are kept for another try.
        QVERIFY(c().read(editingOrderProvider));
    }

    void cancellingAnEdit() {
        editAtTheTable();
        cart()->addToCart(posMenuItem(1, QStringLiteral("Tea"), 20));
        controller()->cancelEditing();
        QVERIFY(!c().read(tableCartDraftsProvider).contains(5));
        QVERIFY(!c().read(editingOrderProvider));
        QVERIFY(cart()->state().isEmpty());
        QVERIFY(!c().read(selectedTableProvider));
    }

    // After a write elsewhere the edited order is looked up: settled or moved to another
    // table, the edit ends, what it added and no order holds stays on screen as the table's
    // cart (and its saved cart), and the operator is told; still open or not found, it goes on.
    void editingEndsWhenSettledElsewhere_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("movedTo");
        QTest::addColumn<QString>("message");
        // The padded, upper-case " PAID " is expected to count as paid.
        QTest::newRow("paid") << "Served"
                              << " PAID " << true << false << "5"
                              << "Order #42 was paid elsewhere: the cart has been cleared.";
        QTest::newRow("paid, a dish added")
            << "Served"
            << "Paid" << true << true << "5"
            << "Order #42 was paid elsewhere: its new items stay in the cart.";
        // A lower-case "completed" status is expected to end the edit just like any other settled
        // status.
        QTest::newRow("completed") << "completed"
                                   << "Unpaid" << true << true << "5"
                                   << "Order #42 was completed elsewhere: its new items stay in "
                                      "the cart.";
        QTest::newRow("cancelled")
            << "Cancelled"
            << "Unpaid" << true << false << "5"
            << "Order #42 was cancelled elsewhere: the cart has been cleared.";
        // The table number " 7" differs from "5", so the order counts as moved; the message is
        // expected to name table 7 without the blank.
        QTest::newRow("moved") << "Pending"
                               << "Unpaid" << true << true << " 7"
                               << "Order #42 was moved to table 7 elsewhere: its new items stay "
                                  "in the cart.";
        QTest::newRow("still open") << "Preparing"
                                    << "Unpaid" << true << true << "5"
                                    << "";
        // Nothing is stored, so the look-up finds no order and the edit goes on, whatever the
        // row's status and payment.
        QTest::newRow("not found") << "Cancelled"
                                   << "Paid" << false << true << "5"
                                   << "";
    }
    void editingEndsWhenSettledElsewhere() {
        QFETCH(QString, status);
        QFETCH(QString, payment);
        QFETCH(bool, stored);
        QFETCH(bool, added);
        QFETCH(QString, movedTo);
        QFETCH(QString, message);
        editAtTheTable();
        if (added) {
            cart()->addToCart(posMenuItem(1, QStringLiteral("Tea"), 20));
        }
        OrderData elsewhere = editedOrder();
        elsewhere.status = status;
        elsewhere.paymentStatus = payment;
        // Only the "moved" row changes the table; the other rows keep "5".
        elsewhere.tableNumber = movedTo;
        if (stored) {
            // Only stored rows give the look-up an order to find.
            _service->orders = {elsewhere};
        }
        QList<ScreenMessage> told;
        // Collects every message the controller emits when an edit ends elsewhere, so the test can
        // check that it is told exactly once.
        connect(controller().get(), &OrderCartController::editingEndedElsewhere, this,
                [&told](const ScreenMessage& m) { told << m; });
        const int looks = int(_service->stateLookUps.size());
        // Simulates a write made elsewhere; the test waits until exactly one state look-up has
        // followed it.
        _service->announceWrite();
        QTRY_COMPARE(int(_service->stateLookUps.size()), looks + 1);
        QCoreApplication::processEvents(); // the look-up's answer is in
        // Rows with no message expect the edit to go on, and each of them added the tea, so one
        // line remains.
        if (message.isEmpty()) {
            QVERIFY(told.isEmpty());
            QVERIFY(c().read(editingOrderProvider));
            QCOMPARE(cart()->state().size(), 1);
            return;
        }
        QCOMPARE(told, (QList<ScreenMessage>{{message, MessageTone::warning}}));
        QVERIFY(!c().read(editingOrderProvider));
        QCOMPARE(c().read(selectedTableProvider)->id, 5);
        // When the edit ends, the cart keeps only what it added: the tea when one was added, and
        // nothing otherwise.
        QCOMPARE(cart()->state().size(), added ? 1 : 0);
        if (added) {
            const CartItem& tea = cart()->state().first();
            // The kept tea becomes a plain new line, with no round and no lock, and the table's
            // draft holds exactly the lines shown.
            QVERIFY(tea.isNew() && !tea.sourceRound && !tea.isLocked);
            QCOMPARE(c().read(tableCartDraftsProvider).value(5).lines, cart()->state());
        } else {
            // With nothing added, the table's saved cart is removed as well.
            QVERIFY(!c().read(tableCartDraftsProvider).contains(5));
        }
    }

    // Without an edit, writes look nothing up; during an update request the look-up waits for
    // its answer: a successful update ends the edit itself, a refused one is then looked up.
    void lookUpsFollowTheRequest() {
        // With no edit running, a write triggers no look-up.
        _service->announceWrite();
        QCoreApplication::processEvents();
        QVERIFY(_service->stateLookUps.isEmpty());

        editingOrderProvider.set(c(), editedOrder());
        cart()->addToCart(posMenuItem(1, QStringLiteral("Tea"), 20));
        OrderData paid = editedOrder();
        paid.paymentStatus = QStringLiteral("Paid");
        // The stored copy of order 42 is paid, so a look-up would end the edit.
        _service->orders = {paid};
        _service->updateResult = false;
        // The update fails after 50 ms, which leaves room for a write to be announced while it
        // runs.
        _service->updateDelay = std::chrono::milliseconds(50);
        QList<ScreenMessage> told;
        connect(controller().get(), &OrderCartController::editingEndedElsewhere, this,
                [&told](const ScreenMessage& m) { told << m; });
        auto updating = controller()->updateOrder(42);
        _service->announceWrite(); // the payment elsewhere, while the update runs
        QCoreApplication::processEvents();
        // The look-up waits for the update's answer, so the edit is still open here.
        QVERIFY(c().read(editingOrderProvider));
        const auto outcome = runTask(std::move(updating));
        QCOMPARE(outcome->message.tone, MessageTone::error);
        // Once the refused update ends, the look-up runs and reports exactly once.
        QTRY_COMPARE(told.size(), 1);
        QVERIFY(!c().read(editingOrderProvider));
        QCOMPARE(cart()->state().size(), 1); // the dish it did not store stays
    }

    // Takeaway lets the table go, and its cart goes with the takeaway: the dishes are in the
    // takeaway's cart alone. An order's edit stays that order's, its table's saved cart too.
    void orderTypeSwitch() {
        serve(_table);
        cart()->addToCart(posMenuItem(1, QStringLiteral("Tea"), 20));
        QVERIFY(c().read(tableCartDraftsProvider).contains(5));
        // Switching to takeaway drops the table and its draft, while the tea stays in the cart.
        controller()->setOrderType(OrderCartController::takeaway);
        QVERIFY(!c().read(selectedTableProvider));
        QCOMPARE(cart()->state().size(), 1);
        QVERIFY(!c().read(tableCartDraftsProvider).contains(5));
        // Removing the draft from the store happens asynchronously, so the test waits for it.
        QTRY_VERIFY(runTask(_store->getTableDrafts(1)).isEmpty());

        // This time the cart is order 42's edit at table 5, with a dal added.
        editAtTheTable();
        cart()->addToCart(posMenuItem(2, QStringLiteral("Dal"), 150));
        // Takeaway drops the selected table but not the edit, and table 5's draft still matches
        // the cart.
        controller()->setOrderType(OrderCartController::takeaway);
        QVERIFY(!c().read(selectedTableProvider));
        QCOMPARE(c().read(editingOrderProvider)->id, 42);
        QCOMPARE(c().read(tableCartDraftsProvider).value(5).lines, cart()->state());
        // Going back to dine-in does not select a table again.
        controller()->setOrderType(OrderCartController::dineIn);
        QVERIFY(!c().read(selectedTableProvider));
        QCOMPARE(c().read(orderTypeProvider), QStringLiteral("Dine-in"));
    }
};

VANDRELL_TEST_MAIN(TestOrderCartController)
#include "tst_order_cart_controller.moc"
