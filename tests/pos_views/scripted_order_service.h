/*
 * Stands in for the order service in view tests by serving a fixed in-memory list and recording
 * every call. Tests set the public fields before calling, and the overrides read them when they
 * run. Each call is recorded before its optional delay and failure, so refused or still-waiting
 * calls are counted too. A successful place or update bumps the offline sync tick, as a real write
 * would. The override puts this class in a container, and the accessor casts it back so tests can
 * reach its fields.
 */
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

#include <QCoro/QCoroTimer>
#include <QList>
#include <QStringList>

#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "features/pos/providers/order_service.h"

// An order service over a list of orders held in memory: lists them with the status filter
// (comma-separated, any case), the search text (in the table number) and pages, records every
// call, and answers placements and updates as the test sets. A delay makes a listing wait.
class ScriptedOrderService final : public OrderService {
public:
    explicit ScriptedOrderService(Ref ref) : OrderService(ref, nullptr) {}

    // Read by both listing and state lookups; placements and updates never change it.
    QList<OrderData> orders;
    // Rows per page: 41 matching orders with 20 per page give a last page of 3.
    int pageSize = 20;
    std::chrono::milliseconds listDelay{0};
    std::optional<QString> listFailure;
    // Every listing query, in call order, including ones that later fail or are still sleeping.
    QList<OrderListQuery> queries;

    // Returned unchanged by every placement that does not throw.
    OrderPlacementResult placeResult{true, false, QStringLiteral("Order saved locally."),
                                     QJsonObject{{QStringLiteral("id"), 7}}};
    std::optional<QString> placeFailure;
    std::chrono::milliseconds placeDelay{0};
    struct PlaceCall {
        QList<CartItem> items;
        QString orderType;
        std::optional<qint64> tableId;
        std::optional<QString> tableNumber;
        std::optional<QString> cartOrderUuid;
    };
    // One entry per placeOrder call with its arguments, appended before the delay and failure
    // check.
    QList<PlaceCall> placeCalls;

    bool updateResult = true;
    std::optional<QString> updateFailure;
    std::chrono::milliseconds updateDelay{0};
    struct UpdateCall {
        std::optional<OrderData> order;
        QList<CartItem> items;
        qint64 orderId;
        std::optional<qint64> tableId;
    };
    QList<UpdateCall> updateCalls;

    QCoro::Task<OrderListing> fetchOrders(OrderListQuery query) override {
        // Recorded first, so a test can see the query while the listing is still waiting on the
        // delay.
        queries.append(query);
        if (listDelay.count() > 0) {
            co_await QCoro::sleepFor(listDelay);
        }
        if (listFailure) {
            throw std::runtime_error(listFailure->toStdString());
        }
        // Case is folded on both sides: status "Pending,COMPLETED" gives ["pending", "completed"],
        // which matches an order whose status is "Completed".
        const QStringList statuses = query.status.value_or(QString()).toLower().split(u',');
        QList<OrderData> matching;
        for (const OrderData& order : orders) {
            if (query.status && !statuses.contains(order.status.toLower())) {
                continue;
            }
            // A case-sensitive substring of the table number; an order with no table number fails
            // any non-empty search.
            if (query.search && !order.tableNumber.value_or(QString()).contains(*query.search)) {
                continue;
            }
            matching.append(order);
        }
        OrderListing listing;
        listing.total = int(matching.size());
        // At least 1 even when nothing matches, so an empty listing still has one page.
        listing.lastPage = std::max(1, int((matching.size() + pageSize - 1) / pageSize));
        // Pages count from 1: with 41 matches, page 3 is mid(40, 20), which is one order; a page
        // past the end gives an empty list.
        listing.orders = matching.mid((query.page - 1) * pageSize, pageSize);
        co_return listing;
    }

    QCoro::Task<OrderPlacementResult>
    placeOrder(QList<CartItem> items, QString orderType, std::optional<qint64> tableId,
               std::optional<QString> tableNumber,
               std::optional<QString> cartOrderUuid = std::nullopt) override {
        placeCalls.append(PlaceCall{items, orderType, tableId, tableNumber, cartOrderUuid});
        if (placeDelay.count() > 0) {
            co_await QCoro::sleepFor(placeDelay);
        }
        if (placeFailure) {
            throw std::runtime_error(placeFailure->toStdString());
        }
        // Reached only when the write does not throw, so a failing placement leaves the tick
        // unchanged.
        announceWrite();
        co_return placeResult;
    }

    QCoro::Task<bool> updateOrder(std::optional<OrderData> order, QList<CartItem> items,
                                  qint64 orderId, std::optional<qint64> tableId) override {
        updateCalls.append(UpdateCall{order, items, orderId, tableId});
        if (updateDelay.count() > 0) {
            co_await QCoro::sleepFor(updateDelay);
        }
        if (updateFailure) {
            throw std::runtime_error(updateFailure->toStdString());
        }
        announceWrite();
        co_return updateResult;
    }

    // Ids passed to fetchOrderState, in call order.
    QList<qint64> stateLookUps;
    // The listed order of that id, as stored.
    QCoro::Task<std::optional<OrderData>> fetchOrderState(qint64 orderId) override {
        stateLookUps << orderId;
        for (const OrderData& order : orders) {
            // Returns the first order with a matching id; an unknown id falls through to nullopt.
            if (order.id == orderId) {
                co_return order;
            }
        }
        co_return std::nullopt;
    }

    // As every order service does after a write: the views of orders read again.
    void announceWrite() {
        // Raises the container's sync tick by one, so providers watching it read orders again.
        offlineOrderSyncTickProvider.update(_ref.container(), [](int tick) { return tick + 1; });
    }
};

// Puts a scripted order service in the container (made on first read).
inline Override scriptedOrderServiceOverride() {
    return orderServiceProvider.overrideWith([](Ref ref) {
        // Upcast so the factory returns the provider's declared type.
        return std::shared_ptr<OrderService>(std::make_shared<ScriptedOrderService>(ref));
    });
}

// The container's scripted order service.
inline std::shared_ptr<ScriptedOrderService> scriptedOrderService(ProviderContainer& container) {
    // Expects a container built with scriptedOrderServiceOverride, because the cast is unchecked;
    // reading also creates the service if it does not exist yet.
    return std::static_pointer_cast<ScriptedOrderService>(container.read(orderServiceProvider));
}
