/*
 * Checks the point-of-sale rules through plain functions and two list models, without drawing any
 * widget. It covers rupee formatting, how tables are grouped by pricing zone and ordered by
 * number, which order counts as a table's active one, the menu grid's width breakpoints, the
 * search filter, item customization, add-on steppers, the cart footer's figures and the cart line
 * texts. Most cases are data-driven: each _data method lists the worked cases as QTest rows, and
 * its partner only fetches and compares. The helpers at the top build tables and add-ons, and
 * render a grouping as text, so each case fits on a line. The model tests follow the models'
 * signals with QSignalSpy to tell a full reset apart from a change to a few rows.
 */
#include "core/utils/money.h"
#include "features/pos/controllers/item_customization.h"
#include "features/pos/controllers/menu_grid_logic.h"
#include "features/pos/controllers/menu_grid_model.h"
#include "features/pos/controllers/order_cart_logic.h"
#include "features/pos/controllers/table_floor.h"
#include "features/pos/controllers/table_floor_model.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QSignalSpy>

namespace {

// Builds a table with four seats. Every zone it gets carries id 1, so the grouping test below can
// only keep "patio", "Bar" and "Terrace" apart by their names.
RestaurantTable table(qint64 id, const char* number, std::optional<const char*> zoneName = {}) {
    RestaurantTable t;
    t.id = id;
    t.tableNumber = QString::fromUtf8(number);
    t.capacity = 4;
    // With no zone name the table gets no pricing zone at all, which sends it to the "No Pricing
    // Zone" group.
    if (zoneName) {
        PricingZoneSnapshot zone;
        zone.id = 1;
        zone.name = QString::fromUtf8(*zoneName);
        t.pricingZone = zone;
    }
    return t;
}

// Turns groups into one line each, "name: numbers in shown order", such as "patio: 2,10,A1", so a
// whole layout compares as a string list.
QStringList layout(const QList<TableZoneGroup>& groups) {
    QStringList out;
    for (const TableZoneGroup& g : groups) {
        QStringList numbers;
        for (const RestaurantTable& t : g.tables) {
            numbers.append(t.tableNumber);
        }
        out.append(g.name + QStringLiteral(": ") + numbers.join(u','));
    }
    return out;
}

// Builds an add-on named "Addon <id>", which the customization test compares against in a
// CartAddon. It is available unless told otherwise and has no price override unless one is given.
AddonItem addon(qint64 id, double price, int min, int max, int defaultQuantity = 0,
                bool available = true, std::optional<double> override = std::nullopt) {
    AddonItem a;
    a.id = id;
    a.name = QStringLiteral("Addon %1").arg(id);
    a.price = price;
    a.minQuantity = min;
    a.maxQuantity = max;
    a.defaultQuantity = defaultQuantity;
    a.isAvailable = available;
    a.priceOverride = override;
    return a;
}

} // namespace

class TestPosRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected texts pin down the rounding at the last shown digit: 1234.5 and 2.5 at no
    // decimals go up to 1235 and 3, and 0.125, exact in binary, still goes up to 0.13.
    void formatsRupees_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("two decimals") << 12.5 << 2 << QStringLiteral("₹12.50");
        QTest::newRow("binary tie up") << 0.125 << 2 << QStringLiteral("₹0.13");
        QTest::newRow("whole, half up") << 1234.5 << 0 << QStringLiteral("₹1235");
        QTest::newRow("whole, 2.5 up") << 2.5 << 0 << QStringLiteral("₹3");
        // A value that rounds to zero prints without a minus sign, and NaN prints as zero rather
        // than as text such as "nan".
        QTest::newRow("tiny negative") << -0.001 << 2 << QStringLiteral("₹0.00");
        QTest::newRow("not a number") << std::nan("") << 2 << QStringLiteral("₹0.00");
    }
    void formatsRupees() {
        QFETCH(double, amount);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        // formatRupees must give exactly this text, symbol included, for each row.
        QCOMPARE(formatRupees(amount, decimals), text);
    }

    void groupsAndOrdersTables() {
        // Ten tables: repeated numbers across zones, one with no zone, a blank zone, the literal
        // name "No Pricing Zone" and three spellings of Terrace. " Terrace " is trimmed and joins
        // table 9 in "Terrace", while tables 5, 6 and 7 all land in the last group.
        const QList<RestaurantTable> tables = {table(1, "10", "patio"),
                                               table(2, "A1", "patio"),
                                               table(3, "2", "patio"),
                                               table(4, "10", "Bar"),
                                               table(5, "2"),
                                               table(6, "A1", "  "),
                                               table(7, "3", "No Pricing Zone"),
                                               table(8, "1", "  Terrace "),
                                               table(9, "2", "Terrace"),
                                               table(10, "5", "terrace")};
        // Groups sort case-insensitively by name, so "Bar" comes before "patio". Within a group,
        // numbers come first in numeric order (2 before 10) and text comes after (A1).
        const QStringList groups = layout(groupTablesByPricingZone(tables));
        // "Terrace" and "terrace" sort alike; their order among themselves is not fixed.
        QCOMPARE(groups.mid(0, 2),
                 (QStringList{QStringLiteral("Bar: 10"), QStringLiteral("patio: 2,10,A1")}));
        QCOMPARE((QSet<QString>{groups.at(2), groups.at(3)}),
                 (QSet<QString>{QStringLiteral("Terrace: 1,2"), QStringLiteral("terrace: 5")}));
        // The group for tables without a usable zone comes last, merging no zone, a blank zone and
        // the literal name.
        QCOMPARE(groups.at(4), QStringLiteral("No Pricing Zone: 2,3,A1"));
        // Exactly five groups: no table is lost, and the blank zone makes no group of its own.
        QCOMPARE(groups.size(), 5);
    }

    // The floor redraws only what changed: a selection or a new total touches its rows, and
    // only a new set of tables or sections rebuilds it.
    void floorModelChangesOnlyWhatChanged() {
        TableFloorModel model;
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // Reads the row of the first index of each dataChanged signal since the last call, then
        // empties the spy, so each check sees only what the step before it emitted.
        const auto changedRows = [&changes] {
            QList<int> rows;
            for (const QList<QVariant>& args : std::as_const(changes)) {
                rows.append(args.at(0).toModelIndex().row());
            }
            changes.clear();
            return rows;
        };
        QList<RestaurantTable> tables = {table(1, "2", "Bar"), table(2, "1", "Bar"), table(3, "5")};
        // Rows follow the grouping's order: table 2, numbered "1", is row 0; table 1, numbered
        // "2", is row 1; table 3, which has no zone, is row 2 in the trailing group.
        model.setTables(tables);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.table(0).id, 2); // "1" before "2"
        QCOMPARE(model.rowOfTable(3), 2);
        // An id that is not on the floor has no row, and the lookup answers -1.
        QCOMPARE(model.rowOfTable(99), -1);

        // Selecting table 1 repaints only its row, 1, without a reset.
        model.setSelectedId(1);
        QCOMPARE(changedRows(), QList<int>{1});
        QVERIFY(model.isSelected(1));
        QVERIFY(model.data(model.index(1), TableFloorModel::SelectedRole).toBool());
        // Moving the selection repaints both the row that lost it (1) and the row that gained it
        // (2).
        model.setSelectedId(3);
        QCOMPARE(changedRows(), (QList<int>{1, 2}));
        // Selecting the same table again, or handing over equal tables, must emit nothing at all.
        model.setSelectedId(3);
        model.setTables(tables);
        QCOMPARE(changedRows(), QList<int>{});

        // A new status and total on table 1 leave the groups as they were. Only its row 1 changes,
        // the reset count stays at one, and the row now reports the new total.
        tables[0].status = QStringLiteral("Occupied");
        tables[0].activeOrderTotal = 450;
        model.setTables(tables);
        QCOMPARE(changedRows(), QList<int>{1});
        QCOMPARE(model.table(1).activeOrderTotal, std::optional<double>(450));
        QCOMPARE(resets.size(), 1);

        // Table 3 joins "Bar", so the set of sections changes: this causes a reset, and one group
        // remains.
        tables[2] = table(3, "5", "Bar"); // moves to another section
        model.setTables(tables);
        QCOMPARE(resets.size(), 2);
        QCOMPARE(model.groups().size(), 1);
        // Dropping the selected table changes the set of tables, which causes another reset, and
        // no row is reported as selected afterwards.
        tables.removeLast();
        model.setTables(tables);
        QCOMPARE(resets.size(), 3);
        QVERIFY(!model.isSelected(0) && !model.isSelected(1)); // the selected table left
        QCOMPARE(changedRows(), QList<int>{});
    }

    void sortSurvivesContradictoryNumbers() {
        // 9 < 10 numerically, "10" < "1a" and "1a" < "9" as text: no strict order exists.
        QList<RestaurantTable> tables;
        // 60 copies of six numbers make 360 tables, all with no zone and each id used six times.
        // Whatever order the comparison gives, the grouping must return them in one group and keep
        // the full count.
        for (int i = 0; i < 60; ++i) {
            for (const char* n : {"9", "10", "1a", " 7", "B", "b"}) {
                tables.append(table(i, n));
            }
        }
        const QList<TableZoneGroup> groups = groupTablesByPricingZone(tables);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().tables.size(), tables.size());
    }

    void compareTableNumbersRules_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        // Numbers compare by value after trimming, so "2" comes before "10" and "007" equals "7".
        // Any number sorts before text. Text compares case-insensitively and untrimmed, so " B"
        // sorts before "A" on its leading space.
        QTest::newRow("numeric") << "2"
                                 << "10" << -1;
        QTest::newRow("trimmed numbers") << " 10 "
                                         << "9" << 1;
        QTest::newRow("equal numbers") << "007"
                                       << "7" << 0;
        QTest::newRow("text after numbers") << "10"
                                            << "A1" << -1;
        QTest::newRow("text lower-cased") << "a1"
                                          << "A1" << 0;
        QTest::newRow("text untrimmed") << " B"
                                        << "A" << -1;
    }
    void compareTableNumbersRules() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int result = compareTableNumbers(a, b);
        // compareTableNumbers may return any magnitude, so only its sign is checked, folded to -1,
        // 0 or 1.
        QCOMPARE((result > 0) - (result < 0), sign);
    }

    void cardCaptions() {
        RestaurantTable t = table(1, "5");
        // A single seat still reads "1 seats", because the caption has no singular form.
        t.capacity = 1;
        QCOMPARE(tableCardCaption(t), QStringLiteral("1 seats"));
        t.status = QStringLiteral("Occupied");
        // An occupied table with a total of zero shows its seats, not "₹0".
        t.activeOrderTotal = 0;
        QCOMPARE(tableCardCaption(t), QStringLiteral("1 seats"));
        // A non-zero total on an occupied table shows in whole rupees, with 1234.5 rounded up to
        // ₹1235.
        t.activeOrderTotal = 1234.5;
        QCOMPARE(tableCardCaption(t), QStringLiteral("₹1235"));
        t.status = QStringLiteral("Available"); // a free table never shows a total on its card
        QCOMPARE(tableCardCaption(t), QStringLiteral("1 seats"));
        // Unlike the seats caption, the count label switches to the singular at one.
        QCOMPARE(tableCountLabel(1), QStringLiteral("1 table"));
        QCOMPARE(tableCountLabel(3), QStringLiteral("3 tables"));
    }

    void activeOrderMatchesByTableNumberKey_data() {
        QTest::addColumn<QString>("tableNumber");
        QTest::addColumn<QString>("orderTable");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("active");
        // The order's table number is trimmed before matching, so " 5 " finds table "5". The
        // status check ignores case, so Pending, SERVED and preparing all count as active.
        QTest::newRow("same number") << "5"
                                     << " 5 "
                                     << "Pending" << true;
        QTest::newRow("any case status") << "5"
                                         << "5"
                                         << "SERVED" << true;
        QTest::newRow("preparing") << "5"
                                   << "5"
                                   << "preparing" << true;
        // A completed order is no longer the table's active one.
        QTest::newRow("completed") << "5"
                                   << "5"
                                   << "Completed" << false;
        // One table whatever the case, as table numbers are unique.
        QTest::newRow("other case") << "t1"
                                    << " T1"
                                    << "Pending" << true;
        // Case folding goes beyond ASCII: "É1" and "é1" name the same table.
        QTest::newRow("other case beyond ASCII") << "É1"
                                                 << "é1"
                                                 << "Served" << true;
        // Matching is on the whole key, so table "1" does not claim the order of table "11".
        QTest::newRow("substring only") << "1"
                                        << "11"
                                        << "Pending" << false;
        // A table whose number is blank never matches, not even an order with the same blank
        // number.
        QTest::newRow("blank table") << "  "
                                     << "  "
                                     << "Pending" << false;
        // An empty orderTable leaves the order with no table number, and such an order matches no
        // table.
        QTest::newRow("no order table") << "5"
                                        << ""
                                        << "Pending" << false;
    }
    void activeOrderMatchesByTableNumberKey() {
        QFETCH(QString, tableNumber);
        QFETCH(QString, orderTable);
        QFETCH(QString, status);
        QFETCH(bool, active);
        // The row's number is assigned as fetched, so untrimmed and blank numbers reach the rule
        // unchanged.
        RestaurantTable t = table(1, "");
        t.tableNumber = tableNumber;
        OrderData order;
        order.status = status;
        if (!orderTable.isEmpty()) {
            order.tableNumber = orderTable;
        }
        QCOMPARE(isActiveOrderForTable(order, t), active);
    }

    void menuGridWidths_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("sideCart");
        QTest::addColumn<int>("cartWidth");
        // The rows trace each breakpoint. There are two columns at ratio 0.76 below 700 and four
        // columns from 700. The ratio is 0.82 from 700 to 1099 and back to 0.76 from 1100. The
        // side cart shows from 850. The cart is 340 wide up to 1100, 420 at 1400 and 440 at 1600.
        QTest::newRow("600") << 600.0 << 2 << 0.76 << false << 340;
        QTest::newRow("699") << 699.0 << 2 << 0.76 << false << 340;
        QTest::newRow("700") << 700.0 << 4 << 0.82 << false << 340;
        QTest::newRow("800") << 800.0 << 4 << 0.82 << false << 340;
        QTest::newRow("850") << 850.0 << 4 << 0.82 << true << 340;
        QTest::newRow("1000") << 1000.0 << 4 << 0.82 << true << 340;
        QTest::newRow("1099") << 1099.0 << 4 << 0.82 << true << 340;
        QTest::newRow("1100") << 1100.0 << 4 << 0.76 << true << 340;
        QTest::newRow("1400") << 1400.0 << 4 << 0.76 << true << 420;
        QTest::newRow("1600") << 1600.0 << 4 << 0.76 << true << 440;
    }
    void menuGridWidths() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, ratio);
        QFETCH(bool, sideCart);
        QFETCH(int, cartWidth);
        // All four rules take the same width, so one row checks them against each other at each
        // breakpoint.
        QCOMPARE(menuGridColumns(width), columns);
        QCOMPARE(menuCardAspectRatio(width), ratio);
        QCOMPARE(menuShowsSideCart(width), sideCart);
        QCOMPARE(menuSideCartWidth(width), cartWidth);
    }

    // A grid too narrow for its columns' cards takes fewer of them, down to one.
    void menuGridNeverSqueezesCards_data() {
        QTest::addColumn<double>("gridWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("room for four") << 860.0 << 4;     // (860 - 3 x 14) / 4 = 204.5
        QTest::newRow("four too narrow") << 700.0 << 3;   // 164.5 each at four
        QTest::newRow("two, as below 700") << 420.0 << 2; // 203 each
        QTest::newRow("two too narrow") << 380.0 << 1;    // 183 each at two
        // Even a width below one card keeps one column; the count never reaches zero.
        QTest::newRow("narrower than a card") << 150.0 << 1;
    }
    void menuGridNeverSqueezesCards() {
        QFETCH(double, gridWidth);
        QFETCH(int, columns);
        // Each card gets (width − (columns − 1) × 14) / columns, with 200 as the minimum card
        // width. The count starts from that width's plain column count and drops a column while a
        // card would be too narrow, so at 700 three columns give (700 − 28) / 3 = 224.
        QCOMPARE(menuGridColumns(gridWidth, 200, 14), columns);
    }

    void menuSearchAndSheetRule() {
        MenuItem tikka;
        tikka.name = QStringLiteral("Chicken Tikka");
        tikka.description = QStringLiteral("smoky");
        MenuItem roll;
        roll.name = QStringLiteral("Roll");
        const QList<MenuItem> items{tikka, roll};
        // Search is a case-insensitive substring of the name only. "cHiC" finds Chicken Tikka. The
        // untrimmed "tikka " finds nothing, because no name has a space after Tikka. "smoky" is in
        // the description, which is not searched.
        QCOMPARE(filterMenuItems(items, QStringLiteral("cHiC")).size(), 1);
        QCOMPARE(filterMenuItems(items, QStringLiteral("tikka ")).size(), 0);
        QCOMPARE(filterMenuItems(items, QStringLiteral("smoky")).size(), 0);
        // An empty search keeps every item.
        QCOMPARE(filterMenuItems(items, QString()).size(), 2);

        MenuItem flagged = roll;
        flagged.hasVariations = true; // the flag without variations adds directly
        QVERIFY(!needsCustomization(flagged));
        // An add-on marked unavailable does not count, so the item still goes straight into the
        // cart.
        flagged.addons = {addon(1, 10, 0, 5, 0, false)};
        QVERIFY(!needsCustomization(flagged));
        QVERIFY(!hasAvailableAddons(flagged));
        // One available add-on is enough to ask for customization.
        flagged.addons.append(addon(2, 10, 0, 5));
        QVERIFY(needsCustomization(flagged));
        MenuItem sized = roll;
        sized.hasVariations = true;
        // A real variation requires customization even without add-ons.
        sized.variations = {MenuItemVariation{1, QStringLiteral("Large"), 90, false, 0}};
        QVERIFY(needsCustomization(sized));
    }

    // The grid's model shows exactly the items of the search rule, in their order.
    void menuModelFiltersAsTheRule() {
        QList<MenuItem> items;
        // The names mix a trailing space, an empty name, non-ASCII capitals, a dotted capital I,
        // markup and a duplicate. This makes the model match filterMenuItems on the awkward cases
        // as well as plain ASCII.
        for (const char* name : {"Chicken Tikka", "Tikka Roll ", "Roll", "", "ÄPFEL Strudel",
                                 "İstanbul Kebab", "<i>Chai</i>", "Chicken Tikka"}) {
            MenuItem item;
            item.id = items.size() + 1;
            item.name = QString::fromUtf8(name);
            item.description = QStringLiteral("smoky chicken");
            items << item;
        }
        MenuGridModel model;
        model.setRows(items);
        // Each search, including a lone space and mixed cases, must leave the model's rows equal
        // to the free function's result: the same items in the same order. The search text is
        // printed on a failure.
        for (const QString& search : QStringList{"", "cHiC", "tikka ", "smoky", " ", "äp", "ÄP",
                                                 "i̇", "<i>", "zz", "roll"}) {
            model.setSearch(search);
            QVERIFY2(model.shownRows() == filterMenuItems(items, search), qPrintable(search));
        }
        // The category's items replace the list; the search stays.
        model.setSearch(QStringLiteral("tikka"));
        // Items 2 to 4 are Tikka Roll, Roll and the empty name. They arrive under the "tikka"
        // search, which only Tikka Roll passes, so Tikka Roll becomes row 0.
        model.setRows(items.mid(1, 3));
        QCOMPARE(model.shownRows(), filterMenuItems(items.mid(1, 3), QStringLiteral("tikka")));
        QCOMPARE(model.row(0).name, QStringLiteral("Tikka Roll "));
    }

    void customizationStart() {
        MenuItem item;
        item.id = 7;
        item.price = 100;
        item.hasVariations = true;
        item.variations = {MenuItemVariation{11, QStringLiteral("Half"), 60, false, 0},
                           MenuItemVariation{12, QStringLiteral("Full"), 110, true, 1}};
        // Add-on 1 defaults to 2 at 20. Add-on 2 defaults to 4 but is unavailable. Add-on 3
        // defaults to 1, and its price of 25 is overridden to 0.
        item.addons = {addon(1, 20, 0, 5, 2), addon(2, 30, 0, 5, 4, false),
                       addon(3, 25, 0, 5, 1, true, 0.0)};
        ItemCustomization c(item);
        // An unavailable first variation is still the one chosen; an unavailable add-on with a
        // default is neither listed nor priced; an override of 0 wins.
        QCOMPARE(c.selectedVariation()->id, std::optional<qint64>(11));
        QCOMPARE(c.availableAddons().size(), 2);
        // Half at 60, plus add-on 1 at 2 × 20, with add-on 2 left out and add-on 3 at 1 × 0, gives
        // 100.
        QCOMPARE(c.estimatedUnitPrice(), 60 + 2 * 20.0);
        c.selectVariation(item.variations.at(1));
        // Switching to Full swaps only the base price, giving 110 + 40 = 150; the add-on
        // quantities stay.
        QCOMPARE(c.estimatedUnitPrice(), 110 + 2 * 20.0);
        const QList<CartAddon> chosen = c.cartAddons();
        QCOMPARE(chosen.size(), 2);
        // The cart gets the override as the add-on's price, 0.0 rather than the listed 25, with
        // the default quantity of 1.
        QCOMPARE(chosen.at(1), (CartAddon{3, QStringLiteral("Addon 3"), 0.0, 1}));

        MenuItem flagOnly;
        flagOnly.price = 80;
        flagOnly.hasVariations = true;
        // The flag alone, with no variations, offers no choice: nothing is selected and the price
        // is the item's own 80.
        ItemCustomization plain(flagOnly);
        QVERIFY(!plain.offersVariations());
        QVERIFY(!plain.selectedVariation());
        QCOMPARE(plain.estimatedUnitPrice(), 80.0);
    }

    void addonSteppers_data() {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("defaultQuantity");
        QTest::addColumn<QString>("steps"); // '+' or '-' taps in order
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("minusEnabled");
        QTest::addColumn<bool>("plusEnabled");
        QTest::addColumn<QString>("label");
        // Starting from 0 with a minimum of 2, the first plus jumps straight to 2 instead of 1.
        QTest::newRow("jump to minimum")
            << 2 << 5 << 0 << "+" << QList<int>{2} << false << true << "Qty (min 2 – max 5)";
        // Minus at the minimum leaves 2 and is disabled, rather than going below the minimum.
        QTest::newRow("minimum blocks minus")
            << 2 << 5 << 0 << "+-" << QList<int>{2, 2} << false << true << "Qty (min 2 – max 5)";
        // Plus stops at the maximum, giving 1, then 2, then 2 again, and plus ends disabled.
        QTest::newRow("up to maximum") << 0 << 2 << 0 << "+++" << QList<int>{1, 2, 2} << true
                                       << false << "Qty (min 0 – max 2)";
        // A default of 3 over a maximum of 2 reads as 2 after one minus, and minus stays enabled.
        QTest::newRow("default above maximum")
            << 0 << 2 << 3 << "-" << QList<int>{2} << true << false << "Qty (min 0 – max 2)";
        // A minimum above the maximum: the maximum stands and is the minimum too.
        QTest::newRow("minimum above maximum") << 3 << 1 << 0 << "++-" << QList<int>{1, 1, 1}
                                               << false << false << "Qty (min 1 – max 1)";
        // A minimum of 4 over a maximum of 2 collapses to 2 – 2. Plus jumps to 2, neither button
        // is enabled, and the label shows the collapsed minimum, not the 4 given.
        QTest::newRow("min 4, max 2")
            << 4 << 2 << 0 << "++" << QList<int>{2, 2} << false << false << "Qty (min 2 – max 2)";
        // With a default of 3 between the two, each minus still leaves 2.
        QTest::newRow("min 4, max 2, default 3")
            << 4 << 2 << 3 << "--" << QList<int>{2, 2} << false << false << "Qty (min 2 – max 2)";
    }
    void addonSteppers() {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, defaultQuantity);
        QFETCH(QString, steps);
        QFETCH(QList<int>, after);
        QFETCH(bool, minusEnabled);
        QFETCH(bool, plusEnabled);
        QFETCH(QString, label);
        MenuItem item;
        item.addons = {addon(1, 10, min, max, defaultQuantity)};
        const AddonItem& a = item.addons.first();
        ItemCustomization c(item);
        // rangeLabel is static and works from the add-on alone, with the minimum already capped at
        // the maximum.
        QCOMPARE(ItemCustomization::rangeLabel(a), label);
        // Each character of steps is one tap, checked against the same index of after, so the two
        // must have the same length.
        for (int i = 0; i < steps.size(); ++i) {
            if (steps.at(i) == u'+') {
                c.increment(a);
            } else {
                c.decrement(a);
            }
            QCOMPARE(c.quantityOf(a), after.at(i));
        }
        // The enabled states are checked once, after the last tap.
        QCOMPARE(c.canDecrement(a), minusEnabled);
        QCOMPARE(c.canIncrement(a), plusEnabled);
    }

    void footerFigures() {
        CartItem line;
        line.unitPrice = 50;
        line.quantity = 3;
        const QList<CartItem> lines{line};
        // The figures run subtotal, discount, tax and total; here 150 − 10 + 7.5 = 147.5.
        const PricingQuote quote{150, 10, 7.5, 147.5};
        // While the first quote loads, the footer sums the lines, 50 × 3 = 150, with no discount
        // or tax, and its last field turns on the calculating row. Once the quote is in, its own
        // figures show.
        QCOMPARE(cartFooterFigures(AsyncValue<PricingQuote>::loading(), lines),
                 (CartFooterFigures{150, 0, 0, 150, true}));
        QCOMPARE(cartFooterFigures(AsyncValue<PricingQuote>::data(quote), lines),
                 (CartFooterFigures{150, 10, 7.5, 147.5, false}));
        // A newer quote being computed keeps the last one; a failure without one shows sums.
        QCOMPARE(cartFooterFigures(AsyncValue<PricingQuote>::data(quote).refreshing(), {}),
                 (CartFooterFigures{150, 10, 7.5, 147.5, false}));
        // The refreshing check above passes no lines at all and still gets the quote, because this
        // quote does not say which lines it priced. Next comes a failure with no earlier value.
        const auto failed = AsyncValue<PricingQuote>::error(nullptr, QStringLiteral("x"));
        // A failure with no quote falls back to the sums, with no calculating row, since nothing
        // is on its way.
        QCOMPARE(cartFooterFigures(failed, lines), (CartFooterFigures{150, 0, 0, 150, false}));
        // A failure that keeps the previous data shows that quote's figures.
        QCOMPARE(cartFooterFigures(failed.withPreviousValue(AsyncValue<PricingQuote>::data(quote)),
                                   lines),
                 (CartFooterFigures{150, 10, 7.5, 147.5, false}));
    }

    // The last quote may be of lines the cart no longer shows (the next one waits, for the
    // database say): the footer never shows its figures beside other lines. Its tax rules price
    // the lines shown; a quote without them shows their sums, with the "Calculating pricing..."
    // row while the next quote is on its way.
    void footerFiguresOfAQuoteOfOtherLines() {
        CartItem tea;
        tea.unitPrice = 20;
        tea.quantity = 1;
        const QList<CartItem> one{tea};
        tea.quantity = 2;
        const QList<CartItem> two{tea};
        // This quote is worked out from the one-tea lines and a single tax rule: a tax of 1 on 20.
        // It records the lines it priced, which the two hand-built quotes below have set on them
        // by hand.
        const PricingQuote gst = PricingQuote::ofLines(one, {TaxRule{true, 5, true, false}});
        PricingQuote discounted{20, 2, 0.9, 18.9}; // a backend's quote
        discounted.pricedLines = one;
        // A quote whose tax could not be applied. It carries the text "Old", which the footer
        // passes on as a sixth field.
        PricingQuote outOfRange = PricingQuote::withTaxOutOfRange(20, QStringLiteral("Old"));
        outOfRange.pricedLines = one;
        const PricingQuote untold{20, 0, 1, 21}; // does not say what it priced
        const auto failed = AsyncValue<PricingQuote>::error(nullptr, QStringLiteral("x"));
        struct Case {
            const char* name;
            PricingQuote quote;
            QList<CartItem> shown;
            bool failedSince; // else the next quote is being computed
            CartFooterFigures figures;
        };
        // On its own lines the GST quote gives 20 + 1 = 21. On two teas its rule is applied again,
        // giving 40 + 2 = 42, whether the next quote is pending or has failed. A backend quote
        // cannot be applied again, so on other lines the footer shows the sum, 40: with the
        // calculating row while the next quote is pending, and without it once that quote has
        // failed.
        const QList<Case> cases{
            {"its own lines", gst, one, false, {20, 0, 1, 21, false}},
            {"other lines", gst, two, false, {40, 0, 2, 42, false}},
            {"other lines, the next quote failed", gst, two, true, {40, 0, 2, 42, false}},
            {"the cart emptied", gst, {}, false, {0, 0, 0, 0, false}},
            {"a discount, its own lines", discounted, one, false, {20, 2, 0.9, 18.9, false}},
            {"a discount, other lines", discounted, two, false, {40, 0, 0, 40, true}},
            {"a discount, the next quote failed", discounted, two, true, {40, 0, 0, 40, false}},
            {"out of range, its own lines",
             outOfRange,
             one,
             false,
             {20, 0, 0, 20, false, QStringLiteral("Old")}},
            {"out of range, other lines", outOfRange, two, false, {40, 0, 0, 40, true}},
            {"untold", untold, two, false, {20, 0, 1, 21, false}},
        };
        for (const Case& c : cases) {
            const auto last = AsyncValue<PricingQuote>::data(c.quote);
            // The same last quote reaches the footer either as data being refreshed or as the
            // previous value of a failure, chosen per case.
            const CartFooterFigures figures = cartFooterFigures(
                c.failedSince ? failed.withPreviousValue(last) : last.refreshing(), c.shown);
            // A QCOMPARE inside a loop does not name the case, so a mismatch logs the case's name
            // first.
            if (!(figures == c.figures)) {
                qWarning("%s", c.name);
            }
            QCOMPARE(figures, c.figures);
        }
    }

    void zoneTexts_data() {
        QTest::addColumn<bool>("hasTable");
        QTest::addColumn<QVariant>("zone");
        QTest::addColumn<QVariant>("percent");
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("increase");
        // An invalid QVariant marks a value as absent, and opt below turns it into std::nullopt.
        const QVariant none;
        // The pill keeps the zone text as typed and adds the signed amount. The row's label trims
        // the zone text, so " Patio " becomes "Patio". The row's value gives the percent to one
        // decimal, two spaces, then the amount in brackets.
        QTest::newRow("rise") << true << QVariant(QStringLiteral("Patio")) << QVariant(8.0)
                              << QVariant(24.0) << "Patio +₹24.00"
                              << "Zone pricing (Patio)"
                              << "+8.0%  (+₹24.00)" << true;
        QTest::newRow("fall") << true << QVariant(QStringLiteral(" Patio ")) << QVariant(-3.5)
                              << QVariant(-12.0) << " Patio  -₹12.00"
                              << "Zone pricing (Patio)"
                              << "-3.5%  (-₹12.00)" << false;
        // An adjustment below a cent produces neither a pill nor a row.
        QTest::newRow("below a cent") << true << none << QVariant(0.004) << QVariant(0.004) << ""
                                      << ""
                                      << "" << true;
        // With no zone text, the pill falls back to "Zone" and the label to plain "Zone pricing".
        QTest::newRow("no zone text")
            << true << none << QVariant(5.0) << QVariant(10.0) << "Zone +₹10.00"
            << "Zone pricing"
            << "+5.0%  (+₹10.00)" << true;
        // A blank zone with no amount gives no pill, and the row's value is the percent alone.
        QTest::newRow("blank zone text")
            << true << QVariant(QStringLiteral("  ")) << QVariant(5.0) << none << ""
            << "Zone pricing"
            << "+5.0%" << true;
        // An empty zone string is kept in the pill, which then starts with the space before the
        // amount, while the label falls back as it does with no zone.
        QTest::newRow("empty zone text")
            << true << QVariant(QString()) << QVariant(5.0) << QVariant(1.0) << " +₹1.00"
            << "Zone pricing"
            << "+5.0%  (+₹1.00)" << true;
        // Without a table there is no pill, but the row still shows the percent and the amount.
        QTest::newRow("no table") << false << none << QVariant(5.0) << QVariant(10.0) << ""
                                  << "Zone pricing"
                                  << "+5.0%  (+₹10.00)" << true;
    }
    void zoneTexts() {
        QFETCH(bool, hasTable);
        QFETCH(QVariant, zone);
        QFETCH(QVariant, percent);
        QFETCH(QVariant, amount);
        QFETCH(QString, pill);
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(bool, increase);
        std::optional<RestaurantTable> t;
        if (hasTable) {
            // The zone is set only when the row gives one; otherwise it stays as table() made it.
            t = table(1, "4");
            if (zone.isValid()) {
                t->zone = zone.toString();
            }
        }
        const auto opt = [](const QVariant& v) {
            return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt;
        };
        // A pill that is not produced compares as the empty string.
        QCOMPARE(zoneAdjustmentPillText(t, opt(amount)).value_or(QString()), pill);
        const std::optional<ZonePricingRow> row = zonePricingRow(t, opt(percent), opt(amount));
        // An empty expected label means the row must be absent.
        QCOMPARE(row.has_value(), !label.isEmpty());
        if (row) {
            QCOMPARE(row->label, label);
            QCOMPARE(row->value, value);
            QCOMPARE(row->increase, increase);
        }
    }

    void cartLineTexts() {
        CartItem line;
        line.unitPrice = 120;
        line.quantity = 2;
        line.addons = {CartAddon{1, QStringLiteral("Cheese"), 10, 2},
                       CartAddon{2, QStringLiteral("Mayo"), 5, 1}};
        // Each add-on reads "+", a non-breaking space, the name, then "×" and its count, with two
        // spaces between add-ons, so a name cannot be split from its plus.
        QCOMPARE(cartLineAddonsText(line), QStringLiteral("+\u00A0Cheese ×2  +\u00A0Mayo ×1"));
        // Both figures come from unitPrice: 120 per unit and 120 × 2 = 240 for the line. The
        // add-ons listed above are not priced again.
        QCOMPARE(cartLinePriceText(line), QStringLiteral("₹120.00 / unit  •  ₹240.00"));
        using K = CartLinePill::Kind;
        // A line made in the cart carries a single "New" pill.
        QCOMPARE(cartLinePills(line), (QList<CartLinePill>{{QStringLiteral("New"), K::fresh}}));
        // A line loaded from an order's first round and locked shows its round and "Locked"
        // instead, and no "New".
        line.sourceOrderItemId = 9;
        line.sourceRound = 1;
        line.isLocked = true;
        line.fromOrder = true;
        QCOMPARE(cartLinePills(line),
                 (QList<CartLinePill>{{QStringLiteral("Round 1"), K::roundLocked},
                                      {QStringLiteral("Locked"), K::locked}}));
        // "1 lines" has no singular form, unlike the sync banner below.
        QCOMPARE(cartLinesLabel(1), QStringLiteral("1 lines"));
        QCOMPARE(pendingSyncBannerText(1),
                 std::optional<QString>(QStringLiteral("1 order is waiting to sync.")));
        QCOMPARE(pendingSyncBannerText(3),
                 std::optional<QString>(QStringLiteral("3 orders are waiting to sync.")));
        // With nothing waiting, there is no banner at all.
        QVERIFY(!pendingSyncBannerText(0));
    }
};

// The generated moc file is included after this because TestPosRules, a Q_OBJECT class, is
// declared in this source file.
VANDRELL_TEST_MAIN(TestPosRules)
#include "tst_pos_rules.moc"
