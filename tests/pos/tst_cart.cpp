/*
 * Tests the cart provider: how line ids are built, how lines merge and clamp, how a loaded order's
 * lines are locked and given rounds, and how re-pricing against the menu sets the zone adjustment
 * figures. Each test gets a new ProviderContainer from init() and reads the CartNotifier out of
 * it, so state held in providers, such as the edited order or the zone amount and percent, starts
 * fresh in every test. The helpers in the anonymous namespace build menu items, add-ons and order
 * lines with predictable names and prices, so the expected ids, display names and totals can be
 * written out literally.
 */
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QJsonDocument>

namespace {

// The name is always "Item <id>", which the displayName checks rely on, and hasVariations is true
// only when at least one variation is passed.
MenuItem menuItem(qint64 id, double price, QList<MenuItemVariation> variations = {},
                  QList<AddonItem> addons = {}) {
    MenuItem item;
    item.id = id;
    item.name = QStringLiteral("Item %1").arg(id);
    item.price = price;
    item.variations = std::move(variations);
    item.addons = std::move(addons);
    item.hasVariations = !item.variations.isEmpty();
    return item;
}

// The id may be left empty, so the variation-name fallback in the line id and in re-pricing can be
// tested.
MenuItemVariation variation(std::optional<qint64> id, const char* name, double price) {
    return MenuItemVariation{id, QString::fromUtf8(name), price, true, 0};
}

// priceOverride is empty unless given; the zone test passes 5.5 against a price of 99 and expects
// the cart to use 5.5.
AddonItem addonItem(qint64 id, double price, std::optional<double> priceOverride = std::nullopt) {
    return AddonItem{
        id, QStringLiteral("Addon %1").arg(id), price, true, priceOverride, 0, 5, false, 0};
}

// The fields are id, name, price and quantity, in the order the CartAddon comparison in
// loadingAnOrder uses.
CartAddon addon(qint64 id, double price, int quantity) {
    return CartAddon{id, QStringLiteral("Addon %1").arg(id), price, quantity};
}

// sourceOrderItemId is set to the line's own id, so a loaded line gets the id "order-item-<id>".
// lineSubtotal is price times quantity, so orderLine(101, 1, 1, 2, 50) gives 100.
OrderItemData orderLine(qint64 id, qint64 menuItemId, int round, int quantity, double price) {
    OrderItemData line;
    line.id = id;
    line.menuItemId = menuItemId;
    line.menuItem = menuItem(menuItemId, price);
    line.name = line.menuItem->name;
    line.quantity = quantity;
    line.price = price;
    line.lineSubtotal = price * quantity;
    line.round = round;
    line.sourceOrderItemId = id;
    return line;
}

// Every order gets id 50 and the current time, so only the status and lines differ between tests.
OrderData orderWith(const char* status, QList<OrderItemData> lines) {
    OrderData order;
    order.id = 50;
    order.status = QString::fromUtf8(status);
    order.createdAt = QDateTime::currentDateTime();
    order.items = std::move(lines);
    return order;
}

// Returns a pointer into the list it was given, or nullptr when no line has that id. The pointer
// is only good while that list is unchanged, so each check calls it again after a cart change.
const CartItem* findLine(const QList<CartItem>& lines, const QString& id) {
    for (const CartItem& line : lines) {
        if (line.lineId == id) {
            return &line;
        }
    }
    return nullptr;
}

} // namespace

// init() and cleanup() run around every test slot, so no test sees another test's cart lines or
// provider values.
class TestCart : public QObject {
    Q_OBJECT

    std::unique_ptr<ProviderContainer> _container;
    // Read from _container in init(). cleanup() releases it before the container.
    std::shared_ptr<CartNotifier> _cart;

    // Returns a reference to the current state. Callers index it again after each cart call
    // instead of keeping old elements.
    const QList<CartItem>& lines() const { return _cart->state(); }

    // A pending order with round-1 line 101 (item 1) and round-2 line 102 (item 2), loaded
    // for editing.
    OrderData loadPendingOrder() {
        // Round-1 line: quantity 2 at 50. Round-2 line: quantity 1 at 80. The edited order is set
        // before the load, and later additions then get the next draft round. Without an edited
        // order they get none, as draftRoundWithoutAnEditedOrder shows.
        const OrderData order =
            orderWith("pending", {orderLine(101, 1, 1, 2, 50), orderLine(102, 2, 2, 1, 80)});
        editingOrderProvider.set(*_container, order);
        _cart->loadOrderIntoCart(order);
        return order;
    }

private Q_SLOTS:
    // A fresh container per test keeps values such as cartZoneAdjustmentAmountProvider from
    // leaking between tests.
    void init() {
        _container = std::make_unique<ProviderContainer>();
        _cart = _container->read(cartProvider);
    }
    void cleanup() {
        _cart.reset();
        _container.reset();
    }

    // Expected ids take the form item_variation_addons. The variation part is the variation id,
    // "name:<name>" when there is only a name, or "base". Add-ons are written as "id:quantity",
    // joined by "|" in text order. When none are left, the part is "no-addon".
    void lineIds_data() {
        QTest::addColumn<qint64>("item");
        QTest::addColumn<QList<CartAddon>>("addons");
        QTest::addColumn<std::optional<qint64>>("variationId");
        QTest::addColumn<std::optional<QString>>("variationName");
        QTest::addColumn<QString>("expected");
        const std::optional<qint64> none;
        const std::optional<QString> noName;
        QTest::newRow("plain") << qint64(12) << QList<CartAddon>{} << none << noName
                               << "12_base_no-addon";
        // Text order places "10:2" before "2:1", even though 2 is the smaller number.
        QTest::newRow("add-ons in text order")
            << qint64(12) << QList<CartAddon>{addon(2, 5, 1), addon(10, 5, 2)}
            << std::optional<qint64>(3) << noName << "12_3_10:2|2:1";
        // Both add-ons are dropped, so the id is the same as for a plain item.
        QTest::newRow("zero and negative quantities left out")
            << qint64(12) << QList<CartAddon>{addon(2, 5, 0), addon(4, 5, -1)} << none << noName
            << "12_base_no-addon";
        QTest::newRow("variation without id keeps its name")
            << qint64(12) << QList<CartAddon>{} << none << std::optional<QString>("Large")
            << "12_name:Large_no-addon";
        QTest::newRow("id wins over name")
            << qint64(12) << QList<CartAddon>{} << std::optional<qint64>(3)
            << std::optional<QString>("Large") << "12_3_no-addon";
        // Large negative ids must come through whole, with the minus sign kept, in the item part
        // and in the add-on part.
        QTest::newRow("negative ids")
            << qint64(-1700000000123456) << QList<CartAddon>{addon(-5, 1, 1)} << none << noName
            << "-1700000000123456_base_-5:1";
    }
    void lineIds() {
        QFETCH(qint64, item);
        QFETCH(QList<CartAddon>, addons);
        QFETCH(std::optional<qint64>, variationId);
        QFETCH(std::optional<QString>, variationName);
        QTEST(buildLineId(item, addons, variationId, variationName), "expected");
        // Order lines use a fixed prefix and not their content, so two order lines with the same
        // content still get different ids.
        QCOMPARE(buildExistingOrderLineId(77), QStringLiteral("order-item-77"));
    }

    // The three calls differ only in add-on order and in a zero-quantity add-on, so all three
    // produce the id "12_3_10:2|2:1" and merge into one line of quantity 3.
    void addingMergesSameContent() {
        const MenuItem item = menuItem(12, 100, {variation(3, "Half", 60)});
        _cart->addToCart(item, item.variations[0], {addon(2, 5, 1), addon(10, 7.5, 2)});
        _cart->addToCart(item, item.variations[0], {addon(10, 7.5, 2), addon(2, 5, 1)});
        _cart->addToCart(item, item.variations[0],
                         {addon(10, 7.5, 2), addon(2, 5, 1), addon(4, 9, 0)});
        QCOMPARE(lines().size(), 1);
        const CartItem& line = lines()[0];
        QCOMPARE(line.lineId, QStringLiteral("12_3_10:2|2:1"));
        QCOMPARE(line.quantity, 3);
        // basePrice holds the variation price alone, and unitPrice adds the add-ons on top of it.
        QCOMPARE(line.basePrice, 60.0);
        QCOMPARE(line.unitPrice, 80.0); // 60 + 5 + 2 x 7.5
        // Add-on 4, with quantity 0, is not stored on the line.
        QCOMPARE(line.addons.size(), 2);
        QCOMPARE(line.displayName(), QStringLiteral("Item 12 (Half)"));
        QVERIFY(!line.sourceRound && !line.sourceOrderItemId && !line.isLocked);

        // Without a variation or add-ons the id is "12_base_no-addon", so this becomes a second
        // line priced at the item's 100.
        _cart->addToCart(item);
        QCOMPARE(lines().size(), 2);
        QCOMPARE(lines()[1].unitPrice, 100.0);
        QCOMPARE(lines()[1].displayName(), QStringLiteral("Item 12"));
        // totalQtyForItem sums across all lines of the item: 3 + 1 = 4. An item with no lines
        // gives 0.
        QCOMPARE(_cart->totalQtyForItem(12), 4);
        QCOMPARE(_cart->totalQtyForItem(99), 0);
    }

    // With no ids, the variations are keyed by name, so Small and Large stay separate lines, while
    // the second Large merges into the first.
    void variationsWithoutIdStayApart() {
        const MenuItem item = menuItem(
            5, 100, {variation(std::nullopt, "Small", 80), variation(std::nullopt, "Large", 140)});
        _cart->addToCart(item, item.variations[0]);
        _cart->addToCart(item, item.variations[1]);
        _cart->addToCart(item, item.variations[1]);
        QCOMPARE(lines().size(), 2);
        QCOMPARE(lines()[0].unitPrice, 80.0);
        QCOMPARE(lines()[0].variationName, std::optional<QString>("Small"));
        QVERIFY(!lines()[0].variationId);
        QCOMPARE(lines()[1].quantity, 2);
        QCOMPARE(lines()[1].unitPrice, 140.0);

        // Each keeps its own price through a re-pricing.
        MenuItem fresh = menuItem(
            5, 110, {variation(std::nullopt, "Small", 88), variation(std::nullopt, "Large", 154)});
        // Re-pricing has to match each line to its variation by name, giving 88 and 154, not the
        // item's new 110.
        _cart->syncPricesWithMenu({fresh});
        QCOMPARE(lines()[0].unitPrice, 88.0);
        QCOMPARE(lines()[1].unitPrice, 154.0);
    }

    // The quantity is capped at 99, and a result at or below zero removes the line.
    void quantityClamps_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("expected"); // 0: the line is gone
        QTest::newRow("+5 from 97") << 97 << 5 << 99;
        QTest::newRow("-200") << 3 << -200 << 0;
        QTest::newRow("-1 from 1") << 1 << -1 << 0;
        QTest::newRow("zero change") << 4 << 0 << 4;
        // Adding int's maximum to 1 must still end at the 99 cap.
        QTest::newRow("huge raise") << 1 << std::numeric_limits<int>::max() << 99;
    }
    // Each add of the same item merges, so the loop builds a line of quantity `start`. Item 2 is
    // added afterwards to check that the change touches only its own line.
    void quantityClamps() {
        QFETCH(int, start);
        QFETCH(int, change);
        QFETCH(int, expected);
        const MenuItem item = menuItem(1, 10);
        for (int i = 0; i < start; ++i) {
            _cart->addToCart(item);
        }
        _cart->addToCart(menuItem(2, 20));
        _cart->updateQuantity(QStringLiteral("1_base_no-addon"), change);
        const CartItem* line = findLine(lines(), QStringLiteral("1_base_no-addon"));
        QCOMPARE(line ? line->quantity : 0, expected);
        QCOMPARE(lines().last().menuItem.id, qint64(2)); // other lines untouched
        _cart->updateQuantity(QStringLiteral("unknown"), 3);
        QCOMPARE(lines().size(), expected ? 2 : 1);
    }

    void roundsAndLocksWhileEditing() {
        const OrderData order = loadPendingOrder();
        // The next draft round is the highest round in the order plus one: max(1, 2) + 1 = 3.
        QCOMPARE(nextDraftRoundForOrder(order), 3);
        QCOMPARE(lines().size(), 2);
        const QString round1 = buildExistingOrderLineId(101);
        const QString round2 = buildExistingOrderLineId(102);
        // For a pending order the round-1 line is locked and the round-2 line is not.
        QVERIFY(findLine(lines(), round1)->isLocked);
        QVERIFY(!findLine(lines(), round2)->isLocked);
        QCOMPARE(findLine(lines(), round2)->sourceRound, std::optional<int>(2));

        // Locked lines ignore changes and removal.
        _cart->updateQuantity(round1, -1);
        _cart->updateQuantity(round1, 1);
        _cart->removeItem(round1);
        // The round-1 line still shows its loaded quantity of 2 after the raise, the lowering and
        // the removal.
        QCOMPARE(findLine(lines(), round1)->quantity, 2);

        // More of an editable order line becomes a new line in the next round.
        _cart->updateQuantity(round2, 1);
        QCOMPARE(findLine(lines(), round2)->quantity, 1);
        QCOMPARE(lines().size(), 3);
        const CartItem added = lines().last();
        QCOMPARE(added.lineId, QStringLiteral("2_base_no-addon"));
        QVERIFY(!added.sourceOrderItemId);
        QCOMPARE(added.sourceRound, std::optional<int>(3));
        QCOMPARE(added.quantity, 1);
        QCOMPARE(added.unitPrice, 80.0);
        // The second raise merges into that new line, so there are still three lines and the new
        // one reaches quantity 2.
        _cart->updateQuantity(round2, 1);
        QCOMPARE(lines().size(), 3);
        QCOMPARE(lines().last().quantity, 2);

        // Lowering the order line itself works.
        _cart->updateQuantity(round2, -1);
        QVERIFY(!findLine(lines(), round2));

        // Additions in separate calls share the draft round.
        _cart->addToCart(menuItem(7, 30));
        _cart->addToCart(menuItem(8, 40));
        QCOMPARE(lines().last().sourceRound, std::optional<int>(3));
        QCOMPARE(findLine(lines(), QStringLiteral("7_base_no-addon"))->sourceRound,
                 std::optional<int>(3));
    }

    // With no edited order in its provider, new lines have no sourceRound.
    void draftRoundWithoutAnEditedOrder() {
        _cart->addToCart(menuItem(1, 10));
        QVERIFY(!lines()[0].sourceRound);
    }

    // Status is trimmed and compared without regard to case. Pending and preparing lock only the
    // round-1 line, served, completed and cancelled lock both, and an unknown status locks
    // neither.
    void lockRules_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("round1Locked");
        QTest::addColumn<bool>("round2Locked");
        QTest::newRow("pending") << "pending" << true << false;
        QTest::newRow("Preparing with spaces") << "  Preparing " << true << false;
        QTest::newRow("served") << "Served" << true << true;
        QTest::newRow("completed") << "completed" << true << true;
        QTest::newRow("cancelled") << "CANCELLED" << true << true;
        QTest::newRow("unknown status") << "on_hold" << false << false;
    }
    void lockRules() {
        QFETCH(QString, status);
        const OrderData order = orderWith(status.toUtf8().constData(),
                                          {orderLine(1, 1, 1, 1, 10), orderLine(2, 2, 2, 1, 10)});
        QTEST(isOrderItemLockedForEdit(order, order.items[0]), "round1Locked");
        QTEST(isOrderItemLockedForEdit(order, order.items[1]), "round2Locked");
        // Loading must give the same lock flags that isOrderItemLockedForEdit reports.
        _cart->loadOrderIntoCart(order);
        QTEST(lines()[0].isLocked, "round1Locked");
        QTEST(lines()[1].isLocked, "round2Locked");
    }

    // Round-0 lines are not locked even while the order is pending. An order with no lines starts
    // drafting at round 1.
    void roundZeroOrderLocksNothing() {
        const OrderData order =
            orderWith("pending", {orderLine(1, 1, 0, 1, 10), orderLine(2, 2, 0, 1, 10)});
        QVERIFY(!isOrderItemLockedForEdit(order, order.items[0]));
        QCOMPARE(nextDraftRoundForOrder(orderWith("pending", {})), 1);
    }

    void loadingAnOrder() {
        OrderItemData locked = orderLine(1, 1, 1, 1, 10);
        locked.isLocked = true; // its own flag wins over an unknown status
        // Its lineId is a content id, but the expected result is still "order-item-2", so it
        // cannot merge with a new line of the same content.
        OrderItemData ownLineId = orderLine(2, 2, 1, 2, 25);
        ownLineId.sourceOrderItemId = std::nullopt;
        ownLineId.lineId = QStringLiteral("2_base_no-addon");
        OrderItemData builtLineId = orderLine(3, 3, 1, 1, 40);
        builtLineId.sourceOrderItemId = std::nullopt;
        builtLineId.id = 0; // nothing names it: its id is made from what it holds
        builtLineId.menuItemVariationId = 6;
        builtLineId.variationName = QStringLiteral("Large");
        // Entries as other writers left them: missing fields must not stop the load.
        builtLineId.addons = {QJsonDocument::fromJson(R"({"id":9,"name":"Cheese","price":15,)"
                                                      R"("quantity_per_unit":2})")
                                  .object(),
                              QJsonDocument::fromJson(R"({"id":"4"})").object()};
        // Without a menu record this line does not appear in the cart, as the count of 4 below
        // shows.
        OrderItemData noRecord = orderLine(4, 4, 1, 1, 10);
        noRecord.menuItem = std::nullopt;
        const OrderData order = orderWith("on_hold", {locked, ownLineId, builtLineId, noRecord});

        // Set before the load; the last check expects the load to clear it.
        cartZoneAdjustmentAmountProvider.set(*_container, 5.0);
        // Marked locked and without a round, this pending new line is carried into the loaded
        // cart. Its copy with sourceOrderItemId 77 is not carried; only one carried line is
        // expected.
        CartItem preselectedNew;
        preselectedNew.lineId = QStringLiteral("9_base_no-addon");
        preselectedNew.menuItem = menuItem(9, 12);
        preselectedNew.unitPrice = preselectedNew.basePrice = 12;
        preselectedNew.quantity = 2;
        preselectedNew.isLocked = true;
        preselectedNew.addons = {addon(3, 1, 1)};
        CartItem preselectedLinked = preselectedNew;
        preselectedLinked.sourceOrderItemId = 77;

        _cart->addToCart(menuItem(99, 1)); // replaced by the load
        _cart->loadOrderIntoCart(order, {preselectedNew, preselectedLinked});

        // Three order lines, since the one without a menu record is left out, plus the one carried
        // new line.
        QCOMPARE(lines().size(), 4);
        QCOMPARE(lines()[0].lineId, QStringLiteral("order-item-1"));
        QVERIFY(lines()[0].isLocked);
        // Stored without its source line, it is still the order's line, apart from any New one.
        QCOMPARE(lines()[1].lineId, QStringLiteral("order-item-2"));
        QVERIFY(!lines()[1].sourceOrderItemId);
        QVERIFY(lines()[1].fromOrder && !lines()[1].isNew());
        QCOMPARE(lines()[1].quantity, 2);
        QCOMPARE(lines()[1].unitPrice, 25.0);
        QCOMPARE(lines()[1].basePrice, 25.0);
        const CartItem& built = lines()[2];
        // With id 0 and no source line, the id is built from content: item 3, variation 6, and
        // add-ons "4:1|9:2" in text order.
        QCOMPARE(built.lineId, QStringLiteral("3_6_4:1|9:2"));
        QCOMPARE(built.addons[0], (CartAddon{9, QStringLiteral("Cheese"), 15, 2}));
        // The text id "4" is read as 4, with no name, price 0 and a default quantity of 1.
        QCOMPARE(built.addons[1], (CartAddon{4, QString(), 0, 1}));
        QCOMPARE(built.variationName, std::optional<QString>("Large"));
        QCOMPARE(built.sourceRound, std::optional<int>(1));
        // It keeps its order round of 1, and the unknown status leaves it unlocked.
        QVERIFY(!built.isLocked);
        const CartItem& carried = lines()[3];
        QCOMPARE(carried.lineId, preselectedNew.lineId);
        // The carried line joins the next draft round, 1 + 1 = 2, and comes out unlocked even
        // though it was passed in locked.
        QCOMPARE(carried.sourceRound, std::optional<int>(2));
        QVERIFY(!carried.isLocked);
        QCOMPARE(carried.quantity, 2);
        QCOMPARE(carried.addons, preselectedNew.addons);
        QVERIFY(!_container->read(cartZoneAdjustmentAmountProvider));
    }

    void priceSyncWithZoneAdjustment() {
        const MenuItem tea = menuItem(1, 50, {variation(3, "Large", 60)}, {addonItem(9, 5)});
        // Variation 60 plus 2 x 5 = 70, plus item 2 at 30, gives a cart value of 100.
        _cart->addToCart(tea, tea.variations[0], {addon(9, 5, 2)}); // 70
        _cart->addToCart(menuItem(2, 30));                          // 30
        QCOMPARE(cartValue(lines()), 100.0);

        // Differences below 0.001 change nothing and clear an earlier adjustment.
        cartZoneAdjustmentAmountProvider.set(*_container, 3.0);
        cartZoneAdjustmentPercentProvider.set(*_container, 3.0);
        MenuItem teaSame = tea;
        // Both new prices differ by less than 0.001, so the stored price stays at exactly 50.
        teaSame.price = 50.0004;
        _cart->syncPricesWithMenu({teaSame, menuItem(2, 30.0009)});
        QCOMPARE(lines()[0].menuItem.price, 50.0);
        QVERIFY(!_container->read(cartZoneAdjustmentAmountProvider));
        QVERIFY(!_container->read(cartZoneAdjustmentPercentProvider));

        // A 10 % zone: variation 66, add-on override 5.5 x 2, other item 33.
        const MenuItem teaZone =
            menuItem(1, 55, {variation(3, "Large", 66)}, {addonItem(9, 99, 5.5)});
        _cart->syncPricesWithMenu({menuItem(1, 1), teaZone, menuItem(2, 33)}); // later id wins
        QCOMPARE(lines()[0].basePrice, 66.0);
        QCOMPARE(lines()[0].addons[0].price, 5.5);
        // 66 + 2 x 5.5 = 77. With item 2 at 33 the cart goes from 100 to 110, an amount of 10, and
        // 10 of 100 is 10 percent.
        QCOMPARE(lines()[0].unitPrice, 77.0);
        QCOMPARE(lines()[0].menuItem.price, 55.0);
        // Re-pricing leaves the line id as it was.
        QCOMPARE(lines()[0].lineId, QStringLiteral("1_3_9:2"));
        QCOMPARE(lines()[1].unitPrice, 33.0);
        QCOMPARE(*_container->read(cartZoneAdjustmentAmountProvider), 10.0);
        QCOMPARE(*_container->read(cartZoneAdjustmentPercentProvider), 10.0);

        // Adding lines leaves the adjustment as it is; an empty menu clears it.
        _cart->addToCart(menuItem(3, 5));
        QVERIFY(_container->read(cartZoneAdjustmentAmountProvider));
        _cart->syncPricesWithMenu({});
        QVERIFY(!_container->read(cartZoneAdjustmentAmountProvider));
    }

    // After a re-pricing, a sync of the added lines re-prices the lines that came in since, and
    // only those: none after a step of a quantity, the new line after a dish, all of them after
    // the cart was replaced. One with nothing to re-price leaves the zone figures as they are.
    void priceSyncOfTheAddedLines() {
        _cart->addToCart(menuItem(1, 20));
        _cart->addToCart(menuItem(2, 30));
        // Syncing all lines at unchanged prices sets the baseline for the added-line syncs below.
        _cart->syncAllPricesWithMenu(MenuById({menuItem(1, 20), menuItem(2, 30)}));
        const MenuById dearer({menuItem(1, 25), menuItem(2, 35), menuItem(3, 45)});
        const auto prices = [this] {
            QList<double> shown;
            for (const CartItem& line : lines()) {
                shown << line.unitPrice;
            }
            return shown;
        };

        // A quantity step adds no line, so the sync re-prices nothing and no amount is set.
        _cart->updateQuantity(QStringLiteral("1_base_no-addon"), 1);
        _cart->syncAddedPricesWithMenu(dearer);
        QCOMPARE(prices(), (QList<double>{20, 30}));
        QVERIFY(!_container->read(cartZoneAdjustmentAmountProvider));

        // Only the new line moves, from 40 to 45, so the amount is 5.
        _cart->addToCart(menuItem(3, 40));
        _cart->syncAddedPricesWithMenu(dearer);
        QCOMPARE(prices(), (QList<double>{20, 30, 45}));
        QCOMPARE(*_container->read(cartZoneAdjustmentAmountProvider), 5.0);
        // The step leaves nothing new to re-price, so the earlier amount of 5 stays.
        _cart->updateQuantity(QStringLiteral("3_base_no-addon"), 1);
        _cart->syncAddedPricesWithMenu(dearer);
        QCOMPARE(*_container->read(cartZoneAdjustmentAmountProvider), 5.0);

        // Replacing the cart, even with its own snapshot, makes every line count as added, so all
        // three are re-priced.
        _cart->replaceCart(_cart->snapshot());
        _cart->syncAddedPricesWithMenu(dearer);
        QCOMPARE(prices(), (QList<double>{25, 35, 45}));
    }

    void priceSyncLeavesOrderLinesAndUnknownItems() {
        loadPendingOrder();
        // The edited order is cleared after the load, yet the order lines must still keep their 50
        // and 80 against the menu's 999.
        editingOrderProvider.set(*_container, std::nullopt);
        // Item 42 is left out of the menu passed below, so its line keeps 10.
        const MenuItem gone = menuItem(42, 10);
        _cart->addToCart(gone);
        const MenuItem dropped = menuItem(5, 100, {variation(8, "Big", 120)});
        _cart->addToCart(dropped, dropped.variations[0]);
        // Item 5 lost its variation: the item's price applies.
        _cart->syncPricesWithMenu({menuItem(1, 999), menuItem(2, 999), menuItem(5, 90)});
        QCOMPARE(findLine(lines(), buildExistingOrderLineId(101))->unitPrice, 50.0);
        QCOMPARE(findLine(lines(), buildExistingOrderLineId(102))->unitPrice, 80.0);
        QCOMPARE(findLine(lines(), QStringLiteral("42_base_no-addon"))->unitPrice, 10.0);
        QCOMPARE(findLine(lines(), QStringLiteral("5_8_no-addon"))->unitPrice, 90.0);
        // Before: 2x50 + 80 + 10 + 120 = 310; after: 280.
        QCOMPARE(*_container->read(cartZoneAdjustmentAmountProvider), -30.0);
    }

    // clearCart clears the amount and replaceCart clears the percent. The snapshot stays whole
    // after the clear, with one line, and replaceCart restores it exactly.
    void clearAndReplace() {
        _cart->addToCart(menuItem(1, 10));
        const QList<CartItem> copy = _cart->snapshot();
        cartZoneAdjustmentAmountProvider.set(*_container, 1.0);
        _cart->clearCart();
        QVERIFY(lines().isEmpty());
        QVERIFY(!_container->read(cartZoneAdjustmentAmountProvider));
        QCOMPARE(copy.size(), 1);
        cartZoneAdjustmentPercentProvider.set(*_container, 1.0);
        _cart->replaceCart(copy);
        QCOMPARE(lines(), copy);
        QVERIFY(!_container->read(cartZoneAdjustmentPercentProvider));
    }

    // The editable round-2 line is removed and the locked round-1 line stays.
    void removeKeepsLockedAndOtherLines() {
        loadPendingOrder();
        _cart->removeItem(buildExistingOrderLineId(102));
        _cart->removeItem(buildExistingOrderLineId(101));
        QCOMPARE(lines().size(), 1);
        QCOMPARE(lines()[0].lineId, buildExistingOrderLineId(101));
    }

    // Each of the three mutating calls must notify the listener exactly once. A fresh container
    // reports "Dine-in" as the order type.
    void eachChangeIsSeen() {
        int changes = 0;
        _container->listen(cartProvider, this, [&](const auto&) { ++changes; });
        _cart->addToCart(menuItem(1, 10));
        _cart->updateQuantity(QStringLiteral("1_base_no-addon"), 1);
        _cart->removeItem(QStringLiteral("1_base_no-addon"));
        QCOMPARE(changes, 3);
        QCOMPARE(_container->read(orderTypeProvider), QStringLiteral("Dine-in"));
    }
};

VANDRELL_TEST_MAIN(TestCart)
#include "tst_cart.moc"
