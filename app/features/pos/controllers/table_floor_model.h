#pragma once

#include <optional>

#include <QAbstractListModel>
#include <QList>

#include "features/pos/controllers/table_floor.h"
#include "features/pos/models/restaurant_table.h"

// The table floor as a list: the tables in the floor's order (by pricing zone, then number),
// one marked selected. A new list of the same tables in the same sections changes only the rows
// that differ, and a new selection only the two rows concerned, so the screen redraws those
// cards and keeps the rest; any other new list resets the model.
class TableFloorModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        TableRole = Qt::UserRole + 1, // the RestaurantTable
        SelectedRole,                 // bool
    };

    using QAbstractListModel::QAbstractListModel;

    void setTables(const QList<RestaurantTable>& tables);
    void setSelectedId(std::optional<qint64> id);
    std::optional<qint64> selectedId() const { return _selectedId; }

    // The floor's sections in order; their tables fill the rows one section after the other.
    const QList<TableZoneGroup>& groups() const { return _groups; }
    const RestaurantTable& table(int row) const { return _rows.at(row); }
    bool isSelected(int row) const { return _selectedId == _rows.at(row).id; }
    // The row of the table with `id`, or -1.
    int rowOfTable(qint64 id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void _rowChanged(int row);

    QList<TableZoneGroup> _groups;
    QList<RestaurantTable> _rows;
    std::optional<qint64> _selectedId;
};
