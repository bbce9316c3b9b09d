#pragma once

#include <QEasingCurve>

class QWidget;

// Fades `widget` in from transparent over `ms` after `delayMs`; the effect goes once it is
// opaque, so that the widget (a chart, say) repaints plainly again. Runs whatever the
// animation setting: callers that honour it decide before.
void fadeIn(QWidget* widget, int ms, int delayMs = 0,
            QEasingCurve curve = QEasingCurve(QEasingCurve::Linear));

// The delay before the card at `index` of a list starts its entrance: a step per card, capped,
// so that a long list never leaves its last cards blank for long.
int staggeredEntranceDelayMs(int index);

// Fades `card` in after its staggered delay, unless the screens reduce their animations.
void playStaggeredEntrance(QWidget* card, int index);
