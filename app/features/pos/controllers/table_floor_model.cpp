/*
 * Keeps the floor's rows in grouped order along with the selected table's id. setTables regroups
 * through groupTablesByPricingZone and flattens the sections into rows. It resets the model when
 * the sectioning changed, and otherwise emits dataChanged for each row that differs. setSelectedId
 * refreshes the old and new selected rows, found by rowOfTable's linear scan.
 */
#include "features/pos/controllers/table_floor_model.h"

#include "core/utils/list_model_rows.h"

namespace {

// Whether both floors have the same sections holding the same tables in the same places.
bool sameShape(const QList<TableZoneGroup>& a, const QList<TableZoneGroup>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype g = 0; g < a.size(); ++g) {
        // The shape is the same when names, counts and table ids all match in order; the tables'
        // other fields are not compared here.
        if (a[g].name != b[g].name || a[g].tables.size() != b[g].tables.size()) {
            return false;
        }
        for (qsizetype t = 0; t < a[g].tables.size(); ++t) {
            if (a[g].tables[t].id != b[g].tables[t].id) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

void TableFloorModel::setTables(const QList<RestaurantTable>& tables) {
    QList<TableZoneGroup> groups = groupTablesByPricingZone(tables);
    QList<RestaurantTable> rows;
    for (const TableZoneGroup& group : groups) {
        rows.append(group.tables);
    }
    // Rows may have moved between sections or positions, so per-row updates cannot describe the
    // change.
    if (!sameShape(groups, _groups)) {
        beginResetModel();
        _groups = std::move(groups);
        _rows = std::move(rows);
        endResetModel();
        return;
    }
    // With the same shape, `before` and the new rows have equal length, so before[row] stays in
    // range; each row is compared whole.
    const QList<RestaurantTable> before = std::exchange(_rows, std::move(rows));
    _groups = std::move(groups);
    for (int row = 0; row < _rows.size(); ++row) {
        if (!(_rows[row] == before[row])) {
            _rowChanged(row);
        }
    }
}

void TableFloorModel::setSelectedId(std::optional<qint64> id) {
    if (id == _selectedId) {
        return;
    }
    // SelectedRole changes on both the old and the new row. An id not among the rows gives -1,
    // which _rowChanged ignores.
    const std::optional<qint64> before = std::exchange(_selectedId, id);
    if (before) {
        _rowChanged(rowOfTable(*before));
    }
    if (id) {
        _rowChanged(rowOfTable(*id));
    }
}

int TableFloorModel::rowOfTable(qint64 id) const {
    // Returns the first row whose id matches.
    for (int row = 0; row < _rows.size(); ++row) {
        if (_rows[row].id == id) {
            return row;
        }
    }
    return -1;
}

void TableFloorModel::_rowChanged(int row) {
    // Row -1 (no such table) emits nothing.
    if (row >= 0) {
        Q_EMIT dataChanged(index(row), index(row));
    }
}

int TableFloorModel::rowCount(const QModelIndex& parent) const {
    return listRowCount(_rows, parent);
}

QVariant TableFloorModel::data(const QModelIndex& index, int role) const {
    const RestaurantTable* found = listRowAt(_rows, index);
    if (!found) {
        return {};
    }
    const RestaurantTable& table = *found;
    switch (role) {
    case Qt::DisplayRole:
        return table.tableNumber;
    case TableRole:
        return QVariant::fromValue(table);
    case SelectedRole:
        // With no selection the optional compares unequal to every id, so every row reads false.
        return _selectedId == table.id;
    default:
        return {};
    }
}
