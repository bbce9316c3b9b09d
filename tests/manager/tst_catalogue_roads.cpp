// From an empty database to a placed order, all on screen through the real shell, the local
// services and a SQLite file: the restaurant sets itself up (or imports its menu) and sells.
// Also renders every catalogue page and form, light and dark, wide and narrow, to PNG files in
// the build tree (tests/screenshots/).
#include "catalogue_pages_fixture.h"
#include "support/test_environment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "core/widgets/figure_label.h"
#include "features/manager/views/menu_item_form_sheet.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/views/customize_item_sheet.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/recycling_grid.h"

namespace {

// A three-item menu in the import's category layout. Pizza has two sizes and one add-on, a
// long-named dish is marked unavailable, and Masala Tea has only a price. The tests below expect
// the import to report 3 items from it.
const char* kMenu = R"({"categories": [
    {"name": "Mains", "items": [
        {"name": "Pizza", "price": 250, "prep_time_minutes": 20,
         "variations": [{"name": "Regular", "price": 250}, {"name": "Large", "price": 390}],
         "addons": [{"name": "Cheese", "price": 40}]},
        {"name": "Paneer Butter Masala With Extra Long Name", "price": 320,
         "is_available": false}]},
    {"name": "Drinks", "items": [{"name": "Masala Tea", "price": 20}]}]})";

} // namespace

// Each test calls start on the fixture itself, some with a window size, and cleanup stops the
// fixture after every test.
class TestCatalogueRoads : public QObject {
    Q_OBJECT

    CataloguePagesFixture f;

    // Cards and buttons are named after row ids, not table numbers, so the id is read back from
    // restaurant_tables to build names such as tableCard_<id>.
    qint64 tableId(const QString& number) {
        return f.id(QStringLiteral("SELECT id FROM restaurant_tables WHERE table_number = ?"),
                    {number});
    }
    // Waits until the snackbar shows exactly this message, then dismisses it. Without the
    // dismissal, a second identical message, such as two "Menu item created!" in a row, would
    // match the old snackbar at once and the test would run ahead of the save.
    void saved(const QString& message) {
        QTRY_COMPARE(f.snack(), message);
        f.dismissSnack();
    }

private Q_SLOTS:
    // The data-driven tests switch to dark, so resetting here starts every test light.
    void init() { applyPosTheme(ThemeMode::light); }
    void cleanup() { f.stop(); }

    // Sets up the restaurant through the screens in dependency order: a category that menu items
    // need, a tax, items, tables, then a sale. Each save is confirmed through its snackbar before
    // the next page opens.
    void aRestaurantSetsItselfUpOnScreenAndSells() {
        f.start();
        // An empty first database: the floor says so.
        f.page(ShellPage::tablePos);
        // The placeholder shows only while the floor has no tables.
        QTRY_VERIFY(f.find(QStringLiteral("noTablesPlaceholder")));

        f.page(ShellPage::categories);
        f.click(QStringLiteral("addCategoryButton"));
        f.type(QStringLiteral("categoryNameField"), QStringLiteral("Mains"));
        f.click(QStringLiteral("formSaveButton"));
        saved(QStringLiteral("Category created successfully!"));

        f.page(ShellPage::taxes);
        f.click(QStringLiteral("addTaxButton"));
        f.type(QStringLiteral("taxNameField"), QStringLiteral("GST"));
        f.type(QStringLiteral("taxRateField"), QStringLiteral("5"));
        // The type combo starts at PERCENTAGE, so the "5" typed above becomes the 5% tax that the
        // total below includes.
        QCOMPARE(f.find<QComboBox>(QStringLiteral("taxTypeField"))->currentText(),
                 QStringLiteral("PERCENTAGE"));
        f.click(QStringLiteral("formSaveButton"));
        saved(QStringLiteral("Tax setting saved!"));

        f.page(ShellPage::menuManagement);
        QTRY_VERIFY(f.find(QStringLiteral("menuCategoryChip_all"))); // the form offers them
        f.click(QStringLiteral("addMenuItemButton"));
        f.type(QStringLiteral("menuItemNameField"), QStringLiteral("Paneer Tikka"));
        // The entry is chosen by its text, so the category created above must already be listed.
        f.choose(QStringLiteral("menuItemCategoryField"), QStringLiteral("Mains"));
        // Turning variations on shows the option rows; each addVariationButton click then appends
        // one row.
        f.click(QStringLiteral("menuItemVariationsSwitch"));
        auto* sheet = f.shell->findChild<MenuItemFormSheet*>();
        for (const auto& [name, price] :
             QList<std::pair<QString, QString>>{{"Half", "200"}, {"Full", "350"}}) {
            f.click(QStringLiteral("addVariationButton"));
            // Option fields are named after their row's key, not its index, so the newest key, the
            // last in rowKeys, finds the fields of the row just added.
            const QString key = sheet->form().rowKeys.last();
            f.type(QStringLiteral("variation-name-") + key, name);
            f.type(QStringLiteral("variation-price-") + key, price);
        }
        f.click(QStringLiteral("menuItemFormSaveButton"));
        saved(QStringLiteral("Menu item created!"));
        // Only one menu item exists at this point, so the unfiltered SELECT returns Paneer Tikka's
        // id.
        const qint64 tikka = f.id(QStringLiteral("SELECT id FROM menu_items"));
        // An extra sold only with other items: listed here with its badge, hidden from the POS.
        QTRY_VERIFY(!f.find(QStringLiteral("menuItemFormSheet")));
        f.click(QStringLiteral("addMenuItemButton"));
        f.type(QStringLiteral("menuItemNameField"), QStringLiteral("Extra Cheese"));
        f.choose(QStringLiteral("menuItemCategoryField"), QStringLiteral("Mains"));
        // This item has no variations, so the price field carries its 40.
        f.type(QStringLiteral("menuItemPriceField"), QStringLiteral("40"));
        f.click(QStringLiteral("menuItemAddonSwitch"));
        f.click(QStringLiteral("menuItemFormSaveButton"));
        saved(QStringLiteral("Menu item created!"));
        const qint64 cheese =
            f.id(QStringLiteral("SELECT id FROM menu_items WHERE name = 'Extra Cheese'"));
        // The tile must exist and carry an Add-on badge pill named badge_Add-on.
        QTRY_VERIFY(f.find(QStringLiteral("menuItemTile_%1").arg(cheese)) &&
                    f.find(QStringLiteral("menuItemTile_%1").arg(cheese))
                        ->findChild<Pill*>(QStringLiteral("badge_Add-on")));

        f.page(ShellPage::tableManagement);
        for (const auto& [number, zone] :
             QList<std::pair<QString, QString>>{{"T1", "Patio"}, {"T2", ""}}) {
            f.click(QStringLiteral("addTableButton"));
            // Each round waits for the sheet to open and, after the save, to close, so the next
            // click opens a fresh sheet.
            QTRY_VERIFY(f.find(QStringLiteral("tableSheet")));
            f.type(QStringLiteral("tableNumberField"), number);
            f.type(QStringLiteral("tableDisplayZoneField"), zone);
            f.click(QStringLiteral("tableSheetConfirmButton"));
            saved(QStringLiteral("Table created!"));
            QTRY_VERIFY(!f.find(QStringLiteral("tableSheet")));
        }
        // Reads the database directly to confirm that the zone typed on screen was stored.
        QCOMPARE(f.local->scalar(QStringLiteral(
                     "SELECT zone FROM restaurant_tables WHERE table_number = 'T1'")),
                 QVariant(QStringLiteral("Patio")));

        // Table POS: T1, the item in its larger size, the order with the tax on top.
        f.page(ShellPage::tablePos);
        // Tapping selects T1, and the inspector's order button then moves the shell to the POS
        // page with that table selected.
        f.tap(QStringLiteral("tableCard_%1").arg(tableId(QStringLiteral("T1"))));
        f.click(QStringLiteral("inspectorOrderButton"));
        QTRY_COMPARE(f.container->read(offlineDesktopShellIndexProvider), ShellPage::pos);
        QCOMPARE(f.container->read(selectedTableProvider)->tableNumber, QStringLiteral("T1"));
        QTRY_VERIFY(f.find(QStringLiteral("menuItemCard_%1").arg(tikka)));
        // The add-on item never gets a POS card, although it has a tile in management.
        QVERIFY(!f.find(QStringLiteral("menuItemCard_%1").arg(cheese)));
        f.tap(QStringLiteral("menuItemCard_%1").arg(tikka));
        QTRY_VERIFY(f.shell->findChild<CustomizeItemSheet*>());
        // Two variations, matching the two option rows added in the form.
        QCOMPARE(
            f.shell->findChild<CustomizeItemSheet*>()->customization().item().variations.size(), 2);
        // Cells are indexed from 0 in the order the options were added, so cell 1 is the second
        // option.
        f.tap(QStringLiteral("variationCell_1")); // Full
        f.click(QStringLiteral("addToOrderButton"));
        QTRY_COMPARE(f.container->read(cartProvider)->state().size(), 1);
        // Full costs 350 and the 5% GST adds 17.50, so 350 × 1.05 = 367.50.
        QTRY_COMPARE(f.text(QStringLiteral("totalValue")), QStringLiteral("₹367.50"));
        f.click(QStringLiteral("placeOrderButton"));
        saved(QStringLiteral("Order saved locally."));
        // The order is stored with its table number and the total including tax.
        QCOMPARE(
            f.local->rows(QStringLiteral("SELECT table_number, total_price FROM local_orders")),
            SqlRows({{{"table_number", "T1"}, {"total_price", 367.5}}}));
        // Placing the order marks its table Occupied.
        QCOMPARE(f.local->tableStatus(QStringLiteral("T1")), QStringLiteral("Occupied"));
    }

    // Imports kMenu through the import button, with the picker stub returning a written file, then
    // sells Pizza in Large with one Cheese add-on.
    void anImportedMenuSellsWithItsAddOns() {
        f.start();
        // Inserted directly, because this test needs only a table to order at.
        f.local->insert(QStringLiteral("restaurant_tables"), {{"table_number", "T1"}});
        QFile file(f.storeDir.filePath(QStringLiteral("menu.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kMenu);
        file.close();
        // The picker returns this path without asking, so the import button reads the file just
        // written.
        f.picker->json = file.fileName();
        f.page(ShellPage::menuManagement);
        f.click(QStringLiteral("importJsonButton"));
        // The three items of kMenu: Pizza, the long-named dish and Masala Tea.
        saved(QStringLiteral("Imported or updated 3 menu items from JSON."));
        const qint64 pizza = f.id(QStringLiteral("SELECT id FROM menu_items WHERE name = 'Pizza'"));
        QTRY_VERIFY(f.find(QStringLiteral("menuItemTile_%1").arg(pizza)));

        f.page(ShellPage::tablePos);
        f.tap(QStringLiteral("tableCard_%1").arg(tableId(QStringLiteral("T1"))));
        f.click(QStringLiteral("inspectorOrderButton"));
        QTRY_VERIFY(f.find(QStringLiteral("menuItemCard_%1").arg(pizza)));
        QVERIFY(f.find(QStringLiteral("menuItemCard_%1")
                           .arg(f.id(QStringLiteral("SELECT id FROM menu_items WHERE name = "
                                                    "'Masala Tea'")))));
        f.tap(QStringLiteral("menuItemCard_%1").arg(pizza));
        QTRY_VERIFY(f.shell->findChild<CustomizeItemSheet*>());
        const QList<AddonItem> addons =
            f.shell->findChild<CustomizeItemSheet*>()->customization().availableAddons();
        // Pizza's one imported add-on, Cheese.
        QCOMPARE(addons.size(), 1);
        f.tap(QStringLiteral("variationCell_1")); // Large
        // The add-on's plus button is named after its id, which is read from the sheet's
        // customization.
        f.click(QStringLiteral("addonPlus_%1").arg(addons.first().id));
        f.click(QStringLiteral("addToOrderButton"));
        QTRY_COMPARE(f.container->read(cartProvider)->state().size(), 1);
        // Large at 390 plus one Cheese at 40 gives a unit price of 430.
        QCOMPARE(f.container->read(cartProvider)->state().first().unitPrice, 430.0);
        f.click(QStringLiteral("placeOrderButton"));
        saved(QStringLiteral("Order saved locally."));
        // Exactly one order row was written.
        QCOMPARE(f.id(QStringLiteral("SELECT COUNT(*) FROM local_orders")), 1);
    }

    // One item imported, and what the import changed in it said in the same message.
    void anImportTellsWhatItChanged() {
        f.start();
        QFile file(f.storeDir.filePath(QStringLiteral("menu.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The name holds a byte that is not valid UTF-8, the price is text and the prep time is
        // fractional, so each kind of repair counts once in the message.
        file.write("{\"items\": [{\"name\": \"Caf\xe9 Latte\", \"price\": \"abc\", "
                   "\"prep_time_minutes\": 2.5}]}");
        file.close();
        f.picker->json = file.fileName();
        f.page(ShellPage::menuManagement);
        f.click(QStringLiteral("importJsonButton"));
        // The message gives the count of imported items, then one sentence with its own count for
        // each kind of repaired value.
        QTRY_COMPARE(f.snack(),
                     QStringLiteral("Imported or updated 1 menu item from JSON. 1 price that is "
                                    "not a number was imported as 0. 1 preparation time or add-on "
                                    "quantity was not a whole number and was rounded down or left "
                                    "out. 1 stretch of the file that was not UTF-8 was imported "
                                    "as \"\uFFFD\"."));
        // The text price "abc" is stored as 0, and 2.5 minutes is rounded down to 2.
        QCOMPARE(
            f.local->rows(QStringLiteral("SELECT base_price, prep_time_minutes FROM menu_items")),
            SqlRows({{{"base_price", 0.0}, {"prep_time_minutes", 2LL}}}));
    }

    // Both menu grids with a menu of 2,000 items, scrolled into its middle, light and dark, from
    // a window just wide enough for the cart panel to a wide one: every price shown on a card
    // is whole at its own size and every badge is whole, the largest prices included.
    void screenshotsOfALongMenu_data() {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<int>("width");
        // Three widths, each in light and dark, give six rows tagged like 860-light.
        for (const int width : {860, 1280, 1600}) {
            QTest::addRow("%d-light", width) << ThemeMode::light << width;
            QTest::addRow("%d-dark", width) << ThemeMode::dark << width;
        }
    }
    void screenshotsOfALongMenu() {
        QFETCH(ThemeMode, mode);
        QFETCH(int, width);
        applyPosTheme(mode);
        f.start(QSize(width, 800));
        QJsonArray categories;
        // Each of the 8 categories takes every 8th index starting at c, so each gets 250 items and
        // there are 2,000 in all. Item n lands in category n mod 8 + 1.
        for (int c = 0; c < 8; ++c) {
            QJsonArray items;
            for (int n = c; n < 2000; n += 8) {
                // Every fifth dish gets a long name. Every third is priced 9,999,999.99 − n, near
                // the top of the allowed range (n = 0 gives 9,999,999.99). The rest cost 40 + (37n
                // mod 900), plus 0.50 for odd n (n = 1 gives 77.50). Every eleventh dish is
                // unavailable, starting with n = 0.
                QJsonObject item{
                    {"name", QStringLiteral("Dish %1 %2")
                                 .arg(n + 1)
                                 .arg(n % 5 == 0 ? "with Saffron Rice and Raita" : "")},
                    {"price", n % 3 == 0 ? 9999999.99 - n : 40 + (n * 37) % 900 + (n % 2) * 0.5},
                    {"is_available", n % 11 != 0},
                    {"prep_time_minutes", 5 + n % 40}};
                // Every fourth dish gets two options and every sixth gets an add-on, so badges of
                // both kinds are spread through the grid.
                if (n % 4 == 0) {
                    item.insert("variations",
                                QJsonArray{QJsonObject{{"name", "Half"}, {"price", 120}},
                                           QJsonObject{{"name", "Full"}, {"price", 220}}});
                }
                if (n % 6 == 0) {
                    item.insert("addons",
                                QJsonArray{QJsonObject{{"name", "Cheese"}, {"price", 30}}});
                }
                items.append(item);
            }
            categories.append(
                QJsonObject{{"name", QStringLiteral("Category %1").arg(c + 1)}, {"items", items}});
        }
        // Imported through the repository directly, not through the file picker, because only the
        // grids are checked here.
        runTask(f.local->repository.importMenuItemsFromJson(
            QString::fromUtf8(QJsonDocument(QJsonObject{{"categories", categories}}).toJson())));
        // The data tag becomes part of the screenshot file names.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        for (const auto& [page, grid, name] : QList<std::tuple<ShellPage, QString, QString>>{
                 {ShellPage::pos, "menuGrid", "pos"},
                 {ShellPage::menuManagement, "menuItemGrid", "menu-mgmt"}}) {
            // The same checks run on the POS grid and on the management grid.
            f.page(page);
            // Invalidating both providers makes the page reread the menu just imported. The wait
            // below then needs all 2,000 rows in the grid's model.
            f.container->invalidate(allMenuItemsProvider);
            f.container->invalidate(categoriesProvider);
            QTRY_VERIFY(f.find<RecyclingGrid>(grid) &&
                        f.find<RecyclingGrid>(grid)->model()->rowCount() == 2000);
            auto* view = f.find<RecyclingGrid>(grid);
            auto* scroll = view->verticalScrollBar();
            // Half the maximum puts the view in the middle of the list.
            scroll->setValue(scroll->maximum() / 2);
            QTest::qWait(700); // pictures tried, the entrance ended
            QVERIFY(savePosScreenshot(*f.shell, QStringLiteral("long-menu-%1-%2").arg(name, tag)));
            int prices = 0;
            int largest = 0;
            // Only price labels visible inside the shell window are checked, picked by the object
            // name each page gives them.
            for (QLabel* price : view->findChildren<QLabel*>()) {
                if (!price->isVisibleTo(f.shell.get()) ||
                    (price->objectName() != u"menuItemPrice" &&
                     price->objectName() != u"managedItemPrice")) {
                    continue;
                }
                QWidget* card = price->parentWidget();
                // Climbs from the label to the first ancestor the grid reports a row of 0 or more
                // for, which is the card holding this price.
                while (card && view->rowOfCard(card) < 0) {
                    card = card->parentWidget();
                }
                QVERIFY(card);
                const QString what = name + u' ' + price->text();
                // The label's contents must be at least as wide as its text, so no price is cut
                // off.
                QVERIFY2(price->contentsRect().width() >=
                             price->fontMetrics().horizontalAdvance(price->text()),
                         qPrintable(what));
                if (auto* figure = qobject_cast<FigureLabel*>(price)) {
                    // A FigureLabel must draw its text at its font's full pixel size, not at a
                    // size shrunk to fit.
                    QVERIFY2(figure->shownPixelSize() == figure->font().pixelSize(),
                             qPrintable(what));
                }
                // The whole price label must lie inside its card.
                QVERIFY2(card->rect().contains(QRect(price->mapTo(card, QPoint()), price->size())),
                         qPrintable(what));
                for (const Pill* pill : card->findChildren<Pill*>()) {
                    // Each pill visible on the card must show its full text.
                    QVERIFY2(!pill->isVisibleTo(card) || pill->shownText() == pill->text(),
                             qPrintable(what + u' ' + pill->text()));
                }
                ++prices;
                // Counts prices from the near-limit rows, whose text starts with ₹99999.
                largest += price->text().startsWith(QStringLiteral("₹99999"));
            }
            // At least two prices and at least one of the largest must be checked, so the loop
            // cannot pass on an empty view or on small prices alone.
            QVERIFY(prices >= 2);
            QVERIFY(largest > 0);
        }
        // Leaves the theme light for whatever runs next.
        applyPosTheme(ThemeMode::light);
    }

    // Two window sizes, each in both themes.
    void screenshots_data() {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide-light") << ThemeMode::light << QSize(1280, 800);
        QTest::newRow("wide-dark") << ThemeMode::dark << QSize(1280, 800);
        QTest::newRow("narrow-light") << ThemeMode::light << QSize(800, 700);
        QTest::newRow("narrow-dark") << ThemeMode::dark << QSize(800, 700);
    }
    // Seeds a catalogue, pictures the four catalogue pages, then opens and pictures the item form,
    // the table sheet and, in wide rows, three dialogs. Each form is closed before the next page
    // is opened.
    void screenshots() {
        QFETCH(ThemeMode, mode);
        QFETCH(QSize, size);
        applyPosTheme(mode);
        f.start(size);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Seeds kMenu plus two taxes, one percentage and one fixed and inclusive, so the tax page
        // shows both kinds.
        runTask(f.local->repository.importMenuItemsFromJson(QString::fromUtf8(kMenu)));
        runTask(f.local->repository.createTax(
            QJsonObject{{"name", "GST"}, {"rate", 5}, {"is_active", 1}, {"type", "percentage"}}));
        runTask(f.local->repository.createTax(QJsonObject{
            {"name", "Service Charge"}, {"rate", 20}, {"type", "fixed"}, {"is_inclusive", 1}}));
        // A pricing zone row, inserted directly.
        f.local->insert(QStringLiteral("pricing_zones"), {{"id", 1}, {"name", "Terrace"}});
        // Four tables covering three statuses, with and without zones, each seating 6.
        for (const auto& [number, zone, status] :
             QList<std::tuple<QString, QString, QString>>{{"T1", "Patio", "Available"},
                                                          {"T2", "", "Occupied"},
                                                          {"VIP1", "Rooftop Lounge", "Reserved"},
                                                          {"T4", "", "Available"}}) {
            runTask(f.local->repository.createTable(QJsonObject{
                {"table_number", number}, {"zone", zone}, {"status", status}, {"capacity", 6}}));
        }
        // An add-on item in category 1, inserted directly.
        f.local->insert(
            QStringLiteral("menu_items"),
            {{"name", "Raita"}, {"base_price", 30}, {"category_id", 1}, {"is_addon", 1}});
        // Waits before every picture; the file name joins the page name and the data tag.
        const auto shot = [&](QWidget& widget, const QString& name) {
            QTest::qWait(500); // entrance fades end
            QVERIFY(savePosScreenshot(widget, QStringLiteral("catalogue-%1-%2").arg(name, tag)));
        };
        for (const auto& [page, name] :
             QList<std::pair<ShellPage, QString>>{{ShellPage::categories, "categories"},
                                                  {ShellPage::menuManagement, "menu-items"},
                                                  {ShellPage::tableManagement, "tables"},
                                                  {ShellPage::taxes, "taxes"}}) {
            f.page(page);
            shot(*f.shell, name);
        }
        // The forms.
        f.page(ShellPage::menuManagement);
        // Opens Pizza's edit form, which has options and an add-on to show.
        f.click(QStringLiteral("menuItemEdit_%1")
                    .arg(f.id(QStringLiteral("SELECT id FROM menu_items WHERE name = 'Pizza'"))));
        QTRY_VERIFY(f.find(QStringLiteral("menuItemFormSheet")));
        shot(*f.shell, QStringLiteral("menu-item-form"));
        auto* body = f.find<QScrollArea>(QStringLiteral("menuItemFormBody"));
        // Scrolls the form body to its end for a second picture of the lower part.
        body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
        shot(*f.shell, QStringLiteral("menu-item-form-options"));
        f.click(QStringLiteral("menuItemFormCloseButton"));
        QTRY_VERIFY(!f.find(QStringLiteral("menuItemFormSheet")));
        f.page(ShellPage::tableManagement);
        f.click(QStringLiteral("addTableButton"));
        QTRY_VERIFY(f.find(QStringLiteral("tableSheet")));
        shot(*f.shell, QStringLiteral("table-sheet"));
        f.click(QStringLiteral("tableSheetCancelButton"));
        QTRY_VERIFY(!f.find(QStringLiteral("tableSheet")));
        // The dialog pictures are taken only in the 1280-wide rows.
        if (size.width() > 1000) {
            f.page(ShellPage::taxes);
            f.click(QStringLiteral("addTaxButton"));
            QTRY_VERIFY(f.dialog(QStringLiteral("taxDialog")));
            // Saving the empty tax form brings up formError, which is pictured with the dialog.
            f.click(QStringLiteral("formSaveButton"));
            QTRY_VERIFY(f.find(QStringLiteral("formError")));
            shot(*f.dialog(QStringLiteral("taxDialog")), QStringLiteral("tax-dialog"));
            f.click(QStringLiteral("formCancelButton"));
            f.page(ShellPage::categories);
            f.click(QStringLiteral("addCategoryButton"));
            QTRY_VERIFY(f.dialog(QStringLiteral("categoryDialog")));
            f.type(QStringLiteral("categoryNameField"), QStringLiteral("Soup & Salad"));
            shot(*f.dialog(QStringLiteral("categoryDialog")), QStringLiteral("category-dialog"));
            f.click(QStringLiteral("formCancelButton"));
            f.page(ShellPage::tableManagement);
            // Opens the delete confirmation for T1 and then cancels it, so no table is deleted.
            f.click(QStringLiteral("tableDelete_%1").arg(tableId(QStringLiteral("T1"))));
            QTRY_VERIFY(f.dialog(QStringLiteral("deleteTableDialog")));
            shot(*f.dialog(QStringLiteral("deleteTableDialog")), QStringLiteral("confirm-dialog"));
            f.click(QStringLiteral("confirmCancelButton"));
        }
        applyPosTheme(ThemeMode::light);
    }
};

VANDRELL_TEST_MAIN(TestCatalogueRoads)
#include "tst_catalogue_roads.moc"
