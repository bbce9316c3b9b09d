/*
 * Tests the customise sheet that opens over a host widget for a menu item. It checks the panel
 * size for each window size, and that choosing a variation and add-on quantities updates the
 * estimated total and adds one cart line. It also checks that an identical second configuration
 * raises that line's quantity, that cancel and close leave the cart empty, that sections follow
 * the item's variations and add-on availability, and that long names keep every control inside the
 * sheet. Each test builds its own ProviderContainer and host, opens the sheet with
 * showCustomizeSheet and reaches its controls only by object name, so names such as addonPlus_41
 * must match the view. Screenshot tests switch the theme and put the light theme back at their
 * end.
 */
#include "features/pos/views/customize_item_sheet.h"
#include "pos_views_fixture.h"
#include "support/test_environment.h"
#include "support/width_theme_rows.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include "features/pos/providers/cart_provider.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/bottom_sheet.h"

namespace {

// `host` styled as a page, `width` x 800, shown; false if it never shows.
bool showPage(QWidget& host, int width) {
    // The "page" property and WA_StyledBackground let a style-sheet rule paint the plain host's
    // background, so screenshots show the page colour behind the sheet.
    host.setProperty("page", true);
    host.setAttribute(Qt::WA_StyledBackground);
    host.resize(width, 800);
    host.show();
    // qWaitForWindowExposed returns false once it times out, and callers wrap this in QVERIFY.
    return QTest::qWaitForWindowExposed(&host);
}

} // namespace

class TestCustomizeItemSheet : public QObject {
    Q_OBJECT

    template <typename T> static T* find(QWidget* root, const QString& name) {
        // qFatal aborts the whole test run rather than failing one test, so a renamed object name
        // stops every later test as well.
        T* w = root->findChild<T*>(name);
        if (!w) {
            qFatal("no widget %s", qPrintable(name));
        }
        return w;
    }

    // An item whose names are longer than the sheet is wide, as a menu file may bring them.
    static MenuItem longNamedPizza() {
        // Starting from posPizza keeps its ids and prices; it must have at least two variations
        // and two add-ons for the indexes below.
        MenuItem pizza = posPizza();
        pizza.name = QStringLiteral("Wood Fired Margherita Pizza With Buffalo Mozzarella And Basil "
                                    "From The Chef's Own Garden");
        pizza.variations[1].name = QStringLiteral(
            "Large Family Size Thin Crust With Extra Sauce And A Stuffed Cheese Border");
        pizza.addons[0].name = QStringLiteral(
            "Roasted Garlic & Fresh Coriander Chutney With A Very Long Description That Goes On");
        // With no spaces at all, this name can only be elided or broken, never wrapped at a word.
        pizza.addons[1].name =
            QStringLiteral("AVeryLongAddOnNameWithoutAnySpacesThatCannotWrapAtAll");
        return pizza;
    }

private Q_SLOTS:
    // Set once for the run; the screenshot tests change the theme and restore light so later tests
    // still see it.
    void initTestCase() { applyPosTheme(ThemeMode::light); }

    // The expected panels are 540 wide in a 1000-wide window and 640 wide in an 800-wide one; the
    // height is 700 in a 1000-tall window and 510 in a 600-tall one.
    void sheetSize_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("panel");
        QTest::newRow("wide") << QSize(1000, 1000) << QSize(540, 700);
        QTest::newRow("wide, short") << QSize(1000, 600) << QSize(540, 510);
        QTest::newRow("narrow") << QSize(800, 600) << QSize(640, 510);
    }
    void sheetSize() {
        QFETCH(QSize, window);
        QFETCH(QSize, panel);
        ProviderContainer container;
        QWidget host;
        host.resize(window);
        host.show();
        CustomizeItemSheet* sheet = showCustomizeSheet(&host, container, posPizza());
        // BottomSheet::of finds the sheet's holder; the panel size must match exactly, not within
        // a tolerance.
        QCOMPARE(BottomSheet::of(sheet)->panel()->size(), panel);
    }

    void configuresAndAddsOneUnit() {
        ProviderContainer container;
        QWidget host;
        host.resize(1000, 800);
        host.show();
        const auto cart = container.read(cartProvider);
        CustomizeItemSheet* sheet = showCustomizeSheet(&host, container, posPizza());
        // QPointer turns null once the BottomSheet is deleted, so QTRY_VERIFY(!holder) waits until
        // the sheet has closed and been destroyed.
        QPointer<BottomSheet> holder(BottomSheet::of(sheet));

        // The first variation and the default of 1 Jalapeños; the required dip starts at 0 with
        // minus disabled and plus jumping straight to its minimum.
        QCOMPARE(find<QLabel>(sheet, QStringLiteral("estimatedTotal"))->text(),
                 QStringLiteral("₹275.00"));
        QCOMPARE(find<QLabel>(sheet, QStringLiteral("addonRange_43"))->text(),
                 QStringLiteral("Qty (min 1 – max 2)"));
        QVERIFY(!find<QToolButton>(sheet, QStringLiteral("addonMinus_43"))->isEnabled());
        QTest::mouseClick(find<QWidget>(sheet, QStringLiteral("variationCell_1")), Qt::LeftButton);
        find<QToolButton>(sheet, QStringLiteral("addonPlus_41"))->click();
        find<QToolButton>(sheet, QStringLiteral("addonPlus_41"))->click();
        find<QToolButton>(sheet, QStringLiteral("addonMinus_42"))->click();
        QCOMPARE(find<QLabel>(sheet, QStringLiteral("addonQty_41"))->text(), QStringLiteral("2"));
        QCOMPARE(find<QLabel>(sheet, QStringLiteral("addonQty_42"))->text(), QStringLiteral("0"));
        // The 470 includes two Extra Cheese at 40 each (80), with Jalapeños back at 0 and the
        // chosen variation replacing the first.
        QCOMPARE(find<QLabel>(sheet, QStringLiteral("estimatedTotal"))->text(),
                 QStringLiteral("₹470.00"));

        // The required dip left at 0 does not stop the add.
        find<QPushButton>(sheet, QStringLiteral("addToOrderButton"))->click();
        // The cart is read only after the sheet is gone, so the add has fully completed.
        QTRY_VERIFY(!holder);
        QCOMPARE(cart->state().size(), 1);
        const CartItem& line = cart->state().first();
        QCOMPARE(line.variationId, std::optional<qint64>(32));
        QCOMPARE(line.unitPrice, 470.0);
        // Only add-on 41 appears; add-ons left at quantity 0 (42 and 43) are not stored on the
        // line.
        QCOMPARE(line.addons, (QList<CartAddon>{{41, QStringLiteral("Extra Cheese"), 40, 2}}));

        // The same configuration again makes the line 2, not a second line.
        sheet = showCustomizeSheet(&host, container, posPizza());
        QTest::mouseClick(find<QWidget>(sheet, QStringLiteral("variationCell_1")), Qt::LeftButton);
        find<QToolButton>(sheet, QStringLiteral("addonPlus_41"))->click();
        find<QToolButton>(sheet, QStringLiteral("addonPlus_41"))->click();
        find<QToolButton>(sheet, QStringLiteral("addonMinus_42"))->click();
        find<QPushButton>(sheet, QStringLiteral("addToOrderButton"))->click();
        QCOMPARE(cart->state().size(), 1);
        QCOMPARE(cart->state().first().quantity, 2);
    }

    void closingChangesNothing() {
        ProviderContainer container;
        QWidget host;
        host.resize(1000, 800);
        host.show();
        const auto cart = container.read(cartProvider);
        // Each button gets a fresh sheet, and both are looked up as QAbstractButton so either kind
        // of button matches.
        for (const char* button : {"customizeCancelButton", "customizeCloseButton"}) {
            CustomizeItemSheet* sheet = showCustomizeSheet(&host, container, posPizza());
            QPointer<BottomSheet> holder(BottomSheet::of(sheet));
            find<QAbstractButton>(sheet, QString::fromLatin1(button))->click();
            QTRY_VERIFY(!holder);
        }
        QVERIFY(cart->state().isEmpty());
    }

    void sectionsFollowTheItem() {
        ProviderContainer container;
        QWidget host;
        host.resize(1000, 800);
        host.show();
        MenuItem addonsOnly = posPizza();
        addonsOnly.variations.clear(); // the flag alone shows no variation section
        // Add-on 41 unavailable: its card must not be built, while 42 still is.
        addonsOnly.addons[0].isAvailable = false;
        CustomizeItemSheet* sheet = showCustomizeSheet(&host, container, addonsOnly);
        QVERIFY(!sheet->findChild<QWidget*>(QStringLiteral("variationCell_0")));
        QVERIFY(!sheet->findChild<QWidget*>(QStringLiteral("addonCard_41")));
        QVERIFY(sheet->findChild<QWidget*>(QStringLiteral("addonCard_42")));
        QCOMPARE(find<QLabel>(sheet, QStringLiteral("estimatedTotal"))->text(),
                 QStringLiteral("₹275.00"));
    }

    // Long names elide or wrap: every stepper, the close button and the footer stay within the
    // sheet, and the sheet within the window.
    void longNamesKeepControlsInView_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("850") << 850;
    }
    void longNamesKeepControlsInView() {
        QFETCH(int, width);
        ProviderContainer container;
        QWidget host;
        host.resize(width, 800);
        host.show();
        CustomizeItemSheet* sheet = showCustomizeSheet(&host, container, longNamedPizza());
        QFrame* panel = BottomSheet::of(sheet)->panel();
        QVERIFY(host.rect().contains(panel->geometry()));
        auto* body = find<QScrollArea>(sheet, QStringLiteral("customizeBody"));
        // The control must lie inside the panel and, horizontally, inside the scroll area's
        // viewport, so a stepper pushed past the viewport's right edge fails even when the panel
        // would hold it.
        const auto inView = [&](const QWidget* w) {
            const QRect inPanel(w->mapTo(panel, QPoint()), w->size());
            const QRect inBody(w->mapTo(body->viewport(), QPoint()), w->size());
            return panel->rect().contains(inPanel) && inBody.left() >= 0 &&
                   inBody.right() < body->viewport()->width();
        };
        for (const QString& id :
             {QStringLiteral("41"), QStringLiteral("42"), QStringLiteral("43")}) {
            QVERIFY2(inView(find<QWidget>(sheet, QStringLiteral("addonMinus_") + id)),
                     qPrintable(id));
            QVERIFY2(inView(find<QWidget>(sheet, QStringLiteral("addonPlus_") + id)),
                     qPrintable(id));
        }
        for (const char* name : {"customizeCloseButton", "addToOrderButton"}) {
            const QWidget* w = find<QWidget>(sheet, QString::fromLatin1(name));
            QVERIFY2(panel->rect().contains(QRect(w->mapTo(panel, QPoint()), w->size())), name);
        }
        // Content no wider than the viewport means nothing is reached only by scrolling sideways.
        QVERIFY(body->widget()->width() <= body->viewport()->width());
        // The long add-on still takes its quantity.
        find<QToolButton>(sheet, QStringLiteral("addonPlus_41"))->click();
        QCOMPARE(find<QLabel>(sheet, QStringLiteral("addonQty_41"))->text(), QStringLiteral("1"));
    }

    void screenshots_data() { addThemeRows(); }
    // One row per theme from addThemeRows; the data tag names the saved file, and the short wait
    // lets the quantity change repaint first.
    void screenshots() {
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        ProviderContainer container;
        QWidget host;
        QVERIFY(showPage(host, 1100));
        CustomizeItemSheet* sheet = showCustomizeSheet(&host, container, posPizza());
        find<QToolButton>(sheet, QStringLiteral("addonPlus_41"))->click();
        QTest::qWait(30);
        QVERIFY(savePosScreenshot(host, QStringLiteral("customize-sheet-%1")
                                            .arg(QString::fromLatin1(QTest::currentDataTag()))));
        // Restores the theme set in initTestCase for the tests that follow.
        applyPosTheme(ThemeMode::light);
    }

    // Rows combine the widths 850 and 1280 with each theme.
    void longNameScreenshots_data() { addWidthThemeRows('_', {850, 1280}); }
    void longNameScreenshots() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        ProviderContainer container;
        QWidget host;
        QVERIFY(showPage(host, width));
        CustomizeItemSheet* sheet = showCustomizeSheet(&host, container, longNamedPizza());
        QTest::mouseClick(find<QWidget>(sheet, QStringLiteral("variationCell_1")), Qt::LeftButton);
        find<QToolButton>(sheet, QStringLiteral("addonPlus_41"))->click();
        QTest::qWait(30);
        QVERIFY(savePosScreenshot(host, QStringLiteral("customize-sheet-long-names-%1")
                                            .arg(QString::fromLatin1(QTest::currentDataTag()))));
        applyPosTheme(ThemeMode::light);
    }
};

VANDRELL_TEST_MAIN(TestCustomizeItemSheet)
#include "tst_customize_item_sheet.moc"
