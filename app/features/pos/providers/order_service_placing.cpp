// Placing and updating orders, and the backend's price quote.
#include <chrono>

#include <QCoreApplication>
#include <QJsonArray>
#include <QUuid>

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/network/transport_failure.h"
#include "core/storage/offline_order_store.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/order_service_internal.h"
#include "features/pos/providers/selected_table_provider.h"

using namespace order_service_detail;
using namespace std::chrono_literals;

namespace {
// Every placement failure carries only the message, with no placed order.
OrderPlacementResult placementFailure(const QString& message) {
    return OrderPlacementResult{false, false, message, std::nullopt};
}

// Keeps a one-off client until the event loop is back: its reply may end (a time-out aborts it)
// while the reply is still on the stack, and destroying the client there would delete it.
struct DeferredRelease {
    std::shared_ptr<ApiClient> client;
    // The queued lambda owns the client, so the client is destroyed only when the event loop runs
    // and discards that lambda. That happens after the current reply handling has returned.
    ~DeferredRelease() {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [kept = std::move(client)] {}, Qt::QueuedConnection);
    }
};
} // namespace

QCoro::Task<OrderPlacementResult> OrderService::placeOrder(QList<CartItem> items, QString orderType,
                                                           std::optional<qint64> tableId,
                                                           std::optional<QString> tableNumber,
                                                           std::optional<QString> cartOrderUuid) {
    auto keepAlive = weak_from_this().lock();
    // A cart's own uuid is reused when given, so a retry of the same cart sends the same
    // client_order_uuid; otherwise a fresh uuid is made.
    const QString clientOrderUuid =
        cartOrderUuid.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // The local id is taken before sending but is only used if the order ends up queued.
    const qint64 localId = _nextLocalOrderId();
    const QJsonObject payload =
        _buildCreateOrderPayload(items, clientOrderUuid, orderType, tableId, tableNumber);
    bool queue = false;
    try {
        auto checking = _isDeviceOffline();
        if (co_await checking) {
            queue = true;
        } else {
            // A placement waits at most 4 seconds per phase before it falls back to the queue.
            ApiClientOptions options = _client->options();
            options.connectTimeout = 4s;
            options.sendTimeout = 4s;
            options.receiveTimeout = 4s;
            const DeferredRelease oneOff{std::make_shared<ApiClient>(options)};
            auto sending = oneOff.client->post(ApiPaths::orders(), payload);
            const ApiResponse response = co_await sending;
            // A reply that is not a success is reported as a failure and is not queued. Only an
            // offline device or a qualifying transport failure leads to the queue.
            if (isSuccess(response.data)) {
                _scheduleOrderFollowUp();
                co_return OrderPlacementResult{
                    true, false, QStringLiteral("Order placed successfully! \U0001F37D\uFE0F"),
                    _extractPlacedOrderMap(response.data)};
            }
            co_return placementFailure(
                messageOr(response.data, QStringLiteral("Failed to place order.")));
        }
    } catch (const TransportFailure& failure) {
        // A transport failure that _shouldQueueOffline accepts is queued like an offline device;
        // any other returns its own message.
        if (_shouldQueueOffline(failure)) {
            queue = true;
        } else {
            logError("Order Placement Error: ", std::current_exception());
            co_return placementFailure(failureMessageFor(failure));
        }
    } catch (...) {
        logError("Order Placement Error: ", std::current_exception());
        co_return placementFailure(failureMessageFor(std::current_exception()));
    }
    if (queue) {
        std::exception_ptr error;
        try {
            auto queueing = _queueOfflineOrder(items, localId, clientOrderUuid, orderType, payload,
                                               tableId, tableNumber);
            // The queue's own result is returned as it is.
            co_return co_await queueing;
        } catch (...) {
            error = std::current_exception();
        }
        // The cart panel gets a failed result, never an exception.
        logError("Order Placement Error: ", error);
    }
    // Reached when queueing threw, after the error has been logged.
    co_return placementFailure(QStringLiteral("An unexpected error occurred."));
}

QCoro::Task<QSet<QString>> OrderService::storedOrderUuids(QStringList) {
    co_return QSet<QString>();
}

QCoro::Task<QMap<qint64, int>> OrderService::storedOrderRounds(QList<qint64>) {
    co_return QMap<qint64, int>();
}

// Saves cart edits to an order in one of three ways. An order with no local copy is sent with PUT
// unless the device is offline. A backend order with local changes is queued. An order created
// offline is rebuilt in place.
QCoro::Task<bool> OrderService::updateOrder(std::optional<OrderData> existingOrder,
                                            QList<CartItem> items, qint64 orderId,
                                            std::optional<qint64> tableId) {
    auto keepAlive = weak_from_this().lock();
    std::optional<OrderData> used = existingOrder;
    std::optional<QJsonObject> queueWith;
    try {
        auto reading = _getLocalOrderById(orderId);
        const std::optional<OrderData> local = co_await reading;
        // An order passed in takes precedence over the local copy for building the payload.
        if (!used) {
            used = local;
        }
        const QJsonObject payload = _buildUpdateOrderPayload(used, items, tableId);
        if (!local) {
            auto checking = _isDeviceOffline();
            if (co_await checking) {
                queueWith = payload;
            } else {
                auto sending = _client->put(ApiPaths::order(orderId), payload);
                const ApiResponse response = co_await sending;
                // A refused update returns false and is not queued.
                const bool accepted = isSuccess(response.data);
                if (accepted) {
                    _scheduleOrderFollowUp({.orderId = orderId});
                }
                co_return accepted;
            }
        } else if (_isBackendOrderId(local->id)) {
            // A backend order changed offline: queue behind the earlier changes.
            used = local;
            queueWith = payload;
        } else {
            // An order created offline: rebuild it and its queued create in place.
            auto quoting = _buildOfflinePricingQuote(items);
            // The currently selected table takes precedence over the table stored on the order.
            const std::optional<RestaurantTable> selected = _ref.read(selectedTableProvider);
            OfflineOrderSnapshotFields fields;
            // The totals come from a fresh quote of the new cart.
            fields.quote = co_await quoting;
            fields.guestName = local->guestName;
            fields.guestPhone = local->guestPhone;
            fields.items = items;
            fields.id = local->id;
            fields.localUuid = local->localUuid.value_or(QString());
            fields.orderType = local->orderType.value_or(QStringLiteral("Dine-in"));
            fields.tableNumber =
                selected ? std::optional<QString>(selected->tableNumber) : local->tableNumber;
            // Status, payment state and offline payment details are carried over, so an order paid
            // offline stays paid with its recorded method.
            fields.status = local->status;
            fields.paymentStatus = local->paymentStatus;
            fields.paymentMethod = local->offlinePaymentMethod;
            fields.amountTendered = local->offlineAmountTendered;
            fields.transactionId = local->offlineTransactionId;
            fields.createdAt = local->createdAt;
            const OrderData snapshot = _buildOfflineOrderSnapshot(fields);
            // The create payload is rebuilt from the new cart under the same local uuid, and it
            // carries the snapshot's offline meta.
            const QJsonObject create = _buildCreateOrderPayload(
                items, fields.localUuid, fields.orderType, tableId, snapshot.tableNumber,
                snapshot.guestName, snapshot.guestPhone);
            auto saving = _saveOfflineCreatedOrder(snapshot, _attachOfflineMeta(create, snapshot));
            co_await saving;
            _scheduleOrderFollowUp({.orderId = orderId});
            co_return true;
        }
    } catch (const TransportFailure& failure) {
        if (_shouldQueueOffline(failure)) {
            // The payload is built again here because the one in the try block is out of scope; it
            // uses the same order and items.
            queueWith = _buildUpdateOrderPayload(used, items, tableId);
        } else {
            logError("Order Update Error: ", std::current_exception());
            co_return false;
        }
    } catch (...) {
        logError("Order Update Error: ", std::current_exception());
        co_return false;
    }
    // queueWith is set on every path that reaches here. used may still be empty when no order was
    // passed in and none is stored.
    auto queueing = _queueOfflineOrderUpdate(used, items, orderId, *queueWith);
    co_return co_await queueing;
}

// Asks the backend to price the cart, using the same line shape as order creation and adding
// table_id only when it is 1 or more. A non-success reply or any exception gives nullopt, and only
// exceptions are logged.
QCoro::Task<std::optional<PricingQuote>> OrderService::quotePricing(QList<CartItem> items,
                                                                    std::optional<qint64> tableId) {
    auto keepAlive = weak_from_this().lock();
    try {
        QJsonArray lines;
        for (const CartItem& line : items) {
            lines.append(_cartLineObject(line));
        }
        QJsonObject body{{QStringLiteral("items"), lines}};
        if (tableId && *tableId >= 1) {
            body.insert(QStringLiteral("table_id"), *tableId);
        }
        auto sending = _client->post(ApiPaths::pricingQuote(), body);
        const ApiResponse response = co_await sending;
        if (isSuccess(response.data)) {
            co_return PricingQuote::fromJson(
                response.data.toObject().value(QStringLiteral("data")).toObject());
        }
    } catch (...) {
        logError("Pricing Quote Error: ", std::current_exception());
    }
    co_return std::nullopt;
}
