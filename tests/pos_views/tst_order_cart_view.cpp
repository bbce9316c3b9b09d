/*
 * Tests OrderCartView as a widget in a window over a ProviderContainer that make builds anew for
 * each test. The container holds the catalogue, a scripted order service, drafts kept in memory,
 * no queued orders, and a quote equal to the lines' sum. Helpers find the visible widget of a
 * given object name, read labels and the current snack, and drive the cart list's steppers, keys
 * and swipes with synthetic mouse and key events. exactHeight measures one line in a list of its
 * own, which gives the long-cart test the height a row should take. The tests cover the empty and
 * filled cart, locked lines, how add-ons wrap, banners and the table row, edits settled elsewhere,
 * quote loading, placing from the panel and from bottom sheets, failures, and how a long list
 * measures its rows.
 */
#include "features/pos/views/order_cart_view.h"
#include "pos_catalogue_fixture.h"
#include "scripted_order_service.h"
#include "support/drawn_texts.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/storage/offline_resource_cache.h"
#include "core/storage/table_cart_draft_store.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/controllers/cart_lines_model.h"
#include "features/pos/controllers/cart_place.h"
#include "features/pos/controllers/order_cart_controller.h"
#include "features/pos/controllers/order_cart_logic.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pricing_quote_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "features/pos/views/cart_lines_view.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/snack_bar.h"

// Every test slot calls make itself, often with its own overrides, and cleanup destroys the window
// and container afterwards.
class TestOrderCartView : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedOrderService> _service;
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<QWidget> _window;
    PosCatalogue _catalogue;
    // Table 5, Available, used where a test selects or serves a table.
    RestaurantTable _table = posTable(5, QStringLiteral("5"), QStringLiteral("Available"));

    ProviderContainer& c() { return *_container; }
    std::shared_ptr<CartNotifier> cart() { return c().read(cartProvider); }

    // The shown widget of that name (a rebuilt list leaves hidden ones until they are deleted).
    template <typename T = QWidget> T* find(const QString& name) const {
        // Searches recursively through the window's whole tree, including bottom sheets parented
        // to the window.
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
        // A missing label yields "<missing name>" instead of null, so a failed compare names the
        // widget it could not find.
        return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
    }
    bool shown(const QString& name) const {
        QWidget* w = find(name);
        // False both for a widget that does not exist and for one hidden within the window.
        return w && w->isVisibleTo(_window.get());
    }
    QString snack() const {
        const auto& current = SnackBarHost::of(_window.get())->current();
        // Empty when no snack is showing, which lets tests check that nothing was told.
        return current ? current->message : QString();
    }
    // Dereferences the current snack directly, so it is only called right after a snack has been
    // checked to be showing.
    SnackBarTone snackTone() const { return SnackBarHost::of(_window.get())->current()->tone; }

    CartLinesView* lines() const { return find<CartLinesView>(QStringLiteral("cartLines")); }
    // What the list shows of a line: its row's data in `role`.
    QVariant shownLine(int row, int role) const {
        // Reads the row through the view's model, which is what the list draws from.
        return lines()->model()->index(row, 0).data(role);
    }
    void clickStepper(int row, CartLineDelegate::Stepper stepper) {
        // Clicks the middle of the row's stepper, as the list itself reports its bounds.
        QTest::mouseClick(lines()->viewport(), Qt::LeftButton, {},
                          lines()->stepperRect(row, stepper).center());
    }
    // Drags the row from its trailing edge to 10 from its leading edge and lets go.
    void swipe(int row) {
        QWidget* viewport = lines()->viewport();
        const QRect rect = lines()->visualRect(lines()->model()->index(row, 0));
        // The drag starts 10 px in from the right and ends 10 px in from the left, so it spans the
        // row width less 20, which is past 40 % of any row wider than about 34 px.
        const QPoint start(rect.right() - 10, rect.center().y());
        const QPoint end(rect.left() + 10, start.y());
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // The move is built by hand with the left button held and sent straight to the viewport,
        // so the list sees a drag rather than a hover.
        QMouseEvent move(QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    }

    // The height a line's row takes in a list of its own whose rows are `width` wide.
    static int exactHeight(const CartItem& line, int width) {
        // A separate model and view, so the measurement does not depend on the list under test or
        // its cache.
        CartLinesModel model;
        model.setLines({line});
        CartLinesView view(&model);
        view.show();
        // Adding the view's frame and scroll-bar width, that is the view width minus the viewport
        // width, makes the viewport exactly `width` wide.
        view.resize(width + view.width() - view.viewport()->width(), 400);
        QCoreApplication::processEvents();
        // The row's height as laid out at that width, after pending events have been processed.
        return view.visualRect(model.index(0, 0)).height();
    }
    static CartItem teaLine(int n, const QString& name, double price = 20) {
        CartItem line;
        // The line id and menu id come from n, so each of the 2000 lines in the long-cart test is
        // distinct; unit and base price are equal, and the quantity is 1.
        line.lineId = QStringLiteral("tea-%1").arg(n);
        line.menuItem.id = n;
        line.menuItem.name = name;
        line.unitPrice = price;
        line.basePrice = price;
        line.quantity = 1;
        return line;
    }

    void make(std::vector<Override> extra = {}, bool embedded = true) {
        // The catalogue's own overrides come first, then this edition's, then the caller's extras
        // at the end.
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
                // Watching the cart makes the quote recompute whenever the lines change; with no
                // taxes, the total is the subtotal.
                co_return PricingQuote::fallback(cartValue(ref.watch(cartProvider)->state()));
            }));
        // The caller's extras go last; bannersAndTableRow puts its pending-count override here,
        // after the one above.
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        _container = std::make_unique<ProviderContainer>(overrides);
        _service = scriptedOrderService(c());
        User user;
        user.id = 1;
        authStateProvider.set(c(), user);
        _window = std::make_unique<QWidget>();
        _window->resize(1000, 800);
        // With embedded false the window stays empty, so only panels opened in bottom sheets
        // exist.
        if (embedded) {
            auto* layout = new QVBoxLayout(_window.get());
            layout->addWidget(new OrderCartView(c(), true));
        }
        _window->show();
    }

private Q_SLOTS:
    // Applied once for the whole test case; the add-on test switches themes and restores light
    // afterwards.
    void initTestCase() { applyPosTheme(ThemeMode::light); }
    void cleanup() {
        // The window and its views go first, then the container they were built on.
        _window.reset();
        _container.reset();
    }

    void emptyAndFilledCart() {
        make();
        // An empty cart shows the placeholder, a disabled place button, "0 lines" and no table.
        QVERIFY(shown(QStringLiteral("emptyCartPlaceholder")));
        QVERIFY(!find<QPushButton>(QStringLiteral("placeOrderButton"))->isEnabled());
        QCOMPARE(text(QStringLiteral("lineCountLabel")), QStringLiteral("0 lines"));
        QCOMPARE(text(QStringLiteral("tableRowLabel")), QStringLiteral("No Table Selected ⚠️"));
        QCOMPARE(find<QPushButton>(QStringLiteral("changeTableButton"))->text(),
                 QStringLiteral("(Assign)"));

        cart()->addToCart(_catalogue.menu.at(0));
        QCOMPARE(text(QStringLiteral("lineCountLabel")), QStringLiteral("1 lines"));
        QVERIFY(shown(QStringLiteral("cartLines")));
        QCOMPARE(shownLine(0, Qt::DisplayRole).toString(), QStringLiteral("Paneer Tikka"));
        // The first catalogue item costs 220: the unit price, then the line total for one.
        QCOMPARE(shownLine(0, CartLinesModel::PriceRole).toString(),
                 QStringLiteral("₹220.00 / unit  •  ₹220.00"));
        clickStepper(0, CartLineDelegate::Stepper::plus);
        QCOMPARE(cart()->state().first().quantity, 2);
        QCOMPARE(shownLine(0, CartLinesModel::QuantityRole).toInt(), 2);
        // The totals come from the asynchronous quote, so the test waits for them: two at 220 make
        // 440.
        QTRY_COMPARE(text(QStringLiteral("subtotalValue")), QStringLiteral("₹440.00"));
        QTRY_COMPARE(text(QStringLiteral("totalValue")), QStringLiteral("₹440.00"));
        // Two steps down from quantity 2 remove the line, and the placeholder returns.
        clickStepper(0, CartLineDelegate::Stepper::minus);
        clickStepper(0, CartLineDelegate::Stepper::minus);
        QVERIFY(cart()->state().isEmpty());
        QVERIFY(shown(QStringLiteral("emptyCartPlaceholder")));
        QVERIFY(!shown(QStringLiteral("cartLines")));

        // The current line steps and goes by keyboard too.
        cart()->addToCart(_catalogue.menu.at(0));
        // Clicks 20 px inside the row's top-left corner, away from the steppers, so the row
        // becomes current without changing its quantity.
        QTest::mouseClick(lines()->viewport(), Qt::LeftButton, {},
                          lines()->visualRect(lines()->model()->index(0, 0)).topLeft() +
                              QPoint(20, 20));
        // Plus steps up the current line, and Delete removes it.
        QTest::keyClick(lines(), Qt::Key_Plus);
        QCOMPARE(cart()->state().first().quantity, 2);
        QTest::keyClick(lines(), Qt::Key_Delete);
        QVERIFY(cart()->state().isEmpty());
    }

    void lockedLinesStayPut() {
        make();
        // A line from order item 9 in round 1, locked; `fresh` is its unlocked copy for round 2,
        // not taken from an order.
        CartItem locked;
        locked.lineId = QStringLiteral("order-item-9");
        locked.menuItem = _catalogue.menu.at(0);
        locked.unitPrice = 220;
        locked.basePrice = 220;
        locked.quantity = 1;
        locked.sourceOrderItemId = 9;
        locked.sourceRound = 1;
        locked.isLocked = true;
        locked.fromOrder = true;
        CartItem fresh = locked;
        fresh.lineId = QStringLiteral("1_base_no-addon");
        fresh.sourceOrderItemId.reset();
        fresh.fromOrder = false;
        fresh.sourceRound = 2;
        fresh.isLocked = false;
        cart()->replaceCart({locked, fresh});
        const auto pillTexts = [this](int row) {
            QStringList texts;
            for (const CartLinePill& pill :
                 shownLine(row, CartLinesModel::PillsRole).value<QList<CartLinePill>>()) {
                texts << pill.text;
            }
            return texts;
        };
        // The pills show the round first, then Locked or New.
        QCOMPARE(pillTexts(0), (QStringList{"Round 1", "Locked"}));
        QCOMPARE(pillTexts(1), (QStringList{"Round 2", "New"}));

        // The locked line's stepper is inert, the open line's is not.
        clickStepper(0, CartLineDelegate::Stepper::plus);
        clickStepper(0, CartLineDelegate::Stepper::minus);
        QCOMPARE(cart()->state().first().quantity, 1);
        clickStepper(1, CartLineDelegate::Stepper::plus);
        QCOMPARE(cart()->state().at(1).quantity, 2);
        // Keys on a locked line do nothing either.
        lines()->setCurrentIndex(lines()->model()->index(0, 0));
        QTest::keyClick(lines(), Qt::Key_Delete);
        QCOMPARE(cart()->state().size(), 2);

        // A swipe past 40 % of the width removes the open line; the locked one does not move.
        swipe(0);
        // The swipe on the locked row removes nothing.
        QCOMPARE(cart()->state().size(), 2);
        swipe(1);
        QCOMPARE(cart()->state().size(), 1);
        QCOMPARE(cart()->state().first().lineId, QStringLiteral("order-item-9"));
        // The model follows the removal and shows only the locked line.
        QCOMPARE(lines()->model()->rowCount(), 1);
    }

    // An add-on whose name has no blank and is longer than a line, first or after another: as
    // the row wraps, each "+" stays with its name's first part, never ending a line.
    void anAddOnsPlusStaysWithItsName_data() {
        // Eight rows: two widths, two themes, and the long add-on either alone or after "Cheese".
        QTest::addColumn<int>("width");
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<bool>("first");
        for (const int width : {340, 540}) {
            for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
                for (const bool first : {true, false}) {
                    QTest::addRow("%d-%s-%s", width, mode == ThemeMode::light ? "light" : "dark",
                                  first ? "first" : "second")
                        << width << mode << first;
                }
            }
        }
    }
    void anAddOnsPlusStaysWithItsName() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        QFETCH(bool, first);
        applyPosTheme(mode);
        // The light theme is restored even when a check fails, since later tests assume it.
        const auto light = qScopeGuard([] { applyPosTheme(ThemeMode::light); });
        make();
        _window->resize(width, 800);
        // One unbroken word of 128 characters, which cannot fit on a line at either width.
        const CartAddon dip{71, QStringLiteral("Extraroastedgarlicbutterdipsauce").repeated(4), 30,
                            1};
        const CartAddon cheese{72, QStringLiteral("Cheese"), 40, 2};
        cart()->addToCart(_catalogue.menu.at(0), std::nullopt,
                          first ? QList<CartAddon>{dip} : QList<CartAddon>{cheese, dip});
        QTRY_VERIFY(shown(QStringLiteral("cartLines")));
        // Gives the list time to paint before its drawn texts are collected.
        QTest::qWait(50);
        // The lines drawn of the add-ons' text, left of the stepper.
        const QString addons = shownLine(0, CartLinesModel::AddonsRole).toString();
        const int stepper = lines()->stepperRect(0, CartLineDelegate::Stepper::minus).left();
        QStringList addonLines;
        // Keeps only the texts drawn left of the minus stepper that are part of the add-ons' text,
        // which are the add-on lines as wrapped.
        for (const DrawnText& drawn : drawnTexts(lines()->viewport())) {
            if (drawn.at.x() < stepper && addons.contains(drawn.text)) {
                addonLines << drawn.text;
            }
        }
        QVERIFY2(addonLines.size() >= 2, qPrintable(addonLines.join(u'|'))); // it wraps
        for (const QString& line : addonLines) {
            // After each "+", its name on the same line.
            QVERIFY2(!line.contains(QRegularExpression(QStringLiteral("\\+\\s*$"))),
                     qPrintable(addonLines.join(u'|')));
        }
        // The first line starts with "+", a non-breaking space and the first add-on's name, which
        // is what ties the plus to its name.
        QVERIFY(addonLines.first().startsWith(first ? QStringLiteral("+\u00A0Extraroasted")
                                                    : QStringLiteral("+\u00A0Cheese")));
        // Saves a screenshot of the window for each data row, named after the row's tag.
        QVERIFY(savePosScreenshot(
            *_window,
            QStringLiteral("pos-cart-addon-%1").arg(QString::fromLatin1(QTest::currentDataTag()))));
    }

    // A swipe that is let go short of 40 % springs back, and one that ends on a stepper is no
    // tap of it.
    void shortSwipeSpringsBack() {
        make();
        cart()->addToCart(_catalogue.menu.at(0));
        QWidget* viewport = lines()->viewport();
        const QRect rect = lines()->visualRect(lines()->model()->index(0, 0));
        const QPoint start(rect.right() - 10, rect.center().y());
        // A drag of a quarter of the row width, short of 40 %.
        const QPoint end(start.x() - rect.width() / 4, start.y());
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        // While the button is held, the swipe offset follows the pointer: negative, and equal to
        // how far it moved.
        QCOMPARE(lines()->swipe().offset(), end.x() - start.x());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
        // Letting go springs the row back, with no removal, and the release over the row is not
        // taken as a stepper tap.
        QCOMPARE(lines()->swipe().offset(), 0);
        QCOMPARE(cart()->state().size(), 1);
        QCOMPARE(cart()->state().first().quantity, 1);
    }

    void bannersAndTableRow() {
        // One queued order at first; the test sets the count to 0 later and invalidates the
        // provider to hide the banner.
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
        // Setting an edit turns the title to the order's number and the place button into "Update
        // Order".
        editingOrderProvider.set(c(), order);
        QCOMPARE(text(QStringLiteral("editingTitle")), QStringLiteral("Editing Order #42"));
        cart()->addToCart(_catalogue.menu.at(0));
        QCOMPARE(find<QPushButton>(QStringLiteral("placeOrderButton"))->text(),
                 QStringLiteral("Update Order"));

        RestaurantTable zoned = _table;
        selectedTableProvider.set(c(), zoned);
        // A zone adjustment of 24 and 8 % shows as a pill and as a footer row, with the amount in
        // brackets.
        cartZoneAdjustmentAmountProvider.set(c(), 24.0);
        cartZoneAdjustmentPercentProvider.set(c(), 8.0);
        QCOMPARE(text(QStringLiteral("tableRowLabel")), QStringLiteral("Table 5"));
        QCOMPARE(find<Pill>(QStringLiteral("zonePill"))->text(), QStringLiteral("Zone +₹24.00"));
        QCOMPARE(text(QStringLiteral("zonePricingLabel")), QStringLiteral("Zone pricing"));
        QCOMPARE(text(QStringLiteral("zonePricingValue")), QStringLiteral("+8.0%  (+₹24.00)"));

        // Cancelling ends the edit, drops the table and empties the cart.
        find<QToolButton>(QStringLiteral("cancelEditingButton"))->click();
        QVERIFY(!shown(QStringLiteral("editingBanner")));
        QVERIFY(!c().read(selectedTableProvider));
        QVERIFY(cart()->state().isEmpty());

        selectedTableProvider.set(c(), _table);
        // Takeaway clears the selected table and hides the button for changing it.
        find<QPushButton>(QStringLiteral("takeawayButton"))->click();
        QCOMPARE(text(QStringLiteral("tableRowLabel")),
                 QStringLiteral("No table needed for takeaway"));
        QVERIFY(!shown(QStringLiteral("changeTableButton")));
        QVERIFY(!c().read(selectedTableProvider));
    }

    // The order being edited is paid elsewhere: the panel says so in orange and leaves the
    // edit, keeping on screen the dish it added and nothing stored; a panel in a sheet beside it
    // says nothing more.
    void editedOrderSettledElsewhere() {
        make();
        OrderData order;
        order.id = 42;
        order.isOffline = true;
        order.status = QStringLiteral("Pending");
        order.tableNumber = _table.tableNumber;
        // Order 42 is edited at table 5, and then one dish is added to it.
        cart_place::editOrder(c(), order, {}, _table);
        cart()->addToCart(_catalogue.menu.at(0));
        QVERIFY(shown(QStringLiteral("editingBanner")));
        // A second panel, in a sheet; the test later checks that only one snack is shown.
        auto* sheetPanel = new OrderCartView(c(), false);
        BottomSheet::open(_window.get(), sheetPanel, {});
        order.paymentStatus = QStringLiteral("Paid");
        _service->orders = {order};
        // The look-up after this write finds the order paid and ends the edit.
        _service->announceWrite();
        QTRY_COMPARE(snack(), QStringLiteral("Order #42 was paid elsewhere: its new items stay in "
                                             "the cart."));
        QCOMPARE(snackTone(), SnackBarTone::warning);
        QVERIFY(!shown(QStringLiteral("editingBanner")));
        QCOMPARE(cart()->state().size(), 1);
        // The kept dish has no round left, so it is a new line for the table.
        QVERIFY(!cart()->state().first().sourceRound);
        QCOMPARE(text(QStringLiteral("tableRowLabel")), QStringLiteral("Table 5"));
        QCOMPARE(find<QPushButton>(QStringLiteral("placeOrderButton"))->text(),
                 QStringLiteral("Place Order"));
        // After the first snack is dismissed, no second one follows from the sheet's panel.
        SnackBarHost::of(_window.get())->dismissCurrent();
        QTest::qWait(50);
        QVERIFY(snack().isEmpty()); // told once
    }

    void firstQuoteIsCalculated() {
        // The quote takes 150 ms and then gives 200 less 20 plus 9, for 189.
        make({pricingQuoteProvider.overrideWith([](Ref ref) -> QCoro::Task<PricingQuote> {
            ref.watch(cartProvider);
            co_await QCoro::sleepFor(std::chrono::milliseconds(150));
            co_return PricingQuote{200, 20, 9, 189};
        })});
        cart()->addToCart(posMenuItem(8, QStringLiteral("Thali"), 200));
        // The new line is on screen at once, and the quote's arrival leaves it in place.
        QVERIFY(shown(QStringLiteral("cartLines")));
        QCOMPARE(lines()->model()->rowCount(), 1);
        // Counts every row change the model signals from here on; the quote's arrival must cause
        // none.
        int rowChanges = 0;
        const auto count = [&rowChanges] { ++rowChanges; };
        QAbstractItemModel* model = lines()->model();
        connect(model, &QAbstractItemModel::modelReset, this, count);
        connect(model, &QAbstractItemModel::rowsInserted, this, count);
        connect(model, &QAbstractItemModel::rowsRemoved, this, count);
        connect(model, &QAbstractItemModel::dataChanged, this, count);
        QVERIFY(shown(QStringLiteral("calculatingPricingRow")));
        // Until the quote arrives, the total shown is the line's price of 200.
        QCOMPARE(text(QStringLiteral("totalValue")), QStringLiteral("₹200.00"));
        QTRY_VERIFY(!shown(QStringLiteral("calculatingPricingRow")));
        QCOMPARE(rowChanges, 0);
        QCOMPARE(text(QStringLiteral("discountValue")), QStringLiteral("-₹20.00"));
        QCOMPARE(text(QStringLiteral("taxValue")), QStringLiteral("₹9.00"));
        QCOMPARE(text(QStringLiteral("totalValue")), QStringLiteral("₹189.00"));
    }

    void placingFromThePanel() {
        make();
        cart()->addToCart(_catalogue.menu.at(0));
        auto* button = find<QPushButton>(QStringLiteral("placeOrderButton"));
        button->click();
        // With no table selected, placing shows a warning snack and never calls the service.
        QTRY_COMPARE(snack(), QStringLiteral("Please select a table first!"));
        QCOMPARE(snackTone(), SnackBarTone::warning);
        QVERIFY(_service->placeCalls.isEmpty());
        SnackBarHost::of(_window.get())->dismissCurrent();

        selectedTableProvider.set(c(), _table);
        // The delay keeps the request running, so the test can see the processing state and try a
        // second click.
        _service->placeDelay = std::chrono::milliseconds(100);
        button->click();
        QVERIFY(find(QStringLiteral("processingLabel")));
        QCOMPARE(text(QStringLiteral("processingLabel")), QStringLiteral("Processing..."));
        QVERIFY(!button->isEnabled());
        // The button is disabled at this point, so this click places nothing.
        button->click(); // no second order
        QTRY_COMPARE(snack(), QStringLiteral("Order saved locally."));
        QCOMPARE(snackTone(), SnackBarTone::success);
        QCOMPARE(_service->placeCalls.size(), 1);
        QVERIFY(cart()->state().isEmpty());
        QCOMPARE(button->text(), QStringLiteral("Place Order"));
    }

    void sheetClosesOnSuccessAndStepsOutliveIt() {
        // No embedded panel; the cart is placed only from panels opened in bottom sheets.
        make({}, false);
        cart_place::serveTable(c(), _table, {});
        cart()->addToCart(_catalogue.menu.at(0));
        auto* panel = new OrderCartView(c(), false);
        QPointer<BottomSheet> sheet = BottomSheet::open(_window.get(), panel, {});
        QVERIFY(panel->findChild<QWidget*>(QStringLiteral("grabHandle")));
        panel->findChild<QPushButton*>(QStringLiteral("placeOrderButton"))->click();
        // A successful place closes the sheet, which the QPointer shows by turning null.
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
        // Closing the sheet mid-request does not stop the place: the controller still finishes,
        // clears the cart and table 5's draft, and shows no snack.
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
        // The thrown error shows as a red snack prefixed with "Failed to place order: ", and the
        // line stays in the cart.
        _service->placeFailure = QStringLiteral("database is locked");
        find<QPushButton>(QStringLiteral("placeOrderButton"))->click();
        QTRY_COMPARE(snack(), QStringLiteral("Failed to place order: database is locked"));
        QCOMPARE(snackTone(), SnackBarTone::error);
        QCOMPARE(cart()->state().size(), 1);
    }
    // A cart of thousands of lines is laid out at once and measures only the rows it shows, each
    // at the height its texts take: as the list opens, scrolls to its end (the last row shows
    // whole there) and when a row in view changes (its price line may wrap anew).
    void aLongCartMeasuresTheRowsItShows() {
        make();
        _window->resize(420, 800);
        const QString longName =
            QStringLiteral("Paneer tikka masala with butter naan, jeera rice and a cold lassi");
        QList<CartItem> all;
        // Every tenth line, where n % 10 is 9, has a long name that wraps, so rows differ in
        // height.
        for (int n = 0; n < 2000; ++n) {
            all << teaLine(n, n % 10 == 9 ? longName : QStringLiteral("Tea %1").arg(n));
        }
        cart()->replaceCart(all);
        QTRY_COMPARE(lines()->model()->rowCount(), 2000);
        QCoreApplication::processEvents();
        // Cast to CartLinesModel for rowHeight, which reports whether a row has been measured at a
        // given width.
        const auto* model = static_cast<const CartLinesModel*>(lines()->model());
        const int width = lines()->viewport()->width();
        // True for a row that overlaps the viewport at all, even partly.
        const auto inView = [this](int row) {
            const QRect rect = lines()->visualRect(lines()->model()->index(row, 0));
            return rect.bottom() >= 0 && rect.top() < lines()->viewport()->height();
        };
        // Each row in view is measured at the height its texts take (the first row has no
        // divider above it); of the others, only those shown before.
        const auto checkRowsInView = [&](int measuredAtMost) {
            int measured = 0;
            for (int row = 0; row < 2000; ++row) {
                measured += model->rowHeight(row, width).measured ? 1 : 0;
                if (inView(row)) {
                    QVERIFY(model->rowHeight(row, width).measured);
                    // The row's height plus 1 for the divider above it, except the first row,
                    // which has none.
                    QCOMPARE(lines()->visualRect(lines()->model()->index(row, 0)).height(),
                             exactHeight(cart()->state().at(row), width) + (row > 0 ? 1 : 0));
                }
            }
            QVERIFY(measured > 0 && measured <= measuredAtMost);
        };
        // At most 20 rows are measured when the list opens; after scrolling to the end, the first
        // view's rows and the end's rows allow up to 40.
        checkRowsInView(20);

        lines()->scrollToBottom();
        QCoreApplication::processEvents();
        checkRowsInView(40);
        const QRect last = lines()->visualRect(lines()->model()->index(1999, 0));
        // At the end of the list the last row is wholly within the viewport, which needs the rows
        // above it to have their true heights.
        QVERIFY(last.top() >= 0 && last.bottom() < lines()->viewport()->height());

        // A price that grows by a step wraps onto another line at some width: the row is
        // measured again at once.
        const int row = 1998;
        QVERIFY(inView(row));
        // A high price, so that raising the quantity lengthens the price line.
        CartItem dear = teaLine(row, QStringLiteral("Tea"), 99999.99);
        _window->resize(0, 800); // as narrow as the panel goes
        QCoreApplication::processEvents();
        const int narrowest = lines()->viewport()->width();
        int wrapWidth = 0;
        // Tries widths in steps of 4, up to 400 px above the narrowest, and takes the first where
        // quantity 99 changes the row's height compared with quantity 1.
        for (int w = narrowest; w < narrowest + 400 && !wrapWidth; w += 4) {
            CartItem more = dear;
            more.quantity = 99;
            wrapWidth = exactHeight(dear, w) != exactHeight(more, w) ? w : 0;
        }
        QVERIFY(wrapWidth > 0);
        // The window's width less the narrowest viewport width is the space around the list, so
        // adding wrapWidth makes the viewport wrapWidth wide.
        _window->resize(_window->width() - narrowest + wrapWidth, 800);
        QCoreApplication::processEvents();
        QCOMPARE(lines()->viewport()->width(), wrapWidth);
        QList<CartItem> stepped = cart()->state();
        // Row 1998 becomes the dear tea at quantity 1, and the list is scrolled back to the end so
        // that it stays in view.
        stepped[row] = dear;
        cart()->replaceCart(stepped);
        QCoreApplication::processEvents();
        lines()->scrollToBottom();
        QCoreApplication::processEvents();
        const int before = lines()->visualRect(lines()->model()->index(row, 0)).height();
        // The row is then expected to take the height of a quantity-99 line at once, and to differ
        // from its height before the step.
        cart()->updateQuantity(dear.lineId, 98);
        QCoreApplication::processEvents();
        dear.quantity = 99;
        QCOMPARE(lines()->visualRect(lines()->model()->index(row, 0)).height(),
                 exactHeight(dear, wrapWidth) + 1);
        QVERIFY(lines()->visualRect(lines()->model()->index(row, 0)).height() != before);
    }
};

VANDRELL_TEST_MAIN(TestOrderCartView)
#include "tst_order_cart_view.moc"
