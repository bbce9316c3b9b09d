#include "core/theme/style_vocabulary.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "core/theme/app_theme.h"
#include "core/theme/screen_colors.h"

namespace {

enum class Colour { primary, secondary };

struct TextStyleFont {
    TextStyle style;
    const char* name;
    int pixelSize; // 0: inherited
    int weight;    // 0: inherited
    Colour colour;
};

// Font sizes in logical pixels, weights as CSS numbers. The first four are this application's
// own; the other roles keep the common type scale.
constexpr TextStyleFont textStyles[] = {
    {TextStyle::displayLarge, "displayLarge", 32, 700, Colour::primary},
    {TextStyle::displayMedium, "displayMedium", 45, 400, Colour::primary},
    {TextStyle::displaySmall, "displaySmall", 36, 400, Colour::primary},
    {TextStyle::headlineLarge, "headlineLarge", 32, 400, Colour::primary},
    {TextStyle::headlineMedium, "headlineMedium", 28, 400, Colour::primary},
    {TextStyle::headlineSmall, "headlineSmall", 24, 400, Colour::primary},
    {TextStyle::titleLarge, "titleLarge", 20, 700, Colour::primary},
    {TextStyle::titleMedium, "titleMedium", 16, 500, Colour::primary},
    {TextStyle::titleSmall, "titleSmall", 14, 500, Colour::primary},
    {TextStyle::bodyLarge, "bodyLarge", 16, 400, Colour::primary},
    {TextStyle::bodyMedium, "bodyMedium", 14, 400, Colour::secondary},
    {TextStyle::bodySmall, "bodySmall", 12, 400, Colour::primary},
    {TextStyle::labelLarge, "labelLarge", 14, 500, Colour::primary},
    {TextStyle::labelMedium, "labelMedium", 12, 500, Colour::primary},
    {TextStyle::labelSmall, "labelSmall", 11, 500, Colour::primary},
    {TextStyle::regular11, "regular11", 11, 0, Colour::primary},
    {TextStyle::regular12, "regular12", 12, 0, Colour::primary},
    {TextStyle::regular13, "regular13", 13, 0, Colour::primary},
    {TextStyle::regular14, "regular14", 14, 0, Colour::primary},
    {TextStyle::medium12, "medium12", 12, 500, Colour::primary},
    {TextStyle::medium13, "medium13", 13, 500, Colour::primary},
    {TextStyle::medium14, "medium14", 14, 500, Colour::primary},
    {TextStyle::medium16, "medium16", 16, 500, Colour::primary},
    {TextStyle::semibold, "semibold", 0, 600, Colour::primary},
    {TextStyle::semibold10, "semibold10", 10, 600, Colour::primary},
    {TextStyle::semibold11, "semibold11", 11, 600, Colour::primary},
    {TextStyle::semibold12, "semibold12", 12, 600, Colour::primary},
    {TextStyle::semibold13, "semibold13", 13, 600, Colour::primary},
    {TextStyle::semibold14, "semibold14", 14, 600, Colour::primary},
    {TextStyle::semibold15, "semibold15", 15, 600, Colour::primary},
    {TextStyle::bold10, "bold10", 10, 700, Colour::primary},
    {TextStyle::bold12, "bold12", 12, 700, Colour::primary},
    {TextStyle::bold13, "bold13", 13, 700, Colour::primary},
    {TextStyle::bold14, "bold14", 14, 700, Colour::primary},
    {TextStyle::bold15, "bold15", 15, 700, Colour::primary},
    {TextStyle::bold16, "bold16", 16, 700, Colour::primary},
    {TextStyle::bold17, "bold17", 17, 700, Colour::primary},
    {TextStyle::bold18, "bold18", 18, 700, Colour::primary},
    {TextStyle::bold20, "bold20", 20, 700, Colour::primary},
    {TextStyle::extraBold10, "extraBold10", 10, 800, Colour::primary},
    {TextStyle::extraBold11, "extraBold11", 11, 800, Colour::primary},
    {TextStyle::extraBold12, "extraBold12", 12, 800, Colour::primary},
    {TextStyle::extraBold13, "extraBold13", 13, 800, Colour::primary},
    {TextStyle::extraBold14, "extraBold14", 14, 800, Colour::primary},
    {TextStyle::extraBold15, "extraBold15", 15, 800, Colour::primary},
    {TextStyle::extraBold17, "extraBold17", 17, 800, Colour::primary},
    {TextStyle::extraBold18, "extraBold18", 18, 800, Colour::primary},
    {TextStyle::extraBold19, "extraBold19", 19, 800, Colour::primary},
    {TextStyle::extraBold20, "extraBold20", 20, 800, Colour::primary},
    {TextStyle::extraBold24, "extraBold24", 24, 800, Colour::primary},
    {TextStyle::extraBold26, "extraBold26", 26, 800, Colour::primary},
    {TextStyle::black12, "black12", 12, 900, Colour::primary},
    {TextStyle::black17, "black17", 17, 900, Colour::primary},
    {TextStyle::black19, "black19", 19, 900, Colour::primary},
    {TextStyle::black20, "black20", 20, 900, Colour::primary},
    {TextStyle::black22, "black22", 22, 900, Colour::primary},
    {TextStyle::black28, "black28", 28, 900, Colour::primary},
};
static_assert(std::size(textStyles) == std::size_t(TextStyle::black28) + 1);

struct ToneColour {
    Tone tone;
    const char* name;
    QColor (*colour)(); // none for the theme's two text colours
};

QColor whiteMuted() {
    return ScreenColors::withAlpha(ScreenColors::white(), 0.7);
}

const ToneColour tones[] = {
    {Tone::primary, "primary", nullptr},
    {Tone::secondary, "secondary", nullptr},
    {Tone::accent, "accent", &ScreenColors::accent},
    {Tone::green, "green", &ScreenColors::green},
    {Tone::red, "red", &ScreenColors::red},
    {Tone::orange, "orange", &ScreenColors::orange},
    {Tone::amber, "amber", &ScreenColors::amber},
    {Tone::blue, "blue", &ScreenColors::blue},
    {Tone::purple, "purple", &ScreenColors::purple},
    {Tone::white, "white", &ScreenColors::white},
    {Tone::whiteMuted, "whiteMuted", &whiteMuted},
    {Tone::emerald, "emerald", &ScreenColors::emerald},
    {Tone::darkGreen, "darkGreen", &ScreenColors::darkGreen},
    {Tone::materialBlue, "materialBlue", &ScreenColors::materialBlue},
    {Tone::materialGreen, "materialGreen", &ScreenColors::materialGreen},
    {Tone::materialOrange, "materialOrange", &ScreenColors::materialOrange},
    {Tone::materialPurple, "materialPurple", &ScreenColors::materialPurple},
    {Tone::materialOrange800, "materialOrange800", &ScreenColors::materialOrange800},
    {Tone::materialRed200, "materialRed200", &ScreenColors::materialRed200},
    {Tone::indigo, "indigo", &ScreenColors::indigo},
};
static_assert(std::size(tones) == std::size_t(Tone::indigo) + 1);

// The heights setButtonHeight() is asked for.
constexpr std::array buttonHeights{42, 44, 48, 50, 52, 56, 58};

QString toneCss(const ToneColour& entry) {
    if (!entry.colour) {
        return entry.tone == Tone::primary ? QStringLiteral("@textPrimary@")
                                           : QStringLiteral("@textSecondary@");
    }
    return ScreenColors::css(entry.colour());
}

QString fontDeclarations(const TextStyleFont& s) {
    QString body;
    if (s.pixelSize > 0) {
        body += QStringLiteral(" font-size: %1px;").arg(s.pixelSize);
    }
    if (s.weight > 0) {
        body += QStringLiteral(" font-weight: %1;").arg(s.weight);
    }
    return body;
}

// A label takes the style's font and colour; a push button only its font (its colour stays the
// button's).
QString textStyleRules() {
    QString rules;
    for (const TextStyleFont& s : textStyles) {
        const QString colour = s.colour == Colour::primary
                                   ? QStringLiteral(" color: @textPrimary@;")
                                   : QStringLiteral(" color: @textSecondary@;");
        rules += QStringLiteral("QLabel[textStyle=\"%1\"] {%2%3 }\n")
                     .arg(QLatin1String(s.name), fontDeclarations(s), colour);
    }
    for (const TextStyleFont& s : textStyles) {
        rules += QStringLiteral("QPushButton[textStyle=\"%1\"] {%2 }\n")
                     .arg(QLatin1String(s.name), fontDeclarations(s));
    }
    return rules;
}

QString toneRules() {
    QString rules;
    for (const ToneColour& t : tones) {
        rules += QStringLiteral("QLabel[tone=\"%1\"] { color: %2; }\n")
                     .arg(QLatin1String(t.name), toneCss(t));
    }
    // A coloured button keeps its colour when hovered, pressed or focused, and fades when
    // disabled; its text stays white.
    for (const ToneColour& t : tones) {
        if (!t.colour) {
            continue;
        }
        const QString sel = QStringLiteral("QPushButton[tone=\"%1\"]").arg(QLatin1String(t.name));
        const QColor colour = t.colour();
        rules += QStringLiteral("%1, %1:hover, %1:pressed, %1:focus { background-color: %2; "
                                "border-color: %2; color: white; }\n"
                                "%1:disabled { background-color: %3; border-color: %3; "
                                "color: white; }\n")
                     .arg(sel, ScreenColors::css(colour),
                          ScreenColors::css(ScreenColors::withAlpha(colour, 0.6)));
    }
    // A text button's text in the tone, disabled too.
    for (const ToneColour& t : tones) {
        rules +=
            QStringLiteral("QPushButton[textTone=\"%1\"], QPushButton[textTone=\"%1\"]:disabled "
                           "{ color: %2; }\n")
                .arg(QLatin1String(t.name), toneCss(t));
    }
    for (const ToneColour& t : tones) {
        rules += QStringLiteral("QFrame[card=\"tile\"][tone=\"%1\"], "
                                "QFrame[card=\"tileSmall\"][tone=\"%1\"], "
                                "QFrame[card=\"tileCompact\"][tone=\"%1\"] { border-color: %2; }\n")
                     .arg(QLatin1String(t.name), toneCss(t));
    }
    return rules;
}

QString buttonHeightRules() {
    QString rules;
    for (const int height : buttonHeights) {
        // 8 px padding and a 1 px border above and below the contents.
        rules += QStringLiteral("QPushButton[buttonHeight=\"%1\"] { min-height: %2px; "
                                "max-height: %2px; padding-top: 8px; padding-bottom: 8px; }\n")
                     .arg(height)
                     .arg(height - 18);
    }
    return rules;
}

// The outlined segment is the outlined button (app_theme.cpp styles it with that one) until
// checked, then the filled one; the track segment is flat grey text on its track until checked.
constexpr const char* fixedRules = R"(
QFrame[card="tile"], QFrame[card="tileSmall"], QFrame[card="tileCompact"] {
    background-color: @card@;
    border: 1px solid @border@;
    border-radius: 16px;
}
QFrame[card="tileSmall"] { border-radius: 14px; }
QFrame[card="tileCompact"] { border-radius: 12px; }

QFrame[line="divider"] { background-color: @border@; border: none; }
QFrame[line="grabHandle"] { background-color: @neutralHandle@; border-radius: 2px; }
PageTitleBar { background: transparent; border: none; border-bottom: 1px solid @border@; }

QPushButton[floating="true"] {
    border-radius: 16px;
    font-size: 15px;
    padding-left: 18px;
    padding-right: 22px;
}

QToolButton[variant="filled"], QToolButton[variant="filled"]:pressed,
QToolButton[variant="filled"]:checked {
    background-color: @primary@;
    border: none;
    border-radius: 10px;
}
QToolButton[variant="filled"]:hover { background-color: @primaryDarker@; }
QToolButton[variant="stepper"], QToolButton[variant="stepper"]:pressed,
QToolButton[variant="stepper"]:checked {
    background-color: @accent10@;
    border: 1px solid @accent25@;
    border-radius: 8px;
    padding: 0;
}
QToolButton[variant="stepper"]:hover { background-color: @accent20@; }
QToolButton[variant="stepper"]:disabled { background-color: @neutralHover@; border-color: @neutralHover@; }

QPushButton[segment="outlined"]:checked {
    background-color: @primary@;
    color: @onPrimary@;
    border: 1px solid @primary@;
}
QPushButton[segment="outlined"]:checked:hover { background-color: @primaryHover@; border-color: @primaryHover@; }
QPushButton[segment="outlined"]:checked:pressed { background-color: @primaryPressed@; border-color: @primaryPressed@; }
QPushButton[segment="outlined"]:checked:focus { border-color: @focusRing@; }
QPushButton[segment="outlined"]:checked:disabled {
    background-color: @disabledFill@;
    border-color: @disabledFill@;
    color: @disabledText@;
}

QPushButton[segment="track"] { border-radius: 9px; padding: 8px; }
QPushButton[segment="track"]:!checked, QPushButton[segment="track"]:!checked:pressed,
QPushButton[segment="track"]:!checked:focus {
    background: transparent;
    border: none;
    color: @textSecondary@;
}
QPushButton[segment="track"]:!checked:hover { background: @neutralHover@; }

QLabel[iconLabel="true"] { background: transparent; border: none; }
QGraphicsView[chartView="true"], QGraphicsView[chartView="true"] * { background: transparent; }
QFrame[insightCard="regular"], QFrame[insightCard="large"] {
    background-color: @card@;
    border: 1px solid @border@;
    border-radius: 16px;
    padding: 15px;
}
QFrame[insightCard="large"] { border-radius: 20px; }
QToolButton[menuIndicator="none"]::menu-indicator { image: none; }
)";

// Pages whose parts have a look of their own, by object name.
QString pageRules() {
    const QString indigo = ScreenColors::css(ScreenColors::indigo());
    const QString indigo8 =
        ScreenColors::css(ScreenColors::withAlpha(ScreenColors::indigo(), 0.08));
    return QStringLiteral(
               "QFrame#reportsTabStrip, QFrame#reportsHeader { background-color: @card@; }\n"
               "QTabBar#reportsTabBar::tab { background: transparent; color: @textSecondary@; "
               "font-weight: 600; font-size: 14px; padding: 12px 16px; border: none; "
               "border-bottom: 3px solid transparent; }\n"
               "QTabBar#reportsTabBar::tab:selected { color: %1; font-weight: 800; "
               "border-bottom: 3px solid %1; }\n"
               "TapFrame#reportRangeChip { background-color: %2; border-radius: 16px; }\n"
               "QLabel#topItemSold { background-color: %2; border-radius: 8px; padding: 4px 8px; "
               "}\n"
               "QLabel#staffInitial { background-color: %2; border-radius: 10px; }\n")
        .arg(indigo, indigo8);
}

} // namespace

const char* textStyleName(TextStyle style) {
    return textStyles[std::size_t(style)].name;
}

bool isStyledButtonHeight(int height) {
    return std::find(buttonHeights.begin(), buttonHeights.end(), height) != buttonHeights.end();
}

const char* toneName(Tone tone) {
    return tones[std::size_t(tone)].name;
}

QColor toneColor(Tone tone) {
    const ToneColour& entry = tones[std::size_t(tone)];
    if (!entry.colour) {
        return tone == Tone::primary ? AppTheme::textPrimary() : AppTheme::textSecondary();
    }
    return entry.colour();
}

QString styleVocabularySheet() {
    return textStyleRules() + toneRules() + buttonHeightRules() + QString::fromUtf8(fixedRules) +
           pageRules();
}
