#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QJsonObject>
#include <QList>

#include "features/admin/models/pricing_zone.h"
#include "features/manager/controllers/table_management.h"
#include "features/manager/views/catalogue_form_sheet.h"

class ProviderContainer;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class TileGridLayout;

// The "Table Mgmt" page: the dining tables as a grid of cards, narrowed by a search on the
// table number and by status chips. A tap (or the edit glyph) opens the table's sheet; a long
// press (or the delete glyph) deletes it after a confirmation. F5 reads the list again.
class TableManagementView final : public QFrame {
    Q_OBJECT
public:
    explicit TableManagementView(ProviderContainer& container, QWidget* parent = nullptr);

    QString searchText() const { return _search; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _refresh();
    void _refreshChips();
    void _applyColumns();
    QWidget* _buildTableCard(const QJsonObject& row, int index, QWidget* parent);
    QCoro::Task<> _showTableDialog(std::optional<QJsonObject> existing = std::nullopt);
    QCoro::Task<> _deleteTable(qint64 id, QString number);
    QCoro::Task<> _performDelete(qint64 id);

    ProviderContainer& _container;
    QString _search;
    bool _opening = false;
    QLineEdit* _searchField = nullptr;
    QButtonGroup* _chips = nullptr;
    QStackedWidget* _states = nullptr;
    QWidget* _skeleton = nullptr;
    TileGridLayout* _skeletonTiles = nullptr;
    QLabel* _error = nullptr;
    QScrollArea* _empty = nullptr;
    QScrollArea* _gridScroll = nullptr;
    QWidget* _grid = nullptr;
    TileGridLayout* _tiles = nullptr;
    QPushButton* _addButton = nullptr;
};

// The colour of a table status on this page: "Available" green, "Occupied" orange,
// "Reserved" blue (exact), any other grey.
QColor managedTableStatusColor(const QString& status);

// The table sheet: number, capacity, shape, status, pricing zone and display zone. Its confirm
// button saves while the sheet stays open; saved, the sheet closes; not saved, it says why.
class TableSheet final : public CatalogueFormSheet {
    Q_OBJECT
public:
    TableSheet(ProviderContainer& container, table_management::TableForm form,
               QList<PricingZone> zones, QWidget* page);

    const table_management::TableForm& form() const { return _form; }

private:
    QCoro::Task<FormSaveOutcome> submit() override;

    ProviderContainer& _container;
    table_management::TableForm _form;
};
