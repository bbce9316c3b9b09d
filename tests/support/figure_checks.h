#pragma once

#include <QFontMetrics>

#include "core/widgets/figure_label.h"

// Whether `figure` shows its whole text at the size it is drawn for its current width.
inline bool shownWhole(const FigureLabel* figure) {
    QFont shown = figure->font();
    shown.setPixelSize(figure->shownPixelSize());
    return QFontMetrics(shown).horizontalAdvance(figure->text()) <= figure->contentsRect().width();
}
