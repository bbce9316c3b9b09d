#include "platform/widgets/stack_column.h"

#include <algorithm>

#include <QChildEvent>
#include <QEvent>

namespace {

// The scroll area and the layouts around a list ask for a few widths (with and without a scroll
// bar, inside margins) on each pass.
constexpr qsizetype kRememberedWidths = 4;

int itemHeight(const QWidget* w, int width) {
    const int height = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    return std::clamp(height, w->minimumHeight(), w->maximumHeight());
}

} // namespace

StackColumn::StackColumn(int spacing, QWidget* parent) : QWidget(parent), _spacing(spacing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StackColumn::add(QWidget* widget) {
    widget->setParent(this);
    _items.append(widget);
    _itemsChanged();
}

void StackColumn::_itemsChanged() {
    _heights.clear();
    _sizeHint = QSize();
    _minimumSizeHint = QSize();
    updateGeometry();
}

bool StackColumn::event(QEvent* event) {
    // An item shown, hidden or changed in size asks its parent for a new layout.
    if (event->type() == QEvent::LayoutRequest) {
        _itemsChanged();
        _place(width(), true);
    } else if (event->type() == QEvent::ChildRemoved) {
        const QObject* child = static_cast<QChildEvent*>(event)->child();
        if (_items.removeIf([child](const QWidget* w) { return w == child; }) > 0) {
            _itemsChanged();
        }
    }
    return QWidget::event(event);
}

void StackColumn::resizeEvent(QResizeEvent*) {
    _place(width(), true);
}

int StackColumn::heightForWidth(int width) const {
    for (const Measured& m : _heights) {
        if (m.width == width) {
            return m.height;
        }
    }
    const int height = _place(width, false);
    _heights.prepend({width, height});
    if (_heights.size() > kRememberedWidths) {
        _heights.removeLast();
    }
    return height;
}

QSize StackColumn::sizeHint() const {
    if (!_sizeHint.isValid()) {
        const int width = _widest([](const QWidget* w) { return w->sizeHint(); });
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
    for (const QWidget* w : _items) {
        if (w->isVisibleTo(this)) {
            width = std::max(width, hint(w).expandedTo(w->minimumSize()).width());
        }
    }
    return width;
}

int StackColumn::_place(int width, bool apply) const {
    width = std::max(width, 0);
    int y = 0;
    bool first = true;
    for (QWidget* w : _items) {
        if (!w->isVisibleTo(this)) {
            continue;
        }
        y += first ? 0 : _spacing;
        first = false;
        const int height = itemHeight(w, width);
        if (apply) {
            w->setGeometry(0, y, width, height);
        }
        y += height;
    }
    return y;
}
