#include "core/widgets/elided_label.h"

#include <QEvent>
#include <QFontMetrics>

#include "platform/widgets/elided_text.h"

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    _fullText = text;
    setToolTip({});
    _elide();
    updateGeometry();
}

void ElidedLabel::setMaximumLines(int lines) {
    _maximumLines = std::max(lines, 1);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(_maximumLines > 1);
    setSizePolicy(policy);
    _elide();
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    const QSize margins = _marginSize();
    const int width = metrics.horizontalAdvance(QStringLiteral("…")) * 2 + margins.width();
    return {width, _maximumLines > 1 ? heightForWidth(width) : metrics.height() + margins.height()};
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(_fullText) + 2, metrics.height()) + _marginSize();
}

QSize ElidedLabel::_marginSize() const {
    // Frame, padding and margins around the text (a styled tag has some).
    return size() - contentsRect().size();
}

int ElidedLabel::heightForWidth(int width) const {
    const QFontMetrics metrics(font());
    const QSize margins = _marginSize();
    const qsizetype lines = _shownText(width - margins.width()).count(u'\n') + 1;
    return int(lines) * metrics.lineSpacing() + margins.height();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        _elide();
        updateGeometry();
    }
}

QString ElidedLabel::_shownText(int width) const {
    if (_maximumLines > 1) {
        return elideToLines(_fullText, font(), width, _maximumLines);
    }
    return elideAtWord(_fullText, QFontMetrics(font()), width);
}

void ElidedLabel::_elide() {
    const QString shown = _shownText(contentsRect().width());
    if (shown != text()) {
        setText(shown);
    }
}
