#pragma once

#include <QList>

#include "core/utils/name_filter_model.h"
#include "features/pos/models/menu_item.h"

// The menu grid's items (those of the chosen category) narrowed by the search text, for the
// grid's cards. Setting the same (shared) list again changes nothing.
class MenuGridModel final : public NameFilterModel {
    Q_OBJECT
public:
    using NameFilterModel::NameFilterModel;

    void setItems(const QList<MenuItem>& items);
    // The shown item at `row`.
    const MenuItem& item(int row) const { return _items.at(sourceRow(row)); }
    QList<MenuItem> shownItems() const;

protected:
    Key keyOf(int sourceRow) const override;
    QString nameOf(int sourceRow) const override { return _items.at(sourceRow).name; }

private:
    QList<MenuItem> _items;
};
