#include "core/widgets/entrance_animation.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

#include "core/theme/app_theme.h"
#include "core/utils/performance_utils.h"

namespace {
constexpr int kStepMs = 50;
constexpr int kMaxDelayMs = 400;
constexpr int kDurationMs = 300;

// The colour behind `widget`: that of the nearest ancestor that paints its own background, else
// the page's.
QColor backdropOf(const QWidget* widget) {
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->testAttribute(Qt::WA_StyledBackground)) {
            return w->palette().color(w->backgroundRole());
        }
    }
    return AppTheme::backgroundColor();
}

// A veil of the backdrop's colour laid over a widget and lifted: the widget underneath paints as
// it always does, so no frame renders it off-screen as an opacity effect would.
class EntranceVeil final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal cover READ cover WRITE setCover)

public:
    explicit EntranceVeil(QWidget* target)
        : QWidget(target), _target(target), _colour(backdropOf(target)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(target->rect());
        target->installEventFilter(this);
        raise();
        show();
    }

    qreal cover() const { return _cover; }
    void setCover(qreal cover) {
        _cover = cover;
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _target && event->type() == QEvent::Resize) {
            setGeometry(_target->rect());
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QColor colour = _colour;
        colour.setAlphaF(float(std::clamp(_cover, 0.0, 1.0)));
        QPainter(this).fillRect(rect(), colour);
    }

private:
    QWidget* _target;
    QColor _colour;
    qreal _cover = 1;
};

} // namespace

int staggeredEntranceDelayMs(int index) {
    return std::clamp(index, 0, kMaxDelayMs / kStepMs) * kStepMs;
}

void fadeIn(QWidget* widget, int ms, int delayMs, QEasingCurve curve) {
    if (widget->property("entranceShown").toBool()) {
        return; // once
    }
    widget->setProperty("entranceShown", true);
    auto* veil = new EntranceVeil(widget);
    QPointer<EntranceVeil> guard = veil;
    QTimer::singleShot(delayMs, veil, [guard, ms, curve] {
        QWidget* target = guard->parentWidget();
        // Only what is on screen enters; a widget out of sight simply appears.
        if (!target->isVisible() || target->visibleRegion().isEmpty()) {
            guard->deleteLater();
            return;
        }
        auto* animation = new QPropertyAnimation(guard, "cover", guard);
        animation->setDuration(ms);
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        animation->setEasingCurve(curve);
        QObject::connect(animation, &QPropertyAnimation::finished, guard,
                         [guard] { guard->deleteLater(); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void playStaggeredEntrance(QWidget* card, int index) {
    if (PerformanceUtils::shouldReduceAnimations()) {
        return;
    }
    fadeIn(card, kDurationMs, staggeredEntranceDelayMs(index),
           QEasingCurve(QEasingCurve::OutCubic));
}

#include "entrance_animation.moc"
