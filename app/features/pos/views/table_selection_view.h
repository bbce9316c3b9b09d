#pragma once

#include <optional>

#include <QFrame>
#include <QList>
#include <QPointer>

#include "features/pos/models/restaurant_table.h"

class BreakpointWatcher;
class ProviderContainer;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TableInspectorController;
class TileGridLayout;
struct TableActionItem;
enum class TableAction;
class TableCard;
class TableFloorModel;

// The floor of tables grouped by pricing zone. Outside picker mode on a window at least 850
// wide, a tap opens the table in the inspector panel; otherwise a tap serves the table at once
// (the table tap). A long press (or a right click) opens the table's actions in a sheet.
class TableSelectionView final : public QFrame {
    Q_OBJECT
public:
    TableSelectionView(ProviderContainer& container, bool picker, QWidget* parent = nullptr);

    bool picker() const { return _picker; }
    // Outside picker mode, at least 850 wide.
    bool inspectorMode() const;
    TableInspectorController* inspector() const { return _inspector; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buildLegend();
    void _refresh();
    std::optional<qint64> _selectedTableId() const;
    // Builds the sections and their cards anew for a new set of tables.
    void _buildFloor();
    TableCard* _buildTableCard(int row, QWidget* parent);
    // Draws the cards of rows first to last again after their table or selection changed.
    void _bindCards(int first, int last);
    // Keeps every card of the floor as wide as the widest needs, so that no total is cut.
    void _fitCardWidths();
    void _refreshInspector();
    QWidget* _buildInspectorSidebar(const RestaurantTable& table);
    QHBoxLayout* _inspectorHeader(const RestaurantTable& table, QWidget* panel);
    QWidget* _inspectorStats(const RestaurantTable& table, QWidget* panel);
    QPushButton* _inspectorActionButton(const TableActionItem& item, const RestaurantTable& table,
                                        QWidget* parent);
    void _addInspectorItems(const RestaurantTable& table, QVBoxLayout* layout, QWidget* panel);
    void _refreshTables();

    void _handleCardTap(const RestaurantTable& table);
    void _handleTableTap(const RestaurantTable& table);
    void _showTableActions(const RestaurantTable& table);
    void _runAction(TableAction action, const RestaurantTable& table);
    void _quickPay(const RestaurantTable& table);
    void _printBill(const RestaurantTable& table);
    void _transferOrder(const RestaurantTable& table);

    ProviderContainer& _container;
    const bool _picker;
    TableInspectorController* _inspector;
    BreakpointWatcher* _widths;
    bool _refreshing = false;

    QToolButton* _refreshButton = nullptr;
    QStackedWidget* _floorStates = nullptr;
    QWidget* _loading = nullptr;
    QLabel* _error = nullptr;
    QScrollArea* _emptyScroll = nullptr;
    QScrollArea* _floorScroll = nullptr;
    QWidget* _floor = nullptr;
    QVBoxLayout* _floorLayout = nullptr;
    TableFloorModel* _floorModel = nullptr;
    QList<TableCard*> _cards; // by row of the model
    // One a zone.
    QList<TileGridLayout*> _cardGrids;
    QFrame* _inspectorHolder = nullptr;
    QPointer<QWidget> _inspectorPanel;
};
