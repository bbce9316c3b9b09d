#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class BusyButton;
class CartLinesModel;
class CartLinesView;
class ElidedLabel;
class ProviderContainer;
class QLabel;
class QPushButton;
class QToolButton;
class Pill;
class SegmentGroup;

// The panel of the current order: order type, table, cart lines with steppers, the priced
// summary and the button that places the cart or updates the edited order. Shown beside the
// menu grid (embedded) or on its own in a bottom sheet, which it closes after a successful
// request. Everything it shows lives in providers, so it survives the panel.
class OrderCartView final : public QFrame {
    Q_OBJECT
public:
    OrderCartView(ProviderContainer& container, bool embedded, QWidget* parent = nullptr);

    bool embedded() const { return _embedded; }

private:
    QWidget* _buildPendingBanner();
    QWidget* _buildEditingBanner();
    QWidget* _buildOrderTypeToggle();
    QWidget* _buildHeader();
    QWidget* _buildFooter();

    void _refresh();
    void _showOrderType();
    void _refreshLines();
    // The lines' marks: the greyed "-" of units being stored, and whether the edit can be
    // dropped.
    void _refreshStoring();
    void _refreshFooter();
    void _handleOrderAction();
    void _showSelectTableSheet();

    ProviderContainer& _container;
    const bool _embedded;

    // What the styled parts show now.
    enum class TableRowTone { none, takeaway, missing, table };
    TableRowTone _tableRowTone = TableRowTone::none;
    std::optional<bool> _shownZoneIncrease;
    bool _shownEditingIcon = false;

    QWidget* _pendingBanner = nullptr;
    QLabel* _pendingText = nullptr;
    QWidget* _editingBanner = nullptr;
    QLabel* _editingTitle = nullptr;
    QToolButton* _cancelEditing = nullptr;
    SegmentGroup* _orderTypes = nullptr;
    QPushButton* _dineIn = nullptr;
    QPushButton* _takeaway = nullptr;
    QLabel* _tableLabel = nullptr;
    QPushButton* _tableLink = nullptr;
    Pill* _zonePill = nullptr;
    QLabel* _lineCount = nullptr;
    CartLinesModel* _linesModel = nullptr;
    CartLinesView* _lines = nullptr;
    QWidget* _emptyCart = nullptr;

    QLabel* _subtotal = nullptr;
    QWidget* _discountRow = nullptr;
    QLabel* _discount = nullptr;
    QWidget* _taxRow = nullptr;
    QLabel* _tax = nullptr;
    ElidedLabel* _taxNotice = nullptr;
    QWidget* _zoneRow = nullptr;
    QLabel* _zoneLabel = nullptr;
    QLabel* _zoneValue = nullptr;
    QWidget* _calculatingRow = nullptr;
    QLabel* _total = nullptr;
    BusyButton* _actionButton = nullptr;
};

// The "Select Table" sheet: the table screen in picker mode, 70 % of the window's height,
// at most 540 wide from a width of 850.
QWidget* showSelectTableSheet(QWidget* context, ProviderContainer& container);
