// Renders the point-of-sale pages, light and dark, to PNG files in the build tree
// (tests/screenshots/) so that a person can look at what the operator sees.
#include "pos_catalogue_fixture.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "features/pos/controllers/table_inspector_controller.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/order_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/views/menu_grid_view.h"
#include "features/pos/views/table_selection_view.h"

namespace {

// Table 2's order: a kitchen-sent first round (locked) and an open second round.
OrderData tableTwoOrder(const PosCatalogue& catalogue) {
    OrderData order;
    order.id = 42;
    order.isOffline = true;
    order.tableNumber = QStringLiteral("2");
    order.status = QStringLiteral("Preparing");
    order.createdAt = QDateTime::currentDateTime();
    OrderItemData tikka;
    tikka.id = 1;
    tikka.menuItemId = 1;
    tikka.menuItem = catalogue.menu.at(0);
    tikka.name = tikka.menuItem->name;
    tikka.quantity = 2;
    tikka.price = 220;
    tikka.lineSubtotal = 440;
    tikka.sourceOrderItemId = 1;
    tikka.isLocked = true;
    OrderItemData biryani;
    biryani.id = 2;
    biryani.menuItemId = 4;
    biryani.menuItem = catalogue.menu.at(3);
    biryani.name = biryani.menuItem->name;
    biryani.variationName = QStringLiteral("Full");
    biryani.menuItemVariationId = 52;
    biryani.quantity = 1;
    biryani.price = 500;
    biryani.lineSubtotal = 500;
    biryani.addons = {QJsonObject{{QStringLiteral("name"), QStringLiteral("Raita")},
                                  {QStringLiteral("price"), 20},
                                  {QStringLiteral("quantity"), 1}}};
    biryani.round = 2;
    biryani.sourceOrderItemId = 2;
    order.items = {tikka, biryani};
    return order;
}

} // namespace

class TestPosScreens : public QObject {
    Q_OBJECT

    QTemporaryDir _images;

    static QString tag() { return QString::fromLatin1(QTest::currentDataTag()); }

private Q_SLOTS:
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
        PosCatalogue catalogue(_images.path());
        ProviderContainer container(catalogue.overrides());
        RestaurantTable table = catalogue.tables.at(editing ? 1 : 0);
        table.zone = QStringLiteral("Main Hall");
        selectedTableProvider.set(container, table);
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
            cart->loadOrderIntoCart(order, {lassi});
        } else {
            cart->addToCart(catalogue.menu.at(0));
            cart->addToCart(catalogue.menu.at(0));
            cart->addToCart(catalogue.menu.at(3), catalogue.menu.at(3).variations.at(1));
            cart->addToCart(catalogue.menu.at(5), std::nullopt,
                            {CartAddon{61, QStringLiteral("Extra Mango"), 20, 1}});
        }
        QWidget window;
        window.setProperty("page", true);
        window.setAttribute(Qt::WA_StyledBackground);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new MenuGridView(container, &window));
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        // As a re-pricing for the table's zone leaves them (the first sync found nothing).
        cartZoneAdjustmentAmountProvider.set(container, 24.0);
        cartZoneAdjustmentPercentProvider.set(container, 8.0);
        QTest::qWait(50);
        QVERIFY(savePosScreenshot(window, QStringLiteral("pos-menu-%1").arg(tag())));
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
        QTRY_VERIFY(window.findChild<QWidget*>(QStringLiteral("tableCard_2")));
        if (view->inspectorMode()) {
            runTask(view->inspector()->inspectTable(catalogue.tables.at(1)));
        } else {
            selectedTableProvider.set(container, catalogue.tables.at(0));
        }
        // The inspector's item list settles its scroll bar a few frames after it is built.
        QTest::qWait(500);
        QVERIFY(savePosScreenshot(window, QStringLiteral("pos-tables-%1").arg(tag())));
    }

    // The long-press actions of an occupied table, and the cart in its sheet on a narrow window.
    void sheets_data() {
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("light") << ThemeMode::light;
        QTest::newRow("dark") << ThemeMode::dark;
    }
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
        QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("tableCard_2")),
                          Qt::RightButton);
        QTRY_VERIFY(window.findChild<QWidget*>(QStringLiteral("actionRow_transfer")));
        QTest::qWait(50);
        QVERIFY(savePosScreenshot(window, QStringLiteral("pos-table-actions-%1").arg(tag())));

        delete tables;
        selectedTableProvider.set(container, catalogue.tables.at(0));
        const auto cart = container.read(cartProvider);
        cart->addToCart(catalogue.menu.at(0));
        cart->addToCart(catalogue.menu.at(3), catalogue.menu.at(3).variations.at(1));
        cart->addToCart(catalogue.menu.at(5), std::nullopt,
                        {CartAddon{61, QStringLiteral("Extra Mango"), 20, 1}});
        layout->addWidget(new MenuGridView(container, &window));
        window.resize(800, 600);
        QTRY_VERIFY(window.findChild<QPushButton*>(QStringLiteral("viewOrderButton")) &&
                    window.findChild<QPushButton*>(QStringLiteral("viewOrderButton"))->isVisible());
        window.findChild<QPushButton*>(QStringLiteral("viewOrderButton"))->click();
        QTest::qWait(200); // the lines are rebuilt once the first quote is in
        QVERIFY(savePosScreenshot(window, QStringLiteral("pos-cart-sheet-%1").arg(tag())));
    }
};

VANDRELL_TEST_MAIN(TestPosScreens)
#include "tst_pos_screens.moc"
