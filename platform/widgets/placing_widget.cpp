#include "platform/widgets/placing_widget.h"

#include <algorithm>

#include <QChildEvent>
#include <QEvent>

namespace {

// The scroll area and the layouts around a list ask for a few widths (with and without a scroll
// bar, inside margins) on each pass.
constexpr qsizetype kRememberedWidths = 4;

} // namespace

PlacingWidget::PlacingWidget(int spacing, QWidget* parent) : QWidget(parent), _spacing(spacing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PlacingWidget::insertItem(qsizetype index, QWidget* widget) {
    widget->setParent(this);
    _items.insert(index, widget);
    _changed();
}

void PlacingWidget::relayout() {
    _changed();
    place(width(), true);
}

void PlacingWidget::_changed() {
    _heights.clear();
    itemsChanged();
    updateGeometry();
}

bool PlacingWidget::event(QEvent* event) {
    // An item shown, hidden or changed in size asks its parent for a new layout.
    if (event->type() == QEvent::LayoutRequest) {
        relayout();
    } else if (event->type() == QEvent::ChildRemoved) {
        // The child may be half destroyed: compared as an object only.
        const QObject* child = static_cast<QChildEvent*>(event)->child();
        const auto found = std::find_if(_items.cbegin(), _items.cend(),
                                        [child](const QWidget* w) { return w == child; });
        if (found != _items.cend()) {
            const qsizetype index = found - _items.cbegin();
            _items.removeAt(index);
            itemRemoved(index);
            _changed();
        }
    }
    return QWidget::event(event);
}

void PlacingWidget::resizeEvent(QResizeEvent*) {
    place(width(), true);
}

int PlacingWidget::heightForWidth(int width) const {
    for (const Measured& m : _heights) {
        if (m.width == width) {
            return m.height;
        }
    }
    const int height = place(width, false);
    _heights.prepend({width, height});
    if (_heights.size() > kRememberedWidths) {
        _heights.removeLast();
    }
    return height;
}
