/*
 * Drives the table-transfer sheet: it filters the tables an order may move to, tracks the picked
 * one and sends the transfer through the order service. The sheet lists targets with candidates
 * and picks one with select, which emits changed so the sheet can redraw the button text and merge
 * notice; both follow from whether the pick is occupied. _handleTransfer marks the controller
 * busy, awaits the service, clears busy and turns the answer into an outcome, invalidating the
 * tables provider on success.
 */
#include "features/orders/controllers/transfer_order_controller.h"

#include <QDebug>
#include <QJsonObject>

#include "core/local_db/local_failure_text.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/order_service.h"
#include "platform/providers/provider_container.h"

TransferOrderController::TransferOrderController(ProviderContainer& container, qint64 orderId,
                                                 RestaurantTable currentTable, QObject* parent)
    : QObject(parent)
    , _container(&container)
    , _orderId(orderId)
    , _currentTable(std::move(currentTable)) {}

// Static, so any table list can be filtered; only the order's own table (matched by id) and
// reserved tables are dropped, so occupied tables stay in and picking one of them merges.
QList<RestaurantTable> TransferOrderController::candidates(const QList<RestaurantTable>& tables,
                                                           const RestaurantTable& currentTable) {
    QList<RestaurantTable> result;
    for (const RestaurantTable& table : tables) {
        if (table.id != currentTable.id && !table.isReserved()) {
            result << table;
        }
    }
    return result;
}

bool TransferOrderController::mergesOrders() const {
    // With no pick this is false, so the button reads "Transfer Order" and the notice is empty.
    return _selectedTable && _selectedTable->isOccupied();
}

QString TransferOrderController::mainButtonText() const {
    return mergesOrders() ? QStringLiteral("Transfer & Merge") : QStringLiteral("Transfer Order");
}

QString TransferOrderController::mergeNotice() const {
    if (!mergesOrders()) {
        return QString();
    }
    // Built from the picked table's number, e.g. "Table 5 has an active order. Both orders will be
    // combined. …".
    return QStringLiteral("Table ") + _selectedTable->tableNumber +
           QStringLiteral(" has an active order. Both orders will be combined. You can split "
                          "the bill afterwards.");
}

void TransferOrderController::select(const RestaurantTable& table) {
    // Replaces any earlier pick without checking it against candidates, so the sheet must offer
    // only candidate tables.
    _selectedTable = table;
    Q_EMIT changed();
}

QCoro::Task<TransferOrderController::Outcome> TransferOrderController::_handleTransfer() {
    // No message comes back when nothing is picked, a transfer is already running, or the
    // container is gone or disposed; the busy check keeps a double tap from sending twice.
    if (!_selectedTable || _isProcessing || !_container || _container->isDisposed()) {
        co_return Outcome{};
    }
    // The message names the table that was sent, whatever is picked meanwhile.
    const RestaurantTable target = *_selectedTable;
    // Watches this controller across the await, since the sheet may destroy it before the service
    // answers.
    QPointer<TransferOrderController> self(this);
    const std::shared_ptr<OrderService> service = _container->read(orderServiceProvider);
    // Busy is set and announced before the send, so canTransfer turns false for the whole wait.
    _isProcessing = true;
    Q_EMIT changed();
    QJsonObject answer;
    std::optional<QString> thrown;
    // An exception becomes failure text here instead of escaping the coroutine.
    try {
        auto sending = service->transferOrder(_orderId, target.id, target.tableNumber);
        answer = co_await std::move(sending);
    } catch (const std::exception& e) {
        thrown = QStringLiteral("Transfer failed: ") + loggedFailureText("Transfer Order", e);
    }
    // Once the controller is destroyed no member may be touched, so the outcome carries no
    // message.
    if (!self) {
        co_return Outcome{};
    }
    _isProcessing = false;
    Q_EMIT changed();
    // Success needs no exception and a true "success" in the answer; a missing key reads as false.
    if (!thrown && answer.value(QStringLiteral("success")).toBool()) {
        const QString text =
            target.isOccupied()
                ? QStringLiteral("Order merged with Table ") + target.tableNumber
                : QStringLiteral("Order transferred to Table ") + target.tableNumber;
        // Checked again because the container may have been disposed during the await.
        if (_container && !_container->isDisposed()) {
            _container->invalidate(tablesProvider);
        }
        co_return Outcome{true, ScreenMessage{text, MessageTone::success}};
    }
    // Thrown text comes before the answer's "message"; when both are empty the generic text is
    // used.
    QString message = thrown.value_or(answer.value(QStringLiteral("message")).toString());
    if (message.isEmpty()) {
        message = QStringLiteral("Transfer failed");
    }
    co_return Outcome{false, ScreenMessage{message, MessageTone::error}};
}
