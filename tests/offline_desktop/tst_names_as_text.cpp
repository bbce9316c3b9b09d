// Names from the database, the operator or a menu file are shown as written on every page:
// markup, an image tag, an entity and a very long word, through the real shell over a SQLite
// file.
#include "manager/catalogue_pages_fixture.h"
#include "support/test_environment.h"

#include <QAbstractButton>
#include <QGraphicsTextItem>
#include <QImage>
#include <QJsonArray>
#include <QScrollArea>
#include <QtCharts/QChartView>

#include "core/widgets/elided_label.h"
#include "core/widgets/figure_label.h"
#include "features/pos/providers/menu_provider.h"

namespace {

// Every text a person reads in the shown part of the shell: labels, buttons, chart labels.
QStringList shownTexts(const QWidget* root) {
    // Only visible widgets count. For an ElidedLabel its fullText is taken, so a name shortened
    // with an ellipsis still counts by its whole text.
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            const auto* elided = qobject_cast<const ElidedLabel*>(label);
            texts << (elided ? elided->fullText() : label->text());
        }
    }
    // Button captions count as shown text too, for example tabs and chips that carry a name.
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (button->isVisible()) {
            texts << button->text();
        }
    }
    // Qt Charts draws its labels as rich text: what it shows is the document's plain text.
    for (const QChartView* view : root->findChildren<QChartView*>()) {
        if (!view->isVisible()) {
            continue;
        }
        // dynamic_cast is used because QGraphicsItem is not a QObject, so qobject_cast cannot be
        // applied to it.
        for (const QGraphicsItem* item : view->scene()->items()) {
            if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item)) {
                texts << text->toPlainText();
            }
        }
    }
    return texts;
}

// The shown labels that would read their text as markup.
QStringList labelsNotPlain(const QWidget* root) {
    // A label whose format is not PlainText renders tags such as <b> or <img> instead of showing
    // them. Each entry gives the object name and the first 40 characters, for the failure message.
    QStringList found;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisible() && label->textFormat() != Qt::PlainText) {
            found << label->objectName() + QStringLiteral(": ") + label->text().left(40);
        }
    }
    return found;
}

// Whether `widget` sits in a row that scrolls sideways by design (a row of chips).
bool scrollsSideways(const QWidget* widget) {
    // Walks up the parents until it reaches the window. A QScrollArea with its vertical bar always
    // off counts as a sideways row, whose children may reach past the window's edge by design.
    for (const QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (const auto* area = qobject_cast<const QScrollArea*>(w)) {
            if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
                return true;
            }
        }
    }
    return false;
}

// The shown texts that stick out of their window or are cut without an ellipsis: labels and
// fields beyond the window's right edge, and one-line labels narrower than their text.
QStringList brokenTexts(const QWidget* root) {
    QStringList broken;
    // The root itself is included, since findChildren returns only its descendants.
    QList<const QWidget*> widgets{root};
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        widgets << w;
    }
    for (const QWidget* w : widgets) {
        // Only visible labels, buttons, line edits and combo boxes outside sideways rows are
        // measured.
        if (!w->isVisible() || scrollsSideways(w) ||
            !(qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
              qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w))) {
            continue;
        }
        const QWidget* window = w->window();
        // The widget's right edge is mapped into window coordinates, with one pixel of slack. In
        // an 800-wide window, an edge at 801 passes and one at 802 is reported.
        const int right = w->mapTo(window, QPoint(w->width(), 0)).x();
        if (right > window->width() + 1) {
            broken << QStringLiteral("%1 ends at %2 of %3")
                          .arg(w->objectName())
                          .arg(right)
                          .arg(window->width());
            continue;
        }
        const auto* label = qobject_cast<const QLabel*>(w);
        // Only one-line labels are measured: word-wrapped text, text with a newline and
        // FigureLabel are skipped. A label fails when its text is more than one pixel wider than
        // its contents, e.g. width 100 with text 102 wide.
        if (label && !label->wordWrap() && !label->text().contains(u'\n') &&
            !qobject_cast<const FigureLabel*>(label) &&
            label->contentsRect().width() + 1 <
                label->fontMetrics().horizontalAdvance(label->text())) {
            broken << label->objectName() + QStringLiteral(" cut: ") + label->text().left(30);
        }
    }
    return broken;
}

// Imports `item` as the one item of the category `category`, as a menu file brings it.
void importItem(OfflineDesktopLocalRepository& repository, const QString& category,
                const QJsonObject& item) {
    // Builds a menu document of one category holding one item and serialises it to JSON text, the
    // form in which the import reads a file's contents.
    const QJsonObject menu{
        {"categories", QJsonArray{QJsonObject{{"name", category}, {"items", QJsonArray{item}}}}}};
    runTask(repository.importMenuItemsFromJson(QString::fromUtf8(QJsonDocument(menu).toJson())));
}

} // namespace

// The fixture and the picture folder are members, so they persist across test functions. Each test
// function starts the fixture itself, and cleanup stops it after every row.
class TestNamesAsText : public QObject {
    Q_OBJECT
    CataloguePagesFixture f;
    QTemporaryDir pictures;

private Q_SLOTS:
    void initTestCase() {
        applyPosTheme(ThemeMode::light);
        // An 8x8 red PNG gives the image row a file that really exists, so a label reading the
        // name as rich text would show a picture.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(pictures.filePath(QStringLiteral("picture.png"))));
    }
    void cleanup() { f.stop(); }

    void everyPageShowsNamesAsWritten_data() {
        QTest::addColumn<QString>("name");
        // The rows are markup tags, a heading plus an image tag, an entity that rich text would
        // decode, and a 302-character word with no space to break at.
        QTest::newRow("markup") << QStringLiteral("<b>bold</b> Paneer");
        QTest::newRow("image") << QStringLiteral("<h1>x</h1><img src=\"file://%1\">")
                                      .arg(pictures.filePath(QStringLiteral("picture.png")));
        QTest::newRow("entity") << QStringLiteral("Fish &amp; Chips &lt;3");
        QTest::newRow("long word") << QStringLiteral("Zq") + QString(300, u'w');
    }
    void everyPageShowsNamesAsWritten() {
        QFETCH(QString, name);
        f.start(QSize(1280, 800));
        OfflineDesktopLocalRepository& repository = f.local->repository;
        // Every name-like field carries the same text, so any place that shows one of them is
        // checked.
        const QJsonObject item{
            {"name", name},
            {"price", 120},
            {"description", name},
            {"variation_type", name},
            {"variations", QJsonArray{QJsonObject{{"name", name}, {"price", 120}}}},
            {"addons", QJsonArray{QJsonObject{{"name", name}, {"price", 10}}}}};
        importItem(repository, name, item);
        runTask(repository.createPricingZone(QJsonObject{
            {"name", name}, {"description", name}, {"default_adjustment_type", "none"}}));
        runTask(repository.createTable(QJsonObject{{"table_number", name}, {"zone", name}}));
        runTask(repository.createTax(QJsonObject{{"name", name}, {"rate", 5}, {"is_active", 1}}));
        runTask(repository.createIngredient(
            QJsonObject{{"name", name}, {"sku", name}, {"stock_quantity", 2}}));
        // Two orders from the imported item, the first paid in cash and the second left unpaid, so
        // pages listing both kinds of order show the name.
        const MenuItem sold = runTask(repository.getMenuItems()).first();
        const OrderData paid = runTask(repository.createOrderFromCart(
            {testLine(sold, 2, 120)}, QStringLiteral("Dine-in"), name));
        runTask(repository.completePayment(paid.id, QStringLiteral("Cash")));
        runTask(repository.createOrderFromCart({testLine(sold, 1, 120)}, QStringLiteral("Dine-in"),
                                               name));
        // The rows were written through the repository after the shell started. Invalidating these
        // providers makes the pages read them afresh.
        f.container->invalidate(allMenuItemsProvider);
        f.container->invalidate(categoriesProvider);
        f.container->invalidate(tablesProvider);

        // A name shows whole, or cut: its first characters stand in some text of each page.
        const QString start = name.left(6);
        // Visits each page whose value runs from 0 up to taxes, checking both that the name
        // appears and that no shown label reads markup.
        for (int page = 0; page <= int(ShellPage::taxes); ++page) {
            f.page(ShellPage(page));
            // Polled, because a page fills in after its data loads.
            QTRY_VERIFY2(shownTexts(f.shell.get()).filter(start).size() > 0,
                         qPrintable(QStringLiteral("page %1").arg(page)));
            const QStringList markup = labelsNotPlain(f.shell.get());
            QVERIFY2(markup.isEmpty(),
                     qPrintable(QStringLiteral("page %1: %2").arg(page).arg(markup.join(u'|'))));
        }
    }

    // A 300-character name and the largest price on every catalogue page and form, narrow and
    // wide, light and dark: names are cut at whole words, prices whole, and nothing grows
    // wider than its window. The screenshots go to tests/screenshots/long-*.png.
    void longNamesKeepEveryPageInShape_data() {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QSize>("size");
        QTest::newRow("narrow-light") << ThemeMode::light << QSize(800, 700);
        QTest::newRow("narrow-dark") << ThemeMode::dark << QSize(800, 700);
        QTest::newRow("above-850-light") << ThemeMode::light << QSize(860, 760);
        QTest::newRow("wide-light") << ThemeMode::light << QSize(1600, 900);
        QTest::newRow("wide-dark") << ThemeMode::dark << QSize(1600, 900);
    }
    void longNamesKeepEveryPageInShape() {
        QFETCH(ThemeMode, mode);
        QFETCH(QSize, size);
        applyPosTheme(mode);
        f.start(size);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QString name;
        // The 38-character phrase is repeated 8 times, giving 304 characters. Cutting at 300 ends
        // in "...Garlic N", and trimming leaves all 300, so the name has word breaks to elide at.
        while (name.size() < 300) {
            name += QStringLiteral("Paneer Butter Masala with Garlic Naan ");
        }
        name = name.left(300).trimmed();
        // A run of 280 x's after a prefix, with no space anywhere: it tests an unbreakable
        // description and SKU.
        const QString word = QStringLiteral("https://maps.example.com/") + QString(280, u'x');
        OfflineDesktopLocalRepository& repository = f.local->repository;
        const QJsonObject item{
            {"name", name},
            {"price", 9999999.99},
            {"prep_time_minutes", 1440},
            {"variation_type", name},
            {"variations", QJsonArray{QJsonObject{{"name", name}, {"price", 9999999.99}}}}};
        importItem(repository, name, item);
        runTask(
            repository.createPricingZone(QJsonObject{{"name", name},
                                                     {"description", word},
                                                     {"default_adjustment_type", "fixed_amount"},
                                                     {"default_adjustment_value", 9999999.99}}));
        // The table number takes only the name's first 40 characters; the zone gets the whole
        // name.
        runTask(repository.createTable(QJsonObject{{"table_number", name.left(40)},
                                                   {"zone", name},
                                                   {"capacity", 1000},
                                                   {"pricing_zone_id", 1}}));
        runTask(repository.createTax(QJsonObject{
            {"name", name}, {"rate", 9999999.99}, {"type", "fixed"}, {"is_active", 0}}));
        runTask(repository.createIngredient(QJsonObject{{"name", name},
                                                        {"sku", word},
                                                        {"stock_quantity", 1000000},
                                                        {"cost_per_unit", 9999999.99}}));
        const MenuItem sold = runTask(repository.getMenuItems()).first();
        // Three unpaid orders at the largest price fill the orders and floor pages.
        for (int i = 0; i < 3; ++i) {
            runTask(repository.createOrderFromCart({testLine(sold, 1, 9999999.99)},
                                                   QStringLiteral("Dine-in"), name.left(40)));
        }
        f.container->invalidate(allMenuItemsProvider);
        f.container->invalidate(tablesProvider);
        // `checked`: the part whose texts must all be whole or cut with "…" (none: the menu
        // grids, which their own tests measure).
        const auto shot = [&](const QString& what, const QWidget* checked) {
            QTest::qWait(400); // entrance fades end
            QVERIFY(savePosScreenshot(*f.shell, QStringLiteral("long-%1-%2").arg(what, tag)));
            const QStringList broken = checked ? brokenTexts(checked) : QStringList();
            QVERIFY2(broken.isEmpty(), qPrintable(what + QStringLiteral(": ") + broken.join(u'|')));
        };
        for (const auto& [page, what] :
             QList<std::pair<ShellPage, QString>>{{ShellPage::pos, "pos"},
                                                  {ShellPage::orders, "orders"},
                                                  {ShellPage::tablePos, "floor"},
                                                  {ShellPage::categories, "categories"},
                                                  {ShellPage::menuManagement, "menu-items"},
                                                  {ShellPage::tableManagement, "tables"},
                                                  {ShellPage::inventory, "inventory"},
                                                  {ShellPage::pricingZones, "zones"},
                                                  {ShellPage::taxes, "taxes"}}) {
            f.page(page);
            // The POS page and the menu items page pass nullptr: only their screenshots are taken.
            shot(what, page == ShellPage::pos || page == ShellPage::menuManagement ? nullptr
                                                                                   : f.shell.get());
            if (page ==
                ShellPage::orders) { // every order filter chip can be seen without scrolling first
                for (const char* chip : {"statusChip_All", "paymentChip_All", "paymentChip_Paid",
                                         "paymentChip_Unpaid"}) {
                    const QWidget* shown = f.find(QString::fromLatin1(chip));
                    // The chip must exist, and its visible region must cover its whole rect, so no
                    // part of it is scrolled out or clipped.
                    QVERIFY2(shown && shown->visibleRegion().boundingRect() == shown->rect(), chip);
                }
            }
        }
        if (size.width() >= 850) { // the order list beside the order's panel
            f.page(ShellPage::orders);
            // Opens the newest order, the one with the highest id in local_orders, so its panel
            // shows beside the list.
            f.tap(QStringLiteral("orderTile_%1")
                      .arg(f.id(QStringLiteral("SELECT MAX(id) FROM local_orders"))));
            QTRY_VERIFY(f.find(QStringLiteral("orderDetailTitle")));
            shot(QStringLiteral("order-panel"), f.shell.get());
        }
        f.page(ShellPage::menuManagement);
        // Opens the edit form of the first menu item. Only the form sheet is measured, not the
        // whole shell.
        f.click(QStringLiteral("menuItemEdit_%1")
                    .arg(f.id(QStringLiteral("SELECT id FROM menu_items LIMIT 1"))));
        QTRY_VERIFY(f.find(QStringLiteral("menuItemFormSheet")));
        shot(QStringLiteral("menu-item-form"), f.find(QStringLiteral("menuItemFormSheet")));
        f.click(QStringLiteral("menuItemFormCloseButton"));
        QTRY_VERIFY(!f.find(QStringLiteral("menuItemFormSheet")));
        f.page(ShellPage::tableManagement);
        // Opens the edit sheet of the first table, and the whole shell is measured with it.
        f.click(QStringLiteral("tableEdit_%1")
                    .arg(f.id(QStringLiteral("SELECT id FROM restaurant_tables LIMIT 1"))));
        QTRY_VERIFY(f.find(QStringLiteral("tableSheet")));
        shot(QStringLiteral("table-sheet"), f.shell.get());
        f.click(QStringLiteral("tableSheetCancelButton"));
        // Puts the theme back to light, so the next row starts from light whatever mode this row
        // used.
        applyPosTheme(ThemeMode::light);
    }
};

VANDRELL_TEST_MAIN(TestNamesAsText)
#include "tst_names_as_text.moc"
