#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/theme/style_vocabulary.h"
#include "features/orders/controllers/transfer_order_controller.h"
#include "features/pos/models/restaurant_table.h"

class BusyButton;
class ProviderContainer;
class QLabel;
class QPushButton;
class QStackedWidget;
class TapFrame;
class QVBoxLayout;

// Moves an order to another table: the tables that can take it as a grid, a notice when the
// chosen one already has an active order (both are then merged), and the transfer.
class TransferOrderSheet final : public QWidget {
    Q_OBJECT
public:
    TransferOrderSheet(ProviderContainer& container, qint64 orderId, RestaurantTable currentTable,
                       QWidget* parent = nullptr);

    // Opens the sheet over `anchor`'s window: 70 % of the height, at most 420 wide on wide
    // windows.
    static TransferOrderSheet* open(QWidget* anchor, ProviderContainer& container, qint64 orderId,
                                    RestaurantTable currentTable);

    TransferOrderController* controller() const { return _controller; }

Q_SIGNALS:
    // The order now stands at the chosen table; the sheet is closing.
    void transferred();

private:
    // One candidate table of the grid and the parts its selection restyles.
    struct Cell {
        RestaurantTable table;
        TapFrame* frame;
        QLabel* number;
        QLabel* status;
        QLabel* total; // none without a running total
        std::optional<bool> styled{};
    };

    // Tones of table statuses: "Available" green, "Occupied" orange, "Reserved" blue, else the
    // secondary text colour.
    static Tone _statusTone(const QString& status);
    void _refresh();
    void _rebuildGrid();
    // Styles the cells whose selection changed.
    void _styleCells();
    void _handleTransfer();
    static QCoro::Task<> _finishTransfer(QPointer<TransferOrderSheet> sheet,
                                         QCoro::Task<TransferOrderController::Outcome> running);

    ProviderContainer& _container;
    TransferOrderController* _controller;
    QStackedWidget* _tableStates;
    QWidget* _loading;
    QLabel* _error;
    QLabel* _empty;
    QWidget* _grid;
    QWidget* _gridScroll;
    QList<Cell> _cells;
    QWidget* _mergeNotice;
    QLabel* _mergeText;
    QPushButton* _cancelButton;
    BusyButton* _transferButton;
};
