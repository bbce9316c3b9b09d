/*
 * Paints a faint rounded block, then a light band whose place follows a looping animation from 0
 * to 1 that asks for a repaint on every step. The animation runs only while the widget is shown:
 * showEvent starts it and hideEvent stops it.
 */
#include "core/widgets/shimmer_block.h"

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "core/widgets/screen_ui.h"

namespace {

constexpr int kSweepMs = 1200;

} // namespace

ShimmerBlock::ShimmerBlock(int radius, QWidget* parent)
    : QWidget(parent), _sweep(new QVariantAnimation(this)), _radius(radius) {
    setObjectName(QStringLiteral("shimmerBlock"));
    _sweep->setStartValue(0.0);
    _sweep->setEndValue(1.0);
    _sweep->setDuration(kSweepMs);
    // -1 loops without end.
    _sweep->setLoopCount(-1);
    connect(_sweep, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ShimmerBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), _radius, _radius);
    const QColor base = ScreenColors::withAlpha(ScreenColors::neutral(), 0.12);
    painter.fillPath(shape, base);
    const double phase = _sweep->currentValue().toDouble();
    // The centre runs from -0.3 to 1.3. At phase 0 and 1 the whole band, 0.15 wide on each side,
    // lies outside the block; at phase 0.5 the centre is 0.5.
    const double centre = -0.3 + phase * 1.6; // the band enters at the left and leaves right
    QLinearGradient band(QPointF(0, 0), QPointF(width(), 0));
    const QColor light = ScreenColors::withAlpha(Qt::white, 0.35);
    const QColor clear = ScreenColors::withAlpha(Qt::white, 0.0);
    band.setColorAt(0, clear);
    // The stops are clamped to 0..1. Near either edge several stops fall on 0 or 1, which cuts the
    // band off at the block's edge.
    band.setColorAt(std::clamp(centre - 0.15, 0.0, 1.0), clear);
    band.setColorAt(std::clamp(centre, 0.0, 1.0), light);
    band.setColorAt(std::clamp(centre + 0.15, 0.0, 1.0), clear);
    band.setColorAt(1, clear);
    painter.fillPath(shape, band);
}

void ShimmerBlock::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // start() begins again from phase 0 on each show.
    _sweep->start();
}

void ShimmerBlock::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _sweep->stop();
}
