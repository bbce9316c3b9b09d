/*
 * Checks the theme's styling blocks. Named text styles and tones on labels must draw what a plain
 * per-label sheet draws, and property changes and theme switches must restyle widgets that are
 * already shown. It also checks tone colours and heights on buttons, a focus mark on every
 * keyboard control, segment groups, busy buttons, breakpoint crossings and clearLayout. init
 * applies the light theme before each test and turns any style-sheet warning into a failure;
 * cleanupTestCase goes back to the system theme mode.
 */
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
#include "features/offline_desktop/views/offline_desktop_navigation.h"
#include "features/pos/views/menu_item_card.h"
#include "features/pos/views/table_card.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/toggle_switch.h"
#include "support/focus_marks.h"
#include "support/test_environment.h"

#include <memory>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The font pixel size, the font weight and the window-text colour a label ends up with after
// styling.
struct Look {
    int pixelSize;
    int weight;
    QColor colour;
};

Look lookOf(QLabel* label) {
    // Polishing applies the style sheets now, so a label that has never been shown reports its
    // styled font and palette instead of the defaults.
    label->ensurePolished();
    return {label->font().pixelSize(), label->font().weight(),
            label->palette().color(QPalette::WindowText)};
}

// The look a label had from its own sheet: the sizes and weights the screens asked for.
Look ownSheetLook(const QColor& colour, int pixelSize, int weight, QWidget* parent) {
    // The label has the same parent as the styled label, so both get the same inherited rules. A
    // size or weight of 0 leaves that property out of its sheet, and the inherited value stands.
    auto* label = new QLabel(QStringLiteral("Text"), parent);
    // HexArgb keeps the tone's alpha, so a translucent tone is compared with its transparency.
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
    // The whole window is grabbed so that the parents' backgrounds and any fading show in the
    // sample. The point is scaled by the image's device pixel ratio, which keeps it on the same
    // spot on high-DPI screens.
    const QImage shot = window->grab().toImage();
    const QPoint at = widget->mapTo(window, QPoint(12, widget->height() / 2));
    return shot.pixelColor((QPointF(at) * shot.devicePixelRatio()).toPoint()).rgb();
}

} // namespace

class TestStyleBlocks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function. Qt drops a rule it cannot parse and only warns about it, so
    // the warning is the only sign of a broken sheet.
    void init() {
        // A rule Qt cannot parse is dropped with a warning; the whole sheet must parse.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("style ?sheet"),
                                                QRegularExpression::CaseInsensitiveOption));
        // Tests switch to dark, so each test starts again from the light theme.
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
        // Each row is added twice, tagged for example "bold14-primary-light" and
        // "bold14-primary-dark", so that every style is checked in both themes.
        const auto row = [](const char* name, TextStyle style, Tone tone, int size, int weight) {
            for (const bool dark : {false, true}) {
                QTest::addRow("%s-%s", name, dark ? "dark" : "light")
                    << int(style) << int(tone) << size << weight << dark;
            }
        };
        row("regular12-secondary", TextStyle::regular12, Tone::secondary, 12, 0);
        row("regular14-secondary", TextStyle::regular14, Tone::secondary, 14, 0);
        row("medium12-green", TextStyle::medium12, Tone::green, 12, 500);
        // Size 0 leaves font-size out of the reference sheet, so for this style only the weight
        // and the colour are measured against a given value.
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
        // The reference colour comes from toneColor after the theme for this row has been applied,
        // so it is that theme's colour.
        const Look own = ownSheetLook(toneColor(Tone(tone)), pixelSize, weight, &page);
        QCOMPARE(styled.pixelSize, own.pixelSize);
        QCOMPARE(styled.weight, own.weight);
        QCOMPARE(styled.colour, own.colour);
    }

    void eachStyleAndToneHasARule() {
        const QString sheet = AppTheme::currentTheme().styleSheet;
        // Both loops run from 0 up to black28 and materialRed200. They reach every style and tone
        // only while those two stay the last enumerators and the values stay contiguous.
        for (int s = 0; s <= int(TextStyle::black28); ++s) {
            // Each value's name must appear in a property selector such as
            // QLabel[textStyle="bold14"]. The failure message names the value that has no rule.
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
        // The page is shown first, so the property changes hit a widget that is already polished
        // and visible, and each new look must appear without a new widget.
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

        // Going back to secondary records the light-theme colour, so the theme switch can be shown
        // to change it.
        setTone(label, Tone::secondary);
        const QColor light = lookOf(label).colour;
        AppTheme::setThemeMode(ThemeMode::dark);
        ThemeApplier::apply(*qApp);
        QCOMPARE(lookOf(label).colour, AppTheme::textSecondary());
        // The dark secondary must both match the theme's value and differ from the light one, so
        // the check cannot pass on a colour that never changed.
        QVERIFY(lookOf(label).colour != light);
    }

    void colouredButtonAndHeight() {
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* button = new QPushButton(QStringLiteral("Pay"), &page);
        setTone(button, Tone::green);
        // The height must hold inside a vertical layout that would otherwise size the button
        // itself.
        setButtonHeight(button, 48);
        layout->addWidget(button);
        page.resize(300, 120);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(button->height(), 48);
        // The sample sits 12 pixels in at mid-height, on the button's fill and clear of its
        // centred text.
        QCOMPARE(centreLeftPixel(button), ScreenColors::green().rgb());
        // Disabled, the green fades (60 %) over the page.
        button->setEnabled(false);
        const QColor green = ScreenColors::green();
        const QColor page0 = AppTheme::backgroundColor();
        const QColor faded = QColor(centreLeftPixel(button));
        // The expected faded channel is 0.6 times the green plus 0.4 times the page. For example,
        // a channel of 0 over 255 gives 102. A difference of up to 2 allows for rounding.
        const auto mix = [](int over, int under) { return 0.6 * over + 0.4 * under; };
        QVERIFY(qAbs(faded.red() - mix(green.red(), page0.red())) <= 2);
        QVERIFY(qAbs(faded.green() - mix(green.green(), page0.green())) <= 2);
        QVERIFY(qAbs(faded.blue() - mix(green.blue(), page0.blue())) <= 2);
    }

    // Every look of a control that takes the keyboard shows when it has it, in both themes: the
    // buttons of each variant and tone, the tool buttons, the tiles and cards that are tapped,
    // the chips, the switch and the fields.
    void everyLookShowsTheFocus_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void everyLookShowsTheFocus() {
        QFETCH(bool, dark);
        AppTheme::setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
        ThemeApplier::apply(*qApp);
        QWidget page;
        // The page property and the styled background make the page draw the theme background, so
        // each focus mark is drawn against the colour it is normally seen on.
        page.setProperty("page", true);
        page.setAttribute(Qt::WA_StyledBackground);
        auto* grid = new QGridLayout(&page);
        QList<std::pair<QString, QWidget*>> looks;
        // Six widgets to a grid row, each at least 90x40 so the focus mark has room. Every widget
        // is recorded with a name for the failure message.
        const auto add = [&](const QString& name, QWidget* widget) {
            widget->setMinimumSize(90, 40);
            grid->addWidget(widget, int(looks.size()) / 6, int(looks.size()) % 6);
            looks.append({name, widget});
            return widget;
        };
        const auto button = [&](const QString& name, const char* property, const char* value) {
            auto* b = new QPushButton(name, &page);
            if (property) {
                setStyleProperty(b, property, QString::fromLatin1(value));
            }
            return static_cast<QPushButton*>(add(name, b));
        };
        button(QStringLiteral("filled"), nullptr, nullptr);
        for (const char* variant : {"outlined", "tonal", "text", "link"}) {
            button(QString::fromLatin1(variant), "variant", variant);
        }
        setTone(button(QStringLiteral("toned"), nullptr, nullptr), Tone::green);
        button(QStringLiteral("tinted"), "tint", "accent");
        for (const bool checked : {false, true}) {
            QPushButton* segment = button(QStringLiteral("segment"), nullptr, nullptr);
            setSegmentLook(segment, SegmentLook::outlined);
            segment->setCheckable(true);
            segment->setChecked(checked);
        }
        auto* track = new QFrame(&page);
        setStyleProperty(track, "segmentTrack", true);
        auto* trackLayout = new QHBoxLayout(track);
        auto* trackSegment = new QPushButton(QStringLiteral("track"), track);
        setSegmentLook(trackSegment, SegmentLook::track);
        trackSegment->setCheckable(true);
        trackLayout->addWidget(trackSegment);
        // The track segment sits inside a segmentTrack frame at grid row 10, outside add's
        // six-per-row order. The button itself is recorded because it is the one that takes focus,
        // not the frame.
        grid->addWidget(track, 10, 0);
        looks.append({QStringLiteral("track segment"), trackSegment});
        // Four icon actions: filled and outlined, each with and without an outline tone, all with
        // an indigo icon tone.
        for (const bool filled : {true, false}) {
            for (const bool outlineTone : {false, true}) {
                QPushButton* action = button(QStringLiteral("iconAction"), "iconAction",
                                             filled ? "filled" : "outlined");
                setStyleProperty(action, "iconTone", QStringLiteral("indigo"));
                if (outlineTone) {
                    setStyleProperty(action, "outlineTone", QStringLiteral("indigo"));
                }
            }
        }
        const auto toolButton = [&](const QString& name) {
            auto* b = new QToolButton(&page);
            b->setIcon(AppIcons::icon(QStringLiteral("add"), AppTheme::textPrimary(), 18));
            b->setFixedSize(40, 40);
            return static_cast<QToolButton*>(add(name, b));
        };
        toolButton(QStringLiteral("tool"));
        setStyleProperty(toolButton(QStringLiteral("filled tool")), "variant",
                         QStringLiteral("filled"));
        setStyleProperty(toolButton(QStringLiteral("stepper")), "variant",
                         QStringLiteral("stepper"));
        setTint(toolButton(QStringLiteral("circle")), "circle36", Tone::accent);
        const auto tapFrame = [&](const QString& name) {
            return static_cast<TapFrame*>(add(name, new TapFrame(&page)));
        };
        // Tap-frame tints, both plain and chosen, each with the tone it is normally used with.
        for (const auto& [look, tone] :
             QList<std::pair<const char*, Tone>>{{"choice", Tone::indigo},
                                                 {"choiceChosen", Tone::indigo},
                                                 {"option", Tone::indigo},
                                                 {"optionChosen", Tone::indigo},
                                                 {"cell", Tone::materialGreen},
                                                 {"cellChosen", Tone::indigo},
                                                 {"managedTable", Tone::materialGreen}}) {
            setTint(tapFrame(QString::fromLatin1(look)), look, tone);
        }
        setStyleProperty(tapFrame(QStringLiteral("hoverCard")), "tint",
                         QStringLiteral("hoverCard"));
        setCardStyle(tapFrame(QStringLiteral("card")), CardStyle::tile);
        TapFrame* orderTile = tapFrame(QStringLiteral("selected order tile"));
        setCardStyle(orderTile, CardStyle::tileSmall);
        setStyleProperty(orderTile, "orderTile", true);
        setStyleProperty(orderTile, "selected", true);
        setStyleProperty(tapFrame(QStringLiteral("hoverFill")), "hoverFill", true);
        setStyleProperty(tapFrame(QStringLiteral("addon")), "choice", QStringLiteral("addon"));
        TapFrame* variation = tapFrame(QStringLiteral("chosen variation"));
        setStyleProperty(variation, "choice", QStringLiteral("variation"));
        setStyleProperty(variation, "selected", true);
        // One table card unselected and one selected, both with the status Available.
        for (const bool selected : {false, true}) {
            auto* table =
                static_cast<TableCard*>(add(QStringLiteral("table"), new TableCard(&page)));
            setStyleProperty(table, "status", QStringLiteral("Available"));
            setStyleProperty(table, "selected", selected);
        }
        add(QStringLiteral("menu item"), new MenuItemCard(nullptr, &page));
        for (const bool selected : {false, true}) {
            auto* row = new NavRow(offlineDesktopNavigationItems().front(), &page);
            row->setSelected(selected);
            add(QStringLiteral("navigation row"), row);
        }
        add(QStringLiteral("chip"), new ChoiceChip(QStringLiteral("All"), &page));
        add(QStringLiteral("switch"), new ToggleSwitch(&page));
        add(QStringLiteral("field"), new QLineEdit(&page));
        page.show();
        // An active window is needed here, not just an exposed one, because keyboard focus goes
        // only to an active window.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        for (const auto& [name, widget] : looks) {
            QVERIFY2(showsFocus(widget), qPrintable(name));
        }
    }

    // setCurrent changes the checked segment and its colour without emitting chosen. Only a click
    // emits chosen, carrying the clicked id.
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
        // The checked segment is filled with the primary colour at the sample point; an unchecked
        // one is not.
        QCOMPARE(centreLeftPixel(buttons[1]), AppTheme::primaryColor().rgb());
        QVERIFY(centreLeftPixel(buttons[0]) != AppTheme::primaryColor().rgb());

        QTest::mouseClick(buttons[2], Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 2);
        QCOMPARE(group.current(), 2);
        // The group is exclusive: the click on segment 2 unchecks segment 1.
        QVERIFY(!buttons[1]->isChecked());

        // -1 leaves no segment current, and a later setCurrent still takes effect.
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

        // While the button is busy, the spinner replaces both the text and the icon. setIdleText
        // stores the new text without showing it until the button stops being busy, and the icon
        // then comes back too.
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
        // With the spinner placed leading at 14, its x is 14 and the text stays visible beside it.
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
        // The spinner ends before the busy label begins. geometry().right() is the last pixel
        // column, hence the minus one when the right margin is computed. The left and right
        // margins must agree to within a pixel, so the spinner and the label are centred as a
        // pair.
        QVERIFY(button->spinner()->geometry().right() < button->busyLabel()->x());
        const int left = button->spinner()->x();
        const int right = button->width() - button->busyLabel()->geometry().right() - 1;
        QVERIFY(qAbs(left - right) <= 1); // centred together
    }

    void breakpointsSignalCrossingsOnly() {
        QWidget page;
        page.resize(600, 400);
        BreakpointWatcher watcher(&page);
        // widthClassChanged is emitted only when the width crosses into another class, and
        // wideChanged only when wideness flips. The class on first show comes with no signal.
        QSignalSpy classes(&watcher, &BreakpointWatcher::widthClassChanged);
        QSignalSpy wide(&watcher, &BreakpointWatcher::wideChanged);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(watcher.widthClass(), WidthClass::mobile);
        QCOMPARE(classes.count(), 0);

        // The trace runs as follows. 600 is mobile; 650 stays mobile; 900 becomes tablet and wide;
        // 1200 becomes desktop and is still wide, so there is no second wide signal; 720 becomes
        // compactTablet and stops being wide.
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
        // 700, 850 and 1100 are the first widths of compactTablet, tablet and desktop; each width
        // just below them stays in the class beneath.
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
        // clearLayout removes every item, including the stretch, and hides the labels at once. The
        // labels themselves are deleted only later.
        clearLayout(layout);
        QCOMPARE(layout->count(), 0);
        QVERIFY(first && !first->isVisible());
        QVERIFY(second && !second->isVisible());
        // The QPointers turn null only once the deferred deletions have run, which QTRY_VERIFY
        // gives the event loop the chance to do.
        QTRY_VERIFY(!first && !second);
    }
};

VANDRELL_TEST_MAIN(TestStyleBlocks)
#include "tst_style_blocks.moc"
