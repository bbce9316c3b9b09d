/*
 * Draws the chip. The size hint is measured with the bold label, the pill's radius is half its
 * height, and the label is cut at a word to fit the current width. Hover is tracked by enter and
 * leave events and only changes the fill of an unchecked chip. The label font is rebuilt from the
 * widget's font on each call, so its weight follows the checked state.
 */
#include "platform/widgets/chip.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/widgets/elided_text.h"

namespace {

constexpr int kHorizontalPadding = 16;
// With the radius at half the height, the ends are full half circles of radius 18.
constexpr int kHeight = 36;
// A chip never grows wider than this for its text; a longer name is cut at a word.
constexpr int kMaxTextWidth = 220;

} // namespace

ChoiceChip::ChoiceChip(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Fixed both ways, so layouts give the chip exactly its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont ChoiceChip::_labelFont() const {
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(isChecked() ? QFont::Bold : QFont::Medium);
    return f;
}

QSize ChoiceChip::sizeHint() const {
    QFont bold = _labelFont();
    bold.setWeight(QFont::Bold); // the widest state, so checking does not move the row
    // For example, a text 300 px wide in bold is capped at 220, giving a hint of 252 by 36.
    const int textWidth = std::min(QFontMetrics(bold).horizontalAdvance(text()), kMaxTextWidth);
    return {textWidth + 2 * kHorizontalPadding, kHeight};
}

QSize ChoiceChip::minimumSizeHint() const {
    return sizeHint();
}

void ChoiceChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px outline on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    const QPalette& p = palette();
    QColor fill = isChecked() ? p.color(QPalette::Highlight) : p.color(QPalette::Base);
    // Hover lightens only an unchecked chip; a checked one keeps its highlight.
    if (_hovered && !isChecked()) {
        fill = p.color(QPalette::AlternateBase);
    }
    painter.setBrush(fill);
    painter.setPen(isChecked() ? QPen(Qt::NoPen) : QPen(p.color(QPalette::Mid), 1));
    painter.drawRoundedRect(box, radius, radius);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(p.color(QPalette::Highlight), 2));
        // The focus ring sits 1 px inside the outline, with its radius reduced by 1 so the two
        // curves stay concentric.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    painter.setFont(_labelFont());
    painter.setPen(isChecked() ? p.color(QPalette::HighlightedText) : p.color(QPalette::Text));
    painter.drawText(rect(), Qt::AlignCenter, shownText());
}

QString ChoiceChip::shownText() const {
    // A chip 252 wide leaves 220 px for the label. A layout that stretches the chip past its hint
    // leaves more.
    return elideAtWord(text(), QFontMetrics(_labelFont()), width() - 2 * kHorizontalPadding);
}

void ChoiceChip::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ChoiceChip::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
