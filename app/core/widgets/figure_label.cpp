#include "core/widgets/figure_label.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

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
    // In whole pixels rounded up: a text a fraction wider than its room is cut when drawn.
    const auto needed = [this](const QFont& f) {
        return int(std::ceil(QFontMetricsF(f).horizontalAdvance(text())));
    };
    const int room = contentsRect().width();
    const int whole = needed(shown);
    if (whole <= room || whole <= 0) {
        return shown;
    }
    const int size = shown.pixelSize() > 0 ? shown.pixelSize() : QFontMetrics(shown).height();
    // Text does not scale exactly with its size: step down until it fits.
    shown.setPixelSize(std::max(kSmallestPixelSize, size * room / whole));
    while (shown.pixelSize() > kSmallestPixelSize && needed(shown) > room) {
        shown.setPixelSize(shown.pixelSize() - 1);
    }
    return shown;
}

int FigureLabel::shownPixelSize() const {
    return _shownFont().pixelSize();
}

QString FigureLabel::shownText() const {
    // Past the smallest size the text is cut, and shows that it is.
    return QFontMetrics(_shownFont()).elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void FigureLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(_shownFont());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()) | Qt::AlignVCenter, shownText());
}
