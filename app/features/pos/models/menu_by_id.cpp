/*
 * Indexes an owned list of menu items by id to their list rows, so find hands back a pointer into
 * that list, or null for an unknown id.
 */
#include "features/pos/models/menu_by_id.h"

MenuById::MenuById(QList<MenuItem> items) : _items(std::move(items)) {
    _rows.reserve(_items.size());
    for (qsizetype row = 0; row < _items.size(); ++row) {
        _rows.insert(_items.at(row).id, row); // a later item with the same id wins
    }
}

const MenuItem* MenuById::find(qint64 id) const {
    const auto row = _rows.constFind(id);
    return row == _rows.constEnd() ? nullptr : &_items.at(*row);
}
