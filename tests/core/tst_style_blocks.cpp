#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/theme/style_vocabulary.h"
#include "core/widgets/breakpoint_watcher.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/clear_layout.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/segment_group.h"
#include "core/widgets/theme_applier.h"
#include "core/widgets/widget_style.h"
#include "support/test_environment.h"

#include <memory>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

struct Look {
    int pixelSize;
    int weight;
    QColor colour;
};

Look lookOf(QLabel* label) {
    label->ensurePolished();
    return {label->font().pixelSize(), label->font().weight(),
            label->palette().color(QPalette::WindowText)};
}

// The look a label had from its own sheet: the sizes and weights the screens asked for.
Look ownSheetLook(const QColor& colour, int pixelSize, int weight, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("Text"), parent);
    QString sheet = QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb));
    if (pixelSize > 0) {
        sheet += QStringLiteral(" font-size: %1px;").arg(pixelSize);
    }
    if (weight > 0) {
        sheet += QStringLiteral(" font-weight: %1;").arg(weight);
    }
    label->setStyleSheet(sheet);
    return lookOf(label);
}

// A point 12 pixels into the widget, half way down, as its window shows it.
QRgb centreLeftPixel(QWidget* widget) {
    QWidget* window = widget->window();
    const QImage shot = window->grab().toImage();
    const QPoint at = widget->mapTo(window, QPoint(12, widget->height() / 2));
    return shot.pixelColor((QPointF(at) * shot.devicePixelRatio()).toPoint()).rgb();
}

} // namespace

class TestStyleBlocks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // A rule Qt cannot parse is dropped with a warning; the whole sheet must parse.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("style ?sheet"),
                                                QRegularExpression::CaseInsensitiveOption));
        AppTheme::setThemeMode(ThemeMode::light);
        ThemeApplier::apply(*qApp);
    }
    void cleanupTestCase() { AppTheme::setThemeMode(ThemeMode::system); }

    // Every named style draws what a label's own sheet of that size, weight and colour drew.
    void textStyleMatchesOwnSheet_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("tone");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("dark");
        const auto row = [](const char* name, TextStyle style, Tone tone, int size, int weight) {
            for (const bool dark : {false, true}) {
                QTest::addRow("%s-%s", name, dark ? "dark" : "light")
                    << int(style) << int(tone) << size << weight << dark;
            }
        };
        row("regular12-secondary", TextStyle::regular12, Tone::secondary, 12, 0);
        row("regular14-secondary", TextStyle::regular14, Tone::secondary, 14, 0);
        row("medium12-green", TextStyle::medium12, Tone::green, 12, 500);
        row("semibold-red", TextStyle::semibold, Tone::red, 0, 600);
        row("semibold10-secondary", TextStyle::semibold10, Tone::secondary, 10, 600);
        row("bold14-primary", TextStyle::bold14, Tone::primary, 14, 700);
        row("bold16-white", TextStyle::bold16, Tone::white, 16, 700);
        row("extraBold18-accent", TextStyle::extraBold18, Tone::accent, 18, 800);
        row("black22-primary", TextStyle::black22, Tone::primary, 22, 900);
        row("black28-green", TextStyle::black28, Tone::green, 28, 900);
        row("semibold11-materialOrange", TextStyle::semibold11, Tone::materialOrange, 11, 600);
        row("bold14-darkGreen", TextStyle::bold14, Tone::darkGreen, 14, 700);
        // The tone wins over a role's own colour (bodyMedium is secondary by itself).
        row("bodyMedium-red", TextStyle::bodyMedium, Tone::red, 14, 400);
    }
    void textStyleMatchesOwnSheet() {
        QFETCH(int, style);
        QFETCH(int, tone);
        QFETCH(int, pixelSize);
        QFETCH(int, weight);
        QFETCH(bool, dark);
        AppTheme::setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
        ThemeApplier::apply(*qApp);
        QWidget page;
        auto* label = new QLabel(QStringLiteral("Text"), &page);
        setTextStyle(label, TextStyle(style), Tone(tone));
        const Look styled = lookOf(label);
        const Look own = ownSheetLook(toneColor(Tone(tone)), pixelSize, weight, &page);
        QCOMPARE(styled.pixelSize, own.pixelSize);
        QCOMPARE(styled.weight, own.weight);
        QCOMPARE(styled.colour, own.colour);
    }

    void eachStyleAndToneHasARule() {
        const QString sheet = AppTheme::currentTheme().styleSheet;
        for (int s = 0; s <= int(TextStyle::black28); ++s) {
            QVERIFY2(sheet.contains(QStringLiteral("QLabel[textStyle=\"%1\"]")
                                        .arg(QLatin1String(textStyleName(TextStyle(s))))),
                     textStyleName(TextStyle(s)));
        }
        for (int t = 0; t <= int(Tone::materialRed200); ++t) {
            QVERIFY2(
                sheet.contains(
                    QStringLiteral("QLabel[tone=\"%1\"]").arg(QLatin1String(toneName(Tone(t))))),
                toneName(Tone(t)));
        }
    }

    // A state set on a shown widget shows at once, and a theme switch restyles it.
    void propertyChangesRestyle() {
        QWidget page;
        auto* label = new QLabel(QStringLiteral("Text"), &page);
        setTextStyle(label, TextStyle::bold14, Tone::secondary);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(lookOf(label).colour, AppTheme::textSecondary());
        setTone(label, Tone::red);
        QCOMPARE(lookOf(label).colour, ScreenColors::red());
        setTextStyle(label, TextStyle::black22);
        QCOMPARE(lookOf(label).pixelSize, 22);

        setTone(label, Tone::secondary);
        const QColor light = lookOf(label).colour;
        AppTheme::setThemeMode(ThemeMode::dark);
        ThemeApplier::apply(*qApp);
        QCOMPARE(lookOf(label).colour, AppTheme::textSecondary());
        QVERIFY(lookOf(label).colour != light);
    }

    void colouredButtonAndHeight() {
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* button = new QPushButton(QStringLiteral("Pay"), &page);
        setTone(button, Tone::green);
        setButtonHeight(button, 48);
        layout->addWidget(button);
        page.resize(300, 120);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(button->height(), 48);
        QCOMPARE(centreLeftPixel(button), ScreenColors::green().rgb());
        // Disabled, the green fades (60 %) over the page.
        button->setEnabled(false);
        const QColor green = ScreenColors::green();
        const QColor page0 = AppTheme::backgroundColor();
        const QColor faded = QColor(centreLeftPixel(button));
        const auto mix = [](int over, int under) { return 0.6 * over + 0.4 * under; };
        QVERIFY(qAbs(faded.red() - mix(green.red(), page0.red())) <= 2);
        QVERIFY(qAbs(faded.green() - mix(green.green(), page0.green())) <= 2);
        QVERIFY(qAbs(faded.blue() - mix(green.blue(), page0.blue())) <= 2);
    }

    void segmentsShowTheStateNotTheClick() {
        QWidget page;
        auto* layout = new QHBoxLayout(&page);
        SegmentGroup group(&page);
        QList<QPushButton*> buttons;
        for (int id = 0; id < 3; ++id) {
            auto* b = new QPushButton(QString::number(id), &page);
            setSegmentLook(b, SegmentLook::outlined);
            group.add(b, id);
            layout->addWidget(b);
            buttons.append(b);
        }
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy chosen(&group, &SegmentGroup::chosen);
        group.setCurrent(1);
        QCOMPARE(group.current(), 1);
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(centreLeftPixel(buttons[1]), AppTheme::primaryColor().rgb());
        QVERIFY(centreLeftPixel(buttons[0]) != AppTheme::primaryColor().rgb());

        QTest::mouseClick(buttons[2], Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 2);
        QCOMPARE(group.current(), 2);
        QVERIFY(!buttons[1]->isChecked());

        group.setCurrent(-1);
        QCOMPARE(group.current(), -1);
        group.setCurrent(0);
        QCOMPARE(group.current(), 0);
    }

    void busyButtonTakesTheTextsPlace() {
        QWidget page;
        auto* button = new BusyButton(QStringLiteral("Save"), &page, 16);
        button->setIcon(AppIcons::icon(QStringLiteral("check"), Qt::white, 18));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(!button->spinner()->isVisible());

        button->setBusy(true);
        QVERIFY(button->spinner()->isVisible());
        QVERIFY(button->text().isEmpty());
        QVERIFY(button->icon().isNull());
        button->setIdleText(QStringLiteral("Save again"));
        QVERIFY(button->text().isEmpty());

        button->setBusy(false);
        QVERIFY(!button->spinner()->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Save again"));
        QVERIFY(!button->icon().isNull());

        // Leading, the text stays beside the spinner.
        auto* retry = new BusyButton(QStringLiteral("Retry"), &page, 16);
        retry->placeSpinnerLeading(14);
        retry->show();
        retry->setBusy(true);
        QCOMPARE(retry->text(), QStringLiteral("Retry"));
        QVERIFY(retry->spinner()->isVisible());
        QCOMPARE(retry->spinner()->x(), 14);
    }

    void busyTextBesideTheSpinner() {
        QWidget page;
        auto* button = new BusyButton(QStringLiteral("Place Order"), &page);
        button->setBusyText(QStringLiteral("Processing..."), TextStyle::bold16, Tone::white);
        button->resize(300, 58);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(!button->busyLabel()->isVisible());
        button->setBusy(true);
        QVERIFY(button->busyLabel()->isVisible());
        QCOMPARE(button->busyLabel()->text(), QStringLiteral("Processing..."));
        QVERIFY(button->spinner()->geometry().right() < button->busyLabel()->x());
        const int left = button->spinner()->x();
        const int right = button->width() - button->busyLabel()->geometry().right() - 1;
        QVERIFY(qAbs(left - right) <= 1); // centred together
    }

    void breakpointsSignalCrossingsOnly() {
        QWidget page;
        page.resize(600, 400);
        BreakpointWatcher watcher(&page);
        QSignalSpy classes(&watcher, &BreakpointWatcher::widthClassChanged);
        QSignalSpy wide(&watcher, &BreakpointWatcher::wideChanged);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(watcher.widthClass(), WidthClass::mobile);
        QCOMPARE(classes.count(), 0);

        page.resize(650, 400); // same class
        QCOMPARE(classes.count(), 0);
        page.resize(900, 400);
        QTRY_COMPARE(classes.count(), 1);
        QCOMPARE(classes.at(0).at(0).value<WidthClass>(), WidthClass::tablet);
        QCOMPARE(wide.count(), 1);
        QCOMPARE(wide.at(0).at(0).toBool(), true);
        page.resize(1200, 400);
        QTRY_COMPARE(classes.count(), 2);
        QCOMPARE(watcher.widthClass(), WidthClass::desktop);
        QCOMPARE(wide.count(), 1); // still wide
        page.resize(720, 400);
        QTRY_COMPARE(classes.count(), 3);
        QCOMPARE(watcher.widthClass(), WidthClass::compactTablet);
        QCOMPARE(wide.count(), 2);
        QVERIFY(!watcher.isWide());
    }

    void breakpointEdges_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<WidthClass>("expected");
        QTest::newRow("699") << 699 << WidthClass::mobile;
        QTest::newRow("700") << 700 << WidthClass::compactTablet;
        QTest::newRow("849") << 849 << WidthClass::compactTablet;
        QTest::newRow("850") << 850 << WidthClass::tablet;
        QTest::newRow("1099") << 1099 << WidthClass::tablet;
        QTest::newRow("1100") << 1100 << WidthClass::desktop;
    }
    void breakpointEdges() {
        QFETCH(int, width);
        QFETCH(WidthClass, expected);
        QCOMPARE(widthClassOf(width), expected);
    }

    void clearLayoutHidesAtOnceDeletesLater() {
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        QPointer<QLabel> first = new QLabel(QStringLiteral("a"), &page);
        QPointer<QLabel> second = new QLabel(QStringLiteral("b"), &page);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addStretch();
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        clearLayout(layout);
        QCOMPARE(layout->count(), 0);
        QVERIFY(first && !first->isVisible());
        QVERIFY(second && !second->isVisible());
        QTRY_VERIFY(!first && !second);
    }
};

VANDRELL_TEST_MAIN(TestStyleBlocks)
#include "tst_style_blocks.moc"
