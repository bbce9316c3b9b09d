/*
 * Builds the style-sheet vocabulary that screens opt into by setting dynamic properties such as
 * textStyle, tone, tint, card or segment on their widgets. Tables of text styles, tones and tinted
 * looks, indexed by their enums, drive generator functions that each emit rule text, with a fixed
 * block of literal rules among them. styleVocabularySheet joins every part in a set order, so that
 * later rules, the focus rules last of all, win over earlier ones of equal specificity. Colours
 * that follow the theme stay as @tokens@, while the named screen colours are written in as
 * #AARRGGBB. The public lookups read the same tables, so code and sheet share one list of names.
 */
#include "core/theme/style_vocabulary.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "core/theme/app_theme.h"
#include "core/theme/screen_colors.h"

namespace {

// Which of the theme's two text colours a text style takes; both end up in the sheet as the tokens
// @textPrimary@ or @textSecondary@.
enum class Colour { primary, secondary };

// One row per TextStyle value; name is the property value a widget sets, for example
// textStyle="bold14".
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
    {TextStyle::bold11, "bold11", 11, 700, Colour::primary},
    {TextStyle::extraBold16, "extraBold16", 16, 800, Colour::primary},
    {TextStyle::semibold18, "semibold18", 18, 600, Colour::primary},
    {TextStyle::extraBold, "extraBold", 0, 800, Colour::primary},
};
// textStyleName() indexes this table by the enum's value, so the rows must stay in the enum's
// order with extraBold last; the assert checks only the count, not the order.
static_assert(std::size(textStyles) == std::size_t(TextStyle::extraBold) + 1);

// One row per Tone; toneName(), toneColor() and the generators below index the table by the tone's
// value.
struct ToneColour {
    Tone tone;
    const char* name;
    QColor (*colour)(); // none for the theme's two text colours
};

// White at 70 % opacity, through withAlpha.
QColor whiteMuted() {
    return ScreenColors::withAlpha(ScreenColors::white(), 0.7);
}

QColor whiteTranslucent() {
    return QColor(0xFF, 0xFF, 0xFF, 179);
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
    {Tone::whiteTranslucent, "whiteTranslucent", &whiteTranslucent},
    {Tone::materialRed, "materialRed", &ScreenColors::materialRed},
    {Tone::materialPurple200, "materialPurple200", &ScreenColors::materialPurple200},
    {Tone::materialOrange200, "materialOrange200", &ScreenColors::materialOrange200},
    {Tone::materialGrey, "materialGrey", &ScreenColors::materialGrey},
};
// Only the count is checked here too; each row's tone must also equal its index. primary and
// secondary come first and are the only rows without a colour function.
static_assert(std::size(tones) == std::size_t(Tone::materialGrey) + 1);

// The tones the screens tint buttons, icon tiles and banners with: only these, to keep the
// sheet short.
constexpr std::array buttonTintTones{Tone::accent, Tone::green, Tone::orange, Tone::blue,
                                     Tone::purple};

// The heights setButtonHeight() is asked for.
constexpr std::array buttonHeights{42, 44, 48, 50, 52, 56, 58};

// Gives a tone as sheet text: the two text tones become tokens that follow the theme, and every
// other tone becomes a fixed #AARRGGBB value, for example #ffffffff for Tone::white.
QString toneCss(const ToneColour& entry) {
    if (!entry.colour) {
        return entry.tone == Tone::primary ? QStringLiteral("@textPrimary@")
                                           : QStringLiteral("@textSecondary@");
    }
    return ScreenColors::css(entry.colour());
}

// Leaves out any declaration whose value is 0, so the widget keeps its inherited size or weight:
// regular12 yields only " font-size: 12px;", and semibold yields only " font-weight: 600;".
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
    // First loop: one QLabel rule per style, setting both font and colour; bodyMedium is the only
    // row that takes the secondary colour.
    for (const TextStyleFont& s : textStyles) {
        const QString colour = s.colour == Colour::primary
                                   ? QStringLiteral(" color: @textPrimary@;")
                                   : QStringLiteral(" color: @textSecondary@;");
        rules += QStringLiteral("QLabel[textStyle=\"%1\"] {%2%3 }\n")
                     .arg(QLatin1String(s.name), fontDeclarations(s), colour);
    }
    // Second loop: the same names for QPushButton, with no colour, so the button's own rules still
    // decide its text colour.
    for (const TextStyleFont& s : textStyles) {
        rules += QStringLiteral("QPushButton[textStyle=\"%1\"] {%2 }\n")
                     .arg(QLatin1String(s.name), fontDeclarations(s));
    }
    return rules;
}

QString toneRules() {
    QString rules;
    // Every tone, the text tones included, gets a label colour rule.
    for (const ToneColour& t : tones) {
        rules += QStringLiteral("QLabel[tone=\"%1\"] { color: %2; }\n")
                     .arg(QLatin1String(t.name), toneCss(t));
    }
    // A coloured button keeps its colour when hovered or pressed, and fades when disabled; its
    // text stays white.
    for (const ToneColour& t : tones) {
        // The two text tones have no colour function to fill a button with, so they get no
        // filled-button rule.
        if (!t.colour) {
            continue;
        }
        const QString sel = QStringLiteral("QPushButton[tone=\"%1\"]").arg(QLatin1String(t.name));
        const QColor colour = t.colour();
        // For tone green, for example: the normal, hover and pressed states all share the green
        // fill and border, and the disabled state uses the same green at 60 % opacity.
        rules += QStringLiteral("%1, %1:hover, %1:pressed { background-color: %2; "
                                "border-color: %2; color: white; }\n"
                                "%1:disabled { background-color: %3; border-color: %3; "
                                "color: white; }\n")
                     .arg(sel, ScreenColors::css(colour),
                          ScreenColors::css(ScreenColors::withAlpha(colour, 0.6)));
    }
    // A text button's text in the tone, disabled too.
    for (const ToneColour& t : tones) {
        // Unlike the filled-button rules, this loop includes the text tones, through their tokens.
        rules +=
            QStringLiteral("QPushButton[textTone=\"%1\"], QPushButton[textTone=\"%1\"]:disabled "
                           "{ color: %2; }\n")
                .arg(QLatin1String(t.name), toneCss(t));
    }
    for (const ToneColour& t : tones) {
        // Only the border colour takes the tone; background, width and radius come from the card
        // rules in fixedRules.
        rules += QStringLiteral("QFrame[card=\"tile\"][tone=\"%1\"], "
                                "QFrame[card=\"tileSmall\"][tone=\"%1\"], "
                                "QFrame[card=\"tileCompact\"][tone=\"%1\"] { border-color: %2; }\n")
                     .arg(QLatin1String(t.name), toneCss(t));
    }
    return rules;
}

QString buttonHeightRules() {
    QString rules;
    // A height missing from buttonHeights gets no rule, and isStyledButtonHeight() lets callers
    // check for this. For example, 48 becomes a min-height and max-height of 30px (48 − 18), which
    // gives a 48 px button.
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
QPushButton[segment="outlined"]:checked:focus { border-color: @focusOnFill@; }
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
QFrame[chrome="appBar"] { background-color: @card@; border: none; border-bottom: 1px solid @border@; }
QFrame[chrome="sideBar"] { background-color: @card@; border: none; border-right: 1px solid @border@; }
QFrame[chrome="drawer"] {
    background-color: @card@;
    border: none;
    border-top-right-radius: 16px;
    border-bottom-right-radius: 16px;
}
QFrame[chrome="operatorCard"] { background-color: @textPrimary4@; border: none; border-radius: 14px; }
QLabel[chrome="avatar"] {
    background-color: @accent15@;
    color: @primary@;
    border-radius: 18px;
    font-size: 15px;
    font-weight: 800;
}

QLabel[iconTile="accent"] { background-color: @accent12@; border-radius: 12px; }

QFrame[deviceTile="plain"] { background-color: @card@; border: 1px solid @border@; border-radius: 12px; }
QFrame[deviceTile="connected"] { background-color: @accent6@; border: 2px solid @primary@; border-radius: 12px; }
QFrame[deviceDisc="plain"] { background-color: @neutralHover@; border: none; border-radius: 10px; }
QFrame[deviceDisc="connected"] { background-color: @accent12@; border: none; border-radius: 10px; }
PrinterDeviceList { background: transparent; border: none; }

QLabel[spacedCaps="true"] { letter-spacing: 1px; }
QLabel[italic="true"] { font-style: italic; }
QLabel[dashedNote="true"] { border: 1px dashed @border@; border-radius: 10px; padding: 16px; }

QLineEdit[managed="true"], QLineEdit[managed="true"]:hover, QLineEdit[managed="true"]:focus,
QLineEdit[managed="true"]:disabled {
    color: @textPrimary50@;
    background-color: @card50@;
    border-color: @border50@;
}
)";

// A round 48 px disc under an icon, tinted in its tone.
QString tintedDiscRules() {
    QString rules;
    // Only tones with a colour function get a disc. The fill is the tone at 14 %, and the 24 px
    // radius is half of the 48 px disc, which makes it round.
    for (const ToneColour& t : tones) {
        if (!t.colour) {
            continue;
        }
        rules += QStringLiteral("QFrame[tintedDisc=\"true\"][tone=\"%1\"] { background-color: %2; "
                                "border-radius: 24px; }\n")
                     .arg(QLatin1String(t.name),
                          ScreenColors::css(ScreenColors::withAlpha(t.colour(), 0.14)));
    }
    return rules;
}

// An icon action button of the order screens: a rounded square, its icon drawn by the caller.
// Filled in its icon's tone, or outlined (the border colour unless it names another tone) and
// tinted in the icon's tone when hovered. It keeps its look when pressed or disabled.
QString iconActionRules() {
    // Lists a selector in its normal, hover, pressed and disabled states, so one body covers all
    // four and the look does not change on press or when disabled.
    const auto inEveryState = [](const QString& sel) {
        return QStringLiteral("%1, %1:hover, %1:pressed, %1:disabled").arg(sel);
    };
    // Base rules come first: [iconAction] with any value sets the shape, and the outlined kind
    // adds a transparent fill and the border colour. The per-tone rules after it are more specific
    // and come later, so they replace that border colour.
    QString rules =
        inEveryState(QStringLiteral("QPushButton[iconAction]")) +
        QStringLiteral(" { border-radius: 10px; padding: 0; }\n") +
        inEveryState(QStringLiteral("QPushButton[iconAction=\"outlined\"]")) +
        QStringLiteral(" { background-color: transparent; border: 1px solid @border@; }\n");
    // Each tone, the text tones included, can be named as an outline colour.
    for (const ToneColour& t : tones) {
        const QString name = QLatin1String(t.name);
        rules +=
            inEveryState(QStringLiteral("QPushButton[iconAction=\"outlined\"][outlineTone=\"%1\"]")
                             .arg(name)) +
            QStringLiteral(" { border-color: %1; }\n").arg(toneCss(t));
        // The fill an outlined button shows under the pointer; it is chosen per tone below.
        QString hover;
        if (t.colour) {
            // A coloured tone hovers at 8 % of its colour. It also gets a filled variant whose
            // hover darkens the fill with darker(110).
            hover = ScreenColors::css(ScreenColors::withAlpha(t.colour(), 0.08));
            const QString filled =
                QStringLiteral("QPushButton[iconAction=\"filled\"][iconTone=\"%1\"]").arg(name);
            const QString colour = ScreenColors::css(t.colour());
            rules += inEveryState(filled) +
                     QStringLiteral(" { background-color: %1; border: 1px solid %1; }\n%2:hover { "
                                    "background-color: %3; }\n")
                         .arg(colour, filled, ScreenColors::css(t.colour().darker(110)));
        } else {
            // Text tones have no colour to tint with, so their hover uses the theme's 8 % tokens
            // instead.
            hover = t.tone == Tone::primary ? QStringLiteral("@textPrimary08@")
                                            : QStringLiteral("@neutral08@");
        }
        rules += QStringLiteral("QPushButton[iconAction=\"outlined\"][iconTone=\"%1\"]:hover { "
                                "background-color: %2; }\n")
                     .arg(name, hover);
    }
    // These buttons have a 1 px border and no padding, so the contents are 2 px less than the
    // requested height: 44 gives 42px.
    for (const int height : {40, 44, 46}) {
        rules += QStringLiteral("QPushButton[iconActionHeight=\"%1\"] { min-height: %2px; "
                                "max-height: %2px; }\n")
                     .arg(height)
                     .arg(height - 2);
    }
    return rules;
}

// The parts of the POS screens (the table floor, the menu grid, the cart and its sheets).
// Colours that follow the theme are @tokens@; the named screen colours are filled in.
QString posRules() {
    using ScreenColors::css;
    using ScreenColors::withAlpha;
    // Read once here; the selected table, the chosen variation and the picked add-on all take
    // shades of this colour.
    const QColor accent = ScreenColors::accent();
    // Placeholders %1 to %8 are filled by the single arg() call below. %4, the full accent, is
    // used three times: for the selected table's fill and border and for the chosen variation's
    // border.
    QString rules = QStringLiteral(R"(
TableCard { background-color: @card@; border: 1.5px solid @neutral30@; border-radius: 16px; }
TableCard[status="Available"] { border-color: %1; }
TableCard[status="Occupied"] { border-color: %2; }
TableCard[status="Reserved"] { border-color: %3; }
TableCard[selected="true"] { background-color: %4; border-color: %4; }

QFrame[edge="left"] { border-left: 1px solid @border@; }
QFrame[edge="top"] { border-top: 1px solid @border@; }
QFrame[fill="card"] { background-color: @card@; }
QFrame[fill="faint"] { background-color: @neutral08@; border-radius: 14px; }
QFrame[hoverFill="true"]:hover { background-color: @neutral08@; }
QFrame[segmentTrack="true"] { background-color: @neutralHover@; border-radius: 12px; }
/* The track's segments keep one height, checked or not. */
QFrame[segmentTrack="true"] QPushButton[segment="track"]:!checked { border: 1px solid transparent; }
QListView[lineList="true"] { background: transparent; border: none; }

OrderCartView { background-color: @card@; }
OrderCartView[embedded="false"] { border-top-left-radius: 20px; border-top-right-radius: 20px; }

QFrame[choice="variation"], QFrame[choice="addon"] {
    background-color: @card@;
    border: 1px solid @border@;
    border-radius: 12px;
}
QFrame[choice="variation"][selected="true"] { background-color: %5; border: 2px solid %4; }
QFrame[choice="addon"][picked="true"] { background-color: %6; border-color: %7; }

QPushButton[variant="link"], QPushButton[variant="link"]:hover,
QPushButton[variant="link"]:pressed, QPushButton[variant="link"]:focus {
    background: transparent;
    border: none;
    padding: 0;
    min-height: 0;
    text-decoration: underline;
}

QLabel[badge="count"] {
    background-color: %8;
    color: white;
    border-radius: 9px;
    font-size: 10px;
    font-weight: 800;
    padding: 0 4px;
}
QLabel[veil="unavailable"] {
    background-color: rgba(0, 0, 0, 128);
    color: white;
    font-size: 13px;
    font-weight: 800;
    border-top-left-radius: 14px;
    border-top-right-radius: 14px;
}
)")
                        .arg(css(withAlpha(ScreenColors::green(), 0.30)),
                             css(withAlpha(ScreenColors::red(), 0.30)),
                             css(withAlpha(ScreenColors::orange(), 0.30)), css(accent),
                             css(withAlpha(accent, 0.10)), css(withAlpha(accent, 0.06)),
                             css(withAlpha(accent, 0.5)), css(ScreenColors::red()));
    // A button, icon tile or banner tinted in a tone: a faint fill, a light outline.
    for (const Tone tone : buttonTintTones) {
        // tones is indexed by the enum value. Every tone in buttonTintTones must have a colour
        // function, because colour() is called here without a check.
        const ToneColour& t = tones[std::size_t(tone)];
        const QColor c = t.colour();
        // One colour at several alphas: fill 8 %, border 20 %, hover 16 %, icon tile 12 %, banner
        // 10 % with a 30 % bottom line. The text uses the full colour.
        rules += QStringLiteral("QPushButton[tint=\"%1\"] { background-color: %2; border: 1px "
                                "solid %3; color: %4; }\n"
                                "QPushButton[tint=\"%1\"]:hover { background-color: %5; }\n"
                                "QPushButton[tint=\"%1\"]:disabled { color: @textSecondary@; }\n"
                                "QLabel[iconTint=\"%1\"] { background-color: %6; "
                                "border-radius: 10px; }\n"
                                "QFrame[banner=\"%1\"] { background-color: %7; border-bottom: "
                                "1px solid %8; }\n")
                     .arg(QLatin1String(t.name), css(withAlpha(c, 0.08)), css(withAlpha(c, 0.20)),
                          css(c), css(withAlpha(c, 0.16)), css(withAlpha(c, 0.12)),
                          css(withAlpha(c, 0.10)), css(withAlpha(c, 0.3)));
    }
    // Corners other than a button's own, after the floating button's.
    for (const int radius : {12, 14, 18}) {
        // Each value sets only border-radius; a radius other than 12, 14 or 18 gets no rule.
        rules +=
            QStringLiteral("QPushButton[radius=\"%1\"] { border-radius: %1px; }\n").arg(radius);
    }
    return rules;
}

// Surfaces tinted in a tone: QFrame or QLabel [tint=…][tone=…]. A fill or outline of 1 is the
// tone's colour itself, 0 none (a fill of 0 is transparent), -1 the card or border colour.
struct TintLook {
    const char* name;
    const char* widget;
    double fill;
    double outline;
    // Border width in px; it has no effect when outline is 0, because then no border declaration
    // is written.
    int outlineWidth;
    int radius;
    const char* padding; // none when null
    // A look applies only with one of these tones; each tone listed gets its own rule.
    std::vector<Tone> tones;
};

// For example, "notice" with amber gives one QFrame rule: amber at 12 % fill, a 1 px border of
// amber at 40 %, and a 12 px radius.
const TintLook tintLooks[] = {
    {"notice", "QFrame", 0.12, 0.4, 1, 12, nullptr, {Tone::amber}},
    {"result", "QFrame", 0.10, 0.35, 1, 12, nullptr, {Tone::green}},
    {"check", "QFrame", 0.08, 0.35, 1, 12, nullptr, {Tone::green, Tone::red}},
    {"preview", "QFrame", 0.08, 0, 0, 14, nullptr, {Tone::green}},
    {"muted", "QFrame", 0.06, -1, 1, 14, nullptr, {Tone::secondary}},
    {"choice", "QFrame", 0.05, -1, 1, 12, nullptr, {Tone::indigo}},
    {"choiceChosen", "QFrame", 1, 1, 2, 12, nullptr, {Tone::indigo}},
    {"option", "QFrame", 0, -1, 1, 10, nullptr, {Tone::indigo}},
    {"optionChosen", "QFrame", 0.10, 1, 2, 10, nullptr, {Tone::indigo}},
    {"cell",
     "QFrame",
     -1,
     0.3,
     2,
     14,
     nullptr,
     {Tone::materialGreen, Tone::materialOrange, Tone::materialBlue, Tone::secondary}},
    {"cellChosen", "QFrame", 1, 1, 2, 14, nullptr, {Tone::indigo}},
    {"pill", "QLabel", 0.12, 0, 0, 12, "4px 12px", {Tone::indigo}},
    {"badge", "QLabel", 0.12, 0, 0, 16, nullptr, {Tone::green, Tone::indigo}},
    {"iconTile", "QLabel", 0.10, 0, 0, 10, nullptr, {Tone::indigo}},
    {"tag",
     "QLabel",
     0.10,
     0,
     0,
     6,
     "1px 6px",
     {Tone::materialGreen, Tone::materialOrange, Tone::materialBlue, Tone::secondary}},
    {"tagOnFill", "QLabel", 0.20, 0, 0, 6, "1px 6px", {Tone::white}},
    {"managedTable",
     "QFrame",
     -1,
     0.40,
     2,
     16,
     nullptr,
     {Tone::materialGreen, Tone::materialOrange, Tone::materialBlue, Tone::materialGrey}},
    {"statusBadge",
     "QLabel",
     0.12,
     0,
     0,
     8,
     "3px 8px",
     {Tone::materialGreen, Tone::materialOrange, Tone::materialBlue, Tone::materialGrey}},
    {"disc40", "QLabel", 0.12, 0, 0, 20, nullptr, {Tone::accent}},
    {"category", "QLabel", 0.10, 0, 0, 6, "2px 8px", {Tone::secondary}},
    {"outline", "QFrame", 0, -1, 1, 12, nullptr, {Tone::secondary}},
    {"placeholder", "QLabel", 0, -1, 1, 10, nullptr, {Tone::secondary}},
    // Round icon buttons: their own fill whatever the pointer does.
    {"circle36", "QToolButton", 0.10, 0, 0, 18, "0px", {Tone::accent}},
    {"circle32", "QToolButton", 0.10, 0, 0, 16, "0px", {Tone::red}},
};

// The tone's colour at `opacity`; the secondary text colour through the sheet's tokens.
QString toneCss(Tone tone, double opacity) {
    // Without a colour function the text tones map to @neutralNN@ tokens, with the percentage
    // padded to two digits: 0.06 gives @neutral06@ and 1 gives @neutral100@. Tone::primary takes
    // this path too and gets the same neutral token.
    const ToneColour& entry = tones[std::size_t(tone)];
    if (!entry.colour) {
        return QStringLiteral("@neutral%1@").arg(qRound(opacity * 100), 2, 10, QLatin1Char('0'));
    }
    // At an opacity of 1 or more the colour is used as it is; below 1 it is used at that alpha.
    return ScreenColors::css(opacity >= 1 ? entry.colour()
                                          : ScreenColors::withAlpha(entry.colour(), opacity));
}

// How a tinted look that can take the keyboard shows it: an outline in the tone, or in the
// text colour where the outline already is the tone; a round button without one gains it.
QString tintFocusRule(const TintLook& look, Tone tone, const QString& selector) {
    // Always the full tone colour (the token for a text tone), whatever alpha the look itself
    // uses.
    const QString toneColour = toneCss(tones[std::size_t(tone)]);
    // Round tool buttons have no outline of their own, so focus adds a 1 px border in the tone.
    if (QLatin1String(look.widget) == u"QToolButton") {
        return QStringLiteral("%1:focus { border: 1px solid %2; }\n").arg(selector, toneColour);
    }
    if (QLatin1String(look.widget) != u"QFrame" || look.outline == 0) {
        return QString(); // labels, and frames without an outline, take no keyboard
    }
    // An outline drawn in the full tone (outline 1) turns to @focusOnFill@. An outline at partial
    // alpha, or in the border colour (-1), turns to the full tone. So choiceChosen gets
    // @focusOnFill@ and notice gets plain amber.
    return QStringLiteral("%1:focus { border-color: %2; }\n")
        .arg(selector, look.outline >= 1 ? QStringLiteral("@focusOnFill@") : toneColour);
}

QString tintRules() {
    QString rules;
    for (const TintLook& look : tintLooks) {
        // One rule per pair of look and tone, so "cell" yields four rules.
        for (const Tone tone : look.tones) {
            QString body;
            // For example, cell (-1) takes @card@, option (0) is transparent, and notice (0.12) is
            // amber at 12 %.
            if (look.fill < 0) {
                body += QStringLiteral(" background-color: @card@;");
            } else if (look.fill == 0) {
                body += QStringLiteral(" background-color: transparent;");
            } else {
                body += QStringLiteral(" background-color: %1;").arg(toneCss(tone, look.fill));
            }
            // An outline of 0 writes no border at all, so the widget keeps whatever border other
            // rules give it.
            if (look.outline != 0) {
                body += QStringLiteral(" border: %1px solid %2;")
                            .arg(look.outlineWidth)
                            .arg(look.outline < 0 ? QStringLiteral("@border@")
                                                  : toneCss(tone, look.outline));
            }
            body += QStringLiteral(" border-radius: %1px;").arg(look.radius);
            if (look.padding) {
                body += QStringLiteral(" padding: %1;").arg(QLatin1String(look.padding));
            }
            // A selector such as QLabel[tint="pill"][tone="indigo"]; the widget class comes from
            // the row.
            const QString selector = QStringLiteral("%1[tint=\"%2\"][tone=\"%3\"]")
                                         .arg(QLatin1String(look.widget), QLatin1String(look.name),
                                              QLatin1String(tones[std::size_t(tone)].name));
            rules += QStringLiteral("%1 {%2 }\n").arg(selector, body);
            // Placed straight after its look's rule, so the focus rule comes later in the sheet
            // than the look it changes.
            rules += tintFocusRule(look, tone, selector);
        }
    }
    // A card that answers the pointer with an indigo outline.
    rules +=
        QStringLiteral("QFrame[tint=\"hoverCard\"] { background-color: @card@; border: 1px solid "
                       "@border@; border-radius: 14px; }\n"
                       "QFrame[tint=\"hoverCard\"]:hover, QFrame[tint=\"hoverCard\"]:focus { "
                       "border-color: %1; }\n")
            .arg(ScreenColors::css(ScreenColors::indigo()));
    return rules;
}

// The Orders list's tiles (a selected one tinted and outlined in indigo), the takeaway's round
// well, the table badge and info chips, the round headers of an order's lines, a paid share's
// green outline and the rule above the detail's actions.
QString orderPartRules() {
    using ScreenColors::css;
    using ScreenColors::withAlpha;
    const QColor indigo = ScreenColors::indigo();
    const QColor accent = ScreenColors::accent();
    // The icon action rules are emitted as part of this group, ahead of the order-tile rules.
    QString rules = iconActionRules();
    rules += QStringLiteral("QFrame[orderTile=\"true\"][selected=\"true\"] { background-color: %1; "
                            "border: 1.5px solid %2; }\n")
                 .arg(css(withAlpha(indigo, 0.08)), css(indigo));
    // The radius is half the diameter, which makes the well round: 40 gives 20px and 44 gives
    // 22px.
    for (const int diameter : {40, 44}) {
        rules += QStringLiteral("QLabel[takeawayWell=\"%1\"] { background-color: %2; "
                                "border-radius: %3px; }\n")
                     .arg(diameter)
                     .arg(css(ScreenColors::greyWell()))
                     .arg(diameter / 2);
    }
    // The latest round's header takes the accent at 8 % fill and 16 % border; the earlier rounds,
    // further down, use neutral tokens instead.
    rules += QStringLiteral("QFrame[roundHeader=\"latest\"] { background-color: %1; border: 1px "
                            "solid %2; border-radius: 8px; }\n")
                 .arg(css(withAlpha(accent, 0.08)), css(withAlpha(accent, 0.16)));
    // Changes only the compact tile's border colour, and only when the property paid is "true".
    rules += QStringLiteral("QFrame[card=\"tileCompact\"][paid=\"true\"] { border-color: %1; }\n")
                 .arg(css(withAlpha(ScreenColors::green(), 0.4)));
    return rules + QStringLiteral(R"(QFrame[roundHeader="earlier"] {
    background-color: @neutral06@;
    border: 1px solid @neutral16@;
    border-radius: 8px;
}
QFrame[infoChip="true"] { background-color: @neutral10@; border-radius: 10px; }
QFrame[tableBadge="true"] { background-color: @neutral10@; border-radius: 8px; }
QFrame[topRule="true"] { border-top: 1px solid @border@; }
)");
}

// Pages whose parts have a look of their own, by object name.
QString pageRules() {
    // Both shades become fixed #AARRGGBB text; only the strip backgrounds and the tab text colour
    // use tokens.
    const QString indigo = ScreenColors::css(ScreenColors::indigo());
    const QString indigo8 =
        ScreenColors::css(ScreenColors::withAlpha(ScreenColors::indigo(), 0.08));
    // Selected by object name, so these rules reach only widgets given exactly these names.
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

// How the looks above show the keyboard focus, after them so that each wins over its look: an
// outline turns to the focus colour (the text colour where the look is drawn in the focus
// colour already), and a look without an outline takes a faint fill. Never a wider border, so
// that nothing moves as the focus goes by.
QString focusRules() {
    using ScreenColors::css;
    using ScreenColors::withAlpha;
    QString rules = QStringLiteral(R"(
QPushButton[variant="tonal"]:focus, QPushButton[variant="text"]:focus { border-color: @focusRing@; }
QFrame[segmentTrack="true"] QPushButton[segment="track"]:!checked:focus { border-color: @focusRing@; }
QPushButton[variant="link"]:focus { background-color: @accent12@; border-radius: 4px; }
QPushButton[tone]:focus { border-color: @focusOnFill@; }
QPushButton[iconAction="filled"][iconTone]:focus { border-color: @focusOnFill@; }
QPushButton[iconAction="outlined"]:focus { border-color: @focusRing@; }
QPushButton[iconAction="outlined"][outlineTone]:focus { border-color: @focusOnFill@; }
QToolButton[variant="filled"]:focus { border: 2px solid @focusOnFill@; }
QToolButton[variant="stepper"]:focus { border-color: @primary@; }
QFrame[card="tile"]:focus, QFrame[card="tileSmall"]:focus, QFrame[card="tileCompact"]:focus {
    border-color: @focusRing@;
}
QFrame[orderTile="true"][selected="true"]:focus { border-color: @focusOnFill@; }
QFrame[hoverFill="true"]:focus { background-color: @neutral08@; }
QFrame[choice]:focus { border-color: @focusRing@; }
QFrame[choice="variation"][selected="true"]:focus { border-color: @focusOnFill@; }
TableCard:focus { border-color: @focusRing@; }
TableCard[selected="true"]:focus { border-color: @focusOnFill@; }
)");
    // A tinted button's border, 20 % of its tone, turns to the full tone on focus; its width stays
    // 1 px.
    for (const Tone tone : buttonTintTones) {
        rules += QStringLiteral("QPushButton[tint=\"%1\"]:focus { border-color: %2; }\n")
                     .arg(QLatin1String(toneName(tone)), toneCss(tones[std::size_t(tone)]));
    }
    // The chip's 8 % indigo fill from pageRules deepens to 16 % while it has focus.
    rules += QStringLiteral("TapFrame#reportRangeChip:focus { background-color: %1; }\n")
                 .arg(css(withAlpha(ScreenColors::indigo(), 0.16)));
    return rules;
}

} // namespace

// Indexes by the enum's value; the name returned is the textStyle property value that the sheet's
// rules select.
const char* textStyleName(TextStyle style) {
    return textStyles[std::size_t(style)].name;
}

// True only for the seven heights that buttonHeightRules emits; 46, for example, returns false,
// and buttonHeight="46" matches no rule.
bool isStyledButtonHeight(int height) {
    return std::find(buttonHeights.begin(), buttonHeights.end(), height) != buttonHeights.end();
}

// The same names that the sheet's tone, textTone and tint rules use as property values.
const char* toneName(Tone tone) {
    return tones[std::size_t(tone)].name;
}

// The text tones resolve to the current theme's text colours when called. Every other tone returns
// its screen colour, with no alpha applied.
QColor toneColor(Tone tone) {
    const ToneColour& entry = tones[std::size_t(tone)];
    if (!entry.colour) {
        return tone == Tone::primary ? AppTheme::textPrimary() : AppTheme::textSecondary();
    }
    return entry.colour();
}

// Order matters: when selectors tie on specificity the later rule wins. So posRules' radius rules
// follow fixedRules' floating button, and focusRules come last to override every look before them.
// Each call rebuilds the whole text, and the result still holds @tokens@.
QString styleVocabularySheet() {
    return textStyleRules() + toneRules() + buttonHeightRules() + QString::fromUtf8(fixedRules) +
           tintedDiscRules() + tintRules() + posRules() + orderPartRules() + pageRules() +
           focusRules();
}
