/*
 * Drives a table screen's inspector panel and the Quick Pay, Print Bill and Transfer actions on a
 * table's active order. Order lookups go through the container's shared TableTapController, cached
 * orders first. Results reach the panel only through _setState, which emits stateChanged. Each
 * inspection, close or reload takes a new _inspection number, and an awaited answer is applied
 * only while its number is still the latest and the controller still exists. _running holds the
 * actions in flight, so a second call of the same action returns at once; runningChanged tells
 * views to read actionsFor's enabled flags again.
 */
#include "features/pos/controllers/table_inspector_controller.h"

#include <utility>

#include <QDebug>

#include "core/printer/printer_service.h"
#include "core/routing/shell_navigation.h"
#include "core/utils/detached_task.h"
#include "features/admin/providers/branch_provider.h"
#include "features/pos/controllers/cart_place.h"
#include "features/pos/controllers/table_tap_controller.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "features/pos/providers/order_service.h"
#include "platform/threads/off_thread_release.h"

TableInspectorController::TableInspectorController(ProviderContainer& container, QObject* parent)
    : QObject(parent), _container(&container) {
    // Every sync tick of the offline order queue reloads the inspected table's order; the listener
    // is bound to this object.
    container.listen(offlineOrderSyncTickProvider, this, [this](int) { _onOrdersWritten(); });
}

void TableInspectorController::_onOrdersWritten() {
    // A blank table number is skipped, since fetchActiveOrder would answer nothing for it anyway.
    if (_state.table && !_state.table->tableNumber.trimmed().isEmpty()) {
        runDetached(_reloadOrder(), "Reload Inspected Table");
    }
}

QCoro::Task<> TableInspectorController::_reloadOrder() {
    // Taking a new number makes any inspectTable answer still awaited drop when it arrives.
    const int inspection = ++_inspection;
    // The table is copied because _state can change while the fetch is awaited.
    const RestaurantTable table = *_state.table;
    QPointer<TableInspectorController> self(this);
    const std::shared_ptr<TableTapController> tap = _tap();
    // The lines shown stay until the stored order arrives; the order history may still hold
    // the order as it was, so the order is fetched, not taken from there.
    TableInspectorState next{table, std::nullopt, false, std::nullopt};
    try {
        next.order = co_await tap->fetchActiveOrder(table);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Inspect Table Error:" << e.what();
        next.message = loadFailedMessage;
    }
    // Dropped when the controller is gone or a later inspection, close or reload has started.
    if (!self || inspection != _inspection) {
        co_return;
    }
    _setState(std::move(next));
}

std::shared_ptr<TableTapController> TableInspectorController::_tap() const {
    return _container->read(tableTapControllerProvider);
}

void TableInspectorController::_setState(TableInspectorState state) {
    // The state dropped, an equal one just read or the one shown before, is freed away from the
    // window: a large order read whole takes a tenth of a second and more to free.
    if (state == _state) {
        releaseOffThread(std::move(state));
        return;
    }
    // The new state is installed before the signal, so listeners read it; the old one goes to
    // releaseOffThread.
    releaseOffThread(std::exchange(_state, std::move(state)));
    Q_EMIT stateChanged();
}

void TableInspectorController::_setRunning(TableAction action, bool running) {
    if (running) {
        _running.insert(action);
    } else {
        _running.erase(action);
    }
    // Emitted even when the set did not change, for example when erasing an action that was not
    // running.
    Q_EMIT runningChanged();
}

QCoro::Task<> TableInspectorController::inspectTable(RestaurantTable table) {
    const int inspection = ++_inspection;
    // Only the exact status "Occupied" counts; any other value is treated as a free table and
    // nothing is fetched.
    const bool occupied = table.status == u"Occupied";
    // The table shows at once; loading is true only for an occupied table. For a free table the
    // state is {table, none, false, none} and the method ends.
    _setState(TableInspectorState{table, std::nullopt, occupied, std::nullopt});
    if (!occupied) {
        co_return;
    }
    const std::shared_ptr<TableTapController> tap = _tap();
    // A cached order (the edited order or one in the order history) is shown without waiting and
    // without a loading step.
    if (std::optional<OrderData> cached = tap->cachedActiveOrder(table)) {
        _setState(TableInspectorState{table, std::move(cached), false, std::nullopt});
        co_return;
    }
    QPointer<TableInspectorController> self(this);
    TableInspectorState next{table, std::nullopt, false, std::nullopt};
    try {
        next.order = co_await tap->fetchActiveOrder(table);
        if (!next.order) {
            next.message = noOrderForTableMessage;
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "Inspect Table Error:" << e.what();
        next.message = loadFailedMessage;
    }
    // The screen is gone, or another inspection took over.
    if (!self || inspection != _inspection) {
        co_return; // the screen is gone, or another inspection took over
    }
    _setState(std::move(next));
}

void TableInspectorController::close() {
    // Bumping the number drops any pending answer; the empty state hides the panel.
    ++_inspection;
    _setState(TableInspectorState{});
}

std::optional<RestaurantTable>
TableInspectorController::resolveInspectedTable(const QList<RestaurantTable>& tables) const {
    if (!_state.table) {
        return std::nullopt;
    }
    for (const RestaurantTable& table : tables) {
        if (table.id == _state.table->id) {
            return table;
        }
    }
    // A table missing from `tables` falls back to the stored copy.
    return _state.table;
}

QList<TableActionItem> TableInspectorController::actionsFor(const RestaurantTable& table,
                                                            TableActionsPlace place) const {
    const bool occupied = table.status == u"Occupied";
    QList<TableActionItem> items{
        {TableAction::order, QStringLiteral("order"),
         occupied ? QStringLiteral("Update Order") : QStringLiteral("New Order"),
         occupied ? QStringLiteral("edit") : QStringLiteral("add")}};
    if (!occupied) {
        return items;
    }
    const bool sheet = place == TableActionsPlace::sheet;
    items.append({TableAction::quickPay, QStringLiteral("quickPay"), QStringLiteral("Quick Pay"),
                  QStringLiteral("payments"), !isRunning(TableAction::quickPay)});
    // The panel offers the bill whatever the printer (it is queued); the sheet only while it
    // can print now.
    if (!sheet || (_container && _container->read(printerServiceProvider)->state().isConnected)) {
        items.append({TableAction::printBill, QStringLiteral("printBill"),
                      QStringLiteral("Print Bill"), QStringLiteral("print"),
                      !isRunning(TableAction::printBill)});
    }
    items.append({TableAction::transfer, QStringLiteral("transfer"),
                  sheet ? QStringLiteral("Transfer Order") : QStringLiteral("Transfer"),
                  QStringLiteral("swap_horiz"), !isRunning(TableAction::transfer)});
    return items;
}

QCoro::Task<std::optional<ScreenMessage>>
TableInspectorController::quickPay(RestaurantTable table) {
    // A refused call answers nullopt, the same as a successful hand-over.
    if (isRunning(TableAction::quickPay)) {
        co_return std::nullopt;
    }
    _setRunning(TableAction::quickPay, true);
    QPointer<TableInspectorController> self(this);
    const std::shared_ptr<TableTapController> tap = _tap();
    std::optional<OrderData> order;
    std::optional<ScreenMessage> message;
    try {
        order = co_await tap->findActiveOrder(table);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Quick Pay Error:" << e.what();
        message = ScreenMessage{fetchFailedMessage, MessageTone::error};
    }
    // When the controller is gone nothing is cleared or returned.
    if (!self) {
        co_return std::nullopt;
    }
    _setRunning(TableAction::quickPay, false);
    if (message) {
        co_return message;
    }
    // A missing or disposed container is reported the same way as a table with no active order.
    if (!order || !_container || _container->isDisposed()) {
        co_return ScreenMessage{noActiveOrderMessage, MessageTone::plain};
    }
    // The order is stored in quickPayOrderProvider before navigating, so the Orders shell can read
    // it.
    quickPayOrderProvider.set(*_container, order);
    navigateToOrdersShell(*_container);
    co_return std::nullopt;
}

QCoro::Task<std::optional<ScreenMessage>>
TableInspectorController::printBill(RestaurantTable table) {
    if (isRunning(TableAction::printBill)) {
        co_return std::nullopt;
    }
    _setRunning(TableAction::printBill, true);
    QPointer<TableInspectorController> self(this);
    const std::shared_ptr<TableTapController> tap = _tap();
    std::optional<OrderData> order;
    bool failed = false;
    try {
        order = co_await tap->findActiveOrder(table);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Print Bill Error:" << e.what();
        failed = true;
    }
    if (!self) {
        co_return std::nullopt;
    }
    // With no print job to wait for, the running flag is cleared here; a failed lookup was already
    // logged and shows nothing.
    if (failed || !order || !_container || _container->isDisposed()) {
        _setRunning(TableAction::printBill, false);
        if (failed) {
            co_return std::nullopt;
        }
        co_return ScreenMessage{noActiveOrderMessage, MessageTone::plain};
    }
    const std::shared_ptr<PrinterService> printer = _container->read(printerServiceProvider);
    // Connection state is read before the job is handed over, so the message reflects the printer
    // at that moment.
    const bool connected = printer->state().isConnected;
    const std::optional<Branch> branch = _container->read(currentBranchProvider);
    std::optional<QString> restaurantName;
    if (branch) {
        restaurantName = branch->name;
    }
    // The message returns without waiting for printing; the Print Bill flag stays set until
    // _finishPrinting's await ends.
    _finishPrinting(self, printer->printBill(*order, restaurantName));
    if (connected) {
        co_return ScreenMessage{billSentMessage, MessageTone::plain};
    }
    co_return ScreenMessage{billQueuedMessage, MessageTone::warning};
}

// Static, so it reaches the controller only through the guarded pointer; print errors are only
// logged, and the flag is cleared only if the controller still exists.
QCoro::Task<> TableInspectorController::_finishPrinting(QPointer<TableInspectorController> self,
                                                        QCoro::Task<> printing) {
    try {
        co_await std::move(printing);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Print Bill Error:" << e.what();
    }
    if (self) {
        self->_setRunning(TableAction::printBill, false);
    }
}

QCoro::Task<TableInspectorController::TransferLookup>
TableInspectorController::findOrderForTransfer(RestaurantTable table) {
    if (isRunning(TableAction::transfer)) {
        // A refused call gives an empty lookup: no order and no message.
        co_return TransferLookup{};
    }
    _setRunning(TableAction::transfer, true);
    QPointer<TableInspectorController> self(this);
    const std::shared_ptr<TableTapController> tap = _tap();
    TransferLookup lookup;
    try {
        lookup.order = co_await tap->findActiveOrder(table);
        if (!lookup.order) {
            lookup.message = ScreenMessage{noActiveOrderMessage, MessageTone::plain};
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "Transfer Lookup Error:" << e.what();
        lookup.message = ScreenMessage{fetchFailedMessage, MessageTone::error};
    }
    if (!self) {
        // When the controller is gone an empty lookup is returned and the running flag is left as
        // it is.
        co_return TransferLookup{};
    }
    _setRunning(TableAction::transfer, false);
    co_return lookup;
}

void TableInspectorController::onTransferred() {
    if (!_container || _container->isDisposed()) {
        return;
    }
    // The tables are reloaded so that both tables show their new status.
    _container->invalidate(tablesProvider);
    // No order stays edited from a table it may have left; what the edit added and no order
    // holds stays on screen as its table's cart.
    if (_container->read(editingOrderProvider)) {
        cart_place::endEdit(*_container, true);
    }
}
