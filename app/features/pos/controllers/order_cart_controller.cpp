#include "features/pos/controllers/order_cart_controller.h"

#include <QDebug>
#include <QUuid>

#include "core/local_db/local_failure_text.h"
#include "core/printer/kot_auto_print_service.h"
#include "core/printer/printer_service.h"
#include "core/storage/offline_resource_cache.h"
#include "core/utils/app_parser.h"
#include "core/utils/detached_task.h"

#include "features/orders/models/partial_order.h"
#include "features/orders/models/settled_order.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "features/pos/providers/order_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"

namespace {

// The round an update gives the lines it adds: theirs (they share one), else the order's next.
std::optional<int> addedRound(const QList<CartItem>& lines, const std::optional<OrderData>& order) {
    std::optional<int> lowest;
    for (const CartItem& line : lines) {
        if (!line.sourceOrderItemId && line.sourceRound) {
            lowest = std::min(lowest.value_or(*line.sourceRound), *line.sourceRound);
        }
    }
    if (!lowest && order) {
        lowest = nextDraftRoundForOrder(*order);
    }
    return lowest;
}

} // namespace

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
            // What was tapped for the table and not stored stays as its cart.
            self->cancelEditing(false);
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

QCoro::Task<std::optional<OrderCartController::Outcome>> OrderCartController::placeOrder() {
    if (!_alive() || isProcessing() || _container->read(tableOrderLoadingProvider)) {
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
    const CartPlace placedAt = _cartPlace();
    const std::shared_ptr<CartNotifier> cart = c.read(cartProvider);
    const QList<CartItem> lines = cart->snapshot();
    const std::shared_ptr<OrderService> service = c.read(orderServiceProvider);
    std::optional<qint64> tableId;
    std::optional<QString> tableNumber;
    // The order takes its cart's identity: a saved cart that outlives the order (the program
    // ends before the removal is written) is then known as placed, and a retry after a failure
    // is known as the same order.
    QString orderUuid = _takeawayOrderUuid;
    if (table) {
        tableId = table->id;
        tableNumber = table->tableNumber;
        orderUuid = c.read(tableCartDraftsProvider).value(table->id).orderUuid;
    }
    if (orderUuid.isEmpty()) {
        orderUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    // The window stays live meanwhile: what the operator does to any cart stays, and the end
    // takes from wherever these lines are by then exactly what was stored.
    cart->markStoring(CartLineStoring{orderUuid});
    if (table) {
        markTableDraftPlacing(c, table->id, lines, orderUuid);
    } else {
        _takeawayOrderUuid = orderUuid;
    }
    std::optional<OrderPlacementResult> result;
    QString failure;
    try {
        auto placing = service->placeOrder(lines, orderType, tableId, tableNumber, orderUuid);
        result = co_await std::move(placing);
    } catch (const std::exception& e) {
        failure = loggedFailureText("Place Order", e);
    }
    if (!_alive()) {
        setState(false);
        co_return std::nullopt;
    }
    const bool placed = result && result->success;
    const Settled settled = _settleStoring(orderUuid, placed);
    if (!placed && table) {
        keepTableDraftIdentity(c, table->id, orderUuid);
    } else if (placed && !table) {
        _takeawayOrderUuid.clear();
    }
    if (!result) {
        setState(false);
        co_return Outcome{{QStringLiteral("Failed to place order: ") + failure, MessageTone::error},
                          false};
    }
    if (!placed) {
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
    if (settled.shownCartHeldIt && !settled.shownCartKeepsLines) {
        orderTypeProvider.set(c, dineIn);
    }
    if (settled.shownCartHeldIt && settled.shownCartKeepsLines && _cartPlace() == placedAt) {
        // What was tapped meanwhile was tapped for this order: the cart becomes its edit.
        const qint64 orderId =
            result->order ? AppParser::toInt(result->order->value(QLatin1String("id"))) : 0;
        if (orderId > 0) {
            co_await _editStoredOrder(orderId);
            if (!_alive()) {
                setState(false);
                co_return std::nullopt;
            }
        }
    }
    if (!result->queuedOffline) {
        c.invalidate(tablesProvider);
    }
    c.invalidate(orderHistoryProvider);
    c.invalidate(offlinePendingOrderCountProvider);
    setState(false);
    QString message = result->message;
    MessageTone tone = result->queuedOffline ? MessageTone::warning : MessageTone::success;
    if (ticketSkipped) {
        message += u' ' + kitchenTicketSkippedMessage;
        tone = MessageTone::warning;
    }
    if (settled.shownCartHeldIt && settled.shownCartKeepsLines) {
        message += u' ' + keptMeanwhileMessage;
    }
    co_return Outcome{{message, tone}, true};
}

OrderCartController::Settled OrderCartController::_settleStoring(const QString& writeId,
                                                                 bool stored) {
    ProviderContainer& c = *_container;
    settleTableDraftsStoring(c, writeId, stored);
    const std::shared_ptr<CartNotifier> cart = c.read(cartProvider);
    const bool held = cart->settleStoring(writeId, stored);
    return Settled{held, !cart->state().isEmpty()};
}

QCoro::Task<std::optional<OrderCartController::Outcome>>
OrderCartController::updateOrder(qint64 orderId) {
    if (!_alive() || isProcessing() || _container->read(tableOrderLoadingProvider)) {
        co_return std::nullopt;
    }
    const auto self = shared_from_this();
    ProviderContainer& c = *_container;
    setState(true);
    const std::shared_ptr<CartNotifier> cart = c.read(cartProvider);
    const QList<CartItem> lines = cart->snapshot();
    const std::optional<RestaurantTable> table = c.read(selectedTableProvider);
    const std::shared_ptr<OrderService> service = c.read(orderServiceProvider);
    const std::optional<OrderData> editing = c.read(editingOrderProvider);
    std::optional<qint64> tableId;
    if (table) {
        tableId = table->id;
    }
    const QString writeId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    cart->markStoring(CartLineStoring{writeId, 0, orderId, addedRound(lines, editing)});
    if (table && editing && isOrderOfTable(*editing, *table) &&
        c.read(tableCartDraftsProvider).contains(table->id)) {
        // The table's saved cart is in this edit. It is saved marked before the order is written,
        // so that a stop after the write takes from it exactly what the write stored.
        try {
            auto saving = fileTableDraft(c, table->id, addedLines(cart->state()));
            co_await std::move(saving);
        } catch (const std::exception& e) {
            qDebug().noquote() << "Persist Table Drafts Error:" << e.what();
        }
        if (!_alive()) {
            setState(false);
            co_return std::nullopt;
        }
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
    if (!updated || !*updated) {
        _settleStoring(writeId, false);
        setState(false);
        co_return Outcome{updated
                              ? ScreenMessage{updateFailedMessage, MessageTone::error}
                              : ScreenMessage{QStringLiteral("Failed to update order: ") + failure,
                                              MessageTone::error},
                          false};
    }
    const Settled settled = _settleStoring(writeId, true);
    bool keptAdded = false;
    const std::optional<OrderData> nowEditing = c.read(editingOrderProvider);
    if (nowEditing && nowEditing->id == orderId) {
        if (settled.shownCartKeepsLines) {
            // Lines added meanwhile are added to the order as it is stored now.
            keptAdded = co_await _editStoredOrder(orderId);
            if (!_alive()) {
                setState(false);
                co_return std::nullopt;
            }
        } else {
            // The order is still being edited here, so clearing files no draft.
            cart->clearCart();
            editingOrderProvider.set(c, std::nullopt);
        }
    }
    c.invalidate(tablesProvider);
    c.invalidate(orderHistoryProvider);
    c.invalidate(orderDetailProvider(orderId));
    setState(false);
    co_return Outcome{{keptAdded ? updatedMessage + u' ' + keptMeanwhileMessage : updatedMessage,
                       MessageTone::info},
                      true};
}

OrderCartController::CartPlace OrderCartController::_cartPlace() const {
    ProviderContainer& c = *_container;
    CartPlace place;
    if (const std::optional<RestaurantTable> table = c.read(selectedTableProvider)) {
        place.tableId = table->id;
    }
    if (const std::optional<OrderData> editing = c.read(editingOrderProvider)) {
        place.editingId = editing->id;
    }
    return place;
}

QCoro::Task<bool> OrderCartController::_editStoredOrder(qint64 orderId) {
    const auto self = shared_from_this();
    const CartPlace place = _cartPlace();
    std::optional<OrderData> stored;
    try {
        auto reading = _container->read(orderServiceProvider)->fetchOrderDetail(orderId);
        stored = co_await std::move(reading);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Edited Order Reload Error:" << e.what();
    }
    if (!_alive()) {
        co_return false;
    }
    ProviderContainer& c = *_container;
    if (_cartPlace() != place) {
        co_return false; // the operator moved on meanwhile
    }
    const std::shared_ptr<CartNotifier> cart = c.read(cartProvider);
    const QList<CartItem> added = addedLines(cart->state());
    if (stored && !PartialOrder::editRefusal(*stored)) {
        editingOrderProvider.set(c, stored);
        cart->loadOrderIntoCart(*stored, added);
    } else {
        // Without the stored order the additions stay as the table's new cart.
        editingOrderProvider.set(c, std::nullopt);
        cart->replaceCart(added);
    }
    co_return !added.isEmpty();
}

void OrderCartController::cancelEditing(bool dropSavedCart) {
    if (!_alive()) {
        return;
    }
    ProviderContainer& c = *_container;
    if (anyStoring(c.read(cartProvider)->state())) {
        return; // the edit is being stored: it can no longer be dropped
    }
    const std::optional<RestaurantTable> table = c.read(selectedTableProvider);
    if (table && dropSavedCart) {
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
