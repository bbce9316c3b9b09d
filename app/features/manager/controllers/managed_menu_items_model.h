#pragma once

#include <QJsonObject>
#include <QList>

#include "core/utils/name_filter_model.h"

// The rows of the "Menu Mgmt" page narrowed by the search text and the category chips, for the
// page's cards. A row's category is its "category_id" when that is a number. Setting the same
// (shared) list again changes nothing.
class ManagedMenuItemsModel final : public NameFilterModel {
    Q_OBJECT
public:
    using NameFilterModel::NameFilterModel;

    void setRows(const QList<QJsonObject>& rows);
    // The shown row at `row`.
    const QJsonObject& row(int row) const { return _rows.at(sourceRow(row)); }
    QList<QJsonObject> shownRows() const;

protected:
    Key keyOf(int sourceRow) const override;
    QString nameOf(int sourceRow) const override;

private:
    QList<QJsonObject> _rows;
};
