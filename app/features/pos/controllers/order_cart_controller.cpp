#include "features/pos/controllers/order_cart_controller.h"

#include <QDebug>

#include "core/local_db/local_failure_text.h"
#include "core/printer/kot_auto_print_service.h"
#include "core/printer/printer_service.h"
#include "core/storage/offline_resource_cache.h"
#include "core/utils/detached_task.h"

#include "features/orders/models/settled_order.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "features/pos/providers/order_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"

OrderCartController::OrderCartController(ProviderContainer& container)
    : Notifier<bool>(false), _container(&container) {
    container.listen(offlineOrderSyncTickProvider, this, [this](int) { _checkEditedOrder(); });
    connect(this, &NotifierBase::changed, this, [this] {
        if (!isProcessing() && _lookUpAgain) {
            _checkEditedOrder();
        }
    });
}

QString OrderCartController::settledElsewhereMessage(const OrderData& stored) {
    QString state = QStringLiteral("completed");
    if (SettledOrder::isPaymentComplete(stored)) {
        state = QStringLiteral("paid");
    } else if (stored.status.trimmed().toLower() == u"cancelled") {
        state = QStringLiteral("cancelled");
    }
    return QStringLiteral("Order #%1 was %2 elsewhere: the cart has been cleared.")
        .arg(stored.id)
        .arg(state);
}

void OrderCartController::_checkEditedOrder() {
    if (!_alive() || !_container->read(editingOrderProvider)) {
        return;
    }
    if (_lookingUp || isProcessing()) {
        _lookUpAgain = true;
        return;
    }
    runDetached(_lookUpEditedOrder(shared_from_this()), "Edited Order Lookup");
}

QCoro::Task<> OrderCartController::_lookUpEditedOrder(std::shared_ptr<OrderCartController> self) {
    self->_lookingUp = true;
    do {
        self->_lookUpAgain = false;
        if (!self->_alive()) {
            break;
        }
        const std::optional<OrderData> editing = self->_container->read(editingOrderProvider);
        if (!editing) {
            break;
        }
        std::optional<OrderData> stored;
        try {
            auto reading =
                self->_container->read(orderServiceProvider)->fetchOrderState(editing->id);
            stored = co_await std::move(reading);
        } catch (const std::exception& e) {
            qDebug().noquote() << "Edited Order Lookup Error:" << e.what();
        }
        if (!self->_alive()) {
            break;
        }
        if (self->isProcessing()) {
            // The request's answer comes first; the look-up runs again once it is in.
            self->_lookUpAgain = true;
            break;
        }
        const std::optional<OrderData> now = self->_container->read(editingOrderProvider);
        if (stored && now && now->id == editing->id && SettledOrder::changeRefusal(*stored)) {
            self->cancelEditing();
            Q_EMIT self->editingEndedElsewhere(
                ScreenMessage{settledElsewhereMessage(*stored), MessageTone::warning});
        }
    } while (self->_lookUpAgain);
    self->_lookingUp = false;
}

bool OrderCartController::_alive() const {
    return _container && !_container->isDisposed();
}

QCoro::Task<std::optional<OrderCartController::Outcome>> OrderCartController::handleOrderAction() {
    if (!_alive()) {
        co_return std::nullopt;
    }
    const std::optional<OrderData> editing = _container->read(editingOrderProvider);
    if (editing) {
        co_return co_await updateOrder(editing->id);
    }
    co_return co_await placeOrder();
}

QCoro::Task<> OrderCartController::_dropTableDraft(qint64 tableId) {
    ProviderContainer& c = *_container;
    TableCartDrafts drafts = c.read(tableCartDraftsProvider);
    drafts.remove(tableId);
    tableCartDraftsProvider.set(c, drafts);
    try {
        co_await persistTableDrafts(c, drafts);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Persist Table Drafts Error:" << e.what();
    }
}

QCoro::Task<std::optional<OrderCartController::Outcome>> OrderCartController::placeOrder() {
    if (!_alive() || isProcessing()) {
        co_return std::nullopt;
    }
    const auto self = shared_from_this();
    ProviderContainer& c = *_container;
    const QString orderType = c.read(orderTypeProvider);
    const std::optional<RestaurantTable> table = c.read(selectedTableProvider);
    if (orderType == dineIn && !table) {
        co_return Outcome{{selectTableFirstMessage, MessageTone::warning}, false};
    }
    setState(true);
    const QList<CartItem> lines = c.read(cartProvider)->snapshot();
    const std::shared_ptr<OrderService> service = c.read(orderServiceProvider);
    std::optional<qint64> tableId;
    std::optional<QString> tableNumber;
    std::optional<QString> cartOrderUuid;
    if (table) {
        tableId = table->id;
        tableNumber = table->tableNumber;
        // The order takes its cart's identity: a saved cart that outlives the order (the
        // program ends before the removal is written) is then known as placed.
        const QString uuid = c.read(tableCartDraftsProvider).value(table->id).orderUuid;
        if (!uuid.isEmpty()) {
            cartOrderUuid = uuid;
        }
    }
    std::optional<OrderPlacementResult> result;
    QString failure;
    try {
        auto placing = service->placeOrder(lines, orderType, tableId, tableNumber, cartOrderUuid);
        result = co_await std::move(placing);
    } catch (const std::exception& e) {
        failure = loggedFailureText("Place Order", e);
    }
    if (!_alive()) {
        setState(false);
        co_return std::nullopt;
    }
    if (!result) {
        setState(false);
        co_return Outcome{{QStringLiteral("Failed to place order: ") + failure, MessageTone::error},
                          false};
    }
    if (!result->success) {
        setState(false);
        co_return Outcome{{result->message, MessageTone::error}, false};
    }
    bool ticketSkipped = false;
    if (!result->queuedOffline) {
        // Auto-print on with no printer connected means this order gets no ticket, now or later.
        const PrinterState printer = c.read(printerServiceProvider)->state();
        ticketSkipped = printer.autoPrintKOT && !printer.isConnected;
        runDetached(c.read(kotAutoPrintServiceProvider)->printPlacedOrderIfEnabled(result->order),
                    "KOT Auto Print");
    }
    if (table) {
        co_await _dropTableDraft(table->id);
        if (!_alive()) {
            setState(false);
            co_return std::nullopt;
        }
    }
    c.read(cartProvider)->clearCart();
    orderTypeProvider.set(c, dineIn);
    if (!result->queuedOffline) {
        c.invalidate(tablesProvider);
    }
    c.invalidate(orderHistoryProvider);
    c.invalidate(offlinePendingOrderCountProvider);
    setState(false);
    if (ticketSkipped) {
        co_return Outcome{
            {result->message + u' ' + kitchenTicketSkippedMessage, MessageTone::warning}, true};
    }
    co_return Outcome{
        {result->message, result->queuedOffline ? MessageTone::warning : MessageTone::success},
        true};
}

QCoro::Task<std::optional<OrderCartController::Outcome>>
OrderCartController::updateOrder(qint64 orderId) {
    if (!_alive() || isProcessing()) {
        co_return std::nullopt;
    }
    const auto self = shared_from_this();
    ProviderContainer& c = *_container;
    setState(true);
    const QList<CartItem> lines = c.read(cartProvider)->snapshot();
    const std::optional<RestaurantTable> table = c.read(selectedTableProvider);
    const std::shared_ptr<OrderService> service = c.read(orderServiceProvider);
    const std::optional<OrderData> editing = c.read(editingOrderProvider);
    std::optional<qint64> tableId;
    if (table) {
        tableId = table->id;
    }
    std::optional<bool> updated;
    QString failure;
    try {
        auto updating = service->updateOrder(editing, lines, orderId, tableId);
        updated = co_await std::move(updating);
    } catch (const std::exception& e) {
        failure = loggedFailureText("Update Order", e);
    }
    if (!_alive()) {
        setState(false);
        co_return std::nullopt;
    }
    if (!updated) {
        setState(false);
        co_return Outcome{
            {QStringLiteral("Failed to update order: ") + failure, MessageTone::error}, false};
    }
    if (!*updated) {
        setState(false);
        co_return Outcome{{updateFailedMessage, MessageTone::error}, false};
    }
    if (table) {
        co_await _dropTableDraft(table->id);
        if (!_alive()) {
            setState(false);
            co_return std::nullopt;
        }
    }
    // The order is still being edited here, so clearing files no draft.
    c.read(cartProvider)->clearCart();
    editingOrderProvider.set(c, std::nullopt);
    c.invalidate(tablesProvider);
    c.invalidate(orderHistoryProvider);
    c.invalidate(orderDetailProvider(orderId));
    setState(false);
    co_return Outcome{{updatedMessage, MessageTone::info}, true};
}

void OrderCartController::cancelEditing() {
    if (!_alive()) {
        return;
    }
    ProviderContainer& c = *_container;
    if (const std::optional<RestaurantTable> table = c.read(selectedTableProvider)) {
        storeTableDraft(c, table->id, {}); // saved without waiting
    }
    editingOrderProvider.set(c, std::nullopt);
    c.read(cartProvider)->clearCart();
    selectedTableProvider.set(c, std::nullopt);
}

void OrderCartController::setOrderType(const QString& orderType) {
    if (!_alive()) {
        return;
    }
    orderTypeProvider.set(*_container, orderType);
    if (orderType == takeaway) {
        selectedTableProvider.set(*_container, std::nullopt);
    }
}

const NotifierProvider<OrderCartController> orderCartControllerProvider{
    "orderCartControllerProvider",
    [](Ref ref) { return std::make_shared<OrderCartController>(ref.container()); }};
