/*
 * Builds small pieces for forms: a test for the Enter that saves, a line edit with a hint, an
 * error label that keeps one line of height, a row with a titled switch, and a floating button
 * pinned to a page's lower right corner. The floating button stays in place through a CornerKeeper
 * owned by the button, which watches the page's resize, show and layout-request events and moves
 * the button on each. Every size method of FormErrorLabel is floored at the height `_oneLine`
 * measures, so a one-line message moves nothing around it.
 */
#include "core/widgets/form_controls.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "platform/widgets/toggle_switch.h"

namespace {

// Pixels kept between the floating button and the page's right and bottom edges.
constexpr int kFabMargin = 24;

// Keeps a floating button at the lower right of the page it watches.
class CornerKeeper final : public QObject {
public:
    // Parented to the button, so the keeper and its filter on the page live as long as the button
    // does.
    CornerKeeper(QWidget* button, QWidget* page) : QObject(button), _button(button) {
        page->installEventFilter(this);
    }

    void place(const QWidget* page) {
        // Sized first so the width and height used below match the button's current text and icon.
        _button->adjustSize();
        // Example: an 800x600 page and a 160x52 button put the button at (616, 524).
        _button->move(page->width() - _button->width() - kFabMargin,
                      page->height() - _button->height() - kFabMargin);
        // Keeps the button above page children added after it.
        _button->raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
            event->type() == QEvent::LayoutRequest) {
            // The filter is installed only on the page, so `watched` is always that widget.
            place(static_cast<QWidget*>(watched));
        }
        // Returns false so the page still handles each event itself.
        return false;
    }

private:
    QWidget* _button;
};

} // namespace

bool isSaveKey(const QKeyEvent* event, const QWidget* focus) {
    // Both the main Return key and the keypad Enter count.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A focused push or tool button keeps Enter for its own click, so Enter there never asks for a
    // save.
    return enter && !qobject_cast<const QPushButton*>(focus) &&
           !qobject_cast<const QToolButton*>(focus);
}

QLineEdit* formLineEdit(const QString& objectName, const QString& hint, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setMinimumHeight(40);
    return field;
}

FormErrorLabel::FormErrorLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setObjectName(QStringLiteral("formError"));
    setWordWrap(true);
    setTextStyle(this, TextStyle::semibold13, Tone::red);
    keepRoomWhenHidden(this);
    hide();
}

void FormErrorLabel::showMessage(const QString& message) {
    setText(message);
    // An empty message hides the line, while the size hints below keep its room.
    setVisible(!message.isEmpty());
}

int FormErrorLabel::_oneLine() const {
    ensurePolished(); // the sheet's font, even before the line first shows
    const QMargins margins = contentsMargins();
    // One wrapped line is measured on a single "M" in a large box, then the contents margins and
    // the label's margin on both sides are added; this is the floor of every size method below.
    return fontMetrics()
               .boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::TextWordWrap,
                             QStringLiteral("M"))
               .height() +
           margins.top() + margins.bottom() + 2 * margin();
}

int FormErrorLabel::heightBeyondOneLine(int width) const {
    // Never negative, as heightForWidth is itself floored at one line; a one-line or empty message
    // gives 0.
    return std::max(0, heightForWidth(width) - _oneLine());
}

QSize FormErrorLabel::sizeHint() const {
    const QSize hint = QLabel::sizeHint();
    // At least one line tall even with no text.
    return {hint.width(), std::max(hint.height(), _oneLine())};
}

QSize FormErrorLabel::minimumSizeHint() const {
    const QSize least = QLabel::minimumSizeHint();
    return {least.width(), std::max(least.height(), _oneLine())};
}

int FormErrorLabel::heightForWidth(int width) const {
    // The same floor for height-for-width layouts: a wrapped message grows the label, an empty one
    // still holds one line.
    return std::max(QLabel::heightForWidth(width), _oneLine());
}

SwitchTile::SwitchTile(const QString& title, const QString& subtitle, const QString& objectName,
                       QWidget* parent)
    : QWidget(parent), _toggle(new ToggleSwitch(this)) {
    // Example: a switch named "sound" sits in a tile named "soundTile".
    setObjectName(objectName + QStringLiteral("Tile"));
    _toggle->setObjectName(objectName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, this);
    setTextStyle(titleLabel, TextStyle::bold14);
    texts->addWidget(titleLabel);
    // An empty subtitle adds no label, leaving the title alone beside the switch.
    if (!subtitle.isEmpty()) {
        auto* subtitleLabel = new QLabel(subtitle, this);
        subtitleLabel->setWordWrap(true);
        setTextStyle(subtitleLabel, TextStyle::regular12, Tone::secondary);
        texts->addWidget(subtitleLabel);
    }
    // The texts take the stretch; the switch keeps its own size at the end, centred vertically.
    row->addLayout(texts, 1);
    row->addWidget(_toggle, 0, Qt::AlignVCenter);
}

QPushButton* floatingActionButton(const QString& text, const QString& iconName,
                                  const QString& objectName, QWidget* page) {
    auto* button = new QPushButton(text, page);
    button->setObjectName(objectName);
    button->setIcon(AppIcons::icon(iconName, Qt::white, 20));
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    setStyleProperty(button, "floating", true);
    setButtonHeight(button, 52);
    // From here the keeper moves the button on page events; place() runs once now so the button
    // starts in its corner.
    auto* keeper = new CornerKeeper(button, page);
    keeper->place(page);
    return button;
}
