#pragma once

#include <QColor>
#include <QString>

// The names a screen styles its widgets with; the application's sheet gives each its look.
//   QLabel[textStyle=…]          size, weight and (text primary) colour; textStyleName()
//   QLabel[tone=…]               the text's colour, over the text style's; toneName()
//   QPushButton[textStyle=…]     the text style's size and weight only
//   QPushButton[tone=…]          a button filled with the tone's colour, white text
//   QPushButton[textTone=…]      the text of a (text or outlined) button in the tone
//   QPushButton[buttonHeight=N]  a fixed outer height (42, 44, 48, 50, 52, 56, 58)
//   QPushButton[segment=…]       a checkable segment: "outlined" (outlined until checked, then
//                                filled) or "track" (flat grey until checked, then filled)
//   QPushButton[floating="true"] the floating action button of a page
//   QToolButton[variant=…]       "filled" (primary square) or "stepper" (accent tinted)
//   QFrame[card="true"]          a page card (theme outline, radius 16)
//   QFrame[card="tile"]          a management card (border colour, radius 16);
//                                "tileSmall" the same at radius 14, "tileCompact" at 12;
//                                with [tone=…] its outline in the tone's colour
//   QFrame[line=…]               "divider" (a border-coloured line), "grabHandle"
//   QFrame[chrome=…]             the shell's "appBar", "sideBar", "drawer", "operatorCard";
//   QLabel[chrome="avatar"]      the operator's initial on an accent disc
//   QFrame[tintedDisc="true"]    a 48 px round disc, with [tone=…] tinted 14 % in the tone
//   QLabel[iconTile="accent"]    an icon on a rounded square tinted 12 % in the accent
//   QLabel[spacedCaps="true"]    a caption in capitals, its letters 1 px apart
//   QFrame[deviceTile=…]         a printer's tile and QFrame[deviceDisc=…] its icon disc,
//                                "plain" or "connected"
//   QFrame|QLabel[tint=…][tone=…] a surface tinted in the tone: notices, pills, badges,
//                                choice tiles (style_vocabulary.cpp lists the looks)
//   QLabel[iconLabel="true"]     an icon font label: no background, no border
//   QToolButton[menuIndicator="none"] a menu button without the menu's arrow
//   QGraphicsView[chartView="true"] a chart's view: transparent, its viewport too
//   QFrame[insightCard=…]        a dashboard or report card: "regular" (radius 16), "large" (20)
//   QLineEdit[managed="true"]    a field whose value another part manages: faded, no hover
//   QLabel[dashedNote="true"]    a hint in a dashed, rounded outline
//   QLabel[italic="true"]        italic text
// core/widgets/widget_style.h sets them on a widget.

// The text styles. The first fifteen are the type scale's roles; the others are the sizes and
// weights the screens draw: <weight><pixel size>, "regular" leaving the weight as inherited.
enum class TextStyle {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,

    regular11,
    regular12,
    regular13,
    regular14,
    medium12,
    medium13,
    medium14,
    medium16,
    semibold, // the inherited size
    semibold10,
    semibold11,
    semibold12,
    semibold13,
    semibold14,
    semibold15,
    bold10,
    bold12,
    bold13,
    bold14,
    bold15,
    bold16,
    bold17,
    bold18,
    bold20,
    extraBold10,
    extraBold11,
    extraBold12,
    extraBold13,
    extraBold14,
    extraBold15,
    extraBold17,
    extraBold18,
    extraBold19,
    extraBold20,
    extraBold24,
    extraBold26,
    black12,
    black17,
    black19,
    black20,
    black22,
    black28,
    bold11,
    extraBold16,
    semibold18,
    extraBold, // the inherited size
};

// The colours a label's text (or a coloured button) takes, by name. The first two follow the
// theme; the others are ScreenColors of the same name.
enum class Tone {
    primary,
    secondary,
    accent,
    green,
    red,
    orange,
    amber,
    blue,
    purple,
    white,
    whiteMuted, // white at 70 %
    emerald,
    darkGreen,
    materialBlue,
    materialGreen,
    materialOrange,
    materialPurple,
    materialOrange800,
    materialRed200,
    indigo,
    whiteTranslucent, // white at alpha 179
    materialRed,
    materialPurple200,
    materialOrange200,
    materialGrey,
};

const char* textStyleName(TextStyle style);
// Whether the sheet has a rule for a button of this outer height.
bool isStyledButtonHeight(int height);
const char* toneName(Tone tone);
// The tone's colour in the theme's current mode.
QColor toneColor(Tone tone);

// The sheet's rules for the names above, in one mode. Placed after the controls' rules, so that
// a tone wins over a text style's colour and a coloured button over a plain one.
// Theme colours appear as the sheet's @tokens@ (see app_theme.cpp).
QString styleVocabularySheet();
