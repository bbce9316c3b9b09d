// Bill splits, split payments and transfers. In the desktop edition these go to the backend
// directly: its orders are unknown to the connected-mode stores, so nothing is queued.
#include <QJsonArray>

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/network/transport_failure.h"
#include "core/storage/offline_resource_cache.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/order_service_internal.h"

using namespace order_service_detail;

namespace {
// Serialises the splits in list order for the result maps returned to callers.
QJsonArray splitsJson(const QList<BillSplitData>& splits) {
    QJsonArray array;
    for (const BillSplitData& split : splits) {
        array.append(split.toJson());
    }
    return array;
}

// The splits of an answer's "data": the list itself or its "splits".
QList<BillSplitData> answeredSplits(const QJsonValue& data) {
    QJsonValue list = data;
    if (data.isObject()) {
        list = data.toObject().value(QStringLiteral("splits"));
    }
    // The thrown `JsonParseError` is caught by `createSplits`'s catch-all, which turns it into a
    // failure result.
    if (!list.isArray()) {
        throw JsonParseError(QStringLiteral("The split answer holds no list of splits"));
    }
    QList<BillSplitData> splits;
    for (const QJsonObject& entry : json_read::objectList(list, QStringLiteral("splits"))) {
        splits.append(BillSplitData::fromJson(entry));
    }
    return splits;
}
} // namespace

// Bill splits go through a single flow. Orders known locally without a backend id are refused. For
// a known backend order the device state is checked first: if the device is offline, or the POST
// fails with a transport failure that `_shouldQueueOffline` accepts, splits are built locally with
// temporary ids and the POST is queued with the updated order as an overlay. An order that is not
// known locally is never queued; any failure is returned to the caller.
QCoro::Task<QJsonObject> OrderService::createSplits(qint64 orderId, QString splitType,
                                                    QList<QJsonObject> guests) {
    auto keepAlive = weak_from_this().lock();
    const QString path = ApiPaths::orderSplits(orderId);
    QJsonArray guestList;
    for (const QJsonObject& guest : guests) {
        guestList.append(guest);
    }
    const QJsonObject body{{QStringLiteral("split_type"), splitType},
                           {QStringLiteral("guests"), guestList}};

    auto lookup = _getKnownOrderById(orderId);
    const std::optional<OrderData> known = co_await lookup;
    // The refusal comes before any network call, so nothing is sent or queued for such an order.
    if (known && !_isBackendOrderId(known->id)) {
        co_return failure(
            QStringLiteral("Split billing for unsynced offline orders is not supported yet."));
    }
    // Queueing is considered only for known orders, because the queue path below dereferences
    // `known`.
    bool queue = false;
    if (known) {
        auto checking = _isDeviceOffline();
        queue = co_await checking;
    }
    if (!queue) {
        try {
            auto sending = _client->post(path, body);
            const ApiResponse response = co_await sending;
            // A non-success answer is returned as a failure and is not queued.
            if (!isSuccess(response.data)) {
                co_return failure(messageOr(response.data, QStringLiteral("Failed")));
            }
            const QList<BillSplitData> splits =
                answeredSplits(response.data.toObject().value(QStringLiteral("data")));
            // The answered splits are written into the local order detail only when that order is
            // held locally.
            if (known) {
                auto persisting =
                    _persistRemoteOrderDetail(known->copyWith({.billSplits = splits}));
                co_await persisting;
            }
            _scheduleOrderFollowUp({.orderId = orderId});
            co_return QJsonObject{{QStringLiteral("success"), true},
                                  {QStringLiteral("splits"), splitsJson(splits)}};
        } catch (const TransportFailure& failure) {
            // Only a transport failure on a known order can switch to queueing. The free function
            // is qualified here because the caught variable named `failure` hides it.
            if (known && _shouldQueueOffline(failure)) {
                queue = true;
            } else {
                logError("Create Splits Error: ", std::current_exception());
                co_return order_service_detail::failure(failureMessageFor(failure));
            }
        } catch (...) {
            logError("Create Splits Error: ", std::current_exception());
            co_return failure(failureMessageFor(std::current_exception()));
        }
    }
    // Reached only with `queue` set, which needs `known`, so `*known` holds a value.
    // `nextOfflineEntityId` supplies the temporary ids.
    const QList<BillSplitData> splits =
        _buildOfflineSplits(guests, *known, splitType, &nextOfflineEntityId);
    // The temporary split ids are passed along with the queued mutation.
    QList<qint64> tempIds;
    for (const BillSplitData& split : splits) {
        tempIds.append(split.id);
    }
    auto queueing = _queueRemoteOrderMutation(QStringLiteral("POST"), path, body,
                                              known->copyWith({.billSplits = splits}), tempIds);
    if (!co_await queueing) {
        co_return failure(QStringLiteral("Failed to queue bill split offline."));
    }
    co_return QJsonObject{{QStringLiteral("success"), true},
                          {QStringLiteral("splits"), splitsJson(splits)}};
}

// Follows the same gate as `createSplits`. An online success persists the answered order when
// present, releases its table once paid or completed, and requires a split in the answer. Offline,
// the payment is applied to the local order and the POST is queued.
QCoro::Task<QJsonObject> OrderService::paySplit(qint64 orderId, qint64 splitId,
                                                QString paymentMethod,
                                                std::optional<double> amountTendered,
                                                std::optional<QString> transactionId) {
    auto keepAlive = weak_from_this().lock();
    const QString path = ApiPaths::paySplit(orderId, splitId);
    // The last two payload arguments are left empty for a split payment.
    const QJsonObject payload = _buildCompletePaymentPayload(
        paymentMethod, amountTendered, transactionId, std::nullopt, std::nullopt);
    auto lookup = _getKnownOrderById(orderId);
    const std::optional<OrderData> known = co_await lookup;
    if (known && !_isBackendOrderId(known->id)) {
        co_return failure(
            QStringLiteral("Split payment for unsynced offline orders is not supported yet."));
    }
    bool queue = false;
    if (known) {
        auto checking = _isDeviceOffline();
        queue = co_await checking;
    }
    if (!queue) {
        try {
            auto sending = _client->post(path, payload);
            const ApiResponse response = co_await sending;
            if (!isSuccess(response.data)) {
                co_return failure(messageOr(response.data, QStringLiteral("Payment failed")));
            }
            const QJsonObject data =
                response.data.toObject().value(QStringLiteral("data")).toObject();
            const QJsonValue answeredOrder = data.value(QStringLiteral("order"));
            if (answeredOrder.isObject()) {
                const OrderData order = OrderData::fromJson(answeredOrder.toObject());
                auto persisting = _persistRemoteOrderDetail(order);
                co_await persisting;
                // The table is released when the payment status is "Paid" or the status is
                // "Completed". The table number comes from the answered order, or else from the
                // locally known one.
                if (order.paymentStatus == QStringLiteral("Paid") ||
                    order.status == QStringLiteral("Completed")) {
                    auto releasing = _releaseTableAfterPayment(
                        order.tableNumber ? order.tableNumber
                                          : (known ? known->tableNumber : std::nullopt));
                    co_await releasing;
                }
            }
            const QJsonValue split = data.value(QStringLiteral("split"));
            // The order has already been persisted before this check. A missing split then throws,
            // and the catch-all reports a failure.
            if (!split.isObject()) {
                throw JsonParseError(QStringLiteral("The split payment answer holds no split"));
            }
            const BillSplitData paid = BillSplitData::fromJson(split.toObject());
            _scheduleOrderFollowUp({.orderId = orderId});
            // A missing or null change is reported as 0. For example, an answer without "change"
            // gives 0.
            const QJsonValue change = data.value(QStringLiteral("change"));
            co_return QJsonObject{{QStringLiteral("success"), true},
                                  {QStringLiteral("split"), paid.toJson()},
                                  {QStringLiteral("order"), answeredOrder},
                                  {QStringLiteral("change"), change.isNull() || change.isUndefined()
                                                                 ? QJsonValue(0)
                                                                 : change}};
        } catch (const TransportFailure& failure) {
            if (known && _shouldQueueOffline(failure)) {
                queue = true;
            } else {
                logError("Pay Split Error: ", std::current_exception());
                co_return order_service_detail::failure(failureMessageFor(failure));
            }
        } catch (...) {
            logError("Pay Split Error: ", std::current_exception());
            co_return failure(failureMessageFor(std::current_exception()));
        }
    }
    const std::optional<OfflineSplitPayment> applied =
        _applyOfflineSplitPayment(*known, splitId, paymentMethod, amountTendered, transactionId);
    // An empty result means the payment could not be applied locally, so nothing is queued.
    if (!applied) {
        co_return failure(QStringLiteral("Split details are unavailable offline."));
    }
    auto queueing =
        _queueRemoteOrderMutation(QStringLiteral("POST"), path, payload, applied->order);
    if (!co_await queueing) {
        co_return failure(QStringLiteral("Failed to queue split payment offline."));
    }
    co_return QJsonObject{{QStringLiteral("success"), true},
                          {QStringLiteral("split"), applied->split.toJson()},
                          {QStringLiteral("order"), applied->order.toJson()},
                          {QStringLiteral("change"), applied->change}};
}

// Transfers take one of three paths. An unsynced offline order has its saved create payload
// rebuilt for the target table with no network call. A known backend order is queued when the
// device is offline or a queueable transport failure occurs. Otherwise the transfer is posted and
// the answered or updated order is persisted.
QCoro::Task<QJsonObject> OrderService::transferOrder(qint64 orderId, qint64 targetTableId,
                                                     QString targetTableNumber) {
    auto keepAlive = weak_from_this().lock();
    const QString path = ApiPaths::transferOrder(orderId);
    const QJsonObject body{{QStringLiteral("target_table_id"), targetTableId}};
    auto lookup = _getKnownOrderById(orderId);
    const std::optional<OrderData> known = co_await lookup;

    if (known && !_isBackendOrderId(known->id)) {
        // Created offline and not synced: move it and its queued create to the target table.
        const OrderData moved = known->copyWith({.tableNumber = targetTableNumber});
        // The create payload is rebuilt from the moved order with the target table id, and offline
        // metadata is attached before saving. No connectivity check is made on this path.
        auto saving = _saveOfflineCreatedOrder(
            moved, _attachOfflineMeta(
                       _buildCreateOrderPayloadFromOrderWithTable(moved, targetTableId), moved));
        co_await saving;
        // The order's total is moved in the tables cache from its old table to the target.
        auto editing = _mutateTablesCacheForTransfer(moved.totalPrice, known->tableNumber,
                                                     targetTableId, targetTableNumber);
        co_await editing;
        _scheduleOrderFollowUp({.orderId = orderId});
        co_return QJsonObject{
            {QStringLiteral("success"), true},
            {QStringLiteral("order"), moved.toJson()},
            {QStringLiteral("message"), QStringLiteral("Order transfer saved offline.")}};
    }

    bool queue = false;
    if (known) {
        auto checking = _isDeviceOffline();
        queue = co_await checking;
    }
    if (!queue) {
        try {
            auto sending = _client->post(path, body);
            const ApiResponse response = co_await sending;
            if (!isSuccess(response.data)) {
                co_return failure(messageOr(response.data, QStringLiteral("Transfer failed")));
            }
            const QJsonValue data = response.data.toObject().value(QStringLiteral("data"));
            // The answer's data is taken as the order only when it is an object with an id.
            // Otherwise the known order with the new table number is persisted; an unknown order
            // with no such data persists nothing.
            if (data.isObject() && data.toObject().contains(QStringLiteral("id"))) {
                auto persisting = _persistRemoteOrderDetail(OrderData::fromJson(data.toObject()));
                co_await persisting;
            } else if (known) {
                auto persisting =
                    _persistRemoteOrderDetail(known->copyWith({.tableNumber = targetTableNumber}));
                co_await persisting;
            }
            // For an order not held locally, the total and source table are passed empty.
            auto editing = _mutateTablesCacheForTransfer(
                known ? std::optional<double>(known->totalPrice) : std::nullopt,
                known ? known->tableNumber : std::nullopt, targetTableId, targetTableNumber);
            co_await editing;
            _scheduleOrderFollowUp({.orderId = orderId});
            co_return QJsonObject{{QStringLiteral("success"), true},
                                  {QStringLiteral("order"), data},
                                  {QStringLiteral("message"),
                                   messageOr(response.data, QStringLiteral("Order transferred"))}};
        } catch (const TransportFailure& failure) {
            if (known && _shouldQueueOffline(failure)) {
                queue = true;
            } else {
                logError("Transfer Order Error: ", std::current_exception());
                co_return order_service_detail::failure(failureMessageFor(failure));
            }
        } catch (...) {
            logError("Transfer Order Error: ", std::current_exception());
            co_return failure(failureMessageFor(std::current_exception()));
        }
    }
    // The overlay is the known order placed on the target table. The tables cache is edited only
    // after queueing succeeds.
    const OrderData overlay = known->copyWith({.tableNumber = targetTableNumber});
    auto queueing = _queueRemoteOrderMutation(QStringLiteral("POST"), path, body, overlay);
    if (!co_await queueing) {
        co_return failure(QStringLiteral("Failed to queue transfer offline."));
    }
    auto editing = _mutateTablesCacheForTransfer(overlay.totalPrice, known->tableNumber,
                                                 targetTableId, targetTableNumber);
    co_await editing;
    co_return QJsonObject{
        {QStringLiteral("success"), true},
        {QStringLiteral("order"), overlay.toJson()},
        {QStringLiteral("message"), QStringLiteral("Order transfer saved offline.")}};
}
