#pragma once

#include <optional>

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>

#include "features/orders/models/order_data.h"

class OrdersListModel;
class QLabel;
class ProviderContainer;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class RecyclingGrid;
class SegmentGroup;

// The "Orders" page: the order history with search, a date range and status and payment
// filters, loaded page by page. From 850 pixels wide the list sits beside the order detail;
// narrower, each order is a card and a tap opens the detail sheet. Takes over the order that
// the table screen's Quick Pay hands over and opens its payment sheet.
class OrderHistoryView final : public QFrame {
    Q_OBJECT
public:
    explicit OrderHistoryView(ProviderContainer& container, QWidget* parent = nullptr);

    std::optional<qint64> selectedOrderId() const { return _selectedOrderId; }
    bool isNarrow() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buildFilterHeader();
    QWidget* _buildChips();
    void _refresh();
    void _layoutColumns();
    void _rebuildList();
    // The entry (a tile, or a card when narrow) of `row` in the list's card `holder`.
    void _bindEntry(QWidget* holder, int row);
    int _entryHeight(int row, int width);
    // The entry of `row`, built once for the list.
    QWidget* _entry(int row);
    void _playEntrance();
    void _rebuildDetail();
    QWidget* _buildOrderListTile(const OrderData& order, QWidget* parent);
    QWidget* _buildOrderCard(const OrderData& order, QWidget* parent);
    QWidget* _buildTableBadge(const OrderData& order, QWidget* parent);
    QWidget* _buildStatusActions(const OrderData& order, QWidget* parent);
    QWidget* _buildTableCircle(const OrderData& order, int diameter, QWidget* parent);
    void _onScroll();
    void _showDateRangePicker();
    void _selectOrder(qint64 orderId);
    void _handleStatusChange(const OrderData& order, const QString& newStatus);
    void _showOrderDetails(qint64 orderId);
    void _showPaymentSheet(const OrderData& order);
    void _showTransferSheet(const OrderData& order);
    void _takeQuickPay(const std::optional<OrderData>& order);
    void _refreshHistory();

    ProviderContainer& _container;
    std::optional<qint64> _selectedOrderId;
    bool _narrowShown = false;
    // The list is built once the page is shown, at the width it is shown at, not first for the
    // width it has before it is placed.
    bool _listSized = false;
    OrdersListModel* _orders = nullptr;

    QWidget* _leftColumn = nullptr;
    QFrame* _separator = nullptr;
    QWidget* _detailHolder = nullptr;
    QPointer<QWidget> _detail;
    QLineEdit* _searchField = nullptr;
    QString _listedSearch; // the history's search, as the field last showed it
    QPushButton* _dateButton = nullptr;
    QToolButton* _refreshButton = nullptr;
    SegmentGroup* _statusChips = nullptr;  // "All" and each status
    SegmentGroup* _paymentChips = nullptr; // "All", "Paid" and "Unpaid"
    QStackedWidget* _listStates = nullptr;
    QWidget* _loading = nullptr;
    QScrollArea* _emptyScroll = nullptr;   // no orders at all
    QScrollArea* _noMatchScroll = nullptr; // none that the search or filters let through
    QLabel* _error = nullptr;              // why the last refresh failed
    RecyclingGrid* _list = nullptr;
    QWidget* _loadingMore = nullptr;
    // By the row's revision: the entries built, each measured before a card shows it.
    struct EntryHeight {
        int width = 0;
        bool selected = false;
        int height = 0;
    };
    QHash<quint64, EntryHeight> _entryHeights;
    QHash<quint64, QWidget*> _entries;
};
