#pragma once

#include "core/utils/name_filter_model.h"
#include "features/pos/models/menu_item.h"

// The menu grid's items (those of the chosen category) narrowed by the search text, for the
// grid's cards.
class MenuGridModel final : public NameFilterListModel<MenuItem> {
    Q_OBJECT
public:
    using NameFilterListModel::NameFilterListModel;

protected:
    Key keyOf(int sourceRow) const override { return {rowAt(sourceRow).name.toLower(), {}}; }
    QString nameOf(int sourceRow) const override { return rowAt(sourceRow).name; }
};
