/*
 * Paints a fully rounded label and sizes it from its font, padding and optional icon. Setters that
 * change the size call _changed, which drops the cached size hint, asks the layout to measure
 * again and repaints; colour and opacity setters only repaint. sizeHint measures the whole text.
 * minimumSizeHint lets a cuttable pill shrink down to its icon and "…". paintEvent draws whatever
 * shownText keeps at the width the layout gave.
 */
#include "platform/widgets/pill.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "platform/widgets/elided_text.h"

namespace {

constexpr int kIconGap = 4;

// setAlphaF replaces the colour's own alpha, so a half-transparent colour at opacity 0.1 ends at
// 0.1, not 0.05.
QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

Pill::Pill(const QString& text, const QColor& color, Style style, QWidget* parent)
    : QWidget(parent), _text(text), _color(color), _style(style) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::setText(const QString& text) {
    if (text != _text) {
        _text = text;
        _changed();
    }
}

void Pill::setColor(const QColor& color) {
    _color = color;
    update();
}

QColor Pill::textColor() const {
    if (_style == Style::tinted) {
        return _color;
    }
    return QColor(Qt::white);
}

void Pill::setIcon(const QPixmap& icon) {
    _icon = icon;
    _changed();
}

void Pill::setTextSize(int pixelSize) {
    _textSize = pixelSize;
    _changed();
}

void Pill::setTextWeight(QFont::Weight weight) {
    _weight = weight;
    _changed();
}

void Pill::setTintOpacity(double fill, double outline) {
    _fillOpacity = fill;
    _outlineOpacity = outline;
    update();
}

void Pill::setPadding(int horizontal, int vertical) {
    _hPadding = horizontal;
    _vPadding = vertical;
    _changed();
}

void Pill::setCuttable(bool cuttable) {
    _cuttable = cuttable;
    // Maximum lets the layout give the pill less than its hint, down to minimumSizeHint; Fixed
    // holds it at the hint.
    setSizePolicy(cuttable ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    _changed();
}

void Pill::_changed() {
    _sizeHint = QSize();
    updateGeometry();
    update();
}

void Pill::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new font or style changes the metrics the cached hint was measured with.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        _changed();
    }
}

QFont Pill::_font() const {
    QFont f = font();
    f.setPixelSize(_textSize);
    f.setWeight(_weight);
    return f;
}

QString Pill::shownText() const {
    const QFontMetrics metrics(_font());
    int room = width() - 2 * _hPadding;
    if (!_icon.isNull()) {
        // The gap counts only when there is text beside the icon, matching sizeHint and
        // paintEvent.
        room -= int(_icon.deviceIndependentSize().width()) + (_text.isEmpty() ? 0 : kIconGap);
    }
    return elideAtWord(_text, metrics, room);
}

QSize Pill::sizeHint() const {
    if (_sizeHint.isValid()) {
        return _sizeHint;
    }
    const QFontMetrics metrics(_font());
    const QSizeF iconSize = _icon.isNull() ? QSizeF() : _icon.deviceIndependentSize();
    int width = metrics.horizontalAdvance(_text) + 2 * _hPadding;
    if (!_icon.isNull()) {
        width += int(iconSize.width()) + (_text.isEmpty() ? 0 : kIconGap);
    }
    // Height is the taller of the text line and the icon, plus padding: font height 14 and icon 16
    // with padding 3 gives 22.
    const int height = std::max(metrics.height(), int(iconSize.height())) + 2 * _vPadding;
    _sizeHint = QSize(width, height);
    return _sizeHint;
}

QSize Pill::minimumSizeHint() const {
    const QSize whole = sizeHint();
    if (!_cuttable) {
        return whole;
    }
    // The icon and "…" stay.
    int width = QFontMetrics(_font()).horizontalAdvance(QStringLiteral("…")) + 2 * _hPadding;
    if (!_icon.isNull()) {
        width += int(_icon.deviceIndependentSize().width()) + kIconGap;
    }
    // A text narrower than "…" keeps its full width, so the minimum never exceeds the hint.
    return {std::min(width, whole.width()), whole.height()};
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px outline inside the widget; a radius of half the height
    // makes the ends round.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    if (_style == Style::tinted) {
        painter.setBrush(withOpacity(_color, _fillOpacity));
        painter.setPen(QPen(withOpacity(_color, _outlineOpacity), 1));
    } else {
        painter.setBrush(_color);
        painter.setPen(Qt::NoPen);
    }
    painter.drawRoundedRect(box, radius, radius);

    const QFontMetrics metrics(_font());
    const QString text = shownText();
    const QSizeF iconSize = _icon.isNull() ? QSizeF() : _icon.deviceIndependentSize();
    const int contentWidth =
        metrics.horizontalAdvance(text) +
        (_icon.isNull() ? 0 : int(iconSize.width()) + (_text.isEmpty() ? 0 : kIconGap));
    // x is at least the horizontal padding, because shownText fitted the text into the width less
    // both paddings and the icon.
    qreal x = (width() - contentWidth) / 2.0;
    if (!_icon.isNull()) {
        painter.drawPixmap(QPointF(x, (height() - iconSize.height()) / 2.0), _icon);
        x += iconSize.width() + kIconGap;
    }
    painter.setFont(_font());
    painter.setPen(textColor());
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
}
