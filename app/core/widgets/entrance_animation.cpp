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

void playStaggeredEntrance(QWidget* card, int index) {
    if (PerformanceUtils::shouldReduceAnimations()) {
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(card);
    effect->setOpacity(0);
    card->setGraphicsEffect(effect);
    QPointer<QWidget> target(card);
    QTimer::singleShot(staggeredEntranceDelayMs(index), card, [target, effect] {
        auto* fade = new QPropertyAnimation(effect, "opacity", effect);
        fade->setDuration(kDurationMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(fade, &QPropertyAnimation::finished, target, [target] {
            if (target) {
                target->setGraphicsEffect(nullptr); // the card draws plainly again
            }
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
}
