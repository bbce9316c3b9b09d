// Settling an order in one payment.
#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/network/transport_failure.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/order_service_internal.h"

using namespace order_service_detail;

namespace {
// Builds the success shape returned by completePayment, whether the payment was posted, settled
// locally or queued.
QJsonObject paymentSuccess(const QJsonValue& order, const QJsonValue& change) {
    return QJsonObject{{QStringLiteral("success"), true},
                       {QStringLiteral("order"), order},
                       {QStringLiteral("change"), change}};
}
} // namespace

QCoro::Task<QJsonObject> OrderService::completePayment(qint64 orderId, QString paymentMethod,
                                                       std::optional<double> amountTendered,
                                                       std::optional<QString> transactionId,
                                                       std::optional<QString> paymentDiscountType,
                                                       std::optional<double> paymentDiscountValue,
                                                       std::optional<double>) {
    // Holds a strong reference for the coroutine's lifetime, so that a service owned by a
    // shared_ptr outlives each await.
    auto keepAlive = weak_from_this().lock();
    const QString path = ApiPaths::completePayment(orderId);
    const QJsonObject payload = _buildCompletePaymentPayload(
        paymentMethod, amountTendered, transactionId, paymentDiscountType, paymentDiscountValue);
    std::optional<OrderData> known;
    std::optional<OrderData> queueFor;
    try {
        auto reading = _getLocalOrderById(orderId);
        const std::optional<OrderData> local = co_await reading;
        // An order with no local copy goes to the backend unless it is known and the device is
        // offline. The offline check is skipped for an unknown order, so such an order is posted
        // even when offline.
        if (!local) {
            auto lookup = _getKnownOrderById(orderId);
            known = co_await lookup;
            bool offline = false;
            if (known) {
                auto checking = _isDeviceOffline();
                offline = co_await checking;
            }
            if (offline) {
                queueFor = known;
            } else {
                auto sending = _client->post(path, payload);
                const ApiResponse response = co_await sending;
                // A refused payment returns a failure at once and is not queued.
                if (!isSuccess(response.data)) {
                    co_return failure(messageOr(response.data, QStringLiteral("Payment failed")));
                }
                const QJsonObject data =
                    response.data.toObject().value(QStringLiteral("data")).toObject();
                const QJsonValue answeredOrder = data.value(QStringLiteral("order"));
                // The table to release starts as the known order's table. It is replaced when the
                // backend's answer names a table.
                std::optional<QString> tableNumber = known ? known->tableNumber : std::nullopt;
                if (answeredOrder.isObject()) {
                    const OrderData settled = OrderData::fromJson(answeredOrder.toObject());
                    auto persisting = _persistRemoteOrderDetail(settled);
                    co_await persisting;
                    if (settled.tableNumber) {
                        tableNumber = settled.tableNumber;
                    }
                }
                auto releasing = _releaseTableAfterPayment(tableNumber);
                co_await releasing;
                _scheduleOrderFollowUp({.orderId = orderId});
                const QJsonValue change = data.value(QStringLiteral("change"));
                // An absent or null change is reported as 0.
                co_return paymentSuccess(answeredOrder, change.isNull() || change.isUndefined()
                                                            ? QJsonValue(0)
                                                            : change);
            }
        } else if (_isBackendOrderId(local->id)) {
            queueFor = local; // a backend order with queued changes: queue behind them
        } else {
            // An order that exists only on this machine is completed locally, and nothing is
            // posted. It is saved again with a create payload and offline meta built from the
            // settled totals.
            const double due = _resolveRemainingAfterPaymentDiscount(*local, paymentDiscountType,
                                                                     paymentDiscountValue);
            const OrderData settled = _buildCompletedOrderAfterPayment(
                amountTendered, *local, paymentDiscountType, paymentDiscountValue, paymentMethod,
                transactionId);
            auto saving = _saveOfflineCreatedOrder(
                settled,
                _attachOfflineMeta(_buildCreateOrderPayloadFromOrderWithTable(settled), settled));
            co_await saving;
            auto releasing = _releaseTableAfterPayment(settled.tableNumber);
            co_await releasing;
            _scheduleOrderFollowUp({.orderId = orderId});
            co_return paymentSuccess(settled.toJson(), _paymentChange(amountTendered, due));
        }
    } catch (const TransportFailure& failure) {
        // An order that nothing on this machine knows is never completed locally.
        if (known && _shouldQueueOffline(failure)) {
            // Only a transport failure on a known order that _shouldQueueOffline accepts reaches
            // the queue; every other failure returns its message.
            queueFor = known;
        } else {
            logError("Complete Payment Error: ", std::current_exception());
            co_return order_service_detail::failure(failureMessageFor(failure));
        }
    } catch (...) {
        logError("Complete Payment Error: ", std::current_exception());
        co_return failure(failureMessageFor(std::current_exception()));
    }
    // Every path that reaches here has set queueFor: an offline device, a backend order with local
    // changes, or a transport failure that may be queued. The locally settled copy supplies the
    // change and the table to release.
    const double due =
        _resolveRemainingAfterPaymentDiscount(*queueFor, paymentDiscountType, paymentDiscountValue);
    const OrderData settled =
        _buildCompletedOrderAfterPayment(amountTendered, *queueFor, paymentDiscountType,
                                         paymentDiscountValue, paymentMethod, transactionId);
    auto queueing = _queueRemoteOrderMutation(QStringLiteral("POST"), path, payload, settled);
    // If queueing fails, the table is not released and the caller gets a failure.
    if (!co_await queueing) {
        co_return failure(QStringLiteral("Failed to queue payment offline."));
    }
    auto releasing = _releaseTableAfterPayment(settled.tableNumber);
    co_await releasing;
    co_return paymentSuccess(settled.toJson(), _paymentChange(amountTendered, due));
}
