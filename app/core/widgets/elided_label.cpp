/*
 * Keeps a label's shown text cut to its contents width. Changes of text, font, style, size or line
 * limit all run _elide, which asks _shownText for the text at the current width. With words kept
 * around a name, _shownText binary-searches the longest start of the name that fits. _fits and
 * _laidOut switch between a single-line width check and the multi-line helpers.
 */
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
    setFullText(text, {}, {});
}

void ElidedLabel::setFullText(const QString& before, const QString& name, const QString& after) {
    _fullText = before + name + after;
    _keptBefore = before.size();
    _keptAfter = after.size();
    setToolTip({});
    _elide();
    updateGeometry();
}

void ElidedLabel::setMaximumLines(int lines) {
    // Values below 1 become 1. More than one line turns on height-for-width, so layouts ask
    // heightForWidth.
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
    // The minimum is two ellipsis widths plus the margins, so the label can shrink far and still
    // show "…".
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
    // Counts the lines of the text that would be shown at that width: two newlines mean three
    // lines of lineSpacing each, plus the margins.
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
    if ((_keptBefore == 0 && _keptAfter == 0) || _fits(_fullText, width)) {
        return _laidOut(_fullText, width);
    }
    // The longest start of the name that leaves room for "…" and the kept words.
    const QString before = _fullText.left(_keptBefore);
    const QString after = _fullText.right(_keptAfter);
    const QString name = _fullText.mid(_keptBefore, _fullText.size() - _keptBefore - _keptAfter);
    const auto cut = [&](qsizetype length) {
        return before + name.left(length).trimmed() + QStringLiteral("…") + after;
    };
    qsizetype low = 0;
    // Searches name lengths from 0 to size-1, because the whole text has already failed to fit.
    // The middle rounds up so that low always moves. Example: a name of 10 that fits up to 6: 5
    // fits, so low is 5; 7 fails, so high is 6; 6 fits, so low is 6 and the search stops.
    qsizetype high = name.size() - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (_fits(cut(middle), width)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    // When even an empty name does not fit, low stays 0 and the layout helper cuts the rest.
    return _laidOut(cut(low), width);
}

QString ElidedLabel::_laidOut(const QString& text, int width) const {
    if (_maximumLines > 1) {
        return elideToLines(text, font(), width, _maximumLines);
    }
    return elideAtWord(text, QFontMetrics(font()), width);
}

bool ElidedLabel::_fits(const QString& text, int width) const {
    if (_maximumLines > 1) {
        // Given a line more than it may have, a text that fits still takes no more.
        return elideToLines(text, font(), width, _maximumLines + 1).count(u'\n') < _maximumLines;
    }
    return QFontMetrics(font()).horizontalAdvance(text) <= width;
}

void ElidedLabel::_elide() {
    const QString shown = _shownText(contentsRect().width());
    // Calls setText only when the shown text changes, since every resize runs this.
    if (shown != text()) {
        setText(shown);
    }
}
