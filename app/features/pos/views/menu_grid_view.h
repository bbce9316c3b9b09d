#pragma once

#include <QFrame>

#include "features/pos/models/menu_item.h"

class ProviderContainer;
class MenuGridModel;
class OrderCartView;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class RecyclingGrid;

// The "POS" page: the searchable menu of the selected table as a grid of item cards filtered
// by category. A tap adds an item without choices to the cart and opens the customisation
// sheet for the others. From a window width of 850 the cart panel stands beside the grid;
// below, a "View Order" button opens it in a sheet.
class MenuGridView final : public QFrame {
    Q_OBJECT
public:
    explicit MenuGridView(ProviderContainer& container, QWidget* parent = nullptr);

    // The grid's items as filtered now, for tests and measurements.
    const MenuGridModel& model() const { return *_model; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QHBoxLayout* _buildSearchRow(QWidget* column);
    QScrollArea* _buildCategoryChips(QWidget* column);
    // The loading, error and empty states and the grid, one shown at a time.
    QStackedWidget* _buildItemStates(QWidget* column);
    RecyclingGrid* _buildGrid();
    // The cart beside the grid on a wide window.
    QFrame* _buildSideCart();
    // The floating button that opens the cart on a narrow window, with its count badge.
    void _buildViewOrderButton();
    void _listen();
    void _refreshAll();
    void _refreshCategories();
    void _showSelectedChip();
    void _refreshItems();
    void _applyWidth();
    void _placeViewOrderButton();
    void _handleAddClick(const MenuItem& item);
    void _showCart();
    void _refreshMenu();
    int _totalQuantity() const;

    ProviderContainer& _container;
    QString _searchQuery;
    MenuGridModel* _model = nullptr;
    int _shownQuantity = -1;
    bool _refreshing = false;

    QLineEdit* _search = nullptr;
    QToolButton* _refreshButton = nullptr;
    QScrollArea* _chipScroll = nullptr;
    QWidget* _chipRow = nullptr;
    QHBoxLayout* _chipLayout = nullptr;
    QButtonGroup* _chipGroup = nullptr;
    QStackedWidget* _itemStates = nullptr;
    QWidget* _loading = nullptr;
    QLabel* _error = nullptr;
    QScrollArea* _emptyScroll = nullptr;
    RecyclingGrid* _grid = nullptr;
    QFrame* _sideCart = nullptr;
    OrderCartView* _cartView = nullptr;
    QPushButton* _viewOrder = nullptr;
    QLabel* _viewOrderBadge = nullptr;
};
