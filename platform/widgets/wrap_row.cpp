#include "platform/widgets/wrap_row.h"

#include <algorithm>

WrapRow::WrapRow(int spacing, QWidget* parent) : QWidget(parent), _spacing(spacing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::add(QWidget* widget) {
    widget->setParent(this);
    _items.append(widget);
    updateGeometry();
}

void WrapRow::relayout() {
    updateGeometry();
    _place(width(), true);
}

int WrapRow::heightForWidth(int width) const {
    return _place(width, false);
}

QSize WrapRow::sizeHint() const {
    int width = 0;
    for (const QWidget* w : _items) {
        if (!w->isHidden()) {
            width +=
                (width > 0 ? _spacing : 0) + w->sizeHint().expandedTo(w->minimumSize()).width();
        }
    }
    return {width, heightForWidth(width)};
}

void WrapRow::resizeEvent(QResizeEvent*) {
    _place(width(), true);
}

int WrapRow::_place(int width, bool apply) const {
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (QWidget* w : _items) {
        if (w->isHidden()) {
            continue;
        }
        QSize size = w->sizeHint().expandedTo(w->minimumSize());
        size.setWidth(std::min(size.width(), std::max(width, 0)));
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + _spacing;
            rowHeight = 0;
        }
        if (apply) {
            w->setGeometry(x, y, size.width(), size.height());
        }
        x += size.width() + _spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight;
}
