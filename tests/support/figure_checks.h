#pragma once

#include "core/widgets/figure_label.h"

// Whether `figure` draws its whole text at its current width.
inline bool shownWhole(const FigureLabel* figure) {
    return figure->shownText() == figure->text();
}
