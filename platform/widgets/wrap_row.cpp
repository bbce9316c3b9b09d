/*
 * Places child widgets row by row in one pass, place(), which either only measures the height for
 * a width or also sets each widget's geometry. Items before _endFrom flow left to right. Items
 * from _endFrom on form an end group that is right-aligned on the current row when its whole width
 * fits after the items already placed. add() keeps new items in front of that group and
 * itemRemoved() keeps the index in step.
 */
#include "platform/widgets/wrap_row.h"

#include <algorithm>

namespace {

// The widget's preferred size, clamped to the row width; for a height-for-width widget the height
// is taken at that clamped width.
QSize itemSize(const QWidget* w, int width) {
    QSize size = w->sizeHint().expandedTo(w->minimumSize());
    size.setWidth(std::min(size.width(), width));
    if (w->hasHeightForWidth()) {
        size.setHeight(w->heightForWidth(size.width()));
    }
    return size;
}

} // namespace

WrapRow::WrapRow(int spacing, QWidget* parent) : PlacingWidget(spacing, parent) {}

void WrapRow::add(QWidget* widget) {
    // Once an end group exists, new plain items go just before it and push its start one place on.
    if (_endFrom >= 0) {
        insertItem(_endFrom++, widget);
    } else {
        insertItem(items().size(), widget);
    }
}

void WrapRow::addAtEnd(QWidget* widget) {
    // The first addAtEnd() starts the group at the current item count; later ones append behind
    // it.
    if (_endFrom < 0) {
        _endFrom = items().size();
    }
    insertItem(items().size(), widget);
}

void WrapRow::itemRemoved(qsizetype index) {
    // Removing an item in front of the group moves the group's start one place back; removing one
    // inside the group leaves the start unchanged.
    if (index < _endFrom) {
        --_endFrom;
    }
}

// The width of every visible item on one row with spacing between them, and the height this widget
// needs at that width.
QSize WrapRow::sizeHint() const {
    int width = 0;
    for (const QWidget* w : items()) {
        if (w->isVisibleTo(this)) {
            width +=
                (width > 0 ? spacing() : 0) + w->sizeHint().expandedTo(w->minimumSize()).width();
        }
    }
    return {width, heightForWidth(width)};
}

int WrapRow::place(int width, bool apply) const {
    width = std::max(width, 0);
    struct Placed {
        QWidget* widget;
        QRect box;
    };
    QList<Placed> row;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    const auto endRow = [&] {
        if (apply) {
            for (const Placed& p : row) {
                p.widget->setGeometry(p.box.translated(0, (rowHeight - p.box.height()) / 2));
            }
        }
        row.clear();
    };
    const auto put = [&](QWidget* w, QSize size, int at) {
        row.append({w, QRect(QPoint(at, y), size)});
        x = at + size.width() + spacing();
        rowHeight = std::max(rowHeight, size.height());
    };
    // With no end group, endFrom equals the item count, so no item is treated as the group.
    const qsizetype endFrom = _endFrom < 0 ? items().size() : _endFrom;
    // The end group stays on the row of the items before it when it fits there whole.
    int endWidth = 0;
    for (qsizetype i = endFrom; i < items().size(); ++i) {
        if (items().at(i)->isVisibleTo(this)) {
            endWidth += (endWidth > 0 ? spacing() : 0) + itemSize(items().at(i), width).width();
        }
    }
    for (qsizetype i = 0; i < items().size(); ++i) {
        QWidget* w = items().at(i);
        if (!w->isVisibleTo(this)) {
            continue;
        }
        const QSize size = itemSize(w, width);
        const bool endGroup = i == endFrom && endWidth > 0;
        // x already includes the spacing after the last placed item. With width 300, x 150 and
        // endWidth 100, the group starts at 200.
        if (endGroup && x + endWidth <= width) {
            int at = width - endWidth;
            for (qsizetype j = i; j < items().size(); ++j) {
                if (items().at(j)->isVisibleTo(this)) {
                    put(items().at(j), itemSize(items().at(j), width), at);
                    // put() has advanced x past the item just placed and its spacing, so the next
                    // group item follows it.
                    at = x;
                }
            }
            // Every later visible item was placed in the loop above.
            break;
        }
        // An end group that does not fit starts a fresh row, then its items flow from the left
        // like plain items, because endGroup is true only at i == endFrom.
        if (x > 0 && (endGroup || x + size.width() > width)) {
            endRow();
            x = 0;
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        put(w, size, x);
    }
    endRow();
    // The bottom of the last row, which is zero when no item is visible.
    return y + rowHeight;
}
