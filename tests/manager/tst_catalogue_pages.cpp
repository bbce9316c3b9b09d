// The catalogue pages as the operator uses them, through the real shell, the edition's local
// services and a SQLite file: categories, taxes, tables, menu items and the menu import; the
// two roads from an empty database to a placed order; screenshots of every page and form.
#include "catalogue_pages_fixture.h"
#include "support/test_environment.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <QUuid>
#include <QWidgetAction>

#include "core/widgets/elided_label.h"
#include "core/widgets/menu_image.h"
#include "features/manager/controllers/managed_menu_items_model.h"
#include "features/manager/controllers/menu_item_management.h"
#include "features/manager/controllers/table_management.h"
#include "features/manager/providers/managed_tables_provider.h"
#include "features/manager/views/menu_item_cards.h"
#include "features/manager/views/menu_item_form_sheet.h"
#include "features/manager/views/menu_item_image.h"
#include "features/manager/views/menu_item_management_view.h"
#include "features/offline_desktop/data/offline_menu_import.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/pricing_quote_provider.h"
#include "features/pos/views/customize_item_sheet.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/recycling_grid.h"
#include "support/background_pool_gate.h"
#include "support/event_watch.h"
#include "support/focus_marks.h"
#include "support/widget_lookup.h"
#include "support/widget_places.h"
#include "support/width_theme_rows.h"

namespace {

// Two categories holding two items: Pizza, with two variations and an add-on, and Masala Tea;
// importing it reports 2 menu items. The UTF-16 rows and the re-import test reuse it.
const char* kMenu = R"({"categories": [
    {"name": "Mains", "items": [
        {"name": "Pizza", "price": 250,
         "variations": [{"name": "Regular", "price": 250}, {"name": "Large", "price": 390}],
         "addons": [{"name": "Cheese", "price": 40}]}]},
    {"name": "Drinks", "items": [{"name": "Masala Tea", "price": 20}]}]})";

// Writes an order row straight into the database, as if placed earlier, tied to a table by its
// number only. A new uuid each call keeps rows apart; the 100.0 total is what the table inspector
// later shows as ₹100.
void addOrder(LocalDbFixture& local, const QString& table, const QString& status) {
    local.insert(QStringLiteral("local_orders"), {{"local_uuid", QUuid::createUuid().toString()},
                                                  {"table_number", table},
                                                  {"status", status},
                                                  {"total_price", 100.0},
                                                  {"created_at", "2024-03-05T10:00:00.000Z"},
                                                  {"payload_json", "{}"}});
}

} // namespace

// One fixture serves every test function; each test calls start itself with the size and user it
// needs, and cleanup stops it, so every function and data row starts on a new database holder and
// shell.
class TestCataloguePages : public QObject {
    Q_OBJECT

    CataloguePagesFixture f;

    // Writes the bytes under storeDir and returns the path for the scripted picker to answer with;
    // an empty array gives an empty file.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = f.storeDir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

private Q_SLOTS:
    // Light is the theme each test starts from; tests that switch theme put light back at their
    // end.
    void initTestCase() { applyPosTheme(ThemeMode::light); }
    // Runs after every test function and data row, failed or not, so no shell or container
    // outlives its test.
    void cleanup() { f.stop(); }

    // Walks a category's life on the categories page: a refused blank name, a create whose slug
    // comes from the name, an edit that leaves the slug alone, and a delete whose confirmation
    // counts the items going with it, first cancelled, then confirmed.
    void categoriesAreCreatedEditedAndDeletedWithTheirItemCount() {
        f.start();
        f.page(ShellPage::categories);
        // An empty database shows the placeholder; waiting for it means the page has loaded before
        // the add button is clicked.
        QTRY_VERIFY(f.find(QStringLiteral("noCategoriesPlaceholder")));

        // A blank name keeps the dialog open and says why.
        f.click(QStringLiteral("addCategoryButton"));
        QTRY_VERIFY(f.dialog(QStringLiteral("categoryDialog")));
        f.click(QStringLiteral("formSaveButton"));
        QTRY_COMPARE(f.text(QStringLiteral("formError")),
                     QStringLiteral("Enter the category's name."));
        QVERIFY(f.dialog(QStringLiteral("categoryDialog")));
        f.type(QStringLiteral("categoryNameField"), QStringLiteral("Main Course"));
        // The slug follows the name as it is typed, with no wait: "Main Course" is lowered and its
        // space becomes a hyphen, giving "main-course".
        QCOMPARE(f.text(QStringLiteral("categorySlugField")), QStringLiteral("main-course"));
        f.click(QStringLiteral("formSaveButton"));
        // The snack is checked before the dialog's closing, and dismissed so the next save's
        // message is the only one shown.
        QTRY_COMPARE(f.snack(), QStringLiteral("Category created successfully!"));
        f.dismissSnack();
        QTRY_VERIFY(!f.dialog(QStringLiteral("categoryDialog")));
        // The only row, so a bare SELECT gives its id; card object names carry it.
        const qint64 id = f.id(QStringLiteral("SELECT id FROM categories"));
        // The card appears once the list reloads after the save, named by the new row's id.
        QTRY_VERIFY(f.find(QStringLiteral("categoryCard_%1").arg(id)));
        // The list may be reloading after the save; compare once it holds a value.
        const auto categoryCount = [&] {
            const AsyncValue<QList<Category>> categories = f.container->read(categoriesProvider);
            // -1 while the provider holds no value, so QTRY keeps waiting rather than matching a
            // list still loading.
            return categories.hasValue() ? categories.value().size() : qsizetype(-1);
        };
        QTRY_COMPARE(categoryCount(), qsizetype(1));

        // Editing: the name changes, the slug does not follow.
        f.tap(QStringLiteral("categoryCard_%1").arg(id));
        // Tapping the card opens the same dialog, filled from the stored category.
        QTRY_VERIFY(f.dialog(QStringLiteral("categoryDialog")));
        f.type(QStringLiteral("categoryNameField"), QStringLiteral("Mains"));
        QCOMPARE(f.text(QStringLiteral("categorySlugField")), QStringLiteral("main-course"));
        f.click(QStringLiteral("formSaveButton"));
        QTRY_COMPARE(f.snack(), QStringLiteral("Category updated successfully!"));
        f.dismissSnack();
        QCOMPARE(f.local->scalar(QStringLiteral("SELECT name || '/' || slug FROM categories")),
                 QVariant(QStringLiteral("Mains/main-course")));

        // Deleting says how many items go with it; the items go.
        for (const char* name : {"Dal", "Roti"}) {
            // Inserted behind the page's back, yet the delete dialog below counts both of them.
            f.local->insert(QStringLiteral("menu_items"),
                            {{"name", name}, {"base_price", 10}, {"category_id", id}});
        }
        // The delete entry is a QAction of the card's menu; triggering it opens the confirmation
        // without showing the menu.
        QTRY_VERIFY(f.shell->findChild<QAction*>(QStringLiteral("categoryDeleteAction")));
        f.shell->findChild<QAction*>(QStringLiteral("categoryDeleteAction"))->trigger();
        QTRY_VERIFY(f.dialog(QStringLiteral("deleteCategoryDialog")));
        QVERIFY(f.text(QStringLiteral("confirmText"))
                    .endsWith(QStringLiteral("Its 2 menu items will be deleted with it.")));
        // Cancelling first: the dialog closes and the category row is still there.
        f.click(QStringLiteral("confirmCancelButton"));
        QTRY_VERIFY(!f.dialog(QStringLiteral("deleteCategoryDialog")));
        QCOMPARE(f.id(QStringLiteral("SELECT COUNT(*) FROM categories")), 1);
        // Second attempt, confirmed this time; the category and both its items go.
        f.shell->findChild<QAction*>(QStringLiteral("categoryDeleteAction"))->trigger();
        f.click(QStringLiteral("confirmDeleteButton"));
        QTRY_COMPARE(f.snack(), QStringLiteral("Category deleted"));
        QCOMPARE(f.id(QStringLiteral("SELECT COUNT(*) FROM menu_items")), 0);
        // With the only category gone the page is back to its empty placeholder.
        QTRY_VERIFY(f.find(QStringLiteral("noCategoriesPlaceholder")));
    }

    // A tax rule through its dialog: three refused rates leave the dialog open and the table
    // empty, then 5 is saved, edited to inactive and deleted.
    void taxRatesAreValidatedBeforeTheDialogCloses() {
        f.start();
        f.page(ShellPage::taxes);
        // An empty taxes table shows this placeholder once the page has loaded.
        QTRY_VERIFY(f.find(QStringLiteral("noTaxesPlaceholder")));
        f.click(QStringLiteral("addTaxButton"));
        QTRY_VERIFY(f.dialog(QStringLiteral("taxDialog")));
        f.type(QStringLiteral("taxNameField"), QStringLiteral("GST"));
        // Each pair is a rate typed and the message expected: an empty field and a comma decimal
        // ("12,5") fail as not a number, while 150 fails the 0 to 100 range of a percentage.
        const QList<std::pair<QString, QString>> refused{
            {QString(), QStringLiteral("Enter the rate as a number, such as 5 or 2.5.")},
            {QStringLiteral("12,5"),
             QStringLiteral("Enter the rate as a number, such as 5 or 2.5.")},
            {QStringLiteral("150"), QStringLiteral("A percentage rate must be between 0 and 100.")},
        };
        for (const auto& [rate, message] : refused) {
            f.type(QStringLiteral("taxRateField"), rate);
            f.click(QStringLiteral("formSaveButton"));
            QTRY_COMPARE(f.text(QStringLiteral("formError")), message);
            // After each refusal the dialog is still open; the count below confirms nothing
            // reached the table.
            QVERIFY(f.dialog(QStringLiteral("taxDialog")));
        }
        QCOMPARE(f.id(QStringLiteral("SELECT COUNT(*) FROM taxes")), 0);
        f.type(QStringLiteral("taxRateField"), QStringLiteral("5"));
        f.click(QStringLiteral("formSaveButton"));
        QTRY_COMPARE(f.snack(), QStringLiteral("Tax setting saved!"));
        f.dismissSnack();
        // The only tax row; its id names the card's Edit and Delete buttons.
        const qint64 id = f.id(QStringLiteral("SELECT id FROM taxes"));
        // The card shows the rate with one decimal and the type; Exclusive because the inclusive
        // switch was never touched.
        QTRY_COMPARE(f.text(QStringLiteral("taxSubtitle")), QStringLiteral("5.0% • Exclusive"));
        // A new rule is active, shown by the status pill.
        QCOMPARE(f.find<Pill>(QStringLiteral("taxStatus"))->text(), QStringLiteral("ACTIVE"));

        // Editing starts from the stored rate; turning the rule off shows it inactive.
        f.click(QStringLiteral("taxEdit_%1").arg(id));
        QTRY_VERIFY(f.dialog(QStringLiteral("taxDialog")));
        // The edit form shows the stored rate with two decimals, 5 becoming "5.00", unlike the
        // card's "5.0%".
        QCOMPARE(f.text(QStringLiteral("taxRateField")), QStringLiteral("5.00"));
        // A new rule starts active, so one click turns it off.
        f.click(QStringLiteral("taxActiveSwitch"));
        f.click(QStringLiteral("formSaveButton"));
        QTRY_COMPARE(f.snack(), QStringLiteral("Tax setting saved!"));
        f.dismissSnack();
        QTRY_COMPARE(f.find<Pill>(QStringLiteral("taxStatus"))->text(), QStringLiteral("INACTIVE"));

        f.click(QStringLiteral("taxDelete_%1").arg(id));
        QTRY_VERIFY(f.dialog(QStringLiteral("deleteTaxDialog")));
        f.click(QStringLiteral("confirmDeleteButton"));
        QTRY_COMPARE(f.snack(), QStringLiteral("Tax rule deleted"));
        QCOMPARE(f.id(QStringLiteral("SELECT COUNT(*) FROM taxes")), 0);
    }

    // Taxes kept from an older file: a rate its form would refuse shows "Out of range", and a
    // card keeps Edit and Delete in the window whatever its texts. The cart names such a tax in
    // place of its tax and total, as the refusal to place the order does.
    void aTaxOutOfRangeIsShownAndNamed_data() { addWidthThemeRows('-', {850, 1280}); }
    void aTaxOutOfRangeIsShownAndNamed() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        f.start(QSize(width, 800));
        // The phrase is 23 characters, so 14 copies run to 322 and are cut to 300, long enough to
        // press on the card's buttons.
        const QString longName = QStringLiteral("Banquet service charge ").repeated(14).left(300);
        // Each tuple is a name, a rate, a type and the subtitle expected. 1e308 is far past any
        // rate the form accepts, as a percentage and as a fixed amount; these rows go in by SQL
        // since the form would refuse them.
        const QList<std::tuple<QString, double, QString, QString>> taxes{
            {QStringLiteral("Old GST"), 1e308, QStringLiteral("percentage"),
             QStringLiteral("Out of range • Exclusive")},
            {longName, 5, QStringLiteral("percentage"), QStringLiteral("5.0% • Exclusive")},
            {QStringLiteral("Old fee"), 1e308, QStringLiteral("fixed"),
             QStringLiteral("Out of range • Exclusive")},
        };
        for (const auto& [name, rate, type, shown] : taxes) {
            f.local->insert(QStringLiteral("taxes"),
                            {{"name", name}, {"rate", rate}, {"type", type}, {"is_active", 1}});
        }
        f.page(ShellPage::taxes);
        QTRY_VERIFY(f.find<QScrollArea>(QStringLiteral("taxList")));
        // A short pause for the list to be laid out before positions are read.
        QTest::qWait(30);
        auto* list = f.find<QScrollArea>(QStringLiteral("taxList"));
        // The viewport's rectangle in shell coordinates; each card's Edit and Delete must lie
        // wholly inside it.
        const QRect inView(list->viewport()->mapTo(f.shell.get(), QPoint()),
                           list->viewport()->size());
        for (const auto& [name, rate, type, shown] : taxes) {
            // Each card is found by the id of the row with that name.
            const qint64 id = f.id(QStringLiteral("SELECT id FROM taxes WHERE name = ?"), {name});
            QWidget* card = f.find(QStringLiteral("taxCard_%1").arg(id));
            QVERIFY(card);
            // fullText is the subtitle before any eliding, so the check holds at both widths.
            QCOMPARE(card->findChild<ElidedLabel*>(QStringLiteral("taxSubtitle"))->fullText(),
                     shown);
            // Both the Edit and the Delete button of every card, long name or not, must be inside
            // the visible list.
            for (const QString& action :
                 {QStringLiteral("taxEdit_%1").arg(id), QStringLiteral("taxDelete_%1").arg(id)}) {
                QWidget* button = f.find(action);
                const QRect at(button->mapTo(f.shell.get(), QPoint()), button->size());
                QVERIFY2(inView.contains(at), qPrintable(action));
            }
        }
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QTest::qWait(500); // entrance fades end
        QVERIFY(savePosScreenshot(*f.shell, QStringLiteral("catalogue-taxes-out-of-range-") + tag));

        // Both rates out of range apply; the cart names the first, and placing is refused so.
        f.page(ShellPage::pos);
        // The item goes into the cart through its provider, without tapping the menu; priced 200,
        // it gives the ₹200.00 subtotal below.
        f.container->read(cartProvider)->addToCart(testMenuItem(1, QStringLiteral("Thali"), 200));
        // With both 1e308 rules active the tax and total read "Out of range" while the subtotal is
        // still priced.
        QTRY_COMPARE(f.text(QStringLiteral("taxValue")), QStringLiteral("Out of range"));
        QCOMPARE(f.text(QStringLiteral("totalValue")), QStringLiteral("Out of range"));
        QCOMPARE(f.text(QStringLiteral("subtotalValue")), QStringLiteral("₹200.00"));
        // The clause names "Old GST", the first of the two, not "Old fee"; the same clause must
        // appear in the refusal snack.
        const QString clause = QStringLiteral("the tax \"Old GST\" has a rate out of range");
        QCOMPARE(f.text(QStringLiteral("taxOutOfRangeNotice")),
                 QStringLiteral("Orders cannot be saved: ") + clause + u'.');
        QWidget* notice = f.find(QStringLiteral("taxOutOfRangeNotice"));
        // The notice's right edge stays within the window at either width.
        QVERIFY(notice->mapTo(f.shell.get(), QPoint()).x() + notice->width() <= width);
        QTest::qWait(30);
        QVERIFY(savePosScreenshot(*f.shell, QStringLiteral("pos-cart-tax-out-of-range-") + tag));
        f.click(QStringLiteral("takeawayButton"));
        // Placing as takeaway is refused with the clause in the snack, which is printed on
        // failure.
        f.click(QStringLiteral("placeOrderButton"));
        QTRY_VERIFY2(f.snack().contains(clause), qPrintable(f.snack()));
        // No order row was written by the refused placement.
        QCOMPARE(f.id(QStringLiteral("SELECT COUNT(*) FROM local_orders")), 0);
        f.dismissSnack();

        // Inactive, they price the cart again.
        f.local->rows(QStringLiteral("UPDATE taxes SET is_active = 0 WHERE rate > 100"));
        f.container->invalidate(pricingQuoteProvider);
        // The remaining 5% exclusive rule on ₹200 gives ₹10.00 of tax and a ₹210.00 total.
        QTRY_COMPARE(f.text(QStringLiteral("taxValue")), QStringLiteral("₹10.00"));
        QCOMPARE(f.text(QStringLiteral("totalValue")), QStringLiteral("₹210.00"));
        QVERIFY(!f.find(QStringLiteral("taxOutOfRangeNotice")));
        // Back to light for the tests that follow.
        applyPosTheme(ThemeMode::light);
    }

    // The keyboard alone: Add Table opens with its first field taking the typing and Enter
    // saves, there and on the closed Pricing Zone drop-down, never from the sheet's "Cancel" or
    // its close button; the menu item form saves on Enter in its name field; in Add Tax, Enter
    // saves from a switch as from a field, never from "Cancel".
    void formsTakeTheKeyboardAtOnce() {
        f.start();
        // Zone id 3 is fixed so the saved pricing_zone_id can be compared with 3; the category
        // feeds the menu item form further down.
        f.local->insert(QStringLiteral("pricing_zones"), {{"id", 3}, {"name", "Terrace"}});
        f.local->insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
        f.page(ShellPage::tableManagement);
        QTRY_VERIFY(f.find(QStringLiteral("noManagedTablesPlaceholder")));
        f.click(QStringLiteral("addTableButton"));
        // The sheet puts focus on the number field itself; key clicks then go to whatever has
        // focus, as a user's typing would.
        QTRY_COMPARE(QApplication::focusWidget(), f.find(QStringLiteral("tableNumberField")));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("T9"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(f.snack(), QStringLiteral("Table created!"));
        f.dismissSnack();
        QCOMPARE(f.local->scalar(QStringLiteral("SELECT table_number FROM restaurant_tables")),
                 QVariant(QStringLiteral("T9")));

        f.click(QStringLiteral("addTableButton"));
        QTRY_VERIFY(f.find(QStringLiteral("tableSheet")));
        f.type(QStringLiteral("tableNumberField"), QStringLiteral("T10"));
        // A pricing zone is chosen before the buttons are tried, so the later Return on the
        // drop-down saves T10 with zone 3.
        f.choose(QStringLiteral("tablePricingZoneField"), QStringLiteral("Terrace"));
        for (const char* name : {"tableSheetCancelButton", "tableSheetCloseButton"}) {
            QWidget* button = f.find(QString::fromLatin1(name));
            // Focus is set by hand so Return reaches the button itself.
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Return);
        }
        // There is nothing to poll for a save that must not happen, so a fixed wait, then the
        // sheet must still be open and only T9 stored.
        QTest::qWait(50);
        QVERIFY(f.find(QStringLiteral("tableSheet")));
        QCOMPARE(f.id(QStringLiteral("SELECT COUNT(*) FROM restaurant_tables")), 1);
        QWidget* zone = f.find(QStringLiteral("tablePricingZoneField"));
        zone->setFocus();
        QTest::keyClick(zone, Qt::Key_Return);
        QTRY_COMPARE(f.snack(), QStringLiteral("Table created!"));
        f.dismissSnack();
        QCOMPARE(f.id(QStringLiteral("SELECT pricing_zone_id FROM restaurant_tables WHERE "
                                     "table_number = 'T10'")),
                 3);

        f.page(ShellPage::menuManagement);
        QTRY_VERIFY(f.find(QStringLiteral("menuCategoryChip_1"))); // the form offers them
        f.click(QStringLiteral("addMenuItemButton"));
        QTRY_VERIFY(f.find(QStringLiteral("menuItemFormSheet")));
        // Category and price are filled first so the Return from the name field has a complete
        // form to save.
        f.choose(QStringLiteral("menuItemCategoryField"), QStringLiteral("Mains"));
        f.type(QStringLiteral("menuItemPriceField"), QStringLiteral("120"));
        auto* name = f.find<QLineEdit>(QStringLiteral("menuItemNameField"));
        // Focus goes to the name field, which must save on Return; the typed name is checked in
        // the stored row.
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Lassi"));
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_COMPARE(f.snack(), QStringLiteral("Menu item created!"));
        f.dismissSnack();
        QTRY_VERIFY(!f.find(QStringLiteral("menuItemFormSheet")));
        QCOMPARE(f.local->scalar(QStringLiteral("SELECT name FROM menu_items")),
                 QVariant(QStringLiteral("Lassi")));

        f.page(ShellPage::taxes);
        QTRY_VERIFY(f.find(QStringLiteral("noTaxesPlaceholder")));
        f.click(QStringLiteral("addTaxButton"));
        // Add Tax also opens with focus in its first field, the name.
        QTRY_COMPARE(QApplication::focusWidget(), f.find(QStringLiteral("taxNameField")));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("VAT"));
        f.type(QStringLiteral("taxRateField"), QStringLiteral("12"));
        QWidget* cancel = f.find(QStringLiteral("formCancelButton"));
        cancel->setFocus();
        // Return on a focused Cancel neither saves nor closes: after the wait the dialog is open
        // and the table empty.
        QTest::keyClick(cancel, Qt::Key_Return);
        QTest::qWait(50);
        QVERIFY(f.dialog(QStringLiteral("taxDialog")));
        QCOMPARE(f.id(QStringLiteral("SELECT COUNT(*) FROM taxes")), 0);
        QWidget* inclusive = f.find(QStringLiteral("taxInclusiveSwitch"));
        inclusive->setFocus();
        QTest::keyClick(inclusive, Qt::Key_Space); // the switch's own key turns it on
        // Key_Enter, the keypad key, saves as Key_Return did elsewhere, here from the switch.
        QTest::keyClick(inclusive, Qt::Key_Enter);
        QTRY_COMPARE(f.snack(), QStringLiteral("Tax setting saved!"));
        QTRY_VERIFY(!f.dialog(QStringLiteral("taxDialog")));
        // The 12 typed is stored as the real 12.0; is_inclusive is 1 because Space turned the
        // switch on.
        QCOMPARE(f.local->rows(QStringLiteral("SELECT name, rate, is_inclusive FROM taxes")),
                 SqlRows({{{"name", "VAT"}, {"rate", 12.0}, {"is_inclusive", 1LL}}}));
    }

    // Tab goes round a form dialog's fields and buttons and no further, and each shows when it
    // has the keyboard, "Cancel" too.
    void formDialogShowsWhereTheKeyboardIs_data() { addWidthThemeRows('-', {850, 1280}); }
    void formDialogShowsWhereTheKeyboardIs() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        // The guard puts light back however the function ends, also when a check returns early.
        const auto light = qScopeGuard([] { applyPosTheme(ThemeMode::light); });
        f.start(QSize(width, 800));
        // Waits for the window to be active, so focus and tabbing reach its widgets.
        QVERIFY(QTest::qWaitForWindowActive(f.shell.get()));
        f.page(ShellPage::categories);
        f.click(QStringLiteral("addCategoryButton"));
        QTRY_VERIFY(f.dialog(QStringLiteral("categoryDialog")));
        // The dialog gives its name field the keyboard on opening; tabbing starts from there.
        QTRY_COMPARE(QApplication::focusWidget(), f.find(QStringLiteral("categoryNameField")));
        QWidget* dialog = f.dialog(QStringLiteral("categoryDialog"));
        // The stops tabRound returns are checked two ways: the four named controls must be among
        // them, and every stop must lie inside the dialog and pass showsFocus.
        const QList<QWidget*> stops = tabRound();
        QStringList names;
        for (const QWidget* stop : stops) {
            names << stop->objectName();
        }
        for (const char* name :
             {"categoryNameField", "categorySlugField", "formCancelButton", "formSaveButton"}) {
            // On failure the message lists every stop's name to show where Tab went.
            QVERIFY2(names.contains(QLatin1String(name)), qPrintable(stopNames(stops)));
        }
        for (QWidget* stop : stops) {
            QVERIFY2(dialog->isAncestorOf(stop), qPrintable(stopNames({stop})));
            QVERIFY2(showsFocus(stop), qPrintable(stopNames({stop})));
        }
        // A tab focus reason, so Cancel is drawn with its keyboard-focus look in the screenshot.
        f.find(QStringLiteral("formCancelButton"))->setFocus(Qt::TabFocusReason);
        QTest::qWait(30);
        QVERIFY(savePosScreenshot(*f.shell, QStringLiteral("catalogue-category-dialog-focus-") +
                                                QString::fromLatin1(QTest::currentDataTag())));
    }

    // A table's life on the table management page: the zones offered without visiting their page,
    // a refused duplicate number, a rename refused and a status kept while an order is active,
    // filtering, deleting, and a new table that takes the order back.
    void tablesKeepTheirOrdersAndOfferTheZonesAtOnce() {
        f.start();
        // Inserted by SQL, so no page has loaded zones before the sheet opens.
        f.local->insert(QStringLiteral("pricing_zones"), {{"id", 3}, {"name", "Terrace"}});
        f.page(ShellPage::tableManagement);
        QTRY_VERIFY(f.find(QStringLiteral("noManagedTablesPlaceholder")));
        // The Pricing Zones page was never opened: the sheet loads the zones itself.
        f.click(QStringLiteral("addTableButton"));
        QTRY_VERIFY(f.find(QStringLiteral("tableSheet")));
        QComboBox* zones = f.find<QComboBox>(QStringLiteral("tablePricingZoneField"));
        // One zone gives two entries, so entry 0 is not a zone and Terrace sits at 1.
        QCOMPARE(zones->count(), 2);
        QCOMPARE(zones->itemText(1), QStringLiteral("Terrace"));
        // Confirming with no number is refused with the red line.
        f.click(QStringLiteral("tableSheetConfirmButton"));
        QTRY_COMPARE(f.text(QStringLiteral("formError")),
                     QStringLiteral("Enter the table number."));
        f.type(QStringLiteral("tableNumberField"), QStringLiteral("T1"));
        f.type(QStringLiteral("tableDisplayZoneField"), QStringLiteral("Patio"));
        // Display zone and pricing zone are separate fields: Patio is typed freely, Terrace chosen
        // from the stored zones.
        f.choose(QStringLiteral("tablePricingZoneField"), QStringLiteral("Terrace"));
        f.click(QStringLiteral("tableSheetConfirmButton"));
        QTRY_COMPARE(f.snack(), QStringLiteral("Table created!"));
        f.dismissSnack();
        QTRY_VERIFY(!f.find(QStringLiteral("tableSheet")));
        const qint64 t1 = f.id(QStringLiteral("SELECT id FROM restaurant_tables"));
        // Capacity 4 was never typed, so it is the sheet's default; the display zone and pricing
        // zone are stored as entered.
        QCOMPARE(f.local->rows(QStringLiteral("SELECT zone, pricing_zone_id, capacity FROM "
                                              "restaurant_tables")),
                 SqlRows({{{"zone", "Patio"}, {"pricing_zone_id", 3LL}, {"capacity", 4LL}}}));
        // The card shows the display zone, Patio, not the pricing zone's name.
        QTRY_COMPARE(f.text(QStringLiteral("tableZone")), QStringLiteral("Patio"));

        // A second table with the same number: the sheet stays open and says why.
        f.click(QStringLiteral("addTableButton"));
        QTRY_VERIFY(f.find(QStringLiteral("tableSheet")));
        f.type(QStringLiteral("tableNumberField"), QStringLiteral("T1"));
        f.click(QStringLiteral("tableSheetConfirmButton"));
        QTRY_COMPARE(f.text(QStringLiteral("formError")),
                     QStringLiteral("Error: A table numbered \"T1\" already exists."));
        // The refusal keeps what was typed.
        QCOMPARE(f.text(QStringLiteral("tableNumberField")), QStringLiteral("T1"));
        f.click(QStringLiteral("tableSheetCancelButton"));
        QTRY_VERIFY(!f.find(QStringLiteral("tableSheet")));

        // With an active order: renaming is refused naming it, "Available" keeps it occupied.
        addOrder(*f.local, QStringLiteral("T1"), QStringLiteral("Pending"));
        // The order's row id; the pages name it as OFF- followed by this number.
        const qint64 order = f.id(QStringLiteral("SELECT id FROM local_orders"));
        f.container->invalidate(managedTablesProvider);
        f.tap(QStringLiteral("managedTableCard_%1").arg(t1));
        QTRY_VERIFY(f.find(QStringLiteral("tableSheet")));
        // The edit sheet starts from the stored zone 3, shown by name.
        QCOMPARE(f.find<QComboBox>(QStringLiteral("tablePricingZoneField"))->currentText(),
                 QStringLiteral("Terrace"));
        f.type(QStringLiteral("tableNumberField"), QStringLiteral("T9"));
        f.click(QStringLiteral("tableSheetConfirmButton"));
        // The refusal names the order by its OFF- number.
        QTRY_VERIFY(
            f.text(QStringLiteral("formError")).contains(QStringLiteral("OFF-%1").arg(order)));
        f.type(QStringLiteral("tableNumberField"), QStringLiteral("T1"));
        // Back to the same number, and Reserved chosen: the save is accepted but the table stays
        // Occupied while the order is active.
        f.choose(QStringLiteral("tableStatusField"), QStringLiteral("Reserved"));
        f.click(QStringLiteral("tableSheetConfirmButton"));
        QTRY_COMPARE(f.snack(), QStringLiteral("Table updated!"));
        f.dismissSnack();
        QCOMPARE(f.local->tableStatus(QStringLiteral("T1")), QStringLiteral("Occupied"));

        // The status chips filter; the delete confirmation names the order.
        f.click(QStringLiteral("statusChip_Reserved"));
        // The Reserved chip shows nothing, since the table is Occupied.
        QTRY_VERIFY(f.find(QStringLiteral("noManagedTablesPlaceholder")));
        f.click(QStringLiteral("statusChip_Occupied"));
        QTRY_VERIFY(f.find(QStringLiteral("managedTableCard_%1").arg(t1)));
        // Deleting is allowed even with the active order, after a confirmation that names it.
        f.click(QStringLiteral("tableDelete_%1").arg(t1));
        QTRY_VERIFY(f.dialog(QStringLiteral("deleteTableDialog")));
        QVERIFY(f.text(QStringLiteral("confirmText"))
                    .contains(QStringLiteral("Table T1 has an active order: OFF-%1.").arg(order)));
        f.click(QStringLiteral("confirmDeleteButton"));
        QTRY_COMPARE(f.snack(), QStringLiteral("Table deleted"));
        f.dismissSnack();
        QCOMPARE(f.id(QStringLiteral("SELECT COUNT(*) FROM restaurant_tables")), 0);
        // Clears the status filter the Occupied chip set, straight through its provider.
        table_management::_statusFilterProvider.set(*f.container, std::nullopt);

        // "t1" is the same number as the order's "T1": made again, it is the order's table.
        f.click(QStringLiteral("addTableButton"));
        QTRY_VERIFY(f.find(QStringLiteral("tableSheet")));
        // Lowercase: the new table matches the order's "T1" and is Occupied at once; the order
        // outlived the deleted table.
        f.type(QStringLiteral("tableNumberField"), QStringLiteral("t1"));
        f.click(QStringLiteral("tableSheetConfirmButton"));
        QTRY_COMPARE(f.snack(), QStringLiteral("Table created!"));
        f.dismissSnack();
        // The only table is the new t1.
        const qint64 again = f.id(QStringLiteral("SELECT id FROM restaurant_tables"));
        QCOMPARE(f.local->tableStatus(QStringLiteral("t1")), QStringLiteral("Occupied"));
        QTRY_VERIFY(f.find(QStringLiteral("managedTableCard_%1").arg(again)));
        // The badge shows the status in capitals.
        QTRY_COMPARE(f.find(QStringLiteral("managedTableCard_%1").arg(again))
                         ->findChild<QLabel*>(QStringLiteral("tableStatusBadge"))
                         ->text(),
                     QStringLiteral("OCCUPIED"));
        // On the table POS page the same table shows the order: status Occupied and the order's
        // 100.0 total as ₹100.
        f.page(ShellPage::tablePos);
        QTRY_VERIFY(f.find(QStringLiteral("tableCard_%1").arg(again)));
        f.tap(QStringLiteral("tableCard_%1").arg(again));
        // The inspector pills appear once the tapped table is selected.
        QTRY_VERIFY(f.find<Pill>(QStringLiteral("inspectorTotalPill")));
        QCOMPARE(f.find<Pill>(QStringLiteral("inspectorStatusPill"))->text(),
                 QStringLiteral("Occupied"));
        QCOMPARE(f.find<Pill>(QStringLiteral("inspectorTotalPill"))->text(),
                 QStringLiteral("₹100"));
    }

    // Enter saves the Add Table sheet; opened again at once, the sheet's buttons stay clear of
    // "Table created!"; a dialog's fields keep their places when its red line appears.
    void formsKeepTheirControlsClearAndInPlace_data() { addWidthThemeRows('-', {860, 1600}); }
    void formsKeepTheirControlsClearAndInPlace() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        f.start(QSize(width, 800));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        f.page(ShellPage::tableManagement);
        f.click(QStringLiteral("addTableButton"));
        QTRY_VERIFY(f.find(QStringLiteral("tableSheet")));
        f.type(QStringLiteral("tableNumberField"), QStringLiteral("T1"));
        // Return in the number field saves, as in formsTakeTheKeyboardAtOnce.
        QTest::keyClick(f.find<QLineEdit>(QStringLiteral("tableNumberField")), Qt::Key_Return);
        QTRY_COMPARE(f.snack(), QStringLiteral("Table created!"));
        QTRY_VERIFY(!f.find(QStringLiteral("tableSheet")));
        // Only the one table was saved by the Return.
        QCOMPARE(f.id(QStringLiteral("SELECT COUNT(*) FROM restaurant_tables")), 1);
        // Opened again while the "Table created!" snack is still up; the buttons must not lie
        // under it.
        f.click(QStringLiteral("addTableButton"));
        QTRY_VERIFY(f.find(QStringLiteral("tableSheet")));
        QTest::qWait(30);
        // The bar's geometry is compared with each button's rectangle mapped into shell
        // coordinates.
        QFrame* bar = SnackBarHost::of(f.shell.get())->currentBar();
        // The bar must be on screen for the overlap check to mean anything.
        QVERIFY(bar && bar->isVisible());
        for (const char* name : {"tableSheetCancelButton", "tableSheetConfirmButton"}) {
            QWidget* button = f.find(QString::fromLatin1(name));
            QVERIFY2(!bar->geometry().intersects(
                         QRect(button->mapTo(f.shell.get(), QPoint(0, 0)), button->size())),
                     name);
        }
        QVERIFY(savePosScreenshot(*f.shell, QStringLiteral("catalogue-table-sheet-snack-") + tag));
        f.click(QStringLiteral("tableSheetCancelButton"));
        // The sheet is closed and the snack cleared before the category dialog is tried.
        f.dismissSnack();

        f.page(ShellPage::categories);
        f.click(QStringLiteral("addCategoryButton"));
        QTRY_VERIFY(f.dialog(QStringLiteral("categoryDialog")));
        QTest::qWait(30);
        QWidget* field = f.find(QStringLiteral("categoryNameField"));
        // Where the name field sits before the red line appears; the same point is required once
        // it has.
        const QPoint place = field->mapTo(f.shell.get(), QPoint(0, 0));
        f.click(QStringLiteral("formSaveButton"));
        // The red line now exists; a pause lets the dialog take any new height first.
        QTRY_VERIFY(f.find(QStringLiteral("formError")));
        QTest::qWait(30);
        QCOMPARE(field->mapTo(f.shell.get(), QPoint(0, 0)), place);
        QVERIFY(
            savePosScreenshot(*f.shell, QStringLiteral("catalogue-category-dialog-error-") + tag));
        applyPosTheme(ThemeMode::light);
    }

    // A refusal's red line (one line, or the two of a refused rename) leaves every field and
    // button of the table sheet and of a catalogue dialog where it was, and so does clearing it.
    void refusalsLeaveTheFormControlsInPlace_data() { addWidthThemeRows('-', {860, 1280}); }
    void refusalsLeaveTheFormControlsInPlace() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const auto light = qScopeGuard([] { applyPosTheme(ThemeMode::light); });
        f.start(QSize(width, 800));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // T1 is inserted by SQL with a Pending order, so a second T1 and a rename of this one are
        // both refused.
        f.local->insert(QStringLiteral("restaurant_tables"),
                        {{"table_number", "T1"}, {"capacity", 4}, {"status", "Available"}});
        const qint64 t1 = f.id(QStringLiteral("SELECT id FROM restaurant_tables"));
        addOrder(*f.local, QStringLiteral("T1"), QStringLiteral("Pending"));
        // Picks the controls by object name: table fields, table sheet buttons, category fields
        // and the dialog's Save and Cancel.
        const QRegularExpression controls(
            QStringLiteral("^(table\\w+Field|tableSheet\\w+Button|category\\w+Field|"
                           "form(Save|Cancel)Button)$"));
        // Places taken by opened, compared by each refused call.
        WidgetPlaces before;
        // Each step leaves the controls where they were, with the red line as told.
        const auto refused = [&](const char* what, const QString& field, const QString& typed,
                                 const QString& save, const QString& error) {
            f.type(field, typed);
            f.click(save);
            QTRY_COMPARE(f.text(QStringLiteral("formError")), error);
            QTest::qWait(30); // the sheet or dialog has taken any new height
            // placeChanges gives text describing any moves; it must be empty, and is printed on
            // failure.
            const QString moved = placeChanges(before, widgetPlaces(f.shell.get(), controls));
            QVERIFY2(moved.isEmpty(),
                     qPrintable(QString::fromLatin1(what) + QStringLiteral(": ") + moved));
        };
        const auto opened = [&] {
            QTest::qWait(30);
            before = widgetPlaces(f.shell.get(), controls);
            // At least three controls must match, so an empty or wrong match cannot pass
            // unnoticed.
            QVERIFY(before.size() >= 3);
        };

        f.page(ShellPage::tableManagement);
        // The seeded table's card shows, so the page has loaded before Add Table.
        QTRY_VERIFY(f.find(QStringLiteral("managedTableCard_%1").arg(t1)));
        f.click(QStringLiteral("addTableButton"));
        QTRY_VERIFY(f.find(QStringLiteral("tableSheet")));
        opened();
        const QString confirm = QStringLiteral("tableSheetConfirmButton");
        const QString number = QStringLiteral("tableNumberField");
        refused("no number", number, QString(), confirm, QStringLiteral("Enter the table number."));
        // QVERIFY and QTRY_COMPARE inside a lambda return only from the lambda, so each step is
        // followed by this check to end the test.
        if (QTest::currentTestFailed()) {
            return;
        }
        // T1 already exists, so this number is refused too.
        refused("a taken number", number, QStringLiteral("T1"), confirm,
                QStringLiteral("Error: A table numbered \"T1\" already exists."));
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY(savePosScreenshot(*f.shell, QStringLiteral("catalogue-table-sheet-error-") + tag));
        f.click(QStringLiteral("tableSheetCancelButton"));
        QTRY_VERIFY(!f.find(QStringLiteral("tableSheet")));

        // The seeded table opened for editing, the step with the longest message.
        f.tap(QStringLiteral("managedTableCard_%1").arg(t1));
        QTRY_VERIFY(f.find(QStringLiteral("tableSheet")));
        opened();
        const qint64 order = f.id(QStringLiteral("SELECT id FROM local_orders"));
        // The rename away from T1 is refused with the order named; this message runs to two lines.
        refused("a refused rename", number, QStringLiteral("T9"), confirm,
                QStringLiteral("Error: Table T1 cannot be renamed while it has active orders "
                               "(OFF-%1). Complete or move them first.")
                    .arg(order));
        if (QTest::currentTestFailed()) {
            return;
        }
        auto* error = f.find<QLabel>(QStringLiteral("formError"));
        // More than one and a half line heights, so the label really holds two lines.
        QVERIFY(error->height() > 3 * error->fontMetrics().height() / 2); // two lines
        QVERIFY(savePosScreenshot(*f.shell,
                                  QStringLiteral("catalogue-table-sheet-rename-error-") + tag));
        // A capacity of 5000, past the 1,000 seat limit, swaps the two-line message for a one-line
        // one; the controls must still not move.
        refused("one line after two", QStringLiteral("tableCapacityField"), QStringLiteral("5000"),
                confirm, QStringLiteral("Enter a capacity from 0 to 1,000 seats."));
        if (QTest::currentTestFailed()) {
            return;
        }
        // Valid values are saved, so the table sheet closes before the category page is opened.
        f.type(number, QStringLiteral("T1"));
        f.type(QStringLiteral("tableCapacityField"), QStringLiteral("6"));
        f.click(confirm);
        QTRY_COMPARE(f.snack(), QStringLiteral("Table updated!"));
        f.dismissSnack();

        f.page(ShellPage::categories);
        f.click(QStringLiteral("addCategoryButton"));
        QTRY_VERIFY(f.dialog(QStringLiteral("categoryDialog")));
        opened();
        // The category dialog under the same checks: a blank name.
        refused("no name", QStringLiteral("categoryNameField"), QString(),
                QStringLiteral("formSaveButton"), QStringLiteral("Enter the category's name."));
        if (QTest::currentTestFailed()) {
            return;
        }
    }

    // A menu item with options through the form sheet: refused without a category and with a
    // negative price, then saved with two options and a type made on the spot; marked add-on only,
    // then deleted.
    void menuItemsAreCreatedWithOptionsAndAddOnsStayFindable() {
        f.start();
        f.local->insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
        // Size gets id 1, so the type created below gets 2.
        f.local->insert(QStringLiteral("variation_types"), {{"id", 1}, {"name", "Size"}});
        f.page(ShellPage::menuManagement);
        QTRY_VERIFY(f.find(QStringLiteral("noMenuItemsPlaceholder")));
        // The category chips show the categories have loaded, which the form's category list
        // needs.
        QTRY_VERIFY(f.find(QStringLiteral("menuCategoryChip_1")));
        f.click(QStringLiteral("addMenuItemButton"));
        QTRY_VERIFY(f.find(QStringLiteral("menuItemFormSheet")));
        QCOMPARE(f.text(QStringLiteral("menuItemFormTitle")), QStringLiteral("New Menu Item"));
        f.type(QStringLiteral("menuItemNameField"), QStringLiteral("Veg Pizza"));
        // The slug follows the name: "Veg Pizza" becomes "veg-pizza".
        QCOMPARE(f.text(QStringLiteral("menuItemSlugField")), QStringLiteral("veg-pizza"));
        // With no category chosen, that is the first reason given.
        f.click(QStringLiteral("menuItemFormSaveButton"));
        QTRY_COMPARE(f.text(QStringLiteral("formError")), QStringLiteral("Choose a category."));
        f.choose(QStringLiteral("menuItemCategoryField"), QStringLiteral("Mains"));
        f.type(QStringLiteral("menuItemPriceField"), QStringLiteral("-10"));
        f.click(QStringLiteral("menuItemFormSaveButton"));
        // The upper bound is written in Indian grouping, 1,00,00,000.
        QTRY_COMPARE(f.text(QStringLiteral("formError")),
                     QStringLiteral("Enter a valid price: a number from 0 to 1,00,00,000."));

        // Two options; the first one prices the item.
        f.click(QStringLiteral("menuItemVariationsSwitch"));
        QTRY_VERIFY(f.find(QStringLiteral("noVariationsNote")));
        f.choose(QStringLiteral("variationTypeField"), QStringLiteral("Size"));
        // The sheet's form state gives each added row's key, which names that row's name and price
        // fields.
        auto* sheet = f.shell->findChild<MenuItemFormSheet*>();
        for (const auto& [name, price] :
             QList<std::pair<QString, QString>>{{"Regular", "180"}, {"Large", "250"}}) {
            f.click(QStringLiteral("addVariationButton"));
            // The row just added is the last key.
            const QString key = sheet->form().rowKeys.last();
            f.type(QStringLiteral("variation-name-") + key, name);
            f.type(QStringLiteral("variation-price-") + key, price);
        }
        // A new variation type, confirmed with Enter, is listed and chosen.
        f.click(QStringLiteral("addVariationTypeButton"));
        QTRY_VERIFY(f.dialog(QStringLiteral("variationTypeDialog")));
        f.type(QStringLiteral("variationTypeNameField"), QStringLiteral("Crust"));
        // Enter in the name field confirms the new type.
        QTest::keyClick(f.find<QLineEdit>(QStringLiteral("variationTypeNameField")), Qt::Key_Enter);
        QTRY_COMPARE(f.snack(), QStringLiteral("Variation type created!"));
        f.dismissSnack();
        // The drop-down now holds Size and the new Crust.
        QTRY_COMPARE(f.find<QComboBox>(QStringLiteral("variationTypeField"))->count(), 2);
        QTRY_COMPARE(f.find<QComboBox>(QStringLiteral("variationTypeField"))->currentText(),
                     QStringLiteral("Crust"));
        // The form now refers to the new type by id 2.
        QCOMPARE(sheet->form().variationTypeId, std::optional<qint64>(2));
        f.click(QStringLiteral("menuItemFormSaveButton"));
        QTRY_COMPARE(f.snack(), QStringLiteral("Menu item created!"));
        f.dismissSnack();
        QTRY_VERIFY(!f.find(QStringLiteral("menuItemFormSheet")));
        // base_price is 180, the first option's price, not the -10 typed earlier into the price
        // field.
        QCOMPARE(f.local->rows(QStringLiteral("SELECT name, slug, base_price, has_variations, "
                                              "variation_type_id FROM menu_items")),
                 SqlRows({{{"name", "Veg Pizza"},
                           {"slug", "veg-pizza"},
                           {"base_price", 180.0},
                           {"has_variations", 1LL},
                           {"variation_type_id", 2LL}}}));
        const qint64 pizza = f.id(QStringLiteral("SELECT id FROM menu_items"));
        // The tile for the new item shows in the grid.
        QTRY_VERIFY(f.find(QStringLiteral("menuItemTile_%1").arg(pizza)));

        // Marked "Add-on Only", the item stays listed with its badge; the POS menu hides it.
        f.click(QStringLiteral("menuItemEdit_%1").arg(pizza));
        QTRY_VERIFY(f.find(QStringLiteral("menuItemFormSheet")));
        // Editing shows the stored price with two decimals.
        QCOMPARE(f.text(QStringLiteral("menuItemPriceField")), QStringLiteral("180.00"));
        f.click(QStringLiteral("menuItemAddonSwitch"));
        f.click(QStringLiteral("menuItemFormSaveButton"));
        QTRY_COMPARE(f.snack(), QStringLiteral("Menu item updated!"));
        f.dismissSnack();
        QTRY_VERIFY(f.find(QStringLiteral("menuItemTile_%1").arg(pizza)) &&
                    f.find(QStringLiteral("menuItemTile_%1").arg(pizza))
                        ->findChild<Pill*>(QStringLiteral("badge_Add-on")));
        // runTask waits for the repository's menu; it is empty, the only item being add-on only.
        QVERIFY(runTask(f.local->repository.getMenuItems()).isEmpty());

        // Deleting asks first.
        f.click(QStringLiteral("menuItemDelete_%1").arg(pizza));
        QTRY_VERIFY(f.dialog(QStringLiteral("deleteMenuItemDialog")));
        f.click(QStringLiteral("confirmDeleteButton"));
        QTRY_COMPARE(f.snack(), QStringLiteral("Menu item deleted"));
        QCOMPARE(f.id(QStringLiteral("SELECT COUNT(*) FROM menu_items")), 0);
    }

    // The image button after a cancelled pick, a picker that throws and a real picture, and the
    // copy the service stores on save.
    void imagePickingChangesOnlyWhatWasPicked() {
        f.start();
        f.local->insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
        f.page(ShellPage::menuManagement);
        QTRY_VERIFY(f.find(QStringLiteral("menuCategoryChip_1"))); // the form offers them
        f.click(QStringLiteral("addMenuItemButton"));
        QTRY_VERIFY(f.find(QStringLiteral("menuItemFormSheet")));
        // The button's text tells whether a picture is held: Pick Image or Change Image.
        auto* button = f.find<QPushButton>(QStringLiteral("menuItemImageButton"));
        // Cancelled: nothing changes.
        f.picker->image.reset();
        f.click(QStringLiteral("menuItemImageButton"));
        QTest::qWait(20);
        QCOMPARE(button->text(), QStringLiteral("Pick Image"));
        // A picker that cannot open: the reason, in red.
        f.picker->fail = true;
        f.click(QStringLiteral("menuItemImageButton"));
        QTRY_COMPARE(f.snack(),
                     QStringLiteral("Could not open image picker. Please restart the app."));
        f.dismissSnack();
        f.picker->fail = false;
        // A real 40 by 40 PNG, so the form accepts it.
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString picked = f.storeDir.filePath(QStringLiteral("dish.png"));
        QVERIFY(image.save(picked));
        f.picker->image = picked;
        f.click(QStringLiteral("menuItemImageButton"));
        QTRY_COMPARE(button->text(), QStringLiteral("Change Image"));
        f.type(QStringLiteral("menuItemNameField"), QStringLiteral("Dal"));
        f.choose(QStringLiteral("menuItemCategoryField"), QStringLiteral("Mains"));
        f.click(QStringLiteral("menuItemFormSaveButton"));
        QTRY_COMPARE(f.snack(), QStringLiteral("Menu item created!"));
        // The service copied the picture into the menu image folder.
        const QString stored =
            f.local->scalar(QStringLiteral("SELECT image_path FROM menu_items")).toString();
        // The stored path differs from the picked one and the file exists there, so a copy was
        // saved rather than a reference to the picked file.
        QVERIFY(stored != picked);
        QVERIFY(QFile::exists(stored));
    }

    // A 16-bit photo shows in the preview and is stored narrowed. A picked file that cannot be
    // shown is refused at once, saying so, and whatever was picked before stands.
    void aPickedFileThatCannotBeShownIsRefusedBeforeSaving() {
        f.start();
        f.local->insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
        f.page(ShellPage::menuManagement);
        QTRY_VERIFY(f.find(QStringLiteral("menuCategoryChip_1")));
        f.click(QStringLiteral("addMenuItemButton"));
        QTRY_VERIFY(f.find(QStringLiteral("menuItemFormSheet")));
        auto* button = f.find<QPushButton>(QStringLiteral("menuItemImageButton"));
        // The picture widget inside the preview holder, or null when none is there.
        const auto preview = [this] {
            return f.find<QWidget>(QStringLiteral("menuItemImagePreview"))->findChild<MenuImage*>();
        };
        // Named .png but holding text, so only decoding can refuse it.
        const QString notAPicture = f.storeDir.filePath(QStringLiteral("menu.png"));
        QFile junk(notAPicture);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("the menu, typed out");
        junk.close();
        // Only the start is compared; the reason in brackets follows.
        const QString refused = QStringLiteral("The picked file cannot be shown as a picture (");

        f.picker->image = notAPicture;
        f.click(QStringLiteral("menuItemImageButton"));
        QTRY_VERIFY(f.text(QStringLiteral("formError")).startsWith(refused));
        // Refused at the pick: nothing is held, so the button still offers Pick Image.
        QCOMPARE(button->text(), QStringLiteral("Pick Image"));
        QTRY_VERIFY(!preview()); // the refused preview goes on a later turn (deleteLater)

        // A 4000 by 3000 picture with 16 bits per channel, which the preview must still show.
        QImage deep(4000, 3000, QImage::Format_RGBA64);
        deep.fill(QColor(0x33, 0x66, 0x99));
        const QString photo = f.storeDir.filePath(QStringLiteral("deep.png"));
        QVERIFY(deep.save(photo));
        f.picker->image = photo;
        f.click(QStringLiteral("menuItemImageButton"));
        QTRY_COMPARE(button->text(), QStringLiteral("Change Image"));
        // A long timeout, as this large image takes time to decode.
        QTRY_VERIFY_WITH_TIMEOUT(preview() && preview()->hasImage(), 20000);
        QVERIFY(!f.find(QStringLiteral("formError"))); // what was said of the file before

        // A refusal after a good pick: the red line shows, yet the preview and Change Image stay
        // on the earlier picture.
        f.picker->image = notAPicture;
        f.click(QStringLiteral("menuItemImageButton"));
        QTRY_VERIFY(f.text(QStringLiteral("formError")).startsWith(refused));
        QTRY_VERIFY_WITH_TIMEOUT(preview() && preview()->hasImage(), 20000);
        QCOMPARE(button->text(), QStringLiteral("Change Image"));

        f.type(QStringLiteral("menuItemNameField"), QStringLiteral("Dal"));
        f.choose(QStringLiteral("menuItemCategoryField"), QStringLiteral("Mains"));
        f.click(QStringLiteral("menuItemFormSaveButton"));
        // The save copies and shrinks the large picture, so its timeout is long too.
        QTRY_COMPARE_WITH_TIMEOUT(f.snack(), QStringLiteral("Menu item created!"), 20000);
        const QString stored =
            f.local->scalar(QStringLiteral("SELECT image_path FROM menu_items")).toString();
        // Stored at 1200 by 900, both sides divided by the same factor of 10/3, so the 4:3 shape
        // is kept.
        QCOMPARE(QImageReader(stored).size(), QSize(1200, 900));
    }

    // Two files that cannot be shown, picked one after the other before either is refused: in
    // either order of their refusals the form settles on no pick, having built its preview a few
    // times, not once a turn of the event loop. The refusal of the file refused once already
    // comes first; the other waits for its decode, held until then.
    void twoRefusedPicksSettle_data() {
        // Which refusal arrives first once both files are pending; true puts the text file first.
        QTest::addColumn<bool>("firstRefusedFirst");
        QTest::newRow("first refused first") << true;
        QTest::newRow("second refused first") << false;
    }
    void twoRefusedPicksSettle() {
        QFETCH(bool, firstRefusedFirst);
        f.start();
        f.page(ShellPage::menuManagement);
        f.click(QStringLiteral("addMenuItemButton"));
        QTRY_VERIFY(f.find(QStringLiteral("menuItemFormSheet")));
        auto* sheet = f.find<MenuItemFormSheet>(QStringLiteral("menuItemFormSheet"));
        auto* button = f.find<QPushButton>(QStringLiteral("menuItemImageButton"));
        auto* holder = f.find<QWidget>(QStringLiteral("menuItemImagePreview"));
        // Two files that cannot be shown: one of text, one with no bytes.
        const QString typed = writeFile(QStringLiteral("menu.png"), "the menu, typed out");
        const QString empty = writeFile(QStringLiteral("empty.png"), QByteArray());
        // Picked and refused once before the gate; its second refusal is the one that arrives
        // while decodes are held.
        const QString known = firstRefusedFirst ? typed : empty;
        const QString refused = QStringLiteral("The picked file cannot be shown as a picture (");
        f.picker->image = known;
        button->click();
        QTRY_VERIFY(f.text(QStringLiteral("formError")).startsWith(refused));
        // The refusal left no picked path in the form.
        QVERIFY(!sheet->form().pickedImagePath);

        // Counts the events on the preview holder that isWidgetAdded accepts, taken here as
        // previews built.
        const EventWatch built(holder, isWidgetAdded);
        {
            // Background decodes stay held while this lives; leaving the block lets the pending
            // one finish.
            const BackgroundPoolGate decodesHeld;
            std::vector<std::unique_ptr<QSignalSpy>> refusals;
            for (const QString& path : {typed, empty}) {
                f.picker->image = path;
                button->click();
                // Each click adds a preview to the holder; the last one found is this pick's, and
                // its failed signal is watched.
                refusals.push_back(std::make_unique<QSignalSpy>(
                    holder->findChildren<MenuItemImage*>().last(), &MenuItemImage::failed));
            }
            // While both are pending, the form holds the later pick.
            QCOMPARE(sheet->form().pickedImagePath, std::optional<QString>(empty));
            // The known file is refused even with decodes held; the other has not been yet.
            QTRY_COMPARE(refusals[firstRefusedFirst ? 0 : 1]->size(), 1);
            QCOMPARE(refusals[firstRefusedFirst ? 1 : 0]->size(), 0);
        }
        // With the gate released the other refusal arrives and the form settles on no pick.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->form().pickedImagePath, 20000);
        // A further pause, so any builds still queued would be counted.
        QTest::qWait(200);
        // No more than three previews built for all these picks, rather than one per event-loop
        // turn.
        QVERIFY2(built.count <= 3, qPrintable(QString::number(built.count)));
        QVERIFY(!sheet->form().pickedImagePath);
        QVERIFY(f.text(QStringLiteral("formError")).startsWith(refused));
        QCOMPARE(button->text(), QStringLiteral("Pick Image"));
    }

    // The switches, the image button and the fields keep their places and widths when "Has
    // Variations" brings the options (and, in a taller window, the scroll bar with them), when a
    // picture is picked and when the options go again.
    void menuItemFormKeepsItsSwitchesInPlace_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<ThemeMode>("mode");
        // Three sizes by two themes, six rows tagged like "860x1000-light".
        for (const QSize size : {QSize(860, 1000), QSize(1280, 800), QSize(1600, 1000)}) {
            for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
                QTest::addRow("%dx%d-%s", size.width(), size.height(),
                              mode == ThemeMode::light ? "light" : "dark")
                    << size << mode;
            }
        }
    }
    void menuItemFormKeepsItsSwitchesInPlace() {
        QFETCH(QSize, size);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const auto light = qScopeGuard([] { applyPosTheme(ThemeMode::light); });
        f.start(size);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        f.local->insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
        f.page(ShellPage::menuManagement);
        QTRY_VERIFY(f.find(QStringLiteral("menuCategoryChip_1")));
        f.click(QStringLiteral("addMenuItemButton"));
        QTRY_VERIFY(f.find(QStringLiteral("menuItemFormSheet")));
        QTest::qWait(400); // the sheet has slid in
        // Matches the switches, fields, form buttons and the image preview by object name; the
        // image button is left out, its width growing, and is checked by its corner alone.
        const QRegularExpression controls(
            QStringLiteral("^(menuItem\\w+(Switch|Field)|menuItemForm\\w+Button|"
                           "menuItemImagePreview)$"));
        // The image button grows to the right as it comes to say "Change Image".
        auto* imageButton = f.find<QPushButton>(QStringLiteral("menuItemImageButton"));
        const QPoint imageButtonAt = imageButton->mapTo(f.shell.get(), QPoint(0, 0));
        const WidgetPlaces before = widgetPlaces(f.shell.get(), controls);
        // More than eight matched controls, so a mistaken pattern cannot pass with an empty set.
        QVERIFY(before.size() > 8);
        // The form body's scroll bar: it must show after options are added and stay at the top
        // through every step.
        QScrollBar* bar =
            f.find<QScrollArea>(QStringLiteral("menuItemFormBody"))->verticalScrollBar();
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::red);
        f.picker->image = f.storeDir.filePath(QStringLiteral("dish.png"));
        // The picker's answer is written first so the picture step has a real PNG to pick.
        QVERIFY(image.save(*f.picker->image));
        const QList<std::pair<const char*, std::function<void()>>> steps{
            {"options",
             [&] {
                 f.click(QStringLiteral("menuItemVariationsSwitch"));
                 QTRY_VERIFY(f.find(QStringLiteral("noVariationsNote")));
                 f.click(QStringLiteral("addVariationButton"));
                 f.click(QStringLiteral("addVariationButton"));
                 QTest::qWait(350); // the options have faded in
                 QVERIFY(bar->isVisible());
             }},
            {"a picture",
             [&] {
                 f.click(QStringLiteral("menuItemImageButton"));
                 QTRY_COMPARE(imageButton->text(), QStringLiteral("Change Image"));
             }},
            {"no options",
             [&] {
                 f.click(QStringLiteral("menuItemVariationsSwitch"));
                 QTRY_VERIFY(!f.find(QStringLiteral("variationsSection")));
             }},
        };
        // Each step runs in order, then the bar must be at 0, every matched control where it was
        // and the image button's corner unmoved.
        for (const auto& [what, step] : steps) {
            step();
            QTest::qWait(30);
            QCOMPARE(bar->value(), 0);
            const QString moved = placeChanges(before, widgetPlaces(f.shell.get(), controls));
            QVERIFY2(moved.isEmpty(),
                     qPrintable(QString::fromLatin1(what) + QStringLiteral(": ") + moved));
            QCOMPARE(imageButton->mapTo(f.shell.get(), QPoint(0, 0)), imageButtonAt);
            // Only the picture step is captured, with the options still showing.
            if (what == std::string_view("a picture")) {
                QVERIFY(savePosScreenshot(*f.shell,
                                          QStringLiteral("menu-item-options-picture-") + tag));
            }
        }
    }

    // The price field is drawn and typed into for a simple item, and shown faded, read-only
    // and noted while the options price the item.
    void priceFieldFollowsHasVariations_data() {
        // Three rows: a new item in light and dark, and the seeded Dal edited in light.
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<bool>("editing");
        QTest::newRow("new-light") << ThemeMode::light << false;
        QTest::newRow("new-dark") << ThemeMode::dark << false;
        QTest::newRow("edit-light") << ThemeMode::light << true;
    }
    void priceFieldFollowsHasVariations() {
        QFETCH(ThemeMode, mode);
        QFETCH(bool, editing);
        applyPosTheme(mode);
        f.start();
        f.local->insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
        // Dal with id 5 is the item the editing row opens through menuItemEdit_5.
        f.local->insert(QStringLiteral("menu_items"),
                        {{"id", 5}, {"name", "Dal"}, {"base_price", 90}, {"category_id", 1}});
        f.page(ShellPage::menuManagement);
        QTRY_VERIFY(f.find(QStringLiteral("menuCategoryChip_1")));
        f.click(editing ? QStringLiteral("menuItemEdit_5") : QStringLiteral("addMenuItemButton"));
        QTRY_VERIFY(f.find(QStringLiteral("menuItemFormSheet")));
        QTest::qWait(400); // the sheet has slid in
        auto* price = f.find<QLineEdit>(QStringLiteral("menuItemPriceField"));
        QVERIFY(price);
        // How far the darkest (light theme) or lightest (dark theme) pixel of the field's text
        // lies from its background; 0 when the field is not drawn at all.
        const auto contrast = [&] {
            const QImage shot = f.shell->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The text's box: 12 pixels in and 8 down from the field's corner, as wide as the
            // text's advance and 16 pixels shorter than the field.
            const QRect area(
                price->mapTo(f.shell.get(), QPoint(12, 8)),
                QSize(price->fontMetrics().horizontalAdvance(price->text()), price->height() - 16));
            // The background is read 20 pixels right of the text's end on its middle row. Black
            // text on white gives 255, text the colour of its background 0.
            const int background = qGray(shot.pixel(area.right() + 20, area.center().y()));
            int farthest = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    farthest = std::max(farthest, std::abs(qGray(shot.pixel(x, y)) - background));
                }
            }
            return farthest;
        };
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // A plain item: the price can be typed, the field is not read-only and no note shows.
        f.type(QStringLiteral("menuItemPriceField"), QStringLiteral("123.45"));
        QCOMPARE(price->text(), QStringLiteral("123.45"));
        QVERIFY(!price->isReadOnly());
        QVERIFY(!f.find(QStringLiteral("priceManagedNote")));
        const int plain = contrast();
        // Typed plainly, the text must stand more than 120 grey levels from its background.
        QVERIFY2(plain > 120, qPrintable(QString::number(plain)));
        QVERIFY(savePosScreenshot(*f.shell, QStringLiteral("menu-item-price-%1").arg(tag)));

        f.click(QStringLiteral("menuItemVariationsSwitch"));
        // With options on, the note appears and the field turns read-only.
        QTRY_VERIFY(f.find(QStringLiteral("priceManagedNote")));
        QVERIFY(price->isReadOnly());
        // Read-only: a typed 9 changes nothing.
        QTest::keyClicks(price, QStringLiteral("9"));
        QCOMPARE(price->text(), QStringLiteral("123.45"));
        QTest::qWait(350); // the options have faded in
        const int faded = contrast();
        // Faded is above 30 but under three quarters of the plain value: with plain at 200,
        // between 30 and 150.
        QVERIFY2(faded > 30 && faded < plain * 3 / 4,
                 qPrintable(QStringLiteral("%1 vs %2").arg(faded).arg(plain)));
        QVERIFY(savePosScreenshot(*f.shell, QStringLiteral("menu-item-price-managed-%1").arg(tag)));

        // Off again: drawn as before, and what was typed is what is saved.
        f.click(QStringLiteral("menuItemVariationsSwitch"));
        QTRY_VERIFY(!f.find(QStringLiteral("priceManagedNote")));
        // Drawn as before once the options are off: back above three quarters of the plain
        // contrast.
        QTRY_VERIFY(contrast() > plain * 3 / 4);
        // Editing keeps Dal's name and category; a new item needs both to save.
        if (!editing) {
            f.type(QStringLiteral("menuItemNameField"), QStringLiteral("Veg Thali"));
            f.choose(QStringLiteral("menuItemCategoryField"), QStringLiteral("Mains"));
        }
        f.click(QStringLiteral("menuItemFormSaveButton"));
        QTRY_VERIFY(!f.find(QStringLiteral("menuItemFormSheet")));
        // The 123.45 typed before the switch was kept through both toggles and saved.
        QCOMPARE(f.local
                     ->scalar(QStringLiteral("SELECT base_price FROM menu_items WHERE name = ?"),
                              {editing ? QStringLiteral("Dal") : QStringLiteral("Veg Thali")})
                     .toDouble(),
                 123.45);
        applyPosTheme(ThemeMode::light);
    }

    // With 2,000 items only the cards in view exist, in both layouts; a search or a chip binds
    // them again, and a chip opens its category at the top.
    void aLongMenuBuildsOnlyTheCardsInView_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("view");
        // 1280 wide gives the grid, 800 the list; view is the object name of the container to look
        // for.
        QTest::newRow("grid") << QSize(1280, 800) << "menuItemGrid";
        QTest::newRow("list") << QSize(800, 700) << "menuItemList";
    }
    void aLongMenuBuildsOnlyTheCardsInView() {
        QFETCH(QSize, size);
        QFETCH(QString, view);
        f.start(size);
        f.local->insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
        f.local->insert(QStringLiteral("categories"), {{"id", 2}, {"name", "Drinks"}});
        // A recursive query makes 2000 rows: item i is "Dish i", priced 100 + i % 50, in category
        // 1 + i % 2, so odd ids are Drinks. Item 1999 is a Drinks dish at 149.
        runTask(f.local->db()->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO menu_items (id, name, base_price, category_id, sort_order) "
            "SELECT i, 'Dish ' || i, 100 + i % 50, 1 + i % 2, i FROM n")));
        f.page(ShellPage::menuManagement);
        auto* page = f.shell->findChild<MenuItemManagementView*>();
        // All 2000 rows reach the page's model.
        QTRY_COMPARE(page->model().rowCount(), 2000);
        // The grid or the list, as the row chose.
        auto* grid = f.find<RecyclingGrid>(view);
        QVERIFY(grid);
        QTRY_VERIFY(!grid->cards().isEmpty());
        // Sixteen cards at most are bound, whatever the length of the menu.
        QVERIFY2(grid->cards().size() <= 16, qPrintable(QString::number(grid->cards().size())));
        // A few kept for reuse besides those in view, whatever the length of the menu.
        QVERIFY(f.shell->findChildren<ManagedMenuItemCard*>().size() <= 2 * 16);

        // Far down the list, then a chip: its first items, at the top.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        // Scrolled to the end, the last dish's card exists.
        QVERIFY(f.find(view == u"menuItemGrid" ? QStringLiteral("menuItemTile_2000")
                                               : QStringLiteral("menuItemRow_2000")));
        // Chip 2 keeps the 1000 odd-numbered dishes, and the list is back at the top with dish 1,
        // the first of them.
        f.click(QStringLiteral("menuCategoryChip_2"));
        QTRY_COMPARE(page->model().rowCount(), 1000);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        QVERIFY(f.find(view == u"menuItemGrid" ? QStringLiteral("menuItemTile_1")
                                               : QStringLiteral("menuItemRow_1")));
        // The search, within chip 2, matches one dish; the lowercase "dish" finds "Dish".
        f.type(QStringLiteral("menuManagementSearchField"), QStringLiteral("dish 1999"));
        QTRY_COMPARE(grid->cards().size(), 1);
        // The one card left shows Dish 1999 from the row it was bound to.
        QCOMPARE(static_cast<ManagedMenuItemCard*>(grid->cards().first())
                     ->row()
                     .value(QLatin1String("name"))
                     .toString(),
                 QStringLiteral("Dish 1999"));
        // The edit control of a card shown again opens its own item.
        f.click(QStringLiteral("menuItemEdit_1999"));
        QTRY_VERIFY(f.find(QStringLiteral("menuItemFormSheet")));
        QCOMPARE(f.text(QStringLiteral("menuItemNameField")), QStringLiteral("Dish 1999"));
    }

    // At the narrowest grid (and in the list below 850), a long name is cut after a whole word,
    // while the price and the badges stay whole and inside their card, and no card is wider
    // than the window.
    void longValuesStayWholeOnTheGrid_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<ThemeMode>("mode");
        // 800 gives list rows, 850 and 1100 the grid; 850 is the narrowest grid.
        QTest::newRow("800-light") << 800 << ThemeMode::light;
        QTest::newRow("800-dark") << 800 << ThemeMode::dark;
        QTest::newRow("850-light") << 850 << ThemeMode::light;
        QTest::newRow("850-dark") << 850 << ThemeMode::dark;
        QTest::newRow("1100-light") << 1100 << ThemeMode::light;
    }
    void longValuesStayWholeOnTheGrid() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        f.start(QSize(width, 800));
        QString longName;
        // The phrase is 21 characters, so 15 copies make 315, the first length past 300.
        while (longName.size() < 300) {
            longName += QStringLiteral("Paneer Butter Masala ");
        }
        // The category takes the first 120 characters of that text.
        f.local->insert(QStringLiteral("categories"), {{"id", 1}, {"name", longName.left(120)}});
        // Item 1 carries every extreme at once: the long name, a price of 9999999.99, the add-on
        // and variations flags and 1440 preparation minutes; item 2 has a name in markup and is
        // unavailable.
        f.local->insert(QStringLiteral("menu_items"), {{"id", 1},
                                                       {"name", longName.trimmed()},
                                                       {"base_price", 9999999.99},
                                                       {"category_id", 1},
                                                       {"is_addon", 1},
                                                       {"has_variations", 1},
                                                       {"prep_time_minutes", 1440}});
        f.local->insert(QStringLiteral("menu_items"), {{"id", 2},
                                                       {"name", "<b>Dal</b>"},
                                                       {"base_price", 210},
                                                       {"category_id", 1},
                                                       {"is_available", 0},
                                                       {"prep_time_minutes", 15}});
        f.page(ShellPage::menuManagement);
        // Below 850 the page shows list rows, otherwise grid tiles.
        const QString card =
            width < 850 ? QStringLiteral("menuItemRow_%1") : QStringLiteral("menuItemTile_%1");
        // Both cards exist before the pause and the screenshot.
        QTRY_VERIFY(f.find(card.arg(1)) && f.find(card.arg(2)));
        QTest::qWait(450); // laid out, and the entrance has ended
        QVERIFY(
            savePosScreenshot(*f.shell, QStringLiteral("menu-mgmt-long-values-%1")
                                            .arg(QString::fromLatin1(QTest::currentDataTag()))));
        QCOMPARE(f.shell->width(), width);
        for (const QString& name : QStringList{card.arg(1), card.arg(2)}) {
            QWidget* tile = f.find(name);
            // The card's right edge, mapped to its window, is within the window width.
            QVERIFY(tile->mapTo(tile->window(), QPoint(tile->width(), 0)).x() <= width);
            // True when the part's rectangle, in the tile's coordinates, lies wholly inside the
            // tile.
            const auto inside = [tile](QWidget* part) {
                return tile->rect().contains(QRect(part->mapTo(tile, QPoint()), part->size()));
            };
            auto* price = visibleChild<QLabel>(tile, QStringLiteral("managedItemPrice"));
            // The price label is wide enough for its whole text, so nothing of it is cut.
            QVERIFY2(price->contentsRect().width() >=
                             price->fontMetrics().horizontalAdvance(price->text()) &&
                         inside(price),
                     qPrintable(price->text()));
            for (Pill* badge : tile->findChildren<Pill*>()) {
                // The category pill may be cut: what it shows, without its last character (the
                // ellipsis), followed by a space, begins its full text, as "Paneer Butter…" gives
                // "Paneer Butter ". Other badges show their text whole.
                if (badge->isVisibleTo(tile)) {
                    // Badges whole; the category is a name, cut at a word.
                    QVERIFY2(badge->objectName() == u"menuItemCategory"
                                 ? badge->text().startsWith(badge->shownText().chopped(1) + u' ')
                                 : badge->shownText() == badge->text(),
                             qPrintable(badge->shownText()));
                    QVERIFY2(inside(badge), qPrintable(badge->text()));
                }
            }
            for (const char* control : {"menuItemEdit_", "menuItemDelete_"}) {
                // The control names end with the card's id, its last character, which serves for
                // the single-digit ids 1 and 2.
                QVERIFY(inside(visibleChild(tile, control + name.right(1))));
            }
            // The name label must lie inside the card as well.
            auto* title = visibleChild<ElidedLabel>(tile, QStringLiteral("managedItemName"));
            QVERIFY(inside(title));
            if (name.endsWith(u'1')) {
                // The long name is elided, and what shows before the ellipsis is followed by a
                // space in the full name: the cut falls after a whole word.
                QVERIFY(title->text().endsWith(u'…'));
                QVERIFY(title->fullText().startsWith(title->text().chopped(1) + u' '));
            } else {
                QCOMPARE(title->text(), QStringLiteral("<b>Dal</b>")); // as typed, not bold
                QCOMPARE(title->textFormat(), Qt::PlainText);
            }
        }
        // The price is shown whole, without digit grouping.
        QCOMPARE(
            visibleChild<QLabel>(f.find(card.arg(1)), QStringLiteral("managedItemPrice"))->text(),
            QStringLiteral("₹9999999.99"));
        applyPosTheme(ThemeMode::light);
    }

    // A pictured tile shows its category and, unavailable, the veil with "Unavailable" above
    // the picture; a file that is no picture shows the page's own placeholder.
    void picturedTilesShowTheirCategoryAndVeil_data() { addWidthThemeRows('-', {860, 1600}); }
    void picturedTilesShowTheirCategoryAndVeil() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        f.start(QSize(width, 800));
        // A solid picture whose red channel, 0xD9 or 217, is far above the 120 the pills are
        // checked against.
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(QColor(0xD9, 0x77, 0x06));
        const QString good = f.storeDir.filePath(QStringLiteral("thali.png"));
        QVERIFY(picture.save(good));
        const QString broken = f.storeDir.filePath(QStringLiteral("broken.png"));
        // A file with a picture's name and text inside.
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a picture") > 0);
        file.close();
        f.local->insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
        // Item 1 has a good picture and is unavailable, item 2 the broken file and is available.
        f.local->insert(QStringLiteral("menu_items"), {{"id", 1},
                                                       {"name", "Thali"},
                                                       {"base_price", 200},
                                                       {"category_id", 1},
                                                       {"image_path", good},
                                                       {"is_available", 0}});
        f.local->insert(QStringLiteral("menu_items"), {{"id", 2},
                                                       {"name", "Dal"},
                                                       {"base_price", 120},
                                                       {"category_id", 1},
                                                       {"image_path", broken}});
        f.page(ShellPage::menuManagement);
        QTRY_VERIFY(f.find(QStringLiteral("menuItemTile_1")) &&
                    f.find(QStringLiteral("menuItemTile_2")));
        QTest::qWait(450); // laid out, and the entrance has ended
        // The colour drawn just inside a pill's left end: the pill's own when it is on top.
        const auto drawnAt = [](QWidget* tile, const char* name) {
            QWidget* pill = visibleChild(tile, QString::fromLatin1(name));
            if (!pill) {
                return QColor();
            }
            const QImage shot = tile->grab().toImage();
            const QPoint inside = pill->mapTo(tile, QPoint(5, pill->height() / 2));
            // The grab is in device pixels, so the logical point is scaled by the device pixel
            // ratio.
            return shot.pixelColor(inside * shot.devicePixelRatio());
        };
        QWidget* thali = f.find(QStringLiteral("menuItemTile_1"));
        // The good file shows as a picture on the first tile.
        QVERIFY(visibleChild(thali, QStringLiteral("menuImage")));
        const QColor category = drawnAt(thali, "menuItemCategory");
        // Red under 120 where the picture's red is 217: the category pill is drawn over the
        // picture.
        QVERIFY2(category.isValid() && category.red() < 120, qPrintable(category.name()));
        const QColor unavailable = drawnAt(thali, "unavailableBadge");
        // The unavailable badge reads strongly red above the picture and its veil.
        QVERIFY2(unavailable.red() > 200 && unavailable.green() < 100,
                 qPrintable(unavailable.name()));
        QWidget* dal = f.find(QStringLiteral("menuItemTile_2"));
        // The broken file gives the placeholder.
        QVERIFY(visibleChild(dal, QStringLiteral("menuItemImagePlaceholder")));
        // The picture, lying over the placeholder, draws nothing.
        QVERIFY(!dal->findChild<MenuImage*>()->hasImage());
        // The category pill also draws on top of the placeholder.
        QVERIFY(drawnAt(dal, "menuItemCategory").red() < 120);
        QVERIFY(!visibleChild(dal, QStringLiteral("unavailableBadge")));
        QVERIFY(savePosScreenshot(*f.shell, QStringLiteral("menu-mgmt-pictures-") +
                                                QString::fromLatin1(QTest::currentDataTag())));
        applyPosTheme(ThemeMode::light);
    }

    // Every catalogue page asks before it deletes with the red badge, the text centred and a
    // filled red "Delete" beside "Cancel"; cancelled, nothing goes.
    void deleteConfirmationsShowTheRedBadge_data() {
        QTest::addColumn<ShellPage>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("table");
        // Each row names the page, the control that asks to delete, the dialog it opens and the
        // table whose count must stay 1; the ids 5, 3 and 4 are those of the seeded rows.
        QTest::newRow("menu item") << ShellPage::menuManagement << "menuItemDelete_5"
                                   << "deleteMenuItemDialog"
                                   << "menu_items";
        QTest::newRow("table") << ShellPage::tableManagement << "tableDelete_3"
                               << "deleteTableDialog"
                               << "restaurant_tables";
        QTest::newRow("category") << ShellPage::categories << "categoryDeleteAction"
                                  << "deleteCategoryDialog"
                                  << "categories";
        QTest::newRow("tax") << ShellPage::taxes << "taxDelete_4"
                             << "deleteTaxDialog"
                             << "taxes";
    }
    void deleteConfirmationsShowTheRedBadge() {
        QFETCH(ShellPage, page);
        QFETCH(QString, control);
        QFETCH(QString, dialog);
        QFETCH(QString, table);
        f.start();
        f.local->insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
        f.local->insert(QStringLiteral("menu_items"),
                        {{"id", 5}, {"name", "Dal"}, {"base_price", 90}, {"category_id", 1}});
        f.local->insert(QStringLiteral("restaurant_tables"), {{"id", 3}, {"table_number", "T3"}});
        f.local->insert(QStringLiteral("taxes"), {{"id", 4}, {"name", "GST"}, {"rate", 5}});
        f.page(page);
        // A category's delete is an entry in the card's menu rather than a button, so it is
        // reached through its action.
        if (control == u"categoryDeleteAction") {
            // The "Delete" entry of a card's menu is drawn in red.
            QTRY_VERIFY(f.shell->findChild<QAction*>(control));
            auto* entry = qobject_cast<QWidgetAction*>(f.shell->findChild<QAction*>(control));
            QVERIFY(entry && entry->defaultWidget());
            QWidget* row = entry->defaultWidget();
            // Sized to its hint so the grab has something to draw without the menu open.
            row->resize(row->sizeHint());
            const QImage drawn = row->grab().toImage();
            int red = 0;
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor c = drawn.pixelColor(x, y);
                    // Strongly red pixels are counted; more than 40 shows the entry is drawn in
                    // red.
                    red += c.red() > 180 && c.green() < 120 && c.blue() < 120 ? 1 : 0;
                }
            }
            QVERIFY2(red > 40, qPrintable(QString::number(red)));
            auto* menu = qobject_cast<QMenu*>(entry->parent());
            // Shown at a fixed point for a screenshot, then closed before the action is triggered.
            menu->popup(f.shell->mapToGlobal(QPoint(600, 300)));
            QTRY_VERIFY(menu->isVisible());
            QVERIFY(savePosScreenshot(*menu, QStringLiteral("category-card-menu")));
            menu->close();
            // The same action, triggered now, opens the delete dialog.
            entry->trigger();
        } else {
            f.click(control);
        }
        QTRY_VERIFY(f.dialog(dialog));
        QTest::qWait(300); // opened
        QVERIFY(visibleChild(f.dialog(dialog), QStringLiteral("confirmDeleteBadge")));
        QCOMPARE(f.find<QLabel>(QStringLiteral("confirmText"))->alignment() & Qt::AlignHCenter,
                 Qt::AlignHCenter);
        auto* remove = f.find<QPushButton>(QStringLiteral("confirmDeleteButton"));
        auto* cancel = f.find<QPushButton>(QStringLiteral("confirmCancelButton"));
        // The two buttons are equally wide and on one row, Delete to the right of Cancel.
        QCOMPARE(remove->width(), cancel->width());
        QVERIFY(remove->y() == cancel->y() && remove->x() > cancel->x());
        // A pixel 6 in from Delete's left edge at mid-height must be a strong red: the button is
        // filled.
        const QColor fill = remove->grab().toImage().pixelColor(6, remove->height() / 2);
        QVERIFY2(fill.red() > 180 && fill.green() < 110 && fill.blue() < 110,
                 qPrintable(fill.name()));
        // Spaces in the data tag become hyphens in the file name.
        QVERIFY(savePosScreenshot(*f.shell, QStringLiteral("delete-confirm-%1")
                                                .arg(QString::fromLatin1(QTest::currentDataTag()))
                                                .replace(u' ', u'-')));
        f.click(QStringLiteral("confirmCancelButton"));
        QTRY_VERIFY(!f.dialog(dialog));
        // Cancelled, the seeded row is still the only one in its table.
        QCOMPARE(f.id(QStringLiteral("SELECT COUNT(*) FROM ") + table), 1);
    }

    // A user without manage_menu_items sees the menu but no control to change it.
    void withoutThePermissionNoControlChangesTheMenu() {
        User user = offlineDesktopSeedUser();
        // The seed user without manage_menu_items, the permission this test is about.
        user.permissions.removeAll(QStringLiteral("manage_menu_items"));
        f.start(QSize(1280, 800), user);
        f.local->insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Mains"}});
        f.local->insert(QStringLiteral("menu_items"),
                        {{"id", 5}, {"name", "Dal"}, {"base_price", 10}, {"category_id", 1}});
        f.page(ShellPage::menuManagement);
        QTRY_VERIFY(f.find(QStringLiteral("menuItemTile_5")));
        // The item is listed, but no control to add, import or edit it is built.
        QVERIFY(!f.find(QStringLiteral("addMenuItemButton")));
        QVERIFY(!f.find(QStringLiteral("importJsonButton")));
        QVERIFY(!f.find(QStringLiteral("menuItemEdit_5")));
        // The chips come from the categories, which load apart from the items.
        QTRY_VERIFY(f.find(QStringLiteral("menuCategoryChip_1")));
    }

    // One row per kind of file with the snack it must give; content is written to the file the
    // picker returns.
    void importReportsEachKindOfFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Whitespace only counts as an empty file.
        QTest::newRow("blank") << QByteArray(" \n\n ")
                               << "Import failed: The selected JSON file is empty.";
        // Cut off mid-object, so the JSON does not parse.
        QTest::newRow("malformed")
            << QByteArray("{\"items\": [{\"name\": ")
            << "Import failed: " + offline_menu_import::kUnsupportedPayloadMessage;
        // A valid shape, but its only category holds no items.
        QTest::newRow("no items") << QByteArray(
                                         R"({"categories": [{"name": "Mains", "items": []}]})")
                                  << "Import failed: " + offline_menu_import::kNoItemsMessage;
        // No bytes here: the test writes a file larger than the import limit.
        QTest::newRow("too large") << QByteArray() // written below
                                   << "Import failed: " + offline_menu_import::kTooLargeMessage;
        QTest::newRow("menu") << QByteArray(kMenu) << "Imported or updated 2 menu items from JSON.";
        // Pizza's price is text with a sign, a currency mark and grouping; read as -1200.50, it is
        // imported as 0. Gold's 1e308 is past the limit and left out, so 2 of 3 are imported.
        QTest::newRow("notes") << QByteArray(R"({"categories": [
            {"name": "Mains", "items": [{"name": "Pizza", "price": "₹ -1,200.50"},
                                        {"name": "Gold", "price": 1e308}]},
            {"name": "Drinks", "items": [{"name": "Masala Tea", "price": 20}]}]})")
                               << "Imported or updated 2 menu items from JSON. 1 item was not "
                                  "imported: a price above ₹1,00,00,000, a preparation time "
                                  "outside 0 to 1,440 minutes or an add-on quantity above "
                                  "10,00,000. 1 negative price was imported as 0.";
        // FF FE, the little-endian byte order mark, then the menu's UTF-16 code units as the host
        // stores them, two bytes each.
        QTest::newRow("UTF-16 with a mark")
            << QByteArray("\xff\xfe") +
                   QByteArray(reinterpret_cast<const char*>(QString::fromUtf8(kMenu).utf16()),
                              QString::fromUtf8(kMenu).size() * 2)
            << "Imported or updated 2 menu items from JSON.";
        // The same code units without the mark are refused as not UTF-8.
        QTest::newRow("UTF-16 without a mark")
            << QByteArray(reinterpret_cast<const char*>(QString::fromUtf8(kMenu).utf16()),
                          QString::fromUtf8(kMenu).size() * 2)
            << "Import failed: " + menu_item_management::kNotUtf8Message;
    }
    // Each kind of file through the Import JSON button: the button's state while the import runs,
    // the snack, and what reaches the database.
    void importReportsEachKindOfFile() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        f.start();
        f.page(ShellPage::menuManagement);
        QTRY_VERIFY(f.find(QStringLiteral("importJsonButton")));
        // Only the too large row writes its own file; every other row writes its content as
        // menu.json.
        if (QByteArray(QTest::currentDataTag()) == "too large") {
            QFile big(f.storeDir.filePath("big.json"));
            QVERIFY(big.open(QIODevice::WriteOnly));
            // Resizing makes a file 1024 bytes past kMaxImportBytes without writing any content.
            QVERIFY(big.resize(offline_menu_import::kMaxImportBytes + 1024));
            f.picker->json = big.fileName();
        } else {
            f.picker->json = writeFile(QStringLiteral("menu.json"), content);
        }
        auto* page = f.shell->findChild<MenuItemManagementView*>();
        auto* button = f.find<QPushButton>(QStringLiteral("importJsonButton"));
        // What the button says once the import runs.
        QStringList shown;
        // Records the button at each change: its text while running, marked when disabled, and
        // "ended" when the import stops.
        QObject::connect(page, &MenuItemManagementView::importingChanged, page, [&](bool running) {
            shown << (running ? button->text() + (button->isEnabled() ? "" : " (disabled)")
                              : QStringLiteral("ended"));
        });
        f.click(QStringLiteral("importJsonButton"));
        // The file dialog is open: nothing runs yet.
        QVERIFY(!page->isImporting());
        QCOMPARE(button->text(), QStringLiteral("Import JSON"));
        // Exactly one run: the button said Importing... and was disabled, then the run ended.
        QTRY_COMPARE(shown, QStringList({"Importing... (disabled)", "ended"}));
        QVERIFY(!page->isImporting());
        QTRY_COMPARE(f.snack(), message);
        if (message.startsWith(QStringLiteral("Imported"))) {
            // The new categories show as chips without leaving the page.
            QTRY_VERIFY(f.find(QStringLiteral("menuCategoryChip_all")));
            // Both files that import hold Mains and Drinks, hence two categories.
            QCOMPARE(f.id(QStringLiteral("SELECT COUNT(*) FROM categories")), 2);
        } else {
            // A failed import stores no item.
            QCOMPARE(f.id(QStringLiteral("SELECT COUNT(*) FROM menu_items")), 0);
        }
    }

    // Importing again over a filled page, checked by reading the stored count on a separate
    // connection from inside the model's reset signal, so each reset is paired with what was
    // stored at that moment.
    void anImportAgainLetsGoOfTheOldRowsBeforeShowingTheNewOnes() {
        f.start();
        f.page(ShellPage::menuManagement);
        f.picker->json = writeFile(QStringLiteral("menu.json"), kMenu);
        auto* page = f.shell->findChild<MenuItemManagementView*>();
        f.click(QStringLiteral("importJsonButton"));
        // The first import stores Pizza and Masala Tea.
        QTRY_COMPARE(page->model().rowCount(), 2);
        QTRY_VERIFY(!page->isImporting());

        // What is stored, read on a connection of the test's own: no event loop turns meanwhile.
        const QString connection = QStringLiteral("storedItems");
        {
            // A second connection to the same file, opened in a block so its handle is gone before
            // removeDatabase runs at the end.
            QSqlDatabase stored = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            stored.setDatabaseName(f.local->dir.filePath(OfflineDesktopDatabase::kFileName));
            QVERIFY(stored.open());
        }
        // Removes the named connection however the function ends.
        const auto cleanup = qScopeGuard([&] { QSqlDatabase::removeDatabase(connection); });
        auto storedItems = [&] {
            QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM menu_items"),
                            QSqlDatabase::database(connection));
            // -1 if the count query gives no row.
            return count.next() ? count.value(0).toInt() : -1;
        };
        // Each list the page's cards are given from the next import on, with the items stored
        // then: the old rows go before the file is written, the new come after.
        QList<std::pair<int, int>> given;
        // Read inside the reset signal itself, so each pair is the model's source count and the
        // stored count at that moment.
        QObject::connect(&page->model(), &QAbstractItemModel::modelReset, page, [&] {
            given << std::pair(int(page->model().sourceCount()), storedItems());
        });
        QByteArray larger(kMenu);
        // The larger file adds Lassi beside Masala Tea, for three items.
        larger.replace(R"({"name": "Masala Tea", "price": 20})",
                       R"({"name": "Masala Tea", "price": 20}, {"name": "Lassi", "price": 60})");
        f.picker->json = writeFile(QStringLiteral("larger.json"), larger);
        f.click(QStringLiteral("importJsonButton"));
        // First the page lets go of its rows while two are still stored, then it shows three once
        // the file is written.
        QTRY_COMPARE(given, (QList<std::pair<int, int>>{{0, 2}, {3, 3}}));
    }

    // A cancelled JSON pick runs no import and shows no snack.
    void cancellingThePickerSaysNothing() {
        f.start();
        f.page(ShellPage::menuManagement);
        // An empty answer: the dialog was cancelled.
        f.picker->json.reset();
        f.click(QStringLiteral("importJsonButton"));
        QTRY_VERIFY(!f.shell->findChild<MenuItemManagementView*>()->isImporting());
        // A short wait for any late message, after which no snack may show.
        QTest::qWait(50);
        QCOMPARE(f.snack(), QString());
    }
};

VANDRELL_TEST_MAIN(TestCataloguePages)
#include "tst_catalogue_pages.moc"
