/*
 * Checks the theme, font and icon layers. AppTheme picks the light or dark AppThemeData from a
 * stored ThemeMode and, in system mode, from the recorded platform palette, and its colour getters
 * follow that choice at each read. The tests drive that shared static state through setThemeMode
 * and setPlatformPalette and rely on cleanup to restore system mode and forget the palette between
 * test functions. Other cases check the generated style sheets, that the interface font draws the
 * rupee sign, and that the icon font renders a name as one ligature glyph in one colour.
 */
#include "core/theme/app_fonts.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QRegularExpression>

// Lets ThemeMode be used as the type of a QTest data column.
Q_DECLARE_METATYPE(ThemeMode)

namespace {

// Only the Window role is set, which is enough for system mode to tell light from dark in these
// tests.
QPalette paletteWithWindow(const QColor& window) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

// Snapshot of the five colour getters, so one helper can check them against either expected
// palette.
struct Getters {
    QColor textPrimary, textSecondary, background, card, border;
};

Getters currentGetters() {
    return {AppTheme::textPrimary(), AppTheme::textSecondary(), AppTheme::backgroundColor(),
            AppTheme::cardColor(), AppTheme::borderOverlay()};
}

// Compares as upper-case #AARRGGBB so alpha is included and hex case cannot matter; each pair
// lists the dark value first.
void compareGetters(const Getters& actual, bool dark) {
    const auto hex = [](const QColor& c) { return c.name(QColor::HexArgb).toUpper(); };
    QCOMPARE(hex(actual.textPrimary), dark ? "#FFF1F5F9" : "#FF1E293B");
    QCOMPARE(hex(actual.textSecondary), dark ? "#FF94A3B8" : "#FF64748B");
    QCOMPARE(hex(actual.background), dark ? "#FF0F172A" : "#FFF8FAFC");
    QCOMPARE(hex(actual.card), dark ? "#FF1E293B" : "#FFFFFFFF");
    QCOMPARE(hex(actual.border), dark ? "#FF334155" : "#FFE2E8F0");
}

// Bounds of the pixels that carry ink.
QRect inkBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A pixel counts as ink only when more than half opaque, which keeps faint
            // anti-aliased fringes out of the bounds.
            if (qAlpha(image.pixel(x, y)) > 128) {
                // Uniting with a 1x1 rect grows the box; from the initial null QRect, the first
                // ink pixel becomes the whole box.
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// The colours of the fully opaque pixels.
QSet<QRgb> solidColors(const QImage& image) {
    QSet<QRgb> colors;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only fully opaque pixels count, so blended edge pixels cannot add extra colours.
            if (c.alpha() == 255) {
                colors.insert(c.rgb());
            }
        }
    }
    return colors;
}

} // namespace

class TestAppTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function, so no case leaks its mode or recorded palette into the next.
    void cleanup() {
        AppTheme::setThemeMode(ThemeMode::system);
        AppTheme::clearPlatformPalette();
    }

    void gettersFollowMode_data() {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QColor>("platformWindow");
        QTest::addColumn<bool>("dark");
        // Window colours clearly on either side: a 0xEF grey for light and a near-black for dark.
        const QColor lightWindow(0xEF, 0xEF, 0xEF);
        const QColor darkWindow(0x2A, 0x2A, 0x2E);
        // An explicit mode must override whatever the platform shows; only system mode follows the
        // palette.
        QTest::newRow("light on a dark platform") << ThemeMode::light << darkWindow << false;
        QTest::newRow("dark on a light platform") << ThemeMode::dark << lightWindow << true;
        QTest::newRow("system, light platform") << ThemeMode::system << lightWindow << false;
        QTest::newRow("system, dark platform") << ThemeMode::system << darkWindow << true;
    }
    void gettersFollowMode() {
        QFETCH(ThemeMode, mode);
        QFETCH(QColor, platformWindow);
        QFETCH(bool, dark);
        AppTheme::setPlatformPalette(paletteWithWindow(platformWindow));
        AppTheme::setThemeMode(mode);
        QCOMPARE(AppTheme::_isDarkMode(), dark);
        compareGetters(currentGetters(), dark);
        // Compared by address, so the current theme must be one of the two stored themes, not a
        // copy.
        QCOMPARE(&AppTheme::currentTheme(),
                 dark ? &AppTheme::darkTheme() : &AppTheme::lightTheme());
    }

    // The platform turning dark shows at the next read, with the stored mode untouched.
    void systemModeFollowsPlatformChange() {
        AppTheme::setThemeMode(ThemeMode::system);
        AppTheme::setPlatformPalette(paletteWithWindow(Qt::white));
        compareGetters(currentGetters(), false);
        AppTheme::setPlatformPalette(paletteWithWindow(QColor(0x12, 0x12, 0x12)));
        compareGetters(currentGetters(), true);
        QCOMPARE(AppTheme::themeMode(), ThemeMode::system);
    }

    // Before a platform palette is recorded, the application's own (still the platform's) counts.
    void systemModeWithoutRecordedPalette() {
        // Holds because cleanup clears the recorded palette after every test function.
        QVERIFY(!AppTheme::hasPlatformPalette());
        const QPalette original = QGuiApplication::palette();
        // Both readings are taken and the original palette restored before anything is checked, so
        // a failing check cannot leave the dark palette applied.
        QGuiApplication::setPalette(paletteWithWindow(QColor(0x20, 0x20, 0x20)));
        const bool darkWhenDark = AppTheme::_isDarkMode();
        QGuiApplication::setPalette(paletteWithWindow(QColor(0xF0, 0xF0, 0xF0)));
        const bool darkWhenLight = AppTheme::_isDarkMode();
        QGuiApplication::setPalette(original);
        QVERIFY(darkWhenDark);
        QVERIFY(!darkWhenLight);
    }

    void themesAsData() {
        const AppThemeData& light = AppTheme::lightTheme();
        const AppThemeData& dark = AppTheme::darkTheme();
        // Reading twice gives the same address, so the theme data is built once and kept.
        QCOMPARE(&light, &AppTheme::lightTheme()); // built once
        QVERIFY(!light.dark);
        QVERIFY(dark.dark);
        QCOMPARE(light.palette.color(QPalette::Window), QColor(0xF8, 0xFA, 0xFC));
        QCOMPARE(dark.palette.color(QPalette::Window), QColor(0x0F, 0x17, 0x2A));
        QCOMPARE(light.palette.color(QPalette::Highlight), QColor(0x63, 0x66, 0xF1));
        QCOMPARE(dark.palette.color(QPalette::Highlight), QColor(0x63, 0x66, 0xF1));
        QCOMPARE(light.palette.color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(dark.palette.color(QPalette::Base), QColor(0x1E, 0x29, 0x3B));
        QCOMPARE(dark.palette.color(QPalette::Text), QColor(0xF1, 0xF5, 0xF9));
        QCOMPARE(AppTheme::primaryColor(), QColor(0x63, 0x66, 0xF1));

        for (const AppThemeData* theme : {&light, &dark}) {
            // An unreplaced token would silently drop a rule.
            QVERIFY2(!theme->styleSheet.contains(QLatin1Char('@')), qPrintable(theme->styleSheet));
            QVERIFY(theme->styleSheet.contains(QStringLiteral("border-radius: 16px")));
            // Every url(...) in the style sheet must name an existing file, and at least one image
            // must be referenced.
            static const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
            int images = 0;
            for (const auto& match : url.globalMatch(theme->styleSheet)) {
                QVERIFY2(QFile::exists(match.captured(1)), qPrintable(match.captured(1)));
                ++images;
            }
            QVERIFY(images > 0);
        }
        // Light borders use an opaque colour, dark borders translucent white at alpha 26 of 255.
        QVERIFY(light.styleSheet.contains(QStringLiteral("border: 1px solid #e2e8f0")));
        QVERIFY(
            dark.styleSheet.contains(QStringLiteral("border: 1px solid rgba(255, 255, 255, 26)")));
        // Text styles are selected by a textStyle property, with size, weight and colour set per
        // theme.
        QVERIFY(light.styleSheet.contains(QStringLiteral(
            R"(QLabel[textStyle="displayLarge"] { font-size: 32px; font-weight: 700; color: #1e293b; })")));
        QVERIFY(dark.styleSheet.contains(QStringLiteral(
            R"(QLabel[textStyle="bodyMedium"] { font-size: 14px; font-weight: 400; color: #94a3b8; })")));
    }

    // The interface font may be the preferred family or one of two fallbacks, but whichever is
    // chosen must draw the rupee sign, and an unknown family must fail that check.
    void interfaceFontDrawsRupee() {
        const QString family = AppFonts::family();
        QVERIFY2(family == AppFonts::preferredFamily() || family == QStringLiteral("Noto Sans") ||
                     family == QStringLiteral("DejaVu Sans"),
                 qPrintable(family));
        QVERIFY(AppFonts::drawsRupee(family));
        QVERIFY(!AppFonts::drawsRupee(QStringLiteral("No Such Family Here")));
        // The first argument is a pixel size, as the pixelSize check shows.
        const QFont font = AppFonts::font(20, QFont::Bold);
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pixelSize(), 20);
        QCOMPARE(font.weight(), QFont::Bold);
    }

    void iconLigatureDrawsOneGlyph() {
        // The icon font must be found and loaded before any metrics or pixmaps are taken.
        QVERIFY2(AppIcons::ensureLoaded(), "Material Icons font not found");
        QVERIFY(AppIcons::fontPath().endsWith(QStringLiteral("MaterialIcons-Regular.ttf")));
        QCOMPARE(AppIcons::family(), QStringLiteral("Material Icons"));

        // A ligature is one square glyph; spelled-out letters would be many glyphs wide.
        const QFontMetrics metrics(AppIcons::font(48));
        // Spelled out at 48 px, shopping_cart would be many times wider than 48, so an advance
        // within one em shows the ligature was applied.
        QVERIFY2(metrics.horizontalAdvance(QStringLiteral("shopping_cart")) <= 48,
                 qPrintable(
                     QString::number(metrics.horizontalAdvance(QStringLiteral("shopping_cart")))));

        const QColor red(0xE1, 0x1D, 0x48);
        const QImage image = AppIcons::pixmap(QStringLiteral("shopping_cart"), red, 48).toImage();
        QCOMPARE(image.size(), QSize(48, 48));
        const QRect ink = inkBounds(image);
        // The ink must cover at least half of the 48-pixel square in each direction, so a blank or
        // tiny glyph fails.
        QVERIFY2(ink.width() >= 24 && ink.height() >= 24,
                 qPrintable(QStringLiteral("ink %1x%2").arg(ink.width()).arg(ink.height())));
        // The glyph is drawn in exactly the requested colour, with no other fully opaque colour.
        QCOMPARE(solidColors(image), QSet<QRgb>{red.rgb()});

        // At device pixel ratio 2, a 24-unit icon has 48 physical pixels and reports the ratio.
        const QPixmap sharp = AppIcons::pixmap(QStringLiteral("print"), red, 24, 2.0);
        QCOMPARE(sharp.size(), QSize(48, 48));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QVERIFY(!inkBounds(sharp.toImage()).isEmpty());

        const QIcon icon = AppIcons::icon(QStringLiteral("print"), red);
        QVERIFY(!icon.isNull());
        // A size of 0 gives a null pixmap.
        QVERIFY(AppIcons::pixmap(QStringLiteral("print"), red, 0).isNull());
    }
};

VANDRELL_TEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
