#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include "features/orders/models/order_data.h"
#include "features/pos/models/cart_item.h"
#include "features/pos/models/order_placement_result.h"
#include "features/pos/models/pricing_quote.h"

// The filters of an order listing; the order history sends dates as yyyy-MM-dd. `status` may
// hold several statuses separated by commas.
struct OrderListQuery {
    std::optional<QString> search{};
    std::optional<QString> status{};
    std::optional<QString> dateFrom{};
    std::optional<QString> dateTo{};
    int page = 1;
    std::optional<QString> paymentStatus{};

    bool operator==(const OrderListQuery&) const = default;
};

// One page of orders: the orders, the last page number and the total count.
struct OrderListing {
    QList<OrderData> orders;
    int lastPage = 1;
    int total = 0;
};

// What an order snapshot built from a cart is made of.
struct OfflineOrderSnapshotFields {
    std::optional<QString> guestName;
    std::optional<QString> guestPhone;
    QList<CartItem> items;
    qint64 id = 0;
    QString localUuid;
    QString orderType;
    PricingQuote quote;
    std::optional<QString> tableNumber;
    QString status = QStringLiteral("Pending");
    std::optional<QString> paymentStatus;
    std::optional<QString> paymentMethod;
    std::optional<double> amountTendered;
    std::optional<QString> transactionId;
    std::optional<QDateTime> createdAt; // none: now
};

// A split paid on this machine: the updated order, the paid split and the change.
struct OfflineSplitPayment {
    OrderData order;
    BillSplitData split;
    double change = 0;
};

// The local order filters, prepared once for a whole listing.
struct LocalOrderFilters {
    QString search;         // trimmed, lower-cased
    QSet<QString> statuses; // lower-cased
    QString paymentStatus;  // trimmed, lower-cased
    std::optional<QDateTime> from;
    std::optional<QDateTime> endBefore; // the day after dateTo

    static LocalOrderFilters fromQuery(const OrderListQuery& query);
    bool matches(const OrderData& order) const;
};

// The order workflow of the connected point of sale.
class OrderService {
public:
    // ---- Building blocks: pure functions that the operations and the local facades share. --

    static bool _isBackendOrderId(qint64 id) { return id > 0 && id < 900000000; }

    // Money: two decimals by the shared rounding.
    static double _roundCurrency(double value);

    // Payments.
    // The discount of a kind and value on `base`, clamped to [0, base]; 0 without both.
    static double _resolvePaymentDiscountAmount(const std::optional<QString>& kind,
                                                std::optional<double> value, double base);
    // What is still due after the discount; never below 0.
    static double _resolveRemainingAfterPaymentDiscount(const OrderData& order,
                                                        const std::optional<QString>& kind,
                                                        std::optional<double> value);
    static OrderData _buildCompletedOrderAfterPayment(std::optional<double> amountTendered,
                                                      const OrderData& order,
                                                      const std::optional<QString>& kind,
                                                      std::optional<double> value,
                                                      const QString& method,
                                                      const std::optional<QString>& transactionId);
    // Tendered minus due when more was tendered, rounded; else 0.
    static double _paymentChange(std::optional<double> amountTendered, double amountDue);
    static QJsonObject _buildCompletePaymentPayload(const QString& paymentMethod,
                                                    std::optional<double> amountTendered,
                                                    const std::optional<QString>& transactionId,
                                                    const std::optional<QString>& discountType,
                                                    std::optional<double> discountValue);

    // Request bodies.
    static QJsonObject _cartLineObject(const CartItem& line);
    static QJsonObject _buildCreateOrderPayload(const QList<CartItem>& items,
                                                const QString& clientOrderUuid,
                                                const QString& orderType,
                                                std::optional<qint64> tableId,
                                                const std::optional<QString>& tableNumber,
                                                const std::optional<QString>& guestName = {},
                                                const std::optional<QString>& guestPhone = {});
    static QJsonObject _buildUpdateOrderPayload(const std::optional<OrderData>& order,
                                                const QList<CartItem>& items,
                                                std::optional<qint64> tableId);
    static QJsonObject
    _buildCreateOrderPayloadFromOrderWithTable(const OrderData& order,
                                               std::optional<qint64> tableId = std::nullopt);
    static QJsonObject _buildOfflineMeta(const OrderData& order);
    static QJsonObject _attachOfflineMeta(QJsonObject payload, const OrderData& order);
    // The placed order of an answer: "data"."order", else "data", when they are objects.
    static std::optional<QJsonObject> _extractPlacedOrderMap(const QJsonValue& body);

    // Offline identities and snapshots.
    static qint64 _nextLocalOrderId();
    static qint64 _syntheticOrderItemId(const QString& lineId);
    static QString _offlineOrderUpdateUuid(qint64 orderId);
    static QList<OrderItemData> _buildOrderItemsFromCart(const QList<CartItem>& items);
    static OrderData _buildOfflineOrderSnapshot(const OfflineOrderSnapshotFields& fields);
    static OrderData _buildRemoteOrderOverlay(const OrderData& order);

    // Listing.
    static QString _ordersCacheKey(std::optional<qint64> branchId, const OrderListQuery& query);
    static QString _ordersPageResourceKey(const QString& pageKey);
    // Both lists as one, without duplicates, newest first; the first list wins ties.
    static QList<OrderData> _mergeOrderLists(const QList<OrderData>& first,
                                             const QList<OrderData>& second);
    // Throws when the text is no JSON object or no order.
    static OrderData _decodeLocalOrder(const QString& orderJson);
    // A stored page: the object entries of "orders", "last_page" (0 read as 1) and "total".
    static OrderListing _decodePersistedOrderPage(const QJsonValue& stored);
    static QJsonObject _encodeOrderPage(const OrderListing& page);
    // The kitchen list after a status change: the order's entries keep the new status when it
    // is exactly "Pending" or "Preparing" and are dropped otherwise.
    static QList<QJsonObject> _kdsActiveOrdersAfterStatus(QList<QJsonObject> orders, qint64 orderId,
                                                          const QString& status);

    // Splits, split payments and transfers.
    static QList<BillSplitData> _buildOfflineSplits(const QList<QJsonObject>& guests,
                                                    const OrderData& order,
                                                    const QString& splitType,
                                                    const std::function<qint64()>& nextId);
    // None when the order has no split with that id.
    static std::optional<OfflineSplitPayment>
    _applyOfflineSplitPayment(const OrderData& order, qint64 splitId, const QString& paymentMethod,
                              std::optional<double> amountTendered,
                              const std::optional<QString>& transactionId);
    static QList<QJsonObject> _tablesAfterRelease(QList<QJsonObject> tables,
                                                  const QString& tableNumber);
    static QList<QJsonObject> _tablesAfterTransfer(QList<QJsonObject> tables,
                                                   std::optional<double> total,
                                                   const std::optional<QString>& sourceTableNumber,
                                                   qint64 targetTableId,
                                                   const QString& targetTableNumber);
};
