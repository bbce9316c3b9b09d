/*
 * Drives the spinner with a looping animation from 0 to 360. Each value is stored as the angle and
 * triggers a repaint. Showing the widget starts the animation and hiding stops it, so a hidden
 * spinner runs no timer. Painting draws a faint full circle as the track and a 100-degree arc
 * turned by the angle.
 */
#include "platform/widgets/circular_progress_indicator.h"

#include <QPainter>
#include <QVariantAnimation>

CircularProgressIndicator::CircularProgressIndicator(QWidget* parent)
    : QWidget(parent), _animation(new QVariantAnimation(this)) {
    _animation->setStartValue(0.0);
    _animation->setEndValue(360.0);
    _animation->setDuration(1000);
    // A loop count of -1 repeats without end: one full turn each second.
    _animation->setLoopCount(-1);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _angle = value.toDouble();
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CircularProgressIndicator::setColor(const QColor& color) {
    _color = color;
    update();
}

QColor CircularProgressIndicator::color() const {
    // An invalid colour, the default, falls back to the palette, so the arc follows a palette
    // change.
    return _color.isValid() ? _color : palette().color(QPalette::Highlight);
}

void CircularProgressIndicator::setStrokeWidth(qreal width) {
    _strokeWidth = width;
    update();
}

void CircularProgressIndicator::setDiameter(int diameter) {
    _diameter = diameter;
    // updateGeometry makes layouts read the new size hint.
    updateGeometry();
    update();
}

QSize CircularProgressIndicator::sizeHint() const {
    return {_diameter, _diameter};
}

QSize CircularProgressIndicator::minimumSizeHint() const {
    return sizeHint();
}

void CircularProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke width is taken off so that the half of the pen outside the circle stays inside
    // the widget: a widget 36 wide with a stroke of 4 draws its circle 32 wide, from 2 to 34.
    const qreal side = qMin(width(), height()) - _strokeWidth;
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    QColor track = color();
    // The track is the arc's colour at 15 % opacity.
    track.setAlphaF(0.15);
    painter.setPen(QPen(track, _strokeWidth));
    painter.drawEllipse(circle);
    painter.setPen(QPen(color(), _strokeWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in 1/16 degree, counter-clockwise; turn clockwise.
    painter.drawArc(circle, int(-_angle * 16) + 90 * 16, -100 * 16);
}

void CircularProgressIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _animation->start();
}

void CircularProgressIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _animation->stop();
}
