/*
 * Draws a fixed-size on/off switch as a QAbstractButton that is checkable from construction, so a
 * click flips its checked state and paintEvent redraws the track and thumb from isChecked(),
 * isEnabled() and hasFocus().
 */
#include "platform/widgets/toggle_switch.h"

#include <QPainter>

namespace {

constexpr int kTrackWidth = 46;
constexpr int kTrackHeight = 26;
constexpr int kThumbInset = 3;

} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Both sizes are fixed to sizeHint(), so layouts never stretch the track; any extra widget
    // area is left around the centred track.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    return {kTrackWidth, kTrackHeight};
}

QSize ToggleSwitch::minimumSizeHint() const {
    return sizeHint();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& p = palette();
    // Centres the track inside the widget; in a 60×40 widget it starts at (7, 7).
    const QRectF track =
        QRectF(0, 0, kTrackWidth, kTrackHeight)
            .translated((width() - kTrackWidth) / 2.0, (height() - kTrackHeight) / 2.0);
    const qreal radius = track.height() / 2;
    QColor trackColor = isChecked() ? p.color(QPalette::Highlight) : p.color(QPalette::Mid);
    if (!isEnabled()) {
        // A disabled switch keeps its on/off colour at 40% opacity.
        trackColor.setAlphaF(0.4f);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, radius, radius);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(p.color(QPalette::Highlight).lighter(130), 2));
        // Grown by one pixel on each side so the 2-pixel focus ring sits on the track's edge.
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
        painter.setPen(Qt::NoPen);
    }
    // With the track 26 high and a 3 inset, the thumb is 20 across: at x 3 when off and at 46 − 3
    // − 20 = 23 when on, relative to the track's left.
    const qreal diameter = track.height() - 2 * kThumbInset;
    const qreal x =
        isChecked() ? track.right() - kThumbInset - diameter : track.left() + kThumbInset;
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(QRectF(x, track.top() + kThumbInset, diameter, diameter));
}
