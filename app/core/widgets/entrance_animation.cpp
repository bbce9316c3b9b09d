#include "core/widgets/entrance_animation.h"

#include <algorithm>

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

#include "core/utils/performance_utils.h"

namespace {
constexpr int kStepMs = 50;
constexpr int kMaxDelayMs = 400;
constexpr int kDurationMs = 300;
} // namespace

int staggeredEntranceDelayMs(int index) {
    return std::clamp(index, 0, kMaxDelayMs / kStepMs) * kStepMs;
}

void fadeIn(QWidget* widget, int ms, int delayMs, QEasingCurve curve) {
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(ms);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(curve);
    QPointer<QWidget> target = widget;
    QPointer<QGraphicsOpacityEffect> ownEffect = effect;
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [target, ownEffect] {
        // Queued: the effect must not be deleted inside its own animation's signal.
        QMetaObject::invokeMethod(
            target.data(),
            [target, ownEffect] {
                if (target && ownEffect && target->graphicsEffect() == ownEffect) {
                    target->setGraphicsEffect(nullptr);
                }
            },
            Qt::QueuedConnection);
    });
    QTimer::singleShot(delayMs, animation,
                       [animation] { animation->start(QAbstractAnimation::DeleteWhenStopped); });
}

void playStaggeredEntrance(QWidget* card, int index) {
    if (PerformanceUtils::shouldReduceAnimations()) {
        return;
    }
    fadeIn(card, kDurationMs, staggeredEntranceDelayMs(index),
           QEasingCurve(QEasingCurve::OutCubic));
}
