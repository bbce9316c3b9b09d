#include "core/widgets/elided_label.h"

#include <QEvent>
#include <QFontMetrics>

#include "platform/widgets/text_elision.h"

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText); // names come from the database, the user or a menu file
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    _fullText = text;
    setToolTip({});
    _elide();
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral("…")) * 2, metrics.height()) +
           _marginSize();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(_fullText) + 2, metrics.height()) + _marginSize();
}

QSize ElidedLabel::_marginSize() const {
    // Frame, padding and margins around the text (a styled tag has some).
    return size() - contentsRect().size();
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

void ElidedLabel::_elide() {
    const QString shown = elideAtWord(_fullText, QFontMetrics(font()), contentsRect().width());
    if (shown != text()) {
        setText(shown);
    }
}
