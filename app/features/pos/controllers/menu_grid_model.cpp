#include "features/pos/controllers/menu_grid_model.h"

void MenuGridModel::setItems(const QList<MenuItem>& items) {
    if (items.constData() == _items.constData() && sourceCount() == items.size()) {
        return;
    }
    _items = items;
    QList<Key> keys;
    keys.reserve(items.size());
    for (const MenuItem& item : items) {
        keys << Key{item.name.toLower(), std::nullopt};
    }
    setKeys(std::move(keys));
}

QList<MenuItem> MenuGridModel::shownItems() const {
    QList<MenuItem> shown;
    shown.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row) {
        shown << item(row);
    }
    return shown;
}
