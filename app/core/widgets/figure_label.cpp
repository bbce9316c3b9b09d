#include "core/widgets/figure_label.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// The smallest text a figure is drawn with; below it, a figure would rather be cut than
// unreadable.
constexpr int kSmallestPixelSize = 9;
} // namespace

FigureLabel::FigureLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
}

QSize FigureLabel::minimumSizeHint() const {
    const QSize whole = QLabel::minimumSizeHint();
    const int size = font().pixelSize() > 0 ? font().pixelSize() : QFontMetrics(font()).height();
    return {whole.width() * kSmallestPixelSize / std::max(size, kSmallestPixelSize),
            whole.height()};
}

QFont FigureLabel::_shownFont() const {
    QFont shown = font();
    const int needed = QFontMetrics(shown).horizontalAdvance(text());
    const QRect room = contentsRect();
    if (needed <= room.width() || needed <= 0) {
        return shown;
    }
    const int size = shown.pixelSize() > 0 ? shown.pixelSize() : QFontMetrics(shown).height();
    shown.setPixelSize(std::max(kSmallestPixelSize, size * room.width() / needed));
    return shown;
}

int FigureLabel::shownPixelSize() const {
    return _shownFont().pixelSize();
}

void FigureLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(_shownFont());
    painter.setPen(palette().color(foregroundRole()));
    // Past the smallest size the text is cut, and shows that it is.
    const QString shown =
        QFontMetrics(painter.font()).elidedText(text(), Qt::ElideRight, contentsRect().width());
    painter.drawText(contentsRect(), int(alignment()) | Qt::AlignVCenter, shown);
}
