#include "platform/widgets/sideways_scroll_area.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

SidewaysScrollArea::SidewaysScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
}

QSize SidewaysScrollArea::sizeHint() const {
    const int content = widget() ? widget()->sizeHint().height() : 0;
    const int bar = horizontalScrollBar()->sizeHint().height();
    return {QScrollArea::sizeHint().width(), content + bar + 2 * frameWidth()};
}

QSize SidewaysScrollArea::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void SidewaysScrollArea::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = horizontalScrollBar();
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    int move = 0;
    if (!pixels.isNull()) {
        move = pixels.x() != 0 ? pixels.x() : pixels.y();
    } else {
        const int eighths = angle.x() != 0 ? angle.x() : angle.y();
        move = eighths * bar->singleStep() * QApplication::wheelScrollLines() / 120;
    }
    const int before = bar->value();
    bar->setValue(before - move);
    event->setAccepted(bar->value() != before);
}
