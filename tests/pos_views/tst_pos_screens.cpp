// Renders the point-of-sale pages, light and dark, to PNG files in the build tree
// (tests/screenshots/) so that a person can look at what the operator sees.
#include "local_db/local_db_fixture.h"
#include "pos_catalogue_fixture.h"
#include "support/drawn_texts.h"
#include "support/figure_checks.h"
#include "support/offline_test_setup.h"
#include "support/page_window.h"
#include "support/task_runner.h"
#include "support/test_environment.h"
#include "support/widget_places.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/figure_label.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "features/offline_desktop/views/offline_desktop_shell.h"
#include "features/pos/views/menu_item_card.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/recycling_grid.h"
#include "support/widget_lookup.h"
#include "support/width_theme_rows.h"

#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/pos/controllers/order_lines_model.h"
#include "features/pos/controllers/table_inspector_controller.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/order_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/views/cart_lines_view.h"
#include "features/pos/views/menu_grid_view.h"
#include "features/pos/views/order_cart_view.h"
#include "features/pos/views/table_selection_view.h"

namespace {

// A line of an order as stored: `quantity` of `item` at its menu price.
OrderItemData storedLine(qint64 id, const MenuItem& item, int quantity) {
    // Every field comes from the menu item, so the line's name and price match the menu at the
    // moment the line is built.
    OrderItemData line;
    line.id = id;
    line.menuItemId = item.id;
    line.menuItem = item;
    line.name = item.name;
    line.quantity = quantity;
    line.price = item.price;
    // The subtotal is menu price × quantity, so a caller that changes the price must set it again,
    // as tableTwoOrder does for the biryani.
    line.lineSubtotal = item.price * quantity;
    // The line's own id also serves as its sourceOrderItemId.
    line.sourceOrderItemId = id;
    return line;
}

// Table 2's order, of `items`, in the kitchen.
OrderData tableTwoOrderOf(QList<OrderItemData> items) {
    OrderData order;
    // The order has id 42, is offline and belongs to table "2". Its status is Preparing, which the
    // rules tests count as active, so this order is the table's current one.
    order.id = 42;
    order.isOffline = true;
    order.tableNumber = QStringLiteral("2");
    order.status = QStringLiteral("Preparing");
    // createdAt is the time of the run.
    order.createdAt = QDateTime::currentDateTime();
    order.items = std::move(items);
    return order;
}

// Table 2's order: a kitchen-sent first round (locked) and an open second round.
OrderData tableTwoOrder(const PosCatalogue& catalogue) {
    // Two of the first menu item, locked; this line gets no round number of its own.
    OrderItemData tikka = storedLine(1, catalogue.menu.at(0), 2);
    tikka.isLocked = true;
    // One biryani as the Full variation, priced by hand at 500 with a subtotal of 500, instead of
    // the menu price storedLine copied.
    OrderItemData biryani = storedLine(2, catalogue.menu.at(3), 1);
    biryani.variationName = QStringLiteral("Full");
    biryani.menuItemVariationId = 52;
    biryani.price = 500;
    biryani.lineSubtotal = 500;
    // Stored add-ons are JSON objects with a name, a price and a quantity; here one Raita at 20.
    biryani.addons = {QJsonObject{{QStringLiteral("name"), QStringLiteral("Raita")},
                                  {QStringLiteral("price"), 20},
                                  {QStringLiteral("quantity"), 1}}};
    // Round 2 is the round still open.
    biryani.round = 2;
    return tableTwoOrderOf({tikka, biryani});
}

// A menu with long names, both badges, an unavailable dish and a four-digit price.
const char* kShellMenu = R"({"categories": [
    {"name": "Starters", "items": [
        {"name": "Royal Feast Thali", "price": 9999999.99,
         "variations": [{"name": "Full", "price": 9999999.99}],
         "addons": [{"name": "Extra Sweet", "price": 9999999.99}]},
        {"name": "Paneer Tikka", "price": 220},
        {"name": "Audi Special Platter", "price": 1450,
         "variations": [{"name": "Half", "price": 1450}, {"name": "Full", "price": 2600}],
         "addons": [{"name": "Mint Dip", "price": 30}]},
        {"name": "Hara Bhara Kebab", "price": 180, "is_available": false},
        {"name": "Chilli Mushroom", "price": 240,
         "addons": [{"name": "Extra Sauce", "price": 20}]}]},
    {"name": "Mains", "items": [
        {"name": "Margherita Pizza", "price": 250,
         "variations": [{"name": "Regular", "price": 250}, {"name": "Large", "price": 390}],
         "addons": [{"name": "Cheese", "price": 40}]},
        {"name": "Dal Makhani", "price": 260},
        {"name": "Chicken Biryani", "price": 320,
         "variations": [{"name": "Half", "price": 320}, {"name": "Full", "price": 480}]},
        {"name": "Butter Naan", "price": 60}]},
    {"name": "Drinks", "items": [
        {"name": "Mango Lassi", "price": 90},
        {"name": "Masala Tea", "price": 20}]}]})";

// Whether `shown` is `full`, or its start up to a whole word followed by "…".
bool cutAtAWord(const QString& shown, const QString& full) {
    // An unshortened text passes as it is.
    if (shown == full) {
        return true;
    }
    if (!shown.endsWith(u'…')) {
        return false;
    }
    // For example, with full text "Special Saffron Platter", the shown text "Special Saffron …"
    // gives the start "Special Saffron". A space follows it in the full text, so it passes.
    // "Special Saf…" fails because 'f' follows it. An empty start always fails.
    const QString start = shown.chopped(1).trimmed();
    return !start.isEmpty() && full.startsWith(start) && full.at(start.size()).isSpace();
}

// The shell over the edition's own services and a SQLite file: fill `local`, sign in, open.
struct ShellOverLocalDb {
    // The database fixture. Its repository fills tables, menus and orders before sign-in, and
    // signIn hands its holder to the container.
    LocalDbFixture local;
    // A temporary directory that holds the offline database file and is removed with the struct.
    QTemporaryDir store;
    // The destructor resets shell before disposing of this container, so the shell never outlives
    // the container it reads.
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<OfflineDesktopShell> shell;

    // Must run before open, which dereferences container. The overrides go in order: the edition's
    // own, then the database holder, then the offline overrides on a file in store.
    ProviderContainer& signIn() {
        auto overrides = offlineDesktopProviderOverrides();
        overrides.push_back(offlineDesktopDatabaseProvider.overrideWithValue(local.holder));
        for (auto& o : offlineTestOverrides(store.filePath("vandrell_offline.db"))) {
            overrides.push_back(std::move(o));
        }
        container = std::make_unique<ProviderContainer>(overrides);
        // The user, the authenticated flag and the branch are set directly, so the shell opens as
        // a signed-in user at the default branch.
        authStateProvider.set(*container, offlineDesktopSeedUser());
        isAuthenticatedProvider.set(*container, true);
        currentBranchProvider.set(*container, offlineDesktopDefaultBranch());
        return *container;
    }
    OfflineDesktopShell& open(int width) {
        // A second call replaces the shell and destroys the first one.
        shell = std::make_unique<OfflineDesktopShell>(*container);
        // The width comes from the test row; the height stays at 800.
        shell->resize(width, 800);
        shell->show();
        return *shell;
    }
    ~ShellOverLocalDb() {
        // The shell goes before the container is disposed of, so no widget reads providers that
        // are gone.
        shell.reset();
        if (container) {
            container->dispose();
        }
    }
};

} // namespace

class TestPosScreens : public QObject {
    Q_OBJECT

    QTemporaryDir _images;

    // The name of the current data row, used in each screenshot's file name.
    static QString tag() { return QString::fromLatin1(QTest::currentDataTag()); }

private Q_SLOTS:
    // Runs after every test function, so a dark row never leaves the theme dark for the next one.
    void cleanup() { applyPosTheme(ThemeMode::light); }

    void menuPage_data() {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("editing");
        QTest::newRow("wide-light") << ThemeMode::light << QSize(1280, 800) << false;
        QTest::newRow("wide-dark") << ThemeMode::dark << QSize(1280, 800) << false;
        QTest::newRow("narrow-light") << ThemeMode::light << QSize(800, 600) << false;
        QTest::newRow("narrow-dark") << ThemeMode::dark << QSize(800, 600) << false;
        QTest::newRow("editing-light") << ThemeMode::light << QSize(1280, 800) << true;
        QTest::newRow("editing-dark") << ThemeMode::dark << QSize(1280, 800) << true;
    }
    void menuPage() {
        QFETCH(ThemeMode, mode);
        QFETCH(QSize, size);
        QFETCH(bool, editing);
        applyPosTheme(mode);
        // The catalogue is given the temporary directory for its images.
        PosCatalogue catalogue(_images.path());
        ProviderContainer container(catalogue.overrides());
        // An editing row takes the second table, and either table gets the zone name used in the
        // zone pricing texts.
        RestaurantTable table = catalogue.tables.at(editing ? 1 : 0);
        table.zone = QStringLiteral("Main Hall");
        selectedTableProvider.set(container, table);
        // The cart is read once and every edit below goes through it.
        const auto cart = container.read(cartProvider);
        if (editing) {
            // An occupied table reopened for a further round.
            const OrderData order = tableTwoOrder(catalogue);
            editingOrderProvider.set(container, order);
            CartItem lassi;
            lassi.lineId = QStringLiteral("6_base_no-addon");
            lassi.menuItem = catalogue.menu.at(5);
            lassi.unitPrice = lassi.basePrice = 90;
            lassi.quantity = 1;
            // The stored order's lines come back into the cart, plus one more lassi as a new line.
            cart->loadOrderIntoCart(order, {lassi});
        } else {
            // Adds the first item twice, the fourth in its second variation, and the sixth with an
            // add-on, so the cart shows a repeated item, a variation and an add-on.
            cart->addToCart(catalogue.menu.at(0));
            cart->addToCart(catalogue.menu.at(0));
            cart->addToCart(catalogue.menu.at(3), catalogue.menu.at(3).variations.at(1));
            cart->addToCart(catalogue.menu.at(5), std::nullopt,
                            {CartAddon{61, QStringLiteral("Extra Mango"), 20, 1}});
        }
        QWidget window;
        // The "page" property, together with a styled background, gives the bare window the page's
        // own background in the picture.
        window.setProperty("page", true);
        window.setAttribute(Qt::WA_StyledBackground);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new MenuGridView(container, &window));
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A short wait for the first layout and paint before the zone values change.
        QTest::qWait(50);
        // As a re-pricing for the table's zone leaves them (the first sync found nothing).
        cartZoneAdjustmentAmountProvider.set(container, 24.0);
        cartZoneAdjustmentPercentProvider.set(container, 8.0);
        // A second wait lets the cart show the adjustment before the capture.
        QTest::qWait(50);
        QVERIFY(savePosScreenshot(window, QStringLiteral("pos-menu-%1").arg(tag())));
    }

    // An order reopened for editing beside the menu at 850 and 1280: each line's unit price and
    // amount are drawn whole left of its stepper, up to the largest amount an order takes and
    // beside a name of 300 characters; the price line wraps between its figures instead of
    // cutting one.
    void cartAmountsStayWholeWhenEditing_data() { addWidthThemeRows('-', {850, 1280}); }
    void cartAmountsStayWholeWhenEditing() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const QString longName =
            posLongName(QStringLiteral("Chef's"), QStringLiteral("Special Saffron Platter"));
        PosCatalogue catalogue;
        // The menu's prices are the order's, so the cart keeps them.
        MenuItem& feast = catalogue.menu[0];
        feast.name = longName;
        // The prices make the line amounts eight digits long: 10000000 × 1, then 3333333.33 × 3 =
        // 9999999.99, then 1234567.5 × 8 = 9876540.00.
        feast.price = 10000000;
        MenuItem& lassi = catalogue.menu[5];
        lassi.price = 3333333.33;
        // The lassi's add-ons are cleared, so its line is priced at the menu price alone.
        lassi.addons.clear();
        MenuItem& soup = catalogue.menu[1];
        soup.price = 1234567.5;
        ProviderContainer container(catalogue.overrides());
        selectedTableProvider.set(container, catalogue.tables.at(1));
        // A locked first-round line of the long-named feast, and an open second-round line of
        // three lassis.
        OrderItemData locked = storedLine(1, feast, 1);
        locked.round = 1;
        locked.isLocked = true;
        OrderItemData open = storedLine(2, lassi, 3);
        open.round = 2;
        const OrderData order = tableTwoOrderOf({locked, open});
        editingOrderProvider.set(container, order);
        CartItem fresh;
        // The new soup line's id is built by buildLineId from the soup's id alone, with no add-ons
        // and no variation.
        fresh.lineId = buildLineId(soup.id, {}, std::nullopt);
        fresh.menuItem = soup;
        fresh.unitPrice = fresh.basePrice = soup.price;
        fresh.quantity = 8;
        container.read(cartProvider)->loadOrderIntoCart(order, {fresh});

        // pageWindow's window is owned by the unique_ptr and deleted when the test function
        // returns.
        const std::unique_ptr<QWidget> window(
            pageWindow(new MenuGridView(container), QSize(width, 800)));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(100);
        // The cart lines view beside the grid must be visible at both widths.
        auto* lines = window->findChild<CartLinesView*>(QStringLiteral("cartLines"));
        QVERIFY(lines && lines->isVisible());
        // Three rows: the locked feast, the open lassi and the new soup.
        QCOMPARE(lines->model()->rowCount(), 3);
        // Price texts are measured at 13 pixels, demi-bold. A text whose right edge passes the
        // stepper at that size would run into it.
        const QFontMetrics price(AppFonts::sized(lines->font(), 13, QFont::DemiBold));
        // Row 0 expects a single figure, because its unit price and line total are both
        // ₹10000000.00. Rows 1 and 2 expect the unit price and the line total.
        const QList<QStringList> figures{
            {"₹10000000.00"}, {"₹3333333.33", "₹9999999.99"}, {"₹1234567.50", "₹9876540.00"}};
        for (int row = 0; row < 3; ++row) {
            // The row's foot, where its price line and pills are, in view.
            lines->scrollTo(lines->model()->index(row, 0), QAbstractItemView::PositionAtBottom);
            QTest::qWait(20);
            // The left edge of the row's minus button bounds where price texts may be drawn.
            const int stepper = lines->stepperRect(row, CartLineDelegate::Stepper::minus).left();
            QStringList drawn;
            // drawnTexts gives each text painted in the viewport with where it starts. Only the
            // texts starting left of the stepper are checked.
            for (const DrawnText& text : drawnTexts(lines->viewport())) {
                if (text.at.x() < stepper) {
                    // No text there may be elided, and any text with a rupee sign must end at or
                    // before the stepper.
                    QVERIFY2(!text.text.contains(u'…'), qPrintable(text.text));
                    QVERIFY2(!text.text.contains(u'₹') ||
                                 text.at.x() + price.horizontalAdvance(text.text) <= stepper,
                             qPrintable(text.text));
                    drawn << text.text;
                }
            }
            // Joining the texts with '|' lets a figure be found in any one of them, and the
            // failure message lists them all.
            for (const QString& figure : figures.at(row)) {
                QVERIFY2(drawn.join(u'|').contains(figure),
                         qPrintable(figure + u' ' + drawn.join(u'|')));
            }
            // One screenshot per row, since each scroll brings a different row's foot into view.
            QVERIFY(savePosScreenshot(
                *window, QStringLiteral("pos-cart-amounts-%1-row%2").arg(tag()).arg(row)));
        }
    }

    // The cart panel alone, as wide as beside the grid and as in its sheet: empty, a new order
    // with add-ons and long names, and an order reopened with a locked round.
    void cartPanel_data() {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("content");
        // 4 contents × 2 widths × 2 themes make 16 rows, named content-width-theme, such as
        // "new-340-dark".
        for (const QString content : {"empty", "new", "editing", "swiping"}) {
            for (const int width : {340, 540}) {
                for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
                    const QString name = QStringLiteral("%1-%2-%3")
                                             .arg(content)
                                             .arg(width)
                                             .arg(mode == ThemeMode::light ? "light" : "dark");
                    QTest::newRow(qPrintable(name)) << mode << width << content;
                }
            }
        }
    }
    void cartPanel() {
        QFETCH(ThemeMode, mode);
        QFETCH(int, width);
        QFETCH(QString, content);
        applyPosTheme(mode);
        PosCatalogue catalogue;
        ProviderContainer container(catalogue.overrides());
        // Only the editing content takes the second table. Swiping loads the same order with the
        // first table selected.
        selectedTableProvider.set(container, catalogue.tables.at(content == u"editing" ? 1 : 0));
        const auto cart = container.read(cartProvider);
        if (content == u"new") {
            // A thali with a long name at 1450, made for this row rather than taken from the
            // catalogue.
            MenuItem thali = posMenuItem(9,
                                         QStringLiteral("Royal Maharaja Feast Thali with Seven "
                                                        "Curries, Breads and Desserts"),
                                         1450);
            cart->addToCart(thali);
            cart->addToCart(catalogue.menu.at(0));
            cart->addToCart(catalogue.menu.at(0));
            cart->addToCart(catalogue.menu.at(3), catalogue.menu.at(3).variations.at(1));
            const MenuItem pizza = catalogue.menu.at(2);
            // The pizza's second variation with three add-ons, one taken twice and one with a long
            // name.
            cart->addToCart(
                pizza, pizza.variations.at(1),
                {CartAddon{41, QStringLiteral("Extra Cheese"), 40, 2},
                 CartAddon{42, QStringLiteral("Jalapeños"), 25, 1},
                 CartAddon{43, QStringLiteral("Garlic Dip with Roasted Herbs"), 30, 1}});
        } else if (content == u"editing" || content == u"swiping") {
            const OrderData order = tableTwoOrder(catalogue);
            editingOrderProvider.set(container, order);
            CartItem lassi;
            // The unit price of 110 is the base of 90 plus the mango add-on at 20; three are
            // ordered.
            lassi.lineId = QStringLiteral("6_61:1_base");
            lassi.menuItem = catalogue.menu.at(5);
            lassi.unitPrice = 110;
            lassi.basePrice = 90;
            lassi.addons = {CartAddon{61, QStringLiteral("Extra Mango"), 20, 1}};
            lassi.quantity = 3;
            cart->loadOrderIntoCart(order, {lassi});
        }
        QWidget window;
        window.setProperty("page", true);
        window.setAttribute(Qt::WA_StyledBackground);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The panel fills the window, whose width comes from the row: 340 or 540.
        layout->addWidget(new OrderCartView(container, true, &window));
        window.resize(width, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(200); // the first quote
        if (content == u"swiping") {
            // The open second line dragged a third of the way, the pointer over the third
            // line's plus.
            auto* lines = window.findChild<CartLinesView*>(QStringLiteral("cartLines"));
            QWidget* viewport = lines->viewport();
            const QRect row = lines->visualRect(lines->model()->index(1, 0));
            // The press lands 8 pixels left of row 1's minus button, at the row's vertical centre,
            // so it is on the line and not on a stepper.
            const QPoint from(lines->stepperRect(1, CartLineDelegate::Stepper::minus).left() - 8,
                              row.center().y());
            // The drag goes left by a third of the row's width.
            const QPoint to(from.x() - row.width() / 3, from.y());
            QTest::mousePress(viewport, Qt::LeftButton, {}, from);
            // The move is built with the left button held in its buttons, so the view treats it as
            // a drag.
            QMouseEvent drag(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &drag);
            // The hover over row 2's plus is built here but sent only after the release.
            const QPoint over = lines->stepperRect(2, CartLineDelegate::Stepper::plus).center();
            QMouseEvent hover(QEvent::MouseMove, over, viewport->mapToGlobal(over), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QTest::qWait(20);
            // The first picture is taken mid-swipe.
            QVERIFY(savePosScreenshot(window, QStringLiteral("pos-cart-%1").arg(tag())));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, to); // short: it springs back
            // The pointer then rests over row 2's plus with no button held, for the second
            // picture.
            QApplication::sendEvent(viewport, &hover);
            QTest::qWait(20);
            QVERIFY(savePosScreenshot(window, QStringLiteral("pos-cart-hover-%1").arg(tag())));
            return;
        }
        QVERIFY(savePosScreenshot(window, QStringLiteral("pos-cart-%1").arg(tag())));
    }

    // The POS page in the shell, beside the side menu and the cart: the grid's columns follow
    // the width it has, and every card shows its name, badges, price and marks whole.
    void posPageInShell_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("picture");
        // At 800 the grid has four columns. At 860 it has one, at 1000 and 1280 two, and at 1600
        // four again, so the count follows the room left beside the side menu and cart, not the
        // window width alone. The 800 row takes no picture.
        QTest::newRow("800-light") << 800 << ThemeMode::light << 4 << false;
        QTest::newRow("860-light") << 860 << ThemeMode::light << 1 << true;
        QTest::newRow("860-dark") << 860 << ThemeMode::dark << 1 << true;
        QTest::newRow("1000-light") << 1000 << ThemeMode::light << 2 << true;
        QTest::newRow("1000-dark") << 1000 << ThemeMode::dark << 2 << true;
        QTest::newRow("1280-light") << 1280 << ThemeMode::light << 2 << true;
        QTest::newRow("1280-dark") << 1280 << ThemeMode::dark << 2 << true;
        QTest::newRow("1600-light") << 1600 << ThemeMode::light << 4 << true;
        QTest::newRow("1600-dark") << 1600 << ThemeMode::dark << 4 << true;
    }
    void posPageInShell() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        QFETCH(int, columns);
        QFETCH(bool, picture);
        applyPosTheme(mode);
        ShellOverLocalDb f;
        // A GST rule, a table T1 in zone Window and the eleven-item menu above, all written
        // through the repository before sign-in.
        f.local.addGst();
        runTask(f.local.repository.createTable(
            QJsonObject{{"table_number", "T1"}, {"capacity", 4}, {"zone", "Window"}}));
        runTask(f.local.repository.importMenuItemsFromJson(QString::fromUtf8(kShellMenu)));
        ProviderContainer& container = f.signIn();
        // The repository's first table, T1, is selected so the POS page shows its menu.
        selectedTableProvider.set(container, runTask(f.local.repository.getTables()).first());
        OfflineDesktopShell& shell = f.open(width);
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        auto* grid = shell.findChild<RecyclingGrid*>(QStringLiteral("menuGrid"));
        // Waits until all eleven menu items have reached the grid's model.
        QTRY_COMPARE(grid->model()->rowCount(), 11);
        // The items as the app loaded them, with their ids, so the cart gets real variations.
        const QList<MenuItem> menu = runTask(allMenuItemsProvider.future(container));
        const auto cart = container.read(cartProvider);
        // Paneer Tikka, Mango Lassi and the Full biryani go into the cart, so some cards show a
        // quantity.
        for (const MenuItem& item : menu) {
            if (item.name == u"Paneer Tikka" || item.name == u"Mango Lassi") {
                cart->addToCart(item);
            } else if (item.name == u"Chicken Biryani") {
                cart->addToCart(item, item.variations.at(1));
            }
        }
        // Gives the cart and grid time to settle at this width before the column count is read.
        QTest::qWait(200);
        QCOMPARE(grid->columnCount(), columns);
        // Every card, scrolled into view as the operator would.
        for (int row = 0; row < 11; ++row) {
            grid->scrollToRow(row);
            QTest::qWait(10); // the card's new texts are laid out
            // cardForRow gives the card of the row just scrolled in; the cast treats every card as
            // a MenuItemCard.
            auto* card = static_cast<MenuItemCard*>(grid->cardForRow(row));
            QVERIFY(card && card->isVisible());
            const QString name = card->item().name;
            // The price whole at its own size, with the mark beside it inside the card.
            auto* price = card->findChild<FigureLabel*>(QStringLiteral("menuItemPrice"));
            // The price must fit its box and be drawn at its font's own pixel size, so it is
            // neither cut nor shrunk.
            QVERIFY2(price->contentsRect().width() >=
                             price->fontMetrics().horizontalAdvance(price->text()) &&
                         price->shownPixelSize() == price->font().pixelSize(),
                     qPrintable(name + u' ' + price->text()));
            // The price, the add mark and the customize mark must lie inside the card. A mark not
            // shown comes back null and passes.
            for (const QWidget* part :
                 QList<const QWidget*>{price, visibleChild(card, QStringLiteral("addMark")),
                                       visibleChild(card, QStringLiteral("customizeMark"))}) {
                QVERIFY(!part ||
                        card->rect().contains(QRect(part->mapTo(card, QPoint()), part->size())));
            }
            // Only the unavailable dish has a visible veil, and its label must fit the whole word.
            if (auto* veil = visibleChild<QLabel>(card, QStringLiteral("unavailableVeil"))) {
                QVERIFY(veil->width() >=
                        veil->fontMetrics().horizontalAdvance(QStringLiteral("UNAVAILABLE")));
            }
            // Every badge shown reads its full text; the quantity pill is left out of this check.
            for (Pill* badge : card->findChildren<Pill*>()) {
                if (badge->objectName() != u"menuItemQty" && badge->isVisibleTo(card)) {
                    QCOMPARE(badge->shownText(), badge->text());
                }
            }
            // Room for a name of a dozen letters and a four-digit price beside the mark.
            auto* title = card->findChild<ElidedLabel*>(QStringLiteral("menuItemName"));
            // The name box holds at least "Paneer Tikka", twelve characters; longer names may be
            // shortened.
            QVERIFY2(title->width() >=
                         title->fontMetrics().horizontalAdvance(QStringLiteral("Paneer Tikka")),
                     qPrintable(name));
        }
        // Scrolls back to the top so the picture shows the first cards.
        grid->scrollToTop();
        QTest::qWait(20);
        if (picture) {
            QVERIFY(savePosScreenshot(shell, QStringLiteral("pos-shell-%1").arg(tag())));
        }
    }

    // The table panel beside the floor in the shell, from the edge where it first shows: every
    // control and figure of the panel, and the legend's words, lie whole inside the window, with
    // an occupied table's order of several lines open; names give way at a word.
    void tablePanelInShell_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<bool>("longNames");
        QTest::addColumn<bool>("picture");
        for (int width : {850, 900, 950, 1100, 1280}) {
            // 950 and 1100 are checked in light only and take no picture. The other widths each
            // give a light and a dark picture.
            const bool picture = width != 950 && width != 1100;
            QTest::addRow("%d-light", width) << width << ThemeMode::light << false << picture;
            if (picture) {
                QTest::addRow("%d-dark", width) << width << ThemeMode::dark << false << true;
            }
        }
        // Two more rows use 300-character names, at the narrowest width and a middle one.
        QTest::newRow("long-names-850-light") << 850 << ThemeMode::light << true << true;
        QTest::newRow("long-names-1100-dark") << 1100 << ThemeMode::dark << true << true;
    }
    void tablePanelInShell() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        QFETCH(bool, longNames);
        QFETCH(bool, picture);
        applyPosTheme(mode);
        // 300 characters of words, with mark-up that must show as typed.
        const QString longName =
            posLongName(QStringLiteral("<b>Chef's</b>"), QStringLiteral("Special Saffron Platter"));
        // With long names, the table number, its zone and one dish all use that text, with mark-up
        // that must stay literal.
        const QString number = longNames ? longName : QStringLiteral("T1");
        const QString dish =
            longNames ? longName
                      : QStringLiteral("Tandoori Mixed Grill Platter with Garlic Naan and Salad");

        ShellOverLocalDb f;
        // The table under inspection seats four in its zone. T2 to T4 seat two and have no zone.
        runTask(f.local.repository.createTable(QJsonObject{
            {"table_number", number}, {"capacity", 4}, {"zone", longNames ? longName : "Window"}}));
        for (const char* other : {"T2", "T3", "T4"}) {
            runTask(f.local.repository.createTable(
                QJsonObject{{"table_number", other}, {"capacity", 2}}));
        }
        // The table's order: a line with a variation and an add-on, a seven-digit amount and a
        // long name.
        const QJsonObject menu{
            {"categories",
             QJsonArray{QJsonObject{
                 {"name", "Mains"},
                 {"items",
                  QJsonArray{
                      QJsonObject{{"name", "Paneer Tikka"}, {"price", 220}},
                      QJsonObject{
                          {"name", "Chicken Biryani"},
                          {"price", 320},
                          {"variations", QJsonArray{QJsonObject{{"name", "Full"}, {"price", 480}}}},
                          {"addons", QJsonArray{QJsonObject{{"name", "Raita"}, {"price", 20}}}}},
                      QJsonObject{{"name", "Royal Feast Thali"}, {"price", 3000000}},
                      QJsonObject{{"name", dish}, {"price", 1450}}}}}}}};
        runTask(f.local.repository.importMenuItemsFromJson(
            QString::fromUtf8(QJsonDocument(menu).toJson())));
        // Every imported item becomes a line of three. The biryani, the only item with both a
        // variation and an add-on, takes Full and one Raita, so its unit price is 480 + 20 = 500.
        QList<CartItem> lines;
        for (const MenuItem& item : runTask(f.local.repository.getMenuItems(std::nullopt))) {
            CartItem line;
            line.menuItem = item;
            line.unitPrice = line.basePrice = item.price;
            line.quantity = 3;
            if (!item.variations.isEmpty() && !item.addons.isEmpty()) {
                const AddonItem& raita = item.addons.first();
                line.variationId = item.variations.first().id;
                line.variationName = item.variations.first().name;
                line.addons = {CartAddon{raita.id, raita.name, raita.price, 1}};
                line.basePrice = item.variations.first().price;
                line.unitPrice = line.basePrice + raita.price;
            }
            // The line id is derived from the item, its add-ons and its variation.
            line.lineId = buildLineId(item.id, line.addons, line.variationId);
            lines.append(line);
        }
        // Four lines: Paneer Tikka, Chicken Biryani, the thali and the long dish.
        QCOMPARE(lines.size(), 4);
        // A single dine-in order for the table, made before sign-in, so the order is already
        // stored when the floor opens.
        runTask(f.local.repository.createOrderFromCart(lines, QStringLiteral("Dine-in"), number));
        // The inspected table is expected first in getTables, and the next check makes sure of it.
        const RestaurantTable table = runTask(f.local.repository.getTables()).first();
        QCOMPARE(table.tableNumber, number);

        ProviderContainer& container = f.signIn();
        // The shell opens on the table floor page.
        offlineDesktopShellIndexProvider.set(container, ShellPage::tablePos);
        OfflineDesktopShell& shell = f.open(width);
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        // The window must keep the width asked for; otherwise the row would be checking another
        // width.
        QCOMPARE(shell.width(), width);
        const QString card = QStringLiteral("tableCard_%1").arg(table.id);
        QTRY_VERIFY(visibleChild(&shell, card));
        // Clicking the card opens the inspector, and its line count appears once the order is
        // shown.
        QTest::mouseClick(visibleChild(&shell, card), Qt::LeftButton);
        QTRY_VERIFY(visibleChild(&shell, QStringLiteral("inspectorLineCount")));
        QTest::qWait(100); // the panel's list settles its scroll bar

        QWidget* panel = visibleChild(&shell, QStringLiteral("inspectorPanel"));
        // The panel's whole rectangle must lie inside the shell.
        QVERIFY(liesWholeWithin(panel, &shell));
        QCOMPARE(visibleChild<QLabel>(&shell, QStringLiteral("inspectorLineCount"))->text(),
                 QStringLiteral("4 lines"));
        // Controls and texts drawn whole, at no less than the room their text needs.
        for (const char* name :
             {"inspectorCloseButton", "inspectorOrderButton", "inspectorQuickPayButton",
              "inspectorPrintBillButton", "inspectorTransferButton", "inspectorLineCount",
              "inspectorSubtitle", "refreshTablesButton"}) {
            QWidget* w = visibleChild(&shell, QString::fromLatin1(name));
            QVERIFY2(w && liesWholeWithin(w, &shell), name);
            // Each control must be at least as wide as its size hint, so nothing inside it is
            // squeezed.
            QVERIFY2(w->width() >= w->sizeHint().width(), name);
        }
        int legendWords = 0;
        for (QLabel* label : shell.findChildren<QLabel*>(QStringLiteral("legendLabel"))) {
            if (label->isVisibleTo(&shell)) {
                QVERIFY2(liesWholeWithin(label, &shell) &&
                             label->contentsRect().width() >=
                                 label->fontMetrics().horizontalAdvance(label->text()),
                         qPrintable(label->text()));
                ++legendWords;
            }
        }
        // Exactly three legend labels are visible, each wide enough for its text.
        QCOMPARE(legendWords, 3);
        // Figures whole; the zone, a name, gives way at a word.
        for (const char* name : {"inspectorSeatsPill", "inspectorStatusPill", "inspectorTotalPill",
                                 "inspectorZonePill"}) {
            auto* pill = visibleChild<Pill>(panel, QString::fromLatin1(name));
            QVERIFY2(pill && liesWholeWithin(pill, &shell), name);
            // Every pill except the zone must show its full text. The zone may be shortened, but
            // only at a word, as cutAtAWord checks.
            if (QByteArray(name) != "inspectorZonePill") {
                QCOMPARE(pill->shownText(), pill->text());
            } else {
                QVERIFY2(cutAtAWord(pill->shownText(), pill->text()),
                         qPrintable(pill->shownText()));
            }
        }
        auto* badge = visibleChild<FigureLabel>(panel, QStringLiteral("tableNumberBadge"));
        QVERIFY(badge && liesWholeWithin(badge, &shell));
        // The number badge is drawn whole for T1. A 300-character number may give way, but the
        // badge must still lie inside the shell.
        QVERIFY(longNames || shownWhole(badge));
        auto* title = visibleChild<ElidedLabel>(panel, QStringLiteral("inspectorTitle"));
        QVERIFY(liesWholeWithin(title, &shell));
        // The title may only be cut at a word, and its full text is "Table " followed by the
        // number.
        QVERIFY2(cutAtAWord(title->text(), title->fullText()), qPrintable(title->text()));
        QCOMPARE(title->fullText(), QStringLiteral("Table ") + number);
        // Every line's amount, drawn at the right of its row, inside the list and the window.
        auto* list = visibleChild<QListView>(panel, QStringLiteral("inspectorItems"));
        QVERIFY(list && liesWholeWithin(list->viewport(), &shell));
        // Each order line, scrolled into view, keeps its row inside the viewport. A failure names
        // that line's subtotal.
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            list->scrollTo(index);
            const QRect line = list->visualRect(index);
            QVERIFY2(line.left() >= 0 && line.right() < list->viewport()->width(),
                     qPrintable(index.data(OrderLinesModel::SubtotalRole).toString()));
        }
        // Scrolls back to the top for the picture.
        list->scrollToTop();
        QTest::qWait(20);
        if (picture) {
            QVERIFY(savePosScreenshot(shell, QStringLiteral("pos-table-panel-%1").arg(tag())));
        }
    }

    // Running totals of seven digits and the largest amount an order takes (eight) read whole
    // on their cards at every width of the shell from 850, with the panel closed and open: the
    // floor has fewer columns rather than a card too narrow for its total. A table named in 300
    // characters gives way in its badge.
    void floorTotalsStayWhole_data() { addThemeRows(); }
    void floorTotalsStayWhole() {
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const QString longName =
            posLongName(QStringLiteral("Chef's"), QStringLiteral("Special Saffron Terrace"));
        ShellOverLocalDb f;
        // Three occupied tables with one-item orders at 10000000, 8888888.5 and 9006510, one of
        // them named in 300 characters. T4 stays free.
        const QList<std::pair<QString, double>> occupied{{QStringLiteral("T1"), 10000000},
                                                         {longName, 8888888.5},
                                                         {QStringLiteral("T3"), 9006510}};
        for (const auto& [number, price] : occupied) {
            runTask(f.local.repository.createTable(
                QJsonObject{{"table_number", number}, {"capacity", 4}}));
        }
        runTask(
            f.local.repository.createTable(QJsonObject{{"table_number", "T4"}, {"capacity", 2}}));
        // Each table gets its own one-item menu, named "Feast " plus the table's number, so that
        // number can be read back from the item.
        for (const auto& [number, price] : occupied) {
            const QJsonObject menu{
                {"categories", QJsonArray{QJsonObject{
                                   {"name", "Mains"},
                                   {"items", QJsonArray{QJsonObject{{"name", "Feast " + number},
                                                                    {"price", price}}}}}}}};
            runTask(f.local.repository.importMenuItemsFromJson(
                QString::fromUtf8(QJsonDocument(menu).toJson())));
        }
        // mid(6) drops the six characters of "Feast " and gives back the table number, so "Feast
        // T3" becomes "T3". Each item becomes a one-line dine-in order at its own price.
        for (const MenuItem& item : runTask(f.local.repository.getMenuItems(std::nullopt))) {
            CartItem line;
            line.menuItem = item;
            line.unitPrice = line.basePrice = item.price;
            line.quantity = 1;
            line.lineId = buildLineId(item.id, {}, std::nullopt);
            runTask(f.local.repository.createOrderFromCart({line}, QStringLiteral("Dine-in"),
                                                           item.name.mid(6)));
        }
        ProviderContainer& container = f.signIn();
        offlineDesktopShellIndexProvider.set(container, ShellPage::tablePos);
        OfflineDesktopShell& shell = f.open(850);
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        // Three total pills, one for each occupied table; T4 has none.
        QTRY_COMPARE(shell.findChildren<Pill*>(QStringLiteral("tableCardTotal")).size(), 3);

        // Each total whole inside its card, and the card inside the floor's width.
        const auto totalsAt = [&shell](int width) {
            // The lambda returns the totals sorted and joined. At the first failure it returns a
            // sentence naming the total, the width, the shown text and the card's width instead,
            // so the QCOMPARE message says what broke.
            shell.resize(width, 800);
            // Laid out, not painted: the geometry is what counts, and it is quick. A scroll bar
            // that comes or goes asks for another pass.
            for (int pass = 0; pass < 3; ++pass) {
                QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            }
            QStringList totals;
            auto* floor = visibleChild<QScrollArea>(&shell, QStringLiteral("tableFloor"));
            for (Pill* pill : shell.findChildren<Pill*>(QStringLiteral("tableCardTotal"))) {
                QWidget* card = pill->parentWidget();
                const QRect inCard(pill->mapTo(card, QPoint()), pill->size());
                // The card's left edge in the floor's viewport: the card must start at 0 or later
                // and end within the viewport's width.
                const int left = card->mapTo(floor->viewport(), QPoint()).x();
                if (pill->shownText() != pill->text() || !card->rect().contains(inCard) ||
                    left < 0 || left + card->width() > floor->viewport()->width()) {
                    return QStringLiteral("%1 at %2: %3 in a card %4 wide")
                        .arg(pill->text())
                        .arg(width)
                        .arg(pill->shownText())
                        .arg(card->width());
                }
                totals << pill->text();
            }
            totals.sort();
            return totals.join(u' ');
        };
        // Totals are in whole rupees, so 8888888.5 rounds to ₹8888889. The order is that of sorted
        // text: '1' before '8' before '9'.
        const QString whole = QStringLiteral("₹10000000 ₹8888889 ₹9006510");
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        for (const bool panel : {false, true}) {
            // Every width from 850 to 1600, one pixel at a time, first with the panel closed and
            // then with it open.
            for (int width = 850; width <= 1600; ++width) {
                QCOMPARE(totalsAt(width), whole);
            }
            // Pictures are taken at 850 and 1280 only; the wait lets the shell paint before each
            // capture.
            for (const int width : {850, 1280}) {
                QCOMPARE(totalsAt(width), whole);
                QTest::qWait(50);
                QVERIFY(savePosScreenshot(shell, QStringLiteral("pos-floor-totals-%1-%2-%3")
                                                     .arg(panel ? "panel" : "floor")
                                                     .arg(width)
                                                     .arg(tag)));
            }
            // After the closed-panel pass, a click on the first table opens the panel for the
            // second pass.
            if (!panel) {
                const RestaurantTable first = runTask(f.local.repository.getTables()).first();
                QTest::mouseClick(
                    visibleChild(&shell, QStringLiteral("tableCard_%1").arg(first.id)),
                    Qt::LeftButton);
                QTRY_VERIFY(visibleChild(&shell, QStringLiteral("inspectorPanel")));
            }
        }
    }

    void tablePage_data() {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide-light") << ThemeMode::light << QSize(1280, 800);
        QTest::newRow("wide-dark") << ThemeMode::dark << QSize(1280, 800);
        QTest::newRow("narrow-light") << ThemeMode::light << QSize(800, 600);
        QTest::newRow("narrow-dark") << ThemeMode::dark << QSize(800, 600);
    }
    void tablePage() {
        QFETCH(ThemeMode, mode);
        QFETCH(QSize, size);
        applyPosTheme(mode);
        PosCatalogue catalogue;
        ProviderContainer container(catalogue.overrides());
        // Table 2's order is among the loaded orders, so the panel lists its lines.
        OrderHistoryState history;
        history.orders = {tableTwoOrder(catalogue)};
        container.read(orderHistoryProvider)->setState(history);
        QWidget window;
        window.setProperty("page", true);
        window.setAttribute(Qt::WA_StyledBackground);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new TableSelectionView(container, false, &window);
        layout->addWidget(view);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Waits for table 2's card before acting on it.
        QTRY_VERIFY(window.findChild<QWidget*>(QStringLiteral("tableCard_2")));
        // In inspector mode the panel inspects the second table and its order; otherwise the first
        // table is selected.
        if (view->inspectorMode()) {
            // runTask waits for the inspection to finish.
            runTask(view->inspector()->inspectTable(catalogue.tables.at(1)));
        } else {
            selectedTableProvider.set(container, catalogue.tables.at(0));
        }
        // The inspector's item list settles its scroll bar a few frames after it is built.
        QTest::qWait(500);
        QVERIFY(savePosScreenshot(window, QStringLiteral("pos-tables-%1").arg(tag())));
    }

    // The long-press actions of an occupied table, and the cart in its sheet on a narrow window.
    void sheets_data() { addThemeRows(); }
    void sheets() {
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        PosCatalogue catalogue(_images.path());
        ProviderContainer container(catalogue.overrides());
        QWidget window;
        window.setProperty("page", true);
        window.setAttribute(Qt::WA_StyledBackground);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* tables = new TableSelectionView(container, false, &window);
        layout->addWidget(tables);
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.findChild<QWidget*>(QStringLiteral("tableCard_2")));
        // A right click on table 2's card opens its actions; the transfer row shows they are up.
        QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("tableCard_2")),
                          Qt::RightButton);
        QTRY_VERIFY(window.findChild<QWidget*>(QStringLiteral("actionRow_transfer")));
        QTest::qWait(50);
        QVERIFY(savePosScreenshot(window, QStringLiteral("pos-table-actions-%1").arg(tag())));

        // Deleting the table view frees the layout for the menu grid.
        delete tables;
        selectedTableProvider.set(container, catalogue.tables.at(0));
        const auto cart = container.read(cartProvider);
        // The cart gets the first item, the fourth in its second variation and the sixth with an
        // add-on.
        cart->addToCart(catalogue.menu.at(0));
        cart->addToCart(catalogue.menu.at(3), catalogue.menu.at(3).variations.at(1));
        cart->addToCart(catalogue.menu.at(5), std::nullopt,
                        {CartAddon{61, QStringLiteral("Extra Mango"), 20, 1}});
        layout->addWidget(new MenuGridView(container, &window));
        // At a width of 800 no side cart is shown, so the cart is reached through the view-order
        // button.
        window.resize(800, 600);
        QTRY_VERIFY(window.findChild<QPushButton*>(QStringLiteral("viewOrderButton")) &&
                    window.findChild<QPushButton*>(QStringLiteral("viewOrderButton"))->isVisible());
        // Opens the cart in its sheet.
        window.findChild<QPushButton*>(QStringLiteral("viewOrderButton"))->click();
        QTest::qWait(200); // the lines are rebuilt once the first quote is in
        QVERIFY(savePosScreenshot(window, QStringLiteral("pos-cart-sheet-%1").arg(tag())));
    }
};

// The generated moc file follows because TestPosScreens, a Q_OBJECT class, is declared in this
// source file.
VANDRELL_TEST_MAIN(TestPosScreens)
#include "tst_pos_screens.moc"
