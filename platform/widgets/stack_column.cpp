/*
 * Stacks visible child widgets top to bottom at the column's full width, each at its height for
 * that width. place() walks the items once, adding heights and spacing, and sets geometries only
 * when apply is true. Both size hints are cached in mutable members, and itemsChanged clears them.
 */
#include "platform/widgets/stack_column.h"

#include <algorithm>

namespace {

int itemHeight(const QWidget* w, int width) {
    const int height = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    // The asked height is clamped to the widget's own minimum and maximum heights.
    return std::clamp(height, w->minimumHeight(), w->maximumHeight());
}

} // namespace

StackColumn::StackColumn(int spacing, QWidget* parent) : PlacingWidget(spacing, parent) {}

void StackColumn::add(QWidget* widget) {
    insertItem(items().size(), widget);
}

void StackColumn::itemsChanged() {
    _sizeHint = QSize();
    _minimumSizeHint = QSize();
}

QSize StackColumn::sizeHint() const {
    if (!_sizeHint.isValid()) {
        const int width = _widest([](const QWidget* w) { return w->sizeHint(); });
        // The preferred height is measured at the widest preferred width.
        _sizeHint = QSize(width, heightForWidth(width));
    }
    return _sizeHint;
}

QSize StackColumn::minimumSizeHint() const {
    if (!_minimumSizeHint.isValid()) {
        // The height follows the width.
        _minimumSizeHint = QSize(_widest([](const QWidget* w) { return w->minimumSizeHint(); }), 0);
    }
    return _minimumSizeHint;
}

int StackColumn::_widest(QSize (*hint)(const QWidget*)) const {
    int width = 0;
    for (const QWidget* w : items()) {
        if (w->isVisibleTo(this)) {
            // expandedTo lets an explicit minimum width win over a smaller hint; hidden items take
            // no width.
            width = std::max(width, hint(w).expandedTo(w->minimumSize()).width());
        }
    }
    return width;
}

int StackColumn::place(int width, bool apply) const {
    // A negative width is treated as 0.
    width = std::max(width, 0);
    int y = 0;
    bool first = true;
    for (QWidget* w : items()) {
        if (!w->isVisibleTo(this)) {
            continue;
        }
        // Spacing goes only between visible items: heights of 20, 30 and 40 with spacing 8 give 20
        // + 8 + 30 + 8 + 40 = 106.
        y += first ? 0 : spacing();
        first = false;
        const int height = itemHeight(w, width);
        if (apply) {
            w->setGeometry(0, y, width, height);
        }
        y += height;
    }
    return y;
}
