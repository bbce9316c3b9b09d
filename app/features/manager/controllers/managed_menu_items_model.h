#pragma once

#include <QJsonObject>

#include "core/utils/name_filter_model.h"

// The rows of the "Menu Mgmt" page narrowed by the search text and the category chips, for the
// page's cards. A row's category is its "category_id" when that is a number.
class ManagedMenuItemsModel final : public NameFilterListModel<QJsonObject> {
    Q_OBJECT
public:
    using NameFilterListModel::NameFilterListModel;

protected:
    Key keyOf(int sourceRow) const override;
    QString nameOf(int sourceRow) const override;
};
