/*
 * Builds the light and dark looks of the interface from two fixed colour sets. Each Colors set
 * feeds a QPalette and a style sheet made by replacing @token@ placeholders in a template, and the
 * pair is packed into an AppThemeData that each mode builds once and caches. The chosen mode and
 * an optional platform palette live in one shared ThemeState. _isDarkMode turns that state into a
 * light or dark answer, and the colour getters and currentTheme ask it on each call. setThemeMode
 * only records the mode, so its effect shows in the next getter or currentTheme call.
 */
#include "core/theme/app_theme.h"

#include <optional>
#include <utility>
#include <vector>

#include <QGuiApplication>

#include "core/theme/screen_colors.h"
#include "core/theme/style_vocabulary.h"

namespace {

struct ThemeState {
    // Starts as system, so until setThemeMode is called the dark choice follows the window colour
    // of a palette.
    ThemeMode mode = ThemeMode::system;
    // When set, it is read instead of QGuiApplication::palette() to resolve system mode; it
    // matters only in that mode.
    std::optional<QPalette> platformPalette;
};

// A function-local static, created on the first call and shared by every AppTheme function for the
// program's run.
ThemeState& state() {
    static ThemeState s;
    return s;
}

// The colours of one mode. The five getters' colours come first; the rest are shades of the
// same slate and indigo families that the controls need.
struct Colors {
    QColor primary;
    QColor primaryHover;
    QColor primaryPressed;
    QColor onPrimary;
    QColor textPrimary;
    QColor textSecondary;
    QColor background;
    QColor card;
    QColor border;       // borderOverlay
    QString cardBorder;  // style sheet colour of a card's outline
    QColor surfaceMuted; // headers, alternate rows
    QColor hover;        // hover fill of flat controls and rows
    QColor tonal;        // selection and tonal button fill
    QColor onTonal;
    QColor outlinedText; // text of outlined and text buttons
    QColor disabledFill;
    QColor disabledText;
    // Reaches only the palette's PlaceholderText role; the style sheet has no token for it.
    QColor placeholder;
    QColor scrollHandle;
    QColor scrollHandleHover;
    QColor tooltip;
    QColor onTooltip;
    QColor focusRing;
    QColor indicatorBorder; // unchecked check box and radio button outline
    QString imageSuffix;    // "light" or "dark": the chevron images drawn in textSecondary
};

// All 25 fields of Colors are assigned here and again in darkColors, so neither mode leaves a
// token or role with a default-constructed colour.
Colors lightColors() {
    Colors c;
    c.primary = QColor(0x63, 0x66, 0xF1);
    c.primaryHover = QColor(0x4F, 0x46, 0xE5);
    c.primaryPressed = QColor(0x43, 0x38, 0xCA);
    c.onPrimary = QColor(0xFF, 0xFF, 0xFF);
    c.textPrimary = QColor(0x1E, 0x29, 0x3B);
    c.textSecondary = QColor(0x64, 0x74, 0x8B);
    c.background = QColor(0xF8, 0xFA, 0xFC);
    c.card = QColor(0xFF, 0xFF, 0xFF);
    c.border = QColor(0xE2, 0xE8, 0xF0);
    // Kept as text rather than a QColor because the dark value carries alpha, which QColor::name()
    // in its default format would drop.
    c.cardBorder = QStringLiteral("#E2E8F0");
    c.surfaceMuted = QColor(0xF1, 0xF5, 0xF9);
    c.hover = QColor(0xF1, 0xF5, 0xF9);
    c.tonal = QColor(0xE0, 0xE7, 0xFF);
    c.onTonal = QColor(0x37, 0x30, 0xA3);
    c.outlinedText = QColor(0x4F, 0x46, 0xE5);
    c.disabledFill = QColor(0xE2, 0xE8, 0xF0);
    c.disabledText = QColor(0x94, 0xA3, 0xB8);
    c.placeholder = QColor(0x94, 0xA3, 0xB8);
    c.scrollHandle = QColor(0xCB, 0xD5, 0xE1);
    c.scrollHandleHover = QColor(0x94, 0xA3, 0xB8);
    c.tooltip = QColor(0x1E, 0x29, 0x3B);
    c.onTooltip = QColor(0xF8, 0xFA, 0xFC);
    c.focusRing = QColor(0x63, 0x66, 0xF1);
    c.indicatorBorder = QColor(0x94, 0xA3, 0xB8);
    c.imageSuffix = QStringLiteral("light");
    return c;
}

Colors darkColors() {
    Colors c;
    // Primary is the same value in both sets, which is what lets primaryColor read the light set
    // alone; the hover and pressed shades differ between the sets.
    c.primary = QColor(0x63, 0x66, 0xF1);
    c.primaryHover = QColor(0x81, 0x8C, 0xF8);
    c.primaryPressed = QColor(0x4F, 0x46, 0xE5);
    c.onPrimary = QColor(0xFF, 0xFF, 0xFF);
    c.textPrimary = QColor(0xF1, 0xF5, 0xF9);
    c.textSecondary = QColor(0x94, 0xA3, 0xB8);
    c.background = QColor(0x0F, 0x17, 0x2A);
    c.card = QColor(0x1E, 0x29, 0x3B);
    c.border = QColor(0x33, 0x41, 0x55);
    c.cardBorder = QStringLiteral("rgba(255, 255, 255, 26)"); // white at 10 %
    c.surfaceMuted = QColor(0x17, 0x21, 0x33);
    c.hover = QColor(0x33, 0x41, 0x55);
    c.tonal = QColor(0x31, 0x2E, 0x81);
    c.onTonal = QColor(0xE0, 0xE7, 0xFF);
    c.outlinedText = QColor(0xA5, 0xB4, 0xFC);
    c.disabledFill = QColor(0x33, 0x41, 0x55);
    c.disabledText = QColor(0x64, 0x74, 0x8B);
    c.placeholder = QColor(0x64, 0x74, 0x8B);
    c.scrollHandle = QColor(0x47, 0x55, 0x69);
    c.scrollHandleHover = QColor(0x64, 0x74, 0x8B);
    c.tooltip = QColor(0xF1, 0xF5, 0xF9);
    c.onTooltip = QColor(0x0F, 0x17, 0x2A);
    // Here the ring equals primaryHover, while in the light set it equals primary.
    c.focusRing = QColor(0x81, 0x8C, 0xF8);
    c.indicatorBorder = QColor(0x64, 0x74, 0x8B);
    // Fills @mode@ in the image URLs, choosing chevron_down_light.png or chevron_down_dark.png
    // (and the up chevrons) from the resources; a new suffix needs its own image files.
    c.imageSuffix = QStringLiteral("dark");
    return c;
}

// Both sets are built on the first call, whichever mode is asked for, and live for the program's
// run, so the returned reference stays valid.
const Colors& colorsFor(bool dark) {
    static const Colors light = lightColors();
    static const Colors darkSet = darkColors();
    return dark ? darkSet : light;
}

// Starts from a default QPalette, so roles not set here keep Qt's defaults. The listed roles go to
// every colour group; only the Disabled group is overridden afterwards, so Active and Inactive
// colours are the same.
QPalette buildPalette(const Colors& c, bool dark) {
    QPalette p;
    const auto setAll = [&p](QPalette::ColorRole role, const QColor& color) {
        p.setColor(QPalette::All, role, color);
    };
    setAll(QPalette::Window, c.background);
    setAll(QPalette::WindowText, c.textPrimary);
    setAll(QPalette::Base, c.card);
    setAll(QPalette::AlternateBase, c.surfaceMuted);
    setAll(QPalette::Text, c.textPrimary);
    setAll(QPalette::Button, c.card);
    setAll(QPalette::ButtonText, c.textPrimary);
    setAll(QPalette::BrightText, c.onPrimary);
    setAll(QPalette::Highlight, c.primary);
    setAll(QPalette::HighlightedText, c.onPrimary);
    setAll(QPalette::Link, c.primary);
    setAll(QPalette::LinkVisited, c.primaryPressed);
    setAll(QPalette::PlaceholderText, c.placeholder);
    setAll(QPalette::ToolTipBase, c.tooltip);
    setAll(QPalette::ToolTipText, c.onTooltip);
    // Bevel shades that Fusion draws frames, indicators and sliders with.
    setAll(QPalette::Light, dark ? QColor(0x47, 0x55, 0x69) : QColor(0xFF, 0xFF, 0xFF));
    setAll(QPalette::Midlight, dark ? QColor(0x33, 0x41, 0x55) : QColor(0xF1, 0xF5, 0xF9));
    setAll(QPalette::Mid, dark ? QColor(0x33, 0x41, 0x55) : QColor(0xCB, 0xD5, 0xE1));
    setAll(QPalette::Dark, dark ? QColor(0x0B, 0x11, 0x20) : QColor(0x94, 0xA3, 0xB8));
    // Shadow is the one bevel shade shared by both modes.
    setAll(QPalette::Shadow, QColor(0x02, 0x06, 0x17));
    // These come after the setAll calls because setAll writes the Disabled group as well and would
    // overwrite them if it ran later.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, c.disabledText);
    }
    p.setColor(QPalette::Disabled, QPalette::Button, c.disabledFill);
    // A disabled selection shows the disabled fill rather than primary, with disabled text on it.
    p.setColor(QPalette::Disabled, QPalette::Highlight, c.disabledFill);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, c.disabledText);
    return p;
}

// Each @name@ is replaced in buildStyleSheet; a name without an entry in its token table stays in
// the sheet as written. Selectors like [page="true"], [card="true"], [variant=...] and
// [segment="outlined"] match dynamic properties that widgets set on themselves; a QPushButton
// without them gets the filled primary style.
constexpr const char* controlsTemplate = R"(
QMainWindow, QDialog, QWidget[page="true"] { background-color: @background@; }
QFrame[card="true"] {
    background-color: @card@;
    border: 1px solid @cardBorder@;
    border-radius: 16px;
}
QFrame[card="true"] QLabel { background: transparent; border: none; }

QPushButton {
    background-color: @primary@;
    color: @onPrimary@;
    border: 1px solid @primary@;
    border-radius: 10px;
    padding: 8px 18px;
    min-height: 20px;
    font-size: 14px;
    font-weight: 600;
    outline: 0; /* the border shows the focus, not the style's dotted rectangle */
}
QPushButton:hover { background-color: @primaryHover@; border-color: @primaryHover@; }
QPushButton:pressed { background-color: @primaryPressed@; border-color: @primaryPressed@; }
QPushButton:focus { border-color: @focusOnFill@; }
QPushButton:disabled {
    background-color: @disabledFill@;
    border-color: @disabledFill@;
    color: @disabledText@;
}
QPushButton[variant="outlined"], QPushButton[segment="outlined"] {
    background-color: transparent;
    color: @outlinedText@;
    border: 1px solid @border@;
}
QPushButton[variant="outlined"]:hover, QPushButton[segment="outlined"]:hover { background-color: @hover@; }
QPushButton[variant="outlined"]:pressed, QPushButton[segment="outlined"]:pressed { background-color: @tonal@; }
QPushButton[variant="outlined"]:focus, QPushButton[segment="outlined"]:focus { border-color: @focusRing@; }
QPushButton[variant="tonal"] {
    background-color: @tonal@;
    color: @onTonal@;
    border: 1px solid @tonal@;
}
QPushButton[variant="tonal"]:hover { border-color: @focusRing@; }
QPushButton[variant="text"] {
    background-color: transparent;
    color: @outlinedText@;
    border: 1px solid transparent;
    padding: 8px 12px;
}
QPushButton[variant="text"]:hover { background-color: @hover@; }
QPushButton[variant="outlined"]:disabled, QPushButton[variant="text"]:disabled,
QPushButton[segment="outlined"]:disabled {
    background-color: transparent;
    color: @disabledText@;
}

QToolButton {
    background-color: transparent;
    color: @textPrimary@;
    border: none;
    border-radius: 8px;
    padding: 6px;
}
QToolButton:hover { background-color: @hover@; }
QToolButton:focus { background-color: @neutralHover@; }
QToolButton:pressed, QToolButton:checked { background-color: @tonal@; color: @onTonal@; }

QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit,
QComboBox {
    background-color: @card@;
    color: @textPrimary@;
    border: 1px solid @border@;
    border-radius: 10px;
    padding: 7px 12px;
    selection-background-color: @primary@;
    selection-color: @onPrimary@;
}
QTextEdit, QPlainTextEdit { padding: 4px 6px; }
QLineEdit:hover, QTextEdit:hover, QPlainTextEdit:hover, QSpinBox:hover, QDoubleSpinBox:hover,
QDateEdit:hover, QTimeEdit:hover, QComboBox:hover { border-color: @scrollHandleHover@; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,
QDateEdit:focus, QTimeEdit:focus, QComboBox:focus { border-color: @primary@; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QSpinBox:disabled,
QDoubleSpinBox:disabled, QDateEdit:disabled, QTimeEdit:disabled, QComboBox:disabled {
    background-color: @surfaceMuted@;
    color: @disabledText@;
}
QComboBox { padding-right: 8px; }
QComboBox::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: center right;
    width: 24px;
    border: none;
    background: transparent;
}
QComboBox::down-arrow { image: url(:/theme/images/chevron_down_@mode@.png); width: 20px; height: 20px; }
QComboBox::down-arrow:disabled { image: none; }
QAbstractSpinBox { padding-right: 28px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {
    subcontrol-origin: border;
    width: 24px;
    border: none;
    background: transparent;
}
QAbstractSpinBox::up-button { subcontrol-position: top right; margin: 3px 3px 0 0; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; margin: 0 3px 3px 0; }
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover {
    background-color: @hover@;
    border-radius: 4px;
}
QAbstractSpinBox::up-arrow { image: url(:/theme/images/chevron_up_@mode@.png); width: 16px; height: 16px; }
QAbstractSpinBox::down-arrow { image: url(:/theme/images/chevron_down_@mode@.png); width: 16px; height: 16px; }
QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::down-arrow:disabled { image: none; }
QComboBox QAbstractItemView {
    background-color: @card@;
    color: @textPrimary@;
    border: 1px solid @border@;
    padding: 4px;
    outline: 0;
    selection-background-color: @tonal@;
    selection-color: @onTonal@;
}


QCheckBox, QRadioButton { spacing: 8px; }
QCheckBox::indicator {
    width: 16px;
    height: 16px;
    border: 2px solid @indicatorBorder@;
    border-radius: 5px;
    background-color: @card@;
}
QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: @primary@; }
QCheckBox::indicator:checked {
    background-color: @primary@;
    border-color: @primary@;
    image: url(:/theme/images/check.png);
}
QRadioButton::indicator {
    width: 16px;
    height: 16px;
    border: 2px solid @indicatorBorder@;
    border-radius: 10px;
    background-color: @card@;
}
QRadioButton::indicator:checked { width: 8px; height: 8px; border: 6px solid @primary@; }
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled {
    border-color: @disabledFill@;
    background-color: @surfaceMuted@;
}
QCheckBox::indicator:checked:disabled { background-color: @disabledFill@; }
QRadioButton::indicator:checked:disabled { border-color: @disabledFill@; }

QListView, QTreeView, QTableView {
    background-color: @card@;
    alternate-background-color: @surfaceMuted@;
    color: @textPrimary@;
    border: 1px solid @border@;
    border-radius: 12px;
    gridline-color: @border@;
    outline: 0;
    selection-background-color: @tonal@;
    selection-color: @onTonal@;
}
QListView::item, QTreeView::item { padding: 6px 8px; border-radius: 6px; }
QTableView::item { padding: 4px 10px; border: none; }
QTableView::item:selected { background-color: @tonal@; color: @onTonal@; }
QListView::item:hover, QTreeView::item:hover { background-color: @hover@; }
QListView::item:selected, QTreeView::item:selected { background-color: @tonal@; color: @onTonal@; }
QHeaderView { background-color: transparent; }
QHeaderView::section {
    background-color: @surfaceMuted@;
    color: @textSecondary@;
    border: none;
    border-bottom: 1px solid @border@;
    padding: 8px 10px;
    font-weight: 600;
}
QTableCornerButton::section { background-color: @surfaceMuted@; border: none; }

QScrollArea { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical {
    background-color: @scrollHandle@;
    border-radius: 3px;
    min-height: 32px;
}
QScrollBar::handle:horizontal {
    background-color: @scrollHandle@;
    border-radius: 3px;
    min-width: 32px;
}
QScrollBar::handle:hover { background-color: @scrollHandleHover@; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QToolTip {
    background-color: @tooltip@;
    color: @onTooltip@;
    border: none;
    border-radius: 6px;
    padding: 6px 8px;
}

QMenu {
    background-color: @card@;
    color: @textPrimary@;
    border: 1px solid @border@;
    border-radius: 10px;
    padding: 6px;
}
QMenu::item { padding: 8px 20px; border-radius: 6px; }
QMenu::item:selected { background-color: @hover@; }
QMenu::item:disabled { color: @disabledText@; }
QMenu::separator { height: 1px; background: @border@; margin: 6px 8px; }

QProgressBar {
    background-color: @surfaceMuted@;
    border: none;
    border-radius: 4px;
    max-height: 8px;
    text-align: center;
    color: transparent;
}
QProgressBar::chunk { background-color: @primary@; border-radius: 4px; }
)";

// The vocabulary sheet is appended after the controls, so where its rules match the same widgets
// with equal specificity they come later and take precedence; both parts are filled from the one
// token table below.
QString buildStyleSheet(const Colors& c) {
    // Several names, such as @accent10@, @card50@, @primaryDarker@ and @neutralHandle@, do not
    // occur in controlsTemplate and can only take effect through the text of
    // styleVocabularySheet(). Colours with alpha go through ScreenColors rather than
    // QColor::name(), whose default form carries no alpha.
    const std::vector<std::pair<const char*, QString>> tokens = {
        {"@primary@", c.primary.name()},
        {"@primaryHover@", c.primaryHover.name()},
        {"@primaryPressed@", c.primaryPressed.name()},
        {"@onPrimary@", c.onPrimary.name()},
        {"@textPrimary@", c.textPrimary.name()},
        {"@textSecondary@", c.textSecondary.name()},
        {"@background@", c.background.name()},
        {"@card@", c.card.name()},
        {"@border@", c.border.name()},
        {"@cardBorder@", c.cardBorder},
        {"@surfaceMuted@", c.surfaceMuted.name()},
        {"@hover@", c.hover.name()},
        {"@tonal@", c.tonal.name()},
        {"@onTonal@", c.onTonal.name()},
        {"@outlinedText@", c.outlinedText.name()},
        {"@disabledFill@", c.disabledFill.name()},
        {"@disabledText@", c.disabledText.name()},
        {"@scrollHandle@", c.scrollHandle.name()},
        {"@scrollHandleHover@", c.scrollHandleHover.name()},
        {"@tooltip@", c.tooltip.name()},
        {"@onTooltip@", c.onTooltip.name()},
        {"@focusRing@", c.focusRing.name()},
        // The focus mark on what is already drawn in the ring's colour: the text colour.
        {"@focusOnFill@", c.textPrimary.name()},
        {"@indicatorBorder@", c.indicatorBorder.name()},
        {"@neutralHover@", ScreenColors::css(ScreenColors::withAlpha(c.textSecondary, 0.12))},
        {"@neutralHandle@", ScreenColors::css(ScreenColors::withAlpha(c.textSecondary, 0.4))},
        {"@primaryDarker@", c.primary.darker(110).name()},
        {"@accent10@", ScreenColors::css(ScreenColors::withAlpha(c.primary, 0.10))},
        {"@accent20@", ScreenColors::css(ScreenColors::withAlpha(c.primary, 0.20))},
        {"@accent25@", ScreenColors::css(ScreenColors::withAlpha(c.primary, 0.25))},
        {"@neutral06@", ScreenColors::css(ScreenColors::withAlpha(c.textSecondary, 0.06))},
        {"@neutral10@", ScreenColors::css(ScreenColors::withAlpha(c.textSecondary, 0.10))},
        {"@neutral30@", ScreenColors::css(ScreenColors::withAlpha(c.textSecondary, 0.30))},
        {"@mode@", c.imageSuffix},
        {"@accent6@", ScreenColors::css(ScreenColors::withAlpha(c.primary, 0.06))},
        {"@accent12@", ScreenColors::css(ScreenColors::withAlpha(c.primary, 0.12))},
        {"@accent15@", ScreenColors::css(ScreenColors::withAlpha(c.primary, 0.15))},
        {"@textPrimary4@", ScreenColors::css(ScreenColors::withAlpha(c.textPrimary, 0.04))},
        {"@textPrimary08@", ScreenColors::css(ScreenColors::withAlpha(c.textPrimary, 0.08))},
        {"@neutral08@", ScreenColors::css(ScreenColors::withAlpha(c.textSecondary, 0.08))},
        {"@neutral16@", ScreenColors::css(ScreenColors::withAlpha(c.textSecondary, 0.16))},
        {"@textPrimary50@", ScreenColors::css(ScreenColors::withAlpha(c.textPrimary, 0.5))},
        {"@card50@", ScreenColors::css(ScreenColors::withAlpha(c.card, 0.5))},
        {"@border50@", ScreenColors::css(ScreenColors::withAlpha(c.border, 0.5))},
    };
    QString sheet = QString::fromUtf8(controlsTemplate) + styleVocabularySheet();
    // Each name carries @ at both ends, so @textPrimary@ never matches inside @textPrimary08@, and
    // the table's order does not matter for names that share a start. The sheet is scanned once
    // per token, 44 times, but only once per mode since the themes are cached.
    for (const auto& [token, value] : tokens) {
        sheet.replace(QLatin1String(token), value);
    }
    return sheet;
}

// The same flag picks the colour set and the bevel shades inside buildPalette, and is stored as
// the first field of the result.
AppThemeData buildTheme(bool dark) {
    const Colors& c = colorsFor(dark);
    return AppThemeData{dark, buildPalette(c, dark), buildStyleSheet(c)};
}

} // namespace

// Only records the mode: the cached light and dark themes stay as they are, and nothing is applied
// to widgets here.
void AppTheme::setThemeMode(ThemeMode mode) {
    state().mode = mode;
}

ThemeMode AppTheme::themeMode() {
    return state().mode;
}

// Stores the palette in the shared state; in system mode its Active Window colour then decides
// dark or light, in place of the application's palette.
void AppTheme::setPlatformPalette(const QPalette& palette) {
    state().platformPalette = palette;
}

bool AppTheme::hasPlatformPalette() {
    return state().platformPalette.has_value();
}

// Afterwards system mode reads QGuiApplication::palette() again, or falls back to light when no
// QGuiApplication runs.
void AppTheme::clearPlatformPalette() {
    state().platformPalette.reset();
}

// Explicit modes answer at once. System mode judges the Active Window colour by
// QColor::lightness(), 0 to 255: below 128 is dark, so lightness 40 gives dark while 128 and 245
// give light. A stored platform palette wins over the application's; with neither, the answer is
// light.
bool AppTheme::_isDarkMode() {
    switch (state().mode) {
    case ThemeMode::dark:
        return true;
    case ThemeMode::light:
        return false;
    case ThemeMode::system:
        break;
    }
    QColor window;
    if (state().platformPalette) {
        window = state().platformPalette->color(QPalette::Active, QPalette::Window);
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
    } else {
        return false;
    }
    return window.lightness() < 128;
}

// Reads the light set in every mode; since both sets hold the same primary, the answer is right
// for either and skips _isDarkMode.
QColor AppTheme::primaryColor() {
    return colorsFor(false).primary;
}
// Each of these getters resolves the mode on every call, so it follows setThemeMode and the
// platform palette at once.
QColor AppTheme::textPrimary() {
    return colorsFor(_isDarkMode()).textPrimary;
}
QColor AppTheme::textSecondary() {
    return colorsFor(_isDarkMode()).textSecondary;
}
QColor AppTheme::backgroundColor() {
    return colorsFor(_isDarkMode()).background;
}
QColor AppTheme::cardColor() {
    return colorsFor(_isDarkMode()).card;
}
QColor AppTheme::borderOverlay() {
    return colorsFor(_isDarkMode()).border;
}

// The status colours are fixed values that do not change with the mode.
QColor AppTheme::successColor() {
    return QColor(0x22, 0xC5, 0x5E);
}
QColor AppTheme::errorColor() {
    return QColor(0xEF, 0x44, 0x44);
}
QColor AppTheme::warningColor() {
    return QColor(0xF5, 0x9E, 0x0B);
}

// Built on the first call and kept for the program's run; the returned reference stays valid and
// later calls do no work.
const AppThemeData& AppTheme::lightTheme() {
    static const AppThemeData theme = buildTheme(false);
    return theme;
}

const AppThemeData& AppTheme::darkTheme() {
    static const AppThemeData theme = buildTheme(true);
    return theme;
}

// Chooses per call between the two cached themes; in system mode the answer can change after
// setPlatformPalette or clearPlatformPalette, or when the application's palette changes.
const AppThemeData& AppTheme::currentTheme() {
    return _isDarkMode() ? darkTheme() : lightTheme();
}
