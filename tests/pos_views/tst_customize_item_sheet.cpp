#include "features/pos/views/customize_item_sheet.h"
#include "pos_views_fixture.h"
#include "support/test_environment.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "features/pos/providers/cart_provider.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/bottom_sheet.h"

class TestCustomizeItemSheet : public QObject {
    Q_OBJECT

    template <typename T> static T* find(QWidget* root, const QString& name) {
        T* w = root->findChild<T*>(name);
        if (!w) {
            qFatal("no widget %s", qPrintable(name));
        }
        return w;
    }

private Q_SLOTS:
    void initTestCase() { applyPosTheme(ThemeMode::light); }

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
        QCOMPARE(BottomSheet::of(sheet)->panel()->size(), panel);
    }

    void configuresAndAddsOneUnit() {
        ProviderContainer container;
        QWidget host;
        host.resize(1000, 800);
        host.show();
        const auto cart = container.read(cartProvider);
        CustomizeItemSheet* sheet = showCustomizeSheet(&host, container, posPizza());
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
        QCOMPARE(find<QLabel>(sheet, QStringLiteral("estimatedTotal"))->text(),
                 QStringLiteral("₹470.00"));

        // The required dip left at 0 does not stop the add.
        find<QPushButton>(sheet, QStringLiteral("addToOrderButton"))->click();
        QTRY_VERIFY(!holder);
        QCOMPARE(cart->state().size(), 1);
        const CartItem& line = cart->state().first();
        QCOMPARE(line.variationId, std::optional<qint64>(32));
        QCOMPARE(line.unitPrice, 470.0);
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
        addonsOnly.addons[0].isAvailable = false;
        CustomizeItemSheet* sheet = showCustomizeSheet(&host, container, addonsOnly);
        QVERIFY(!sheet->findChild<QWidget*>(QStringLiteral("variationCell_0")));
        QVERIFY(!sheet->findChild<QWidget*>(QStringLiteral("addonCard_41")));
        QVERIFY(sheet->findChild<QWidget*>(QStringLiteral("addonCard_42")));
        QCOMPARE(find<QLabel>(sheet, QStringLiteral("estimatedTotal"))->text(),
                 QStringLiteral("₹275.00"));
    }

    void screenshots_data() {
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("light") << ThemeMode::light;
        QTest::newRow("dark") << ThemeMode::dark;
    }
    void screenshots() {
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        ProviderContainer container;
        QWidget host;
        host.setProperty("page", true);
        host.setAttribute(Qt::WA_StyledBackground);
        host.resize(1100, 800);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        CustomizeItemSheet* sheet = showCustomizeSheet(&host, container, posPizza());
        find<QToolButton>(sheet, QStringLiteral("addonPlus_41"))->click();
        QTest::qWait(30);
        QVERIFY(savePosScreenshot(host, QStringLiteral("customize-sheet-%1")
                                            .arg(QString::fromLatin1(QTest::currentDataTag()))));
        applyPosTheme(ThemeMode::light);
    }
};

VANDRELL_TEST_MAIN(TestCustomizeItemSheet)
#include "tst_customize_item_sheet.moc"
