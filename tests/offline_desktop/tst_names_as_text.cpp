// Names from the database, the operator or a menu file are shown as written on every page:
// markup, an image tag, an entity and a very long word, through the real shell over a SQLite
// file.
#include "manager/catalogue_pages_fixture.h"
#include "support/test_environment.h"

#include <QAbstractButton>
#include <QGraphicsTextItem>
#include <QImage>
#include <QJsonArray>
#include <QtCharts/QChartView>

#include "core/widgets/elided_label.h"
#include "features/pos/providers/menu_provider.h"

namespace {

// Every text a person reads in the shown part of the shell: labels, buttons, chart labels.
QStringList shownTexts(const QWidget* root) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            const auto* elided = qobject_cast<const ElidedLabel*>(label);
            texts << (elided ? elided->fullText() : label->text());
        }
    }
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
    QStringList found;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisible() && label->textFormat() != Qt::PlainText) {
            found << label->objectName() + QStringLiteral(": ") + label->text().left(40);
        }
    }
    return found;
}

} // namespace

class TestNamesAsText : public QObject {
    Q_OBJECT
    CataloguePagesFixture f;
    QTemporaryDir pictures;

private Q_SLOTS:
    void initTestCase() {
        applyPosTheme(ThemeMode::light);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(pictures.filePath(QStringLiteral("picture.png"))));
    }
    void cleanup() { f.stop(); }

    void everyPageShowsNamesAsWritten_data() {
        QTest::addColumn<QString>("name");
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
        const QJsonObject item{
            {"name", name},
            {"price", 120},
            {"description", name},
            {"variation_type", name},
            {"variations", QJsonArray{QJsonObject{{"name", name}, {"price", 120}}}},
            {"addons", QJsonArray{QJsonObject{{"name", name}, {"price", 10}}}}};
        runTask(repository.importMenuItemsFromJson(QString::fromUtf8(
            QJsonDocument(
                QJsonObject{{"categories",
                             QJsonArray{QJsonObject{{"name", name}, {"items", QJsonArray{item}}}}}})
                .toJson())));
        runTask(repository.createPricingZone(QJsonObject{
            {"name", name}, {"description", name}, {"default_adjustment_type", "none"}}));
        runTask(repository.createTable(QJsonObject{{"table_number", name}, {"zone", name}}));
        runTask(repository.createTax(QJsonObject{{"name", name}, {"rate", 5}, {"is_active", 1}}));
        runTask(repository.createIngredient(
            QJsonObject{{"name", name}, {"sku", name}, {"stock_quantity", 2}}));
        const MenuItem sold = runTask(repository.getMenuItems()).first();
        const OrderData paid = runTask(repository.createOrderFromCart(
            {testLine(sold, 2, 120)}, QStringLiteral("Dine-in"), name));
        runTask(repository.completePayment(paid.id, QStringLiteral("Cash")));
        runTask(repository.createOrderFromCart({testLine(sold, 1, 120)}, QStringLiteral("Dine-in"),
                                               name));
        f.container->invalidate(allMenuItemsProvider);
        f.container->invalidate(categoriesProvider);
        f.container->invalidate(tablesProvider);

        // A name shows whole, or cut: its first characters stand in some text of each page.
        const QString start = name.left(6);
        for (int page : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
            f.page(page);
            QTRY_VERIFY2(shownTexts(f.shell.get()).filter(start).size() > 0,
                         qPrintable(QStringLiteral("page %1").arg(page)));
            const QStringList markup = labelsNotPlain(f.shell.get());
            QVERIFY2(markup.isEmpty(),
                     qPrintable(QStringLiteral("page %1: %2").arg(page).arg(markup.join(u'|'))));
        }
    }
};

VANDRELL_TEST_MAIN(TestNamesAsText)
#include "tst_names_as_text.moc"
