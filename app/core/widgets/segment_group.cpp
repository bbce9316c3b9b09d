/*
 * Wraps an exclusive QButtonGroup. The screen sets which id is checked through setCurrent, and a
 * user's click comes back as chosen(id) through idClicked. setChecked does not raise idClicked, so
 * setting the state from the screen emits nothing.
 */
#include "core/widgets/segment_group.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include "core/theme/app_icons.h"

SegmentGroup::SegmentGroup(QObject* parent) : QObject(parent), _group(new QButtonGroup(this)) {
    _group->setExclusive(true);
    connect(_group, &QButtonGroup::idClicked, this, &SegmentGroup::chosen);
}

void SegmentGroup::add(QAbstractButton* button, int id) {
    // Ids must be 0 or more, because checkedId reports -1 for no checked button.
    Q_ASSERT(id >= 0);
    button->setCheckable(true);
    _group->addButton(button, id);
}

void SegmentGroup::clear() {
    // Removes the buttons from the group only. They are not deleted and keep their checked state.
    for (QAbstractButton* b : _group->buttons()) {
        _group->removeButton(b);
    }
}

void SegmentGroup::setCurrent(int id) {
    if (QAbstractButton* b = _group->button(id)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group keeps its checked button; unchecking it needs the rule lifted.
    if (QAbstractButton* checked = _group->checkedButton()) {
        _group->setExclusive(false);
        checked->setChecked(false);
        _group->setExclusive(true);
    }
}

int SegmentGroup::current() const {
    return _group->checkedId();
}

QAbstractButton* SegmentGroup::button(int id) const {
    return _group->button(id);
}

// Pixmaps at 1x and 2x, On for checked and Off for unchecked, so a checkable button changes colour
// with its state.
QIcon checkableIcon(const QString& iconName, const QColor& checked, const QColor& unchecked,
                    int size) {
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(AppIcons::pixmap(iconName, checked, size, ratio), QIcon::Normal, QIcon::On);
        icon.addPixmap(AppIcons::pixmap(iconName, unchecked, size, ratio), QIcon::Normal,
                       QIcon::Off);
    }
    return icon;
}
