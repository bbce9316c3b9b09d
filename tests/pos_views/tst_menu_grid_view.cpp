/*
 * Tests MenuGridView in a plain window. It covers columns and card shape for each width, the side
 * cart or the "View Order" button, what a tap on a card does, quantity pills, search and category
 * filtering, image sources, card recycling with pictures, refresh by button and F5, the scroll
 * reset on a category change, snack-bar placement, badge fitting and zone pricing. make() builds a
 * PosCatalogue with its pictures in a temporary directory, points allMenuItemsProvider at
 * servedMenuProvider so a test can swap the menu by setting that provider, then shows the view and
 * waits for cards. ScreenDriver's lookups search under screenRoot, which is the window; cleanup
 * destroys the window before the container after each test.
 */
#include "features/pos/views/menu_grid_view.h"
#include "pos_catalogue_fixture.h"
#include "scripted_order_service.h"
#include "support/loopback_http_server.h"
#include "support/picture_bytes.h"
#include "support/screen_driver.h"
#include "support/test_environment.h"
#include "support/widget_lookup.h"

#include <QApplication>
#include <QLabel>

#include "core/widgets/elided_label.h"
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/storage/offline_resource_cache.h"
#include "core/storage/table_cart_draft_store.h"
#include "core/widgets/menu_image.h"
#include "features/pos/controllers/menu_grid_model.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pricing_quote_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "features/pos/views/customize_item_sheet.h"
#include "features/pos/views/menu_item_card.h"
#include "features/pos/views/order_cart_view.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/recycling_grid.h"
#include "platform/widgets/snack_bar.h"

namespace {

// The menu the test serves; changing it reloads allMenuItemsProvider.
inline const StateProvider<QList<MenuItem>> servedMenuProvider{
    "servedMenuProvider", [](Ref) { return QList<MenuItem>(); }};

} // namespace

// Holds one window and container per test, rebuilt by make() and torn down by cleanup().
class TestMenuGridView : public QObject, public ScreenDriver {
    Q_OBJECT

    QTemporaryDir _images;
    // Replaced on each make(); it supplies the menu, tables and provider overrides.
    std::unique_ptr<PosCatalogue> _catalogue;
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<QWidget> _window;
    // Owned by the window through its layout, so it dangles once cleanup resets _window.
    MenuGridView* _view = nullptr;

    QWidget* screenRoot() const override { return _window.get(); }
    ProviderContainer& c() { return *_container; }
    std::shared_ptr<CartNotifier> cart() { return c().read(cartProvider); }

    // The names on the cards in view, in the grid's order.
    QStringList shownCards() const {
        // If the grid does not exist yet, the result is empty, which make() waits past.
        QStringList names;
        if (auto* grid = find<RecyclingGrid>(QStringLiteral("menuGrid"))) {
            for (QWidget* card : grid->cards()) {
                // fullText is compared rather than what is drawn, so elided names still match
                // whole.
                names << card->findChild<ElidedLabel*>(QStringLiteral("menuItemName"))->fullText();
            }
        }
        return names;
    }
    // A part of a shown card; cards shown again for other items keep their hidden parts.
    QWidget* cardPart(qint64 id, const char* part) const {
        return visibleChild(find(QStringLiteral("menuItemCard_%1").arg(id)),
                            QString::fromLatin1(part));
    }

    // The extra overrides are appended after the catalogue's and the menu override, for tests that
    // need further providers replaced.
    void make(int width, int height = 800, std::vector<Override> extra = {}) {
        _catalogue = std::make_unique<PosCatalogue>(_images.path());
        std::vector<Override> overrides = _catalogue->overrides();
        overrides.push_back(
            allMenuItemsProvider.overrideWith([](Ref ref) -> QCoro::Task<QList<MenuItem>> {
                // Watching servedMenuProvider makes every servedMenuProvider.set rebuild the menu
                // the grid loads.
                co_return ref.watch(servedMenuProvider);
            }));
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        _container = std::make_unique<ProviderContainer>(overrides);
        // Set only after the container exists, since the provider's state lives in it.
        servedMenuProvider.set(c(), _catalogue->menu);
        _window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(_window.get());
        // Zero margins let the view fill the window, so the window width tested is the width the
        // page gets.
        layout->setContentsMargins(0, 0, 0, 0);
        _view = new MenuGridView(c());
        layout->addWidget(_view);
        _window->resize(width, height);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
        // Cards appear only after the asynchronous menu load, so this wait keeps tests from
        // looking at an empty grid.
        QTRY_VERIFY(!shownCards().isEmpty());
    }
    // The item's place in the grid, -1 while it is not shown.
    int rowOf(qint64 id) const {
        // A linear search of the model, so it reflects the current search and category filter.
        const MenuGridModel& model = _view->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.row(row).id == id) {
                return row;
            }
        }
        return -1;
    }
    // Scrolls the card into view, as the operator does, and taps it.
    void tapCard(qint64 id) {
        const QString name = QStringLiteral("menuItemCard_%1").arg(id);
        QTRY_VERIFY(rowOf(id) >= 0);
        // RecyclingGrid builds cards only for rows in view, so an off-screen item has no card to
        // click until it is scrolled to.
        find<RecyclingGrid>(QStringLiteral("menuGrid"))->scrollToRow(rowOf(id));
        QTRY_VERIFY(find(name));
        QTest::mouseClick(find(name), Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() { applyPosTheme(ThemeMode::light); }
    void cleanup() {
        _window.reset();
        _container.reset();
    }

    void widths_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("ratio");
        // With the cart panel shown, the grid gets roughly the window width minus that panel: 1000
        // − 340 = 660 is under 700, giving 2 columns, while 1280 − 384 = 896 gives 4; without a
        // panel, 800 gives 4 and 600 gives 2.
        QTest::addColumn<int>("cartWidth"); // 0: no side panel
        // The columns follow the width the grid has beside the cart panel (here the window
        // holds only the page): 4 from 700, else 2.
        QTest::newRow("1000") << 1000 << 2 << 0.82 << 340;
        QTest::newRow("1280") << 1280 << 4 << 0.76 << 384;
        QTest::newRow("1600") << 1600 << 4 << 0.76 << 440;
        QTest::newRow("800") << 800 << 4 << 0.82 << 0;
        QTest::newRow("600") << 600 << 2 << 0.76 << 0;
    }
    void widths() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(double, ratio);
        QFETCH(int, cartWidth);
        make(width);
        QWidget* card = find(QStringLiteral("menuItemCard_1"));
        // Retried until layout settles; the ratio must land within ±0.02 of the row's value.
        QTRY_COMPARE(double(card->width()) / card->height() > ratio - 0.02, true);
        QVERIFY(double(card->width()) / card->height() < ratio + 0.02);
        QCOMPARE(find<RecyclingGrid>(QStringLiteral("menuGrid"))->columnCount(), columns);
        QWidget* side = _window->findChild<QWidget*>(QStringLiteral("sideCart"));
        QCOMPARE(side->isVisibleTo(_window.get()), cartWidth > 0);
        if (cartWidth > 0) {
            QCOMPARE(side->width(), cartWidth);
        }
        // The "View Order" button shows on narrow windows once the cart holds something.
        auto* viewOrder = _window->findChild<QPushButton*>(QStringLiteral("viewOrderButton"));
        QVERIFY(!viewOrder->isVisibleTo(_window.get()));
        // Item 7 goes straight into the cart, so two taps give a quantity of 2, which the badge
        // shows.
        tapCard(7);
        tapCard(7);
        QTRY_COMPARE(viewOrder->isVisibleTo(_window.get()), cartWidth == 0);
        if (cartWidth == 0) {
            QCOMPARE(_window->findChild<QLabel*>(QStringLiteral("viewOrderBadge"))->text(),
                     QStringLiteral("2"));
            viewOrder->click();
            auto* sheetCart = _window->findChild<BottomSheet*>()->findChild<OrderCartView*>();
            // The cart opened from the button lives in a bottom sheet and is not the embedded side
            // panel.
            QVERIFY(sheetCart && !sheetCart->embedded());
        }
    }

    void tapsAddOrCustomise() {
        make(1280);
        tapCard(7); // the variations flag without variations: added directly
        QCOMPARE(cart()->state().size(), 1);
        QCOMPARE(cart()->state().first().menuItem.id, 7);
        tapCard(5); // unavailable: nothing
        QCOMPARE(cart()->state().size(), 1);
        QVERIFY(!_window->findChild<CustomizeItemSheet*>());
        tapCard(3); // variations and add-ons: the sheet
        QVERIFY(_window->findChild<CustomizeItemSheet*>());
        QCOMPARE(cart()->state().size(), 1);
        QVERIFY(cardPart(6, "customizeMark"));
        QVERIFY(cardPart(7, "addMark"));
        QVERIFY(cardPart(7, "multipleSizesBadge"));
        QVERIFY(!cardPart(7, "unavailableVeil"));
        QVERIFY(!cardPart(5, "addMark") && !cardPart(5, "customizeMark"));
        QVERIFY(cardPart(5, "unavailableVeil"));
    }

    void quantityCountsEveryLineOfAnItem() {
        make(1280);
        const MenuItem& biryani = _catalogue->menu.at(3);
        // Index 3 of the catalogue is the item shown as card 4; the card's quantity sums all its
        // lines, 1 + 2 = 3.
        cart()->addToCart(biryani, biryani.variations.at(0));
        cart()->addToCart(biryani, biryani.variations.at(1));
        cart()->addToCart(biryani, biryani.variations.at(1));
        QTRY_VERIFY(find(QStringLiteral("menuItemCard_4")) &&
                    find(QStringLiteral("menuItemCard_4"))->property("quantity").toInt() == 3);
        QCOMPARE(find(QStringLiteral("menuItemCard_4"))
                     ->findChild<Pill*>(QStringLiteral("menuItemQty"))
                     ->text(),
                 QStringLiteral("3"));
    }

    void searchAndCategories() {
        make(1280);
        auto* search = find<QLineEdit>(QStringLiteral("menuSearchField"));
        // Mixed case "cHiC" still finds Chicken Biryani, so matching ignores case.
        QTest::keyClicks(search, QStringLiteral("cHiC"));
        QTRY_COMPARE(shownCards(), QStringList{"Chicken Biryani"});
        // The trailing space is matched as typed: "Margherita Pizza" and "Masala Chai" contain "a
        // " and the other names do not.
        search->setText(QStringLiteral("a "));
        QTRY_COMPARE(shownCards(), (QStringList{"Margherita Pizza", "Masala Chai"}));
        search->setText(QStringLiteral("a"));
        find<ChoiceChip>(QStringLiteral("categoryChip_3"))->click();
        QTRY_COMPARE(shownCards(), (QStringList{"Mango Lassi", "Masala Chai"}));
        QVERIFY(find<ChoiceChip>(QStringLiteral("categoryChip_3"))->isChecked());
        QVERIFY(!find<ChoiceChip>(QStringLiteral("categoryChip_0"))->isChecked());

        // A category that no longer exists: no chip is chosen and nothing is found.
        search->clear();
        // Set directly on the provider, bypassing the chips, to reach a category id no chip has.
        selectedCategoryIdProvider.set(c(), 99);
        QTRY_VERIFY(find(QStringLiteral("noItemsPlaceholder")));
        for (ChoiceChip* chip : _window->findChildren<ChoiceChip*>()) {
            QVERIFY(!chip->isVisibleTo(_window.get()) || !chip->isChecked());
        }
    }

    void images() {
        LoopbackHttpServer server;
        const QByteArray png = pngBytes(QSize(40, 30), Qt::blue);
        server.on("GET", "/lassi.png", ScriptedResponse{200, {{"Content-Type", "image/png"}}, png});
        make(1280);
        QList<MenuItem> menu = _catalogue->menu;
        // Menu index i is shown as card i + 1; the trailing space on the URL must not stop the
        // network load.
        menu[5].imagePath = server.url(QStringLiteral("/lassi.png")).toString() + u' ';
        menu[6].imagePath = QUrl::fromLocalFile(menu[0].imagePath.value()).toString();
        menu[1].imagePath = QStringLiteral("   ");
        menu[2].imagePath = QStringLiteral("/no/such/picture.png");
        servedMenuProvider.set(c(), menu);
        QTRY_VERIFY(find(QStringLiteral("menuItemCard_6")));
        const auto image = [this](qint64 id) {
            return find(QStringLiteral("menuItemCard_%1").arg(id))->findChild<MenuImage*>();
        };
        QTRY_VERIFY(image(6)->hasImage());
        QCOMPARE(image(6)->source(), QStringLiteral("network"));
        QTRY_VERIFY(image(7)->hasImage()); // a file:// address
        QCOMPARE(image(7)->source(), QStringLiteral("file"));
        QTRY_VERIFY(image(1)->hasImage());
        QCOMPARE(image(1)->source(), QStringLiteral("file"));
        QCOMPARE(image(2)->source(), QStringLiteral("placeholder")); // blank
        // A missing local path is handed to the network loader, which ends with no picture but
        // still reports "network".
        QVERIFY(!image(3)->hasImage()); // a missing file goes to the loader, which gives up
        QCOMPARE(image(3)->source(), QStringLiteral("network"));
        // Restores the catalogue menu so the shared provider state is back to normal.
        servedMenuProvider.set(c(), _catalogue->menu);
    }

    void recycledCardsShowTheirOwnPictures() {
        make(1280);
        // Sixty items, each with a picture of its own colour, large enough to take a while.
        QList<MenuItem> menu;
        QHash<qint64, QColor> colours;
        for (int i = 0; i < 60; ++i) {
            MenuItem item = posMenuItem(100 + i, QStringLiteral("Dish %1").arg(i), 100, 1 + i % 3);
            // Hues step by 6 (0, 6 … 354), so the 2-degree tolerance below tells neighbouring
            // dishes apart.
            const QColor colour = QColor::fromHsv(i * 6, 200, 220);
            // 1600×1200 pictures decode slowly enough that scrolling outruns them.
            QImage picture(1600, 1200, QImage::Format_RGB32);
            picture.fill(colour);
            item.imagePath = _images.filePath(QStringLiteral("dish-%1.png").arg(i));
            QVERIFY(picture.save(*item.imagePath));
            colours.insert(item.id, colour);
            menu << item;
        }
        servedMenuProvider.set(c(), menu);
        QTRY_COMPARE(_view->model().rowCount(), 60);
        auto* grid = find<RecyclingGrid>(QStringLiteral("menuGrid"));
        QScrollBar* bar = grid->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        // Down and up again faster than the pictures decode: the cards are bound again and again.
        for (int step = 0; step <= 40; ++step) {
            // Steps 0–20 move down in twentieths of the maximum and steps 21–40 come back: step 25
            // sets 15/20 of the maximum and step 40 sets 0.
            bar->setValue(bar->maximum() * (step <= 20 ? step : 40 - step) / 20);
            QCoreApplication::processEvents();
        }
        bar->setValue(bar->maximum() / 2);
        // The items whose cards show another colour than their own (or none).
        const auto wrong = [grid, &colours] {
            QStringList found;
            for (QWidget* card : grid->cards()) {
                const MenuItem& item = static_cast<MenuItemCard*>(card)->item();
                auto* image = card->findChild<MenuImage*>();
                const QImage drawn = image->grab().toImage();
                const QColor centre = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
                const QColor own = colours.value(item.id);
                // Hue distance is taken around the circle: hues 354 and 0 give apart = 354 and
                // min(354, 6) = 6.
                const int apart = qAbs(centre.hue() - own.hue());
                // A card fails if it has no picture yet or shows another dish's colour, which
                // happens when a late decode lands on a recycled card.
                if (!image->hasImage() || std::min(apart, 360 - apart) > 2) {
                    found << item.name;
                }
            }
            return found;
        };
        // Waits up to 20 s for every decode to finish before judging the cards.
        QTRY_COMPARE_WITH_TIMEOUT(wrong(), QStringList(), 20000);
        QVERIFY(!grid->cards().isEmpty());
        servedMenuProvider.set(c(), _catalogue->menu);
    }

    void refreshByButtonAndF5() {
        auto loads = std::make_shared<int>(0);
        make(1280, 800,
             {categoriesProvider.overrideWith([loads](Ref) -> QCoro::Task<QList<Category>> {
                 // Counts each load of the categories, which is how a refresh is observed.
                 ++*loads;
                 co_return QList<Category>{Category{1, QStringLiteral("Starters"), std::nullopt}};
             })});
        QTRY_COMPARE(*loads, 1);
        auto* refresh = find<QToolButton>(QStringLiteral("refreshMenuButton"));
        refresh->click();
        // The button is disabled right after the click, so repeated clicks cannot start
        // overlapping loads.
        QVERIFY(!refresh->isEnabled());
        QTRY_COMPARE(*loads, 2);
        QTRY_VERIFY_WITH_TIMEOUT(refresh->isEnabled(), 2000); // after the 500 ms wait
        // F5 works as soon as the page shows, without a click into it first.
        _window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_window.get()));
        QTest::keyClick(_window.get(), Qt::Key_F5);
        QTRY_COMPARE(*loads, 3);
    }

    // A category opens at its first items, wherever the grid was scrolled before.
    void categoryChangeScrollsToTheTop() {
        make(1280, 700);
        QList<MenuItem> menu;
        for (int i = 1; i <= 40; ++i) {
            // Dishes alternate between categories 1 and 2 (i % 2 + 1); the last, 140, has i = 40
            // and so falls in category 1.
            menu.append(posMenuItem(100 + i, QStringLiteral("Dish %1").arg(i), 100, i % 2 + 1));
        }
        servedMenuProvider.set(c(), menu);
        auto* grid = find<RecyclingGrid>(QStringLiteral("menuGrid"));
        QTRY_VERIFY(grid->verticalScrollBar()->maximum() > 1000);
        // Only the cards in view exist.
        QVERIFY(!find(QStringLiteral("menuItemCard_140")));
        QVERIFY(grid->cards().size() < 20);
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QVERIFY(find(QStringLiteral("menuItemCard_140")));
        _window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_window.get()));
        QTest::mouseClick(find<ChoiceChip>(QStringLiteral("categoryChip_2")), Qt::LeftButton);
        QTRY_VERIFY(!find(QStringLiteral("menuItemCard_140")));
        QTRY_VERIFY(grid->verticalScrollBar()->maximum() > 0);
        // The bar is back at 0 once the new category's rows are laid out.
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        // The tapped chip keeps the keyboard (the rebuilt row's chip of that category).
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("categoryChip_2"));
        // The same category again keeps the place.
        grid->verticalScrollBar()->setValue(300);
        find<ChoiceChip>(QStringLiteral("categoryChip_2"))->click();
        // Gives a scroll reset time to happen, if one were triggered, before the value is checked.
        QTest::qWait(20);
        QCOMPARE(grid->verticalScrollBar()->value(), 300);
    }

    // The message after "Place Order" must not hide the button.
    void snackBarLeavesThePlaceOrderButtonClear_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("1000") << 1000;
        QTest::newRow("1280") << 1280;
        QTest::newRow("1600") << 1600;
    }
    void snackBarLeavesThePlaceOrderButtonClear() {
        QFETCH(int, width);
        // The overrides let an order go through with no network: a scripted order service, an
        // in-memory draft store, no pending offline orders and a fallback quote from the cart's
        // value.
        make(width, 800,
             {scriptedOrderServiceOverride(),
              tableCartDraftStoreProvider.overrideWithValue(
                  std::shared_ptr<TableCartDraftStore>(new InMemoryTableCartDraftStore())),
              offlinePendingOrderCountProvider.overrideWith(
                  [](Ref) -> QCoro::Task<int> { co_return 0; }),
              pricingQuoteProvider.overrideWith([](Ref ref) -> QCoro::Task<PricingQuote> {
                  co_return PricingQuote::fallback(cartValue(ref.watch(cartProvider)->state()));
              })});
        // A table is chosen before the order is placed.
        selectedTableProvider.set(c(), _catalogue->tables.at(0));
        tapCard(1);
        auto* button = find<QPushButton>(QStringLiteral("placeOrderButton"));
        button->click();
        QTRY_VERIFY(SnackBarHost::of(_window.get())->currentBar());
        QFrame* bar = SnackBarHost::of(_window.get())->currentBar();
        const QRect buttonRect(button->mapTo(_window.get(), QPoint(0, 0)), button->size());
        // On failure, the message prints both rectangles to show the overlap.
        QVERIFY2(!bar->geometry().intersects(buttonRect),
                 qPrintable(QStringLiteral("bar %1,%2 %3x%4 over button %5,%6 %7x%8")
                                .arg(bar->x())
                                .arg(bar->y())
                                .arg(bar->width())
                                .arg(bar->height())
                                .arg(buttonRect.x())
                                .arg(buttonRect.y())
                                .arg(buttonRect.width())
                                .arg(buttonRect.height())));
        QVERIFY(_window->rect().contains(bar->geometry()));
        // The bar must not shrink below 280 px, even on the narrower windows.
        QVERIFY(bar->width() >= 280);
        QTest::qWait(50); // the emptied cart's layout settles
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("pos-placed-snackbar-%1").arg(width)));
    }

    // "Multiple Sizes" and "Add-ons" stay whole words on a card of any width: a badge that
    // does not fit beside the other goes to the next line, and one too wide for the card is
    // cut after its last whole word that fits.
    void badgesFitTheirCard_data() {
        QTest::addColumn<int>("width");
        for (int width : {100, 130, 160, 190, 240, 320}) {
            QTest::newRow(qPrintable(QString::number(width))) << width;
        }
    }
    void badgesFitTheirCard() {
        QFETCH(int, width);
        MenuItem item = posPizza();
        QWidget host;
        auto* card = new MenuItemCard(item, 0, nullptr, &host);
        // The card is shown alone at the grid's 0.76 width-to-height ratio: width 100 gives a
        // height of 131.
        card->setGeometry(0, 0, width, int(width / 0.76));
        host.resize(width, int(width / 0.76));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTest::qWait(20);
        for (const char* name : {"multipleSizesBadge", "addonsBadge"}) {
            auto* badge = card->findChild<Pill*>(QString::fromLatin1(name));
            QVERIFY(badge && badge->isVisible());
            const QRect inCard(badge->mapTo(card, QPoint(0, 0)), badge->size());
            QVERIFY2(card->rect().contains(inCard), name);
            const QString full = badge->text();
            const QString shown = badge->shownText();
            // Either the whole text, or a prefix ending in "…" where the full text continues with
            // a space after the kept part, so "Multiple…" passes for "Multiple Sizes" but a cut
            // inside a word fails.
            QVERIFY2(shown == full || (shown.endsWith(u'…') && shown.size() > 1 &&
                                       full.startsWith(shown.chopped(1) + u' ')),
                     qPrintable(shown));
            // Measured with a 10 px bold font, so the badge must be at least as wide as the shown
            // text in that font.
            QFont font = badge->font();
            font.setPixelSize(10);
            font.setBold(true);
            QVERIFY(badge->width() >= QFontMetrics(font).horizontalAdvance(shown));
        }
        if (width >= 190) { // room for both badges whole
            QCOMPARE(card->findChild<Pill*>(QStringLiteral("multipleSizesBadge"))->shownText(),
                     QStringLiteral("Multiple Sizes"));
        }
    }

    void zonePricesStay() {
        const QList<MenuItem> own = _catalogue->menu;
        make(1280, 800,
             {ownPriceMenuItemsProvider.overrideWith(
                 [own](Ref) -> QCoro::Task<QList<MenuItem>> { co_return own; })});
        tapCard(1);
        // Two of item 1 at its own price, 220, before any zone applies.
        tapCard(1);
        QTest::qWait(20);
        RestaurantTable rooftop = posTable(40, QStringLiteral("R1"), QStringLiteral("Available"));
        rooftop.pricingZone = PricingZoneSnapshot{9, QStringLiteral("Rooftop"), true,
                                                  QStringLiteral("percentage"), 10};
        rooftop.pricingZoneId = 9;
        selectedTableProvider.set(c(), rooftop);
        QList<MenuItem> zoned = _catalogue->menu;
        zoned[0].price = 242; // the new table's zone adds 10 %
        servedMenuProvider.set(c(), zoned);
        // Re-pricing from the zoned menu moves the existing line to 242.
        QTRY_COMPARE(cart()->state().first().unitPrice, 242.0);
        QTRY_VERIFY(c().read(cartZoneAdjustmentAmountProvider));
        QTest::qWait(50); // later builds must not undo what the re-pricing recorded
        // The recorded adjustment is (242 − 220) × 2 = 44, and it must survive later rebuilds.
        QCOMPARE(c().read(cartZoneAdjustmentAmountProvider), std::optional<double>(44.0));
        QVERIFY(qAbs(*c().read(cartZoneAdjustmentPercentProvider) - 10.0) < 1e-9);
        QTRY_COMPARE(find<QLabel>(QStringLiteral("zonePricingValue"))->text(),
                     QStringLiteral("+10.0%  (+₹44.00)"));
        // A new line the zone does not price: the zone's share of the whole cart is measured
        // again, and the row stays.
        const double ownValue = cartValue(cart()->state()) - 44;
        tapCard(7);
        const double added = cart()->state().last().unitPrice;
        // The same 44 over a larger cart lowers the percentage, e.g. 44 / (440 + added) × 100,
        // while the amount stays.
        QTRY_VERIFY(qAbs(*c().read(cartZoneAdjustmentPercentProvider) -
                         44 / (ownValue + added) * 100) < 1e-9);
        QCOMPARE(c().read(cartZoneAdjustmentAmountProvider), std::optional<double>(44.0));
    }
};

VANDRELL_TEST_MAIN(TestMenuGridView)
#include "tst_menu_grid_view.moc"
