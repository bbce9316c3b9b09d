/*
 * Keeps a sideways-scrolling row as tall as its content, and adds the scroll bar's height only
 * while the content is wider than the row. overflows() answers that question. sizeHint() turns the
 * answer into a height. _followOverflow() runs after each resize and each layout request from the
 * content, and calls updateGeometry() only when the answer flips, so the layout around asks for
 * the new height. The wheel handler moves the bar and accepts the event only if the bar actually
 * moved.
 */
#include "platform/widgets/sideways_scroll_area.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

SidewaysScrollArea::SidewaysScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A fixed vertical policy makes the row exactly as tall as sizeHint() says.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
}

bool SidewaysScrollArea::overflows() const {
    // Uses the content's minimum width, so content that can shrink to fit does not count as
    // overflowing; with no content it never overflows.
    return widget() && widget()->minimumSizeHint().width() > width() - 2 * frameWidth();
}

QSize SidewaysScrollArea::sizeHint() const {
    const int content = widget() ? widget()->sizeHint().height() : 0;
    const int bar = overflows() ? horizontalScrollBar()->sizeHint().height() : 0;
    return {QScrollArea::sizeHint().width(), content + bar + 2 * frameWidth()};
}

QSize SidewaysScrollArea::minimumSizeHint() const {
    // A minimum width of 0 lets the row be squeezed to any width, and the content then scrolls
    // rather than widening what holds the row.
    return {0, sizeHint().height()};
}

bool SidewaysScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The base handling runs first, so the scroll area has dealt with the content's layout request
    // before overflow is checked.
    const bool handled = QScrollArea::eventFilter(watched, event);
    // Chips added, shown or hidden change the width the content needs.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        _followOverflow();
    }
    return handled;
}

void SidewaysScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    _followOverflow();
}

void SidewaysScrollArea::_followOverflow() {
    // _overflowShown holds the last answer reported, so resizes that keep the same answer do not
    // ask the layout around again.
    if (overflows() != _overflowShown) {
        _overflowShown = overflows();
        updateGeometry();
    }
}

void SidewaysScrollArea::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = horizontalScrollBar();
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    int move = 0;
    if (!pixels.isNull()) {
        // Pixel deltas are used as they are, horizontal first, else vertical, so a vertical-only
        // wheel still scrolls the row.
        move = pixels.x() != 0 ? pixels.x() : pixels.y();
    } else {
        const int eighths = angle.x() != 0 ? angle.x() : angle.y();
        // One notch is 120 eighths: with a single step of 20 and 3 wheel lines, that is 20 * 3 =
        // 60 pixels.
        move = eighths * bar->singleStep() * QApplication::wheelScrollLines() / 120;
    }
    const int before = bar->value();
    bar->setValue(before - move);
    // QScrollBar clamps its value, so at either end the value stays the same; the event is then
    // left unaccepted and goes on to the parent.
    event->setAccepted(bar->value() != before);
}
