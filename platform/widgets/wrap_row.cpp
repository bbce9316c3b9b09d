#include "platform/widgets/wrap_row.h"

#include <algorithm>

#include <QEvent>

namespace {

QSize itemSize(const QWidget* w, int width) {
    QSize size = w->sizeHint().expandedTo(w->minimumSize());
    size.setWidth(std::min(size.width(), width));
    if (w->hasHeightForWidth()) {
        size.setHeight(w->heightForWidth(size.width()));
    }
    return size;
}

} // namespace

WrapRow::WrapRow(int spacing, QWidget* parent) : QWidget(parent), _spacing(spacing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::add(QWidget* widget) {
    widget->setParent(this);
    if (_endFrom >= 0) {
        _items.insert(_endFrom++, widget);
    } else {
        _items.append(widget);
    }
    _itemsChanged();
}

void WrapRow::addAtEnd(QWidget* widget) {
    widget->setParent(this);
    if (_endFrom < 0) {
        _endFrom = _items.size();
    }
    _items.append(widget);
    _itemsChanged();
}

void WrapRow::relayout() {
    _itemsChanged();
    _place(width(), true);
}

void WrapRow::_itemsChanged() {
    _measuredWidth = -1;
    updateGeometry();
}

bool WrapRow::event(QEvent* event) {
    // An item shown, hidden or resized asks its parent for a new layout.
    if (event->type() == QEvent::LayoutRequest) {
        relayout();
    }
    return QWidget::event(event);
}

int WrapRow::heightForWidth(int width) const {
    if (width != _measuredWidth) {
        _measuredHeight = _place(width, false);
        _measuredWidth = width;
    }
    return _measuredHeight;
}

QSize WrapRow::sizeHint() const {
    int width = 0;
    for (const QWidget* w : _items) {
        if (w->isVisibleTo(this)) {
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
        x = at + size.width() + _spacing;
        rowHeight = std::max(rowHeight, size.height());
    };
    const qsizetype endFrom = _endFrom < 0 ? _items.size() : _endFrom;
    // The end group stays on the row of the items before it when it fits there whole.
    int endWidth = 0;
    for (qsizetype i = endFrom; i < _items.size(); ++i) {
        if (_items.at(i)->isVisibleTo(this)) {
            endWidth += (endWidth > 0 ? _spacing : 0) + itemSize(_items.at(i), width).width();
        }
    }
    for (qsizetype i = 0; i < _items.size(); ++i) {
        QWidget* w = _items.at(i);
        if (!w->isVisibleTo(this)) {
            continue;
        }
        const QSize size = itemSize(w, width);
        const bool endGroup = i == endFrom && endWidth > 0;
        if (endGroup && x + endWidth <= width) {
            int at = width - endWidth;
            for (qsizetype j = i; j < _items.size(); ++j) {
                if (_items.at(j)->isVisibleTo(this)) {
                    put(_items.at(j), itemSize(_items.at(j), width), at);
                    at = x;
                }
            }
            break;
        }
        if (x > 0 && (endGroup || x + size.width() > width)) {
            endRow();
            x = 0;
            y += rowHeight + _spacing;
            rowHeight = 0;
        }
        put(w, size, x);
    }
    endRow();
    return y + rowHeight;
}
