#pragma once

#include <QEasingCurve>

class QWidget;

// Fades `widget` in over `ms` after `delayMs`, once per widget: a veil of the colour behind it
// is lifted, so the widget paints as usual meanwhile (an opacity effect rendered it off-screen
// every frame). A widget out of sight when its turn comes simply appears. Runs whatever the
// animation setting: callers that honour it decide before.
void fadeIn(QWidget* widget, int ms, int delayMs = 0,
            QEasingCurve curve = QEasingCurve(QEasingCurve::Linear));

// The delay before the card at `index` of a list starts its entrance: a step per card, capped,
// so that a long list never leaves its last cards blank for long.
int staggeredEntranceDelayMs(int index);

// Fades `card` in after its staggered delay, unless the screens reduce their animations.
void playStaggeredEntrance(QWidget* card, int index);
