#include "features/pos/controllers/order_cart_controller.h"

#include <algorithm>

#include <QDebug>
#include <QJsonArray>
#include <QUuid>

#include "core/local_db/local_failure_text.h"
#include "core/printer/kot_auto_print_service.h"
#include "core/printer/printer_service.h"
#include "core/storage/offline_resource_cache.h"
#include "core/utils/app_parser.h"
#include "core/utils/detached_task.h"

#include "features/orders/models/partial_order.h"
#include "features/orders/models/settled_order.h"
#include "features/pos/controllers/cart_place.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "features/pos/providers/order_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "platform/threads/off_thread_release.h"

namespace {

// The round an update gives the lines it adds: theirs (they share one), else the order's next.
std::optional<int> addedRound(const QList<CartItem>& lines, const std::optional<OrderData>& order) {
    std::optional<int> lowest;
    for (const CartItem& line : lines) {
        if (line.isNew() && line.sourceRound) {
            lowest = std::min(lowest.value_or(*line.sourceRound), *line.sourceRound);
        }
    }
    if (!lowest && order) {
        lowest = nextDraftRoundForOrder(*order);
    }
    return lowest;
}

// The line id a line of an answer is held under: the one it names, else the one its content
// builds.
QString answeredLineId(const OrderItemData& line) {
    QList<CartAddon> addons;
    for (const QJsonObject& entry : line.addons) {
        addons << cartAddonFromOrderEntry(entry);
    }
    return line.lineId.value_or(
        buildLineId(line.menuItemId, addons, line.menuItemVariationId, line.variationName));
}

// Whether a line of an answer is the line sent: its units and its line id, read whole only when
// it names none, so that a large order's answer is one quick pass.
bool answeredAsSent(const QJsonValue& item, const CartItem& line) {
    if (item[QLatin1String("quantity")].toInteger() != line.quantity) {
        return false;
    }
    const QJsonValue named = item[QLatin1String("line_id")];
    if (named.isString()) {
        return named.toString() == line.lineId;
    }
    return answeredLineId(OrderItemData::fromJsonInPart(item)) == line.lineId;
}

// The units of each line (by line id) that the placed order's answer holds, when it holds other
// than was sent (a backend that already held an order of this identity answers with that order,
// whatever the retry held); none when it holds the lines sent, or tells no lines.
std::optional<QHash<QString, int>> unitsHeldByAnswer(const std::optional<QJsonObject>& order,
                                                     const QList<CartItem>& sent) {
    const QJsonValue items = order ? order->value(QLatin1String("items")) : QJsonValue();
    if (!items.isArray()) {
        return std::nullopt;
    }
    const QJsonArray answered = items.toArray();
    // Line by line: an answer of as many lines and units may hold another dish (one swapped for
    // it after a failed try goes under the same identity).
    if (std::equal(answered.begin(), answered.end(), sent.begin(), sent.end(), answeredAsSent)) {
        return std::nullopt;
    }
    QHash<QString, int> units;
    for (const QJsonValue item : answered) {
        const OrderItemData line = OrderItemData::fromJsonInPart(item);
        units[answeredLineId(line)] += line.quantity;
    }
    return units;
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

QString OrderCartController::settledElsewhereMessage(const OrderData& stored, bool kept) {
    QString state = QStringLiteral("completed");
    if (SettledOrder::isPaymentComplete(stored)) {
        state = QStringLiteral("paid");
    } else if (stored.status.trimmed().toLower() == u"cancelled") {
        state = QStringLiteral("cancelled");
    }
    return QStringLiteral("Order #%1 was %2 elsewhere: %3")
        .arg(stored.id)
        .arg(state, kept ? keptAfterEditMessage : QStringLiteral("the cart has been cleared."));
}

QString OrderCartController::movedElsewhereMessage(const OrderData& stored, bool kept) {
    const QString number = stored.tableNumber.value_or(QString()).trimmed();
    return QStringLiteral("Order #%1 was moved to %2 elsewhere: %3")
        .arg(stored.id)
        .arg(number.isEmpty() ? QStringLiteral("no table") : QStringLiteral("table ") + number,
             kept ? keptAfterEditMessage : QStringLiteral("the cart has been cleared."));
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
        if (!stored || !now || now->id != editing->id) {
            continue;
        }
        const bool moved = tableNumberKey(stored->tableNumber.value_or(QString())) !=
                           tableNumberKey(now->tableNumber.value_or(QString()));
        if (SettledOrder::changeRefusal(*stored) || moved) {
            // What was tapped for the table and not stored stays as its cart, on screen.
            ProviderContainer& c = *self->_container;
            const bool kept = !addedLines(c.read(cartProvider)->state()).isEmpty();
            cart_place::endEdit(c, true);
            Q_EMIT self->editingEndedElsewhere(
                ScreenMessage{moved ? movedElsewhereMessage(*stored, kept)
                                    : settledElsewhereMessage(*stored, kept),
                              MessageTone::warning});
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
    // The id alone is kept across the write: a copy of the edited order would be the last to
    // let go of its lines, on the window's thread.
    std::optional<qint64> editingId;
    if (const std::optional<OrderData> editing = _container->read(editingOrderProvider)) {
        editingId = editing->id;
    }
    if (editingId) {
        co_return co_await updateOrder(*editingId);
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
    // What is sent is freed away from the window, whoever lets go of it last: thousands of lines
    // take a good part of a frame to free.
    const auto lines = shareReleasedOffThread(cart->snapshot());
    const std::shared_ptr<OrderService> service = c.read(orderServiceProvider);
    std::optional<qint64> tableId;
    std::optional<QString> tableNumber;
    if (table) {
        tableId = table->id;
        tableNumber = table->tableNumber;
    }
    // The order takes its cart's identity: a saved cart that outlives the order (the program
    // ends before the removal is written) is then known as placed, and a retry after a failure
    // is known as the same order. A cart of no table keeps its identity for as long as it is
    // that cart.
    const std::optional<qint64> savedCart = cart->savedCartKey();
    QString orderUuid;
    if (savedCart) {
        orderUuid = tableDraftIdentity(c, *savedCart);
    } else if (_looseCart.generation == cart->generation() && !_looseCart.orderUuid.isEmpty()) {
        orderUuid = _looseCart.orderUuid;
    } else {
        orderUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        _looseCart = LooseCart{orderUuid, cart->generation()};
    }
    // The window stays live meanwhile: what the operator does to any cart stays, and the end
    // takes from wherever these lines are by then exactly what was stored. The saved cart goes
    // on under a new identity, so that what is added meanwhile is no part of this order.
    cart->markStoring(CartLineStoring{orderUuid});
    if (savedCart) {
        renewTableDraftIdentity(c, *savedCart);
    }
    std::optional<OrderPlacementResult> result;
    QString failure;
    try {
        auto placing = service->placeOrder(*lines, orderType, tableId, tableNumber, orderUuid);
        result = co_await std::move(placing);
    } catch (const std::exception& e) {
        failure = loggedFailureText("Place Order", e);
    }
    if (!_alive()) {
        setState(false);
        co_return std::nullopt;
    }
    const bool placed = result && result->success;
    std::optional<QHash<QString, int>> held =
        placed ? unitsHeldByAnswer(result->order, *lines) : std::nullopt;
    const Settled settled = _settleStoring(orderUuid, placed, held ? &*held : nullptr);
    if (!placed && savedCart) {
        keepTableDraftIdentity(c, *savedCart, orderUuid);
    } else if (placed && !savedCart) {
        _looseCart = LooseCart{};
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
    const qint64 orderId =
        result->order ? AppParser::toInt(result->order->value(QLatin1String("id"))) : 0;
    // So is the answer, a large order's JSON.
    releaseOffThread(std::move(result->order));
    // The cart shown held what was placed: emptied, it goes back to Dine-in; what it keeps at
    // the place it was placed from was tapped for that order.
    const bool keeps = settled.held && !cart->state().isEmpty() && _cartPlace() == placedAt;
    if (settled.held && cart->state().isEmpty()) {
        orderTypeProvider.set(c, dineIn);
    }
    if (keeps) {
        // What the order does not hold was tapped for it: the cart becomes its edit.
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
    if (keeps) {
        message += u' ' + (settled.unstored > 0 ? notStoredMessage : keptMeanwhileMessage);
        tone = MessageTone::warning;
    }
    co_return Outcome{{message, tone}, true};
}

OrderCartController::Settled OrderCartController::_settleStoring(const QString& writeId,
                                                                 bool stored,
                                                                 QHash<QString, int>* unitsHeld) {
    ProviderContainer& c = *_container;
    // The cart first: its own saved cart follows it, so only other tables' carts are left to
    // settle, from what the cart's lines did not take of `unitsHeld`.
    Settled settled;
    settled.held =
        c.read(cartProvider)->settleStoring(writeId, stored, unitsHeld, &settled.unstored);
    settleTableDraftsStoring(c, writeId, stored, unitsHeld);
    return settled;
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
    // Freed away from the window, as for a placement.
    const auto lines = shareReleasedOffThread(cart->snapshot());
    const std::optional<RestaurantTable> table = c.read(selectedTableProvider);
    const std::shared_ptr<OrderService> service = c.read(orderServiceProvider);
    const auto editing = shareReleasedOffThread(c.read(editingOrderProvider));
    std::optional<qint64> tableId;
    if (table) {
        tableId = table->id;
    }
    const QString writeId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    cart->markStoring(CartLineStoring{writeId, 0, orderId, addedRound(*lines, *editing)});
    if (const std::optional<qint64> savedCart = cart->savedCartKey();
        savedCart && !addedLines(*lines).isEmpty()) {
        // The New lines are the saved cart: marked, they reach the file before the order is
        // written, so that a stop after the write takes from it exactly what the write stored.
        // Without that, the update stores nothing.
        QString unsaved;
        try {
            auto saving = savedCartLanded(c, *savedCart);
            co_await std::move(saving);
        } catch (const std::exception& e) {
            unsaved = localFailureText(e);
        }
        if (!_alive()) {
            setState(false);
            co_return std::nullopt;
        }
        if (!unsaved.isEmpty()) {
            _settleStoring(writeId, false);
            setState(false);
            co_return Outcome{
                {QStringLiteral("Failed to update order: ") + unsaved, MessageTone::error}, false};
        }
    }
    std::optional<bool> updated;
    QString failure;
    try {
        auto updating = service->updateOrder(*editing, *lines, orderId, tableId);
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
    _settleStoring(writeId, true);
    bool keptAdded = false;
    const std::optional<OrderData> nowEditing = c.read(editingOrderProvider);
    if (nowEditing && nowEditing->id == orderId) {
        if (!cart->state().isEmpty()) {
            // Lines added meanwhile are added to the order as it is stored now.
            keptAdded = co_await _editStoredOrder(orderId);
            if (!_alive()) {
                setState(false);
                co_return std::nullopt;
            }
        } else {
            cart_place::endEdit(c, false);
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
    const QList<CartItem> added = addedLines(c.read(cartProvider)->state());
    if (stored && !PartialOrder::editRefusal(*stored) && !SettledOrder::changeRefusal(*stored)) {
        cart_place::editOrderAgain(c, *stored, added);
    } else {
        // Without the stored order the additions stay as the table's new cart.
        cart_place::endEdit(c, true);
    }
    co_return !added.isEmpty();
}

void OrderCartController::cancelEditing() {
    if (!_alive()) {
        return;
    }
    ProviderContainer& c = *_container;
    if (anyStoring(c.read(cartProvider)->state())) {
        return; // the edit is being stored: it can no longer be dropped
    }
    cart_place::endEdit(c, false);
    selectedTableProvider.set(c, std::nullopt);
}

void OrderCartController::setOrderType(const QString& orderType) {
    if (_alive()) {
        cart_place::setOrderType(*_container, orderType);
    }
}

const NotifierProvider<OrderCartController> orderCartControllerProvider{
    "orderCartControllerProvider",
    [](Ref ref) { return std::make_shared<OrderCartController>(ref.container()); }};
