#include "features/pos/views/order_cart_view.h"
#include "pos_catalogue_fixture.h"
#include "scripted_order_service.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/storage/offline_resource_cache.h"
#include "core/storage/table_cart_draft_store.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/controllers/order_cart_controller.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pricing_quote_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "features/pos/views/swipe_to_delete_row.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/snack_bar.h"

class TestOrderCartView : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedOrderService> _service;
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<QWidget> _window;
    PosCatalogue _catalogue;
    RestaurantTable _table = posTable(5, QStringLiteral("5"), QStringLiteral("Available"));

    ProviderContainer& c() { return *_container; }
    std::shared_ptr<CartNotifier> cart() { return c().read(cartProvider); }

    // The shown widget of that name (a rebuilt list leaves hidden ones until they are deleted).
    template <typename T = QWidget> T* find(const QString& name) const {
        const QList<T*> all = _window->findChildren<T*>(name);
        for (T* w : all) {
            if (w->isVisibleTo(_window.get())) {
                return w;
            }
        }
        return all.isEmpty() ? nullptr : all.first();
    }
    QString text(const QString& name) const {
        auto* label = find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
    }
    bool shown(const QString& name) const {
        QWidget* w = find(name);
        return w && w->isVisibleTo(_window.get());
    }
    QString snack() const {
        const auto& current = SnackBarHost::of(_window.get())->current();
        return current ? current->message : QString();
    }
    SnackBarTone snackTone() const { return SnackBarHost::of(_window.get())->current()->tone; }

    void make(std::vector<Override> extra = {}, bool embedded = true) {
        std::vector<Override> overrides = _catalogue.overrides();
        overrides.push_back(scriptedOrderServiceOverride());
        // This edition counts no queued orders; drafts stay in memory.
        overrides.push_back(offlinePendingOrderCountProvider.overrideWith(
            [](Ref) -> QCoro::Task<int> { co_return 0; }));
        overrides.push_back(tableCartDraftStoreProvider.overrideWithValue(
            std::shared_ptr<TableCartDraftStore>(new InMemoryTableCartDraftStore())));
        // The quote of this edition: the lines' sum without taxes.
        overrides.push_back(
            pricingQuoteProvider.overrideWith([](Ref ref) -> QCoro::Task<PricingQuote> {
                co_return PricingQuote::fallback(cartValue(ref.watch(cartProvider)->state()));
            }));
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        _container = std::make_unique<ProviderContainer>(overrides);
        _service = scriptedOrderService(c());
        User user;
        user.id = 1;
        authStateProvider.set(c(), user);
        _window = std::make_unique<QWidget>();
        _window->resize(1000, 800);
        if (embedded) {
            auto* layout = new QVBoxLayout(_window.get());
            layout->addWidget(new OrderCartView(c(), true));
        }
        _window->show();
    }

private Q_SLOTS:
    void initTestCase() { applyPosTheme(ThemeMode::light); }
    void cleanup() {
        _window.reset();
        _container.reset();
    }

    void emptyAndFilledCart() {
        make();
        QVERIFY(shown(QStringLiteral("emptyCartPlaceholder")));
        QVERIFY(!find<QPushButton>(QStringLiteral("placeOrderButton"))->isEnabled());
        QCOMPARE(text(QStringLiteral("lineCountLabel")), QStringLiteral("0 lines"));
        QCOMPARE(text(QStringLiteral("tableRowLabel")), QStringLiteral("No Table Selected ⚠️"));
        QCOMPARE(find<QPushButton>(QStringLiteral("changeTableButton"))->text(),
                 QStringLiteral("(Assign)"));

        cart()->addToCart(_catalogue.menu.at(0));
        QCOMPARE(text(QStringLiteral("lineCountLabel")), QStringLiteral("1 lines"));
        const QString id = cart()->state().first().lineId;
        find<QToolButton>(QStringLiteral("linePlus_") + id)->click();
        QTRY_COMPARE(text(QStringLiteral("lineQty_") + id), QStringLiteral("2"));
        QTRY_COMPARE(text(QStringLiteral("subtotalValue")), QStringLiteral("₹440.00"));
        QTRY_COMPARE(text(QStringLiteral("totalValue")), QStringLiteral("₹440.00"));
        find<QToolButton>(QStringLiteral("lineMinus_") + id)->click();
        find<QToolButton>(QStringLiteral("lineMinus_") + id)->click();
        QVERIFY(cart()->state().isEmpty());
        QVERIFY(shown(QStringLiteral("emptyCartPlaceholder")));
    }

    void lockedLinesStayPut() {
        make();
        CartItem locked;
        locked.lineId = QStringLiteral("order-item-9");
        locked.menuItem = _catalogue.menu.at(0);
        locked.unitPrice = 220;
        locked.basePrice = 220;
        locked.quantity = 1;
        locked.sourceOrderItemId = 9;
        locked.sourceRound = 1;
        locked.isLocked = true;
        CartItem fresh = locked;
        fresh.lineId = QStringLiteral("1_base_no-addon");
        fresh.sourceOrderItemId.reset();
        fresh.sourceRound = 2;
        fresh.isLocked = false;
        cart()->replaceCart({locked, fresh});
        QVERIFY(!find<QToolButton>(QStringLiteral("linePlus_order-item-9"))->isEnabled());
        QVERIFY(!find<QToolButton>(QStringLiteral("lineMinus_order-item-9"))->isEnabled());
        QStringList pills;
        for (Pill* pill : find(QStringLiteral("cartLine_order-item-9"))->findChildren<Pill*>()) {
            pills.append(pill->text());
        }
        QCOMPARE(pills, (QStringList{"Round 1", "Locked"}));

        // A swipe past 40 % of the width removes the open line; the locked one does not move.
        for (const QString& id : {QStringLiteral("order-item-9"), fresh.lineId}) {
            auto* row = find<SwipeToDeleteRow>(QStringLiteral("cartLineRow_") + id);
            const QPoint start(row->width() - 10, row->height() / 2);
            QTest::mousePress(row, Qt::LeftButton, {}, start);
            QMouseEvent move(QEvent::MouseMove, QPointF(10, start.y()),
                             row->mapToGlobal(QPointF(10, start.y())), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(row, &move);
            QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(10, start.y()));
        }
        QTRY_COMPARE(cart()->state().size(), 1);
        QCOMPARE(cart()->state().first().lineId, QStringLiteral("order-item-9"));
    }

    void bannersAndTableRow() {
        auto count = std::make_shared<int>(1);
        make({offlinePendingOrderCountProvider.overrideWith(
            [count](Ref) -> QCoro::Task<int> { co_return *count; })});
        QTRY_VERIFY(shown(QStringLiteral("pendingSyncBanner")));
        QCOMPARE(text(QStringLiteral("pendingSyncText")),
                 QStringLiteral("1 order is waiting to sync."));
        *count = 0;
        c().invalidate(offlinePendingOrderCountProvider);
        QTRY_VERIFY(!shown(QStringLiteral("pendingSyncBanner")));

        OrderData order;
        order.id = 42;
        order.isOffline = true;
        order.status = QStringLiteral("Pending");
        editingOrderProvider.set(c(), order);
        QCOMPARE(text(QStringLiteral("editingTitle")), QStringLiteral("Editing Order #42"));
        cart()->addToCart(_catalogue.menu.at(0));
        QCOMPARE(find<QPushButton>(QStringLiteral("placeOrderButton"))->text(),
                 QStringLiteral("Update Order"));

        RestaurantTable zoned = _table;
        selectedTableProvider.set(c(), zoned);
        cartZoneAdjustmentAmountProvider.set(c(), 24.0);
        cartZoneAdjustmentPercentProvider.set(c(), 8.0);
        QCOMPARE(text(QStringLiteral("tableRowLabel")), QStringLiteral("Table 5"));
        QCOMPARE(find<Pill>(QStringLiteral("zonePill"))->text(), QStringLiteral("Zone +₹24.00"));
        QCOMPARE(text(QStringLiteral("zonePricingLabel")), QStringLiteral("Zone pricing"));
        QCOMPARE(text(QStringLiteral("zonePricingValue")), QStringLiteral("+8.0%  (+₹24.00)"));

        find<QToolButton>(QStringLiteral("cancelEditingButton"))->click();
        QVERIFY(!shown(QStringLiteral("editingBanner")));
        QVERIFY(!c().read(selectedTableProvider));
        QVERIFY(cart()->state().isEmpty());

        selectedTableProvider.set(c(), _table);
        find<QPushButton>(QStringLiteral("takeawayButton"))->click();
        QCOMPARE(text(QStringLiteral("tableRowLabel")),
                 QStringLiteral("No table needed for takeaway"));
        QVERIFY(!shown(QStringLiteral("changeTableButton")));
        QVERIFY(!c().read(selectedTableProvider));
    }

    void firstQuoteIsCalculated() {
        make({pricingQuoteProvider.overrideWith([](Ref ref) -> QCoro::Task<PricingQuote> {
            ref.watch(cartProvider);
            co_await QCoro::sleepFor(std::chrono::milliseconds(150));
            co_return PricingQuote{200, 20, 9, 189};
        })});
        cart()->addToCart(posMenuItem(8, QStringLiteral("Thali"), 200));
        // The new line is on screen at once, and the quote's arrival leaves it in place.
        QWidget* row = find(QStringLiteral("cartLine_") + cart()->state().first().lineId);
        QVERIFY(row && row->isVisible());
        QVERIFY(shown(QStringLiteral("calculatingPricingRow")));
        QCOMPARE(text(QStringLiteral("totalValue")), QStringLiteral("₹200.00"));
        QTRY_VERIFY(!shown(QStringLiteral("calculatingPricingRow")));
        QCOMPARE(find(QStringLiteral("cartLine_") + cart()->state().first().lineId), row);
        QCOMPARE(text(QStringLiteral("discountValue")), QStringLiteral("-₹20.00"));
        QCOMPARE(text(QStringLiteral("taxValue")), QStringLiteral("₹9.00"));
        QCOMPARE(text(QStringLiteral("totalValue")), QStringLiteral("₹189.00"));
    }

    void placingFromThePanel() {
        make();
        cart()->addToCart(_catalogue.menu.at(0));
        auto* button = find<QPushButton>(QStringLiteral("placeOrderButton"));
        button->click();
        QTRY_COMPARE(snack(), QStringLiteral("Please select a table first!"));
        QCOMPARE(snackTone(), SnackBarTone::warning);
        QVERIFY(_service->placeCalls.isEmpty());
        SnackBarHost::of(_window.get())->dismissCurrent();

        selectedTableProvider.set(c(), _table);
        _service->placeDelay = std::chrono::milliseconds(100);
        button->click();
        QVERIFY(find(QStringLiteral("processingLabel")));
        QCOMPARE(text(QStringLiteral("processingLabel")), QStringLiteral("Processing..."));
        QVERIFY(!button->isEnabled());
        button->click(); // no second order
        QTRY_COMPARE(snack(), QStringLiteral("Order saved locally."));
        QCOMPARE(snackTone(), SnackBarTone::success);
        QCOMPARE(_service->placeCalls.size(), 1);
        QVERIFY(cart()->state().isEmpty());
        QCOMPARE(button->text(), QStringLiteral("Place Order"));
    }

    void sheetClosesOnSuccessAndStepsOutliveIt() {
        make({}, false);
        selectedTableProvider.set(c(), _table);
        cart()->addToCart(_catalogue.menu.at(0));
        auto* panel = new OrderCartView(c(), false);
        QPointer<BottomSheet> sheet = BottomSheet::open(_window.get(), panel, {});
        QVERIFY(panel->findChild<QWidget*>(QStringLiteral("grabHandle")));
        panel->findChild<QPushButton*>(QStringLiteral("placeOrderButton"))->click();
        QTRY_VERIFY(!sheet);
        QCOMPARE(snack(), QStringLiteral("Order saved locally."));

        // A sheet closed while its request runs: the order's steps still finish.
        SnackBarHost::of(_window.get())->dismissCurrent();
        cart()->addToCart(_catalogue.menu.at(0));
        QVERIFY(c().read(tableCartDraftsProvider).contains(5));
        _service->placeDelay = std::chrono::milliseconds(100);
        panel = new OrderCartView(c(), false);
        sheet = BottomSheet::open(_window.get(), panel, {});
        panel->findChild<QPushButton*>(QStringLiteral("placeOrderButton"))->click();
        sheet->close();
        QTRY_VERIFY(!c().read(orderCartControllerProvider)->isProcessing());
        QVERIFY(cart()->state().isEmpty());
        QVERIFY(!c().read(tableCartDraftsProvider).contains(5));
        QCOMPARE(_service->placeCalls.size(), 2);
        QVERIFY(snack().isEmpty()); // nobody left to tell
    }

    void failuresShowRed() {
        make();
        selectedTableProvider.set(c(), _table);
        cart()->addToCart(_catalogue.menu.at(0));
        _service->placeFailure = QStringLiteral("database is locked");
        find<QPushButton>(QStringLiteral("placeOrderButton"))->click();
        QTRY_COMPARE(snack(), QStringLiteral("Failed to place order: database is locked"));
        QCOMPARE(snackTone(), SnackBarTone::error);
        QCOMPARE(cart()->state().size(), 1);
    }
};

VANDRELL_TEST_MAIN(TestOrderCartView)
#include "tst_order_cart_view.moc"
