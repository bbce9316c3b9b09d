/*
 * Feeds the grid's item list to the name filter and reads the filtered rows back in shown order.
 */
#include "features/pos/controllers/menu_grid_model.h"

#include <utility>

#include "platform/threads/off_thread_release.h"

void MenuGridModel::setItems(const QList<MenuItem>& items) {
    // A list sharing the same buffer at the same length is taken as unchanged, so no reset
    // happens.
    if (items.constData() == _items.constData() && sourceCount() == items.size()) {
        return;
    }
    beginResetModel();
    // The previous list is handed to releaseOffThread rather than freed here.
    releaseOffThread(std::exchange(_items, items));
    rowsReplaced(int(_items.size()));
    endResetModel();
}

QList<MenuItem> MenuGridModel::shownItems() const {
    QList<MenuItem> shown;
    shown.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row) {
        shown << item(row);
    }
    return shown;
}

NameFilterModel::Key MenuGridModel::keyOf(int sourceRow) const {
    return {_items.at(sourceRow).name.toLower(), std::nullopt};
}
