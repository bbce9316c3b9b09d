#pragma once

#include <QHash>
#include <QList>

#include "features/pos/models/menu_item.h"

// A menu's items by id (of two items of one id, the later), which cart lines are priced from.
class MenuById {
public:
    MenuById() = default;
    explicit MenuById(QList<MenuItem> items);
    // The item of that id, or null; valid while this index lives.
    const MenuItem* find(qint64 id) const;
    const QList<MenuItem>& items() const { return _items; }

private:
    QList<MenuItem> _items;
    QHash<qint64, qsizetype> _rows;
};
