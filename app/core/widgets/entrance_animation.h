#pragma once

class QWidget;

// The delay before the card at `index` of a list starts its entrance: a step per card, capped,
// so that a long list never leaves its last cards blank for long.
int staggeredEntranceDelayMs(int index);

// Fades `card` in after its staggered delay, unless the screens reduce their animations.
void playStaggeredEntrance(QWidget* card, int index);
