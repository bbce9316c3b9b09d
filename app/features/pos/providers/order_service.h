#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/storage/offline_store_records.h"
#include "features/orders/models/order_data.h"
#include "features/pos/models/cart_item.h"
#include "features/pos/models/order_placement_result.h"
#include "features/pos/models/pricing_quote.h"
#include "platform/providers/provider_container.h"

class ApiClient;
class TransportFailure;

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

// Where the order service files what it keeps on this machine: the signed-in user's scope and
// the current branch (1 without one).
struct OfflineOrderContext {
    qint64 branchId = 1;
    qint64 tenantId = 1;
    qint64 userId = 1;
};

// What the deferred follow-up of an order change refreshes besides the order's detail.
struct OrderFollowUp {
    std::optional<qint64> orderId{};
    bool invalidatePendingOrderCount = false;
    bool invalidatePendingMutationCount = false;
    bool attemptSync = false;
};

// The order workflow of the connected point of sale: it sends orders and their changes to the
// backend and, without a network, keeps them in the connected-mode store and queues them for
// the sync service. The local facades of the desktop edition subclass it and override the
// virtual operations; everything else keeps this code.
//
// Results: placing answers an OrderPlacementResult; updates and status changes a flag; payment,
// splits, split payments and transfers a result map with "success", a "message" on failure and
// the operation's data ("order", "change", "splits", "split"). None of them throws for a failed
// backend call. Use from the UI thread; the service keeps itself alive while an operation runs.
class OrderService : public std::enable_shared_from_this<OrderService> {
public:
    OrderService(Ref ref, std::shared_ptr<ApiClient> client);
    virtual ~OrderService();
    OrderService(const OrderService&) = delete;
    OrderService& operator=(const OrderService&) = delete;

    // ---- Placing and updating ----
    // `cartOrderUuid` is the identity the cart carries for the order it becomes (a table's
    // saved cart has one), sent as the order's client identity; without it one is drawn.
    virtual QCoro::Task<OrderPlacementResult>
    placeOrder(QList<CartItem> items, QString orderType, std::optional<qint64> tableId,
               std::optional<QString> tableNumber,
               std::optional<QString> cartOrderUuid = std::nullopt);
    // Of the client order identities, those whose order is stored, so that a saved cart whose
    // order was placed is not offered again. Here none: the backend is not asked.
    virtual QCoro::Task<QSet<QString>> storedOrderUuids(QStringList clientOrderUuids);
    // Of the order ids, those of stored orders, each with its highest line round (0 when its
    // lines cannot be read), so that a saved cart knows what an update took from it. Here none.
    virtual QCoro::Task<QMap<qint64, int>> storedOrderRounds(QList<qint64> orderIds);
    // True when the backend accepted the change or it was stored and queued.
    virtual QCoro::Task<bool> updateOrder(std::optional<OrderData> existingOrder,
                                          QList<CartItem> items, qint64 orderId,
                                          std::optional<qint64> tableId);
    // The backend's quote, or none.
    virtual QCoro::Task<std::optional<PricingQuote>> quotePricing(QList<CartItem> items,
                                                                  std::optional<qint64> tableId);

    // ---- Listing, detail and kitchen status ----
    virtual QCoro::Task<OrderListing> fetchOrders(OrderListQuery query);
    virtual QCoro::Task<std::optional<OrderData>> fetchOrderDetail(qint64 orderId);
    // The order's status, payment status and figures, without its lines where the store can
    // leave them out (a cheap look at whether an order is settled); none when it does not exist.
    // Here: the order's detail.
    virtual QCoro::Task<std::optional<OrderData>> fetchOrderState(qint64 orderId);
    virtual QCoro::Task<bool> updateOrderStatus(qint64 orderId, QString status);

    // ---- Payment ----
    // {"success": true, "order", "change"} or {"success": false, "message"}. `confirmedTotal` is
    // the total the operator saw: the edition's local store refuses the payment of an order whose
    // total is another by the time it is stored; the backend is not asked.
    virtual QCoro::Task<QJsonObject>
    completePayment(qint64 orderId, QString paymentMethod,
                    std::optional<double> amountTendered = std::nullopt,
                    std::optional<QString> transactionId = std::nullopt,
                    std::optional<QString> paymentDiscountType = std::nullopt,
                    std::optional<double> paymentDiscountValue = std::nullopt,
                    std::optional<double> confirmedTotal = std::nullopt);

    // ---- Bill splits, split payments and transfers ----
    // `guests`: one map per guest ("label"; "amount" for "custom"; "items" for "by_items").
    // {"success": true, "splits": [split JSON, ...]}.
    virtual QCoro::Task<QJsonObject> createSplits(qint64 orderId, QString splitType,
                                                  QList<QJsonObject> guests);
    // {"success": true, "split", "order", "change"}.
    virtual QCoro::Task<QJsonObject> paySplit(qint64 orderId, qint64 splitId, QString paymentMethod,
                                              std::optional<double> amountTendered = std::nullopt,
                                              std::optional<QString> transactionId = std::nullopt);
    // {"success": true, "order", "message"}.
    virtual QCoro::Task<QJsonObject> transferOrder(qint64 orderId, qint64 targetTableId,
                                                   QString targetTableNumber);

    // ---- Local copies, reachable by the order history ----
    // The connected-mode store's local orders of the branch that match the filters, newest
    // first; a row that does not decode is logged and skipped.
    QCoro::Task<QList<OrderData>> _loadLocalOrders(OrderListQuery filters);

    // ---- Offline machinery ----
    QCoro::Task<bool> _isDeviceOffline();
    static bool _shouldQueueOffline(const TransportFailure& failure);
    std::optional<OfflineOrderContext> _offlineContext() const;
    QCoro::Task<PricingQuote> _buildOfflinePricingQuote(QList<CartItem> items);
    QCoro::Task<void> _saveLocalOrder(OrderData order);
    QCoro::Task<std::optional<OrderData>> _getLocalOrderById(qint64 orderId);
    std::optional<OrderData> _cachedRemoteOrderById(qint64 orderId) const;
    QCoro::Task<std::optional<OrderData>> _loadPersistedRemoteOrderDetail(qint64 orderId);
    QCoro::Task<std::optional<OrderData>> _getKnownOrderById(qint64 orderId);
    QCoro::Task<void> _persistRemoteOrderDetail(OrderData order);
    // Saves the overlay and queues the change; false (logged) when it could not be queued, and
    // then nothing of it is left behind.
    QCoro::Task<bool> _queueRemoteOrderMutation(QString method, QString path, QJsonObject payload,
                                                OrderData changedOrder, QList<qint64> tempIds = {});
    // Lets failures reach the caller; a failure leaves neither a local copy nor a queued create.
    QCoro::Task<OrderPlacementResult> _queueOfflineOrder(QList<CartItem> items, qint64 localId,
                                                         QString clientOrderUuid, QString orderType,
                                                         QJsonObject payload,
                                                         std::optional<qint64> tableId,
                                                         std::optional<QString> tableNumber);
    QCoro::Task<bool> _queueOfflineOrderUpdate(std::optional<OrderData> order,
                                               QList<CartItem> items, qint64 orderId,
                                               QJsonObject payload);
    // Runs the follow-up right after the current step, without the caller waiting for it.
    void _scheduleOrderFollowUp(OrderFollowUp followUp = {});
    QCoro::Task<void> _releaseTableAfterPayment(std::optional<QString> tableNumber);
    QCoro::Task<void> _mutateKdsActiveOrdersCache(qint64 orderId, QString status);
    QCoro::Task<void> _mutateTablesCacheForTransfer(std::optional<double> total,
                                                    std::optional<QString> sourceTableNumber,
                                                    qint64 targetTableId,
                                                    QString targetTableNumber);
    // Folds an order placed offline into the cached analytics, reports and tables; never
    // throws.
    QCoro::Task<void> _applyOfflinePlacementCacheUpdates(QList<CartItem> items, OrderData order,
                                                         QString orderType,
                                                         std::optional<qint64> tableId,
                                                         std::optional<QString> tableNumber);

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

protected:
    // The listing when the backend cannot answer: remembered or persisted pages and local copies.
    QCoro::Task<OrderListing> _offlineListing(OrderListQuery query, QString pageKey);
    QCoro::Task<std::optional<OrderListing>> _loadPersistedRemoteOrderPage(QString pageKey);
    void _rememberPage(const QString& pageKey, const OrderListing& page);
    std::optional<qint64> _pageKeyBranchId() const;
    // Rewrites an order created offline: its local copy and its queued create together; on a
    // failure the previous local copy is put back and the error reaches the caller.
    QCoro::Task<void> _saveOfflineCreatedOrder(OrderData order, QJsonObject queuedPayload);
    QCoro::Task<void> _restoreLocalOrder(qint64 orderId,
                                         std::optional<OfflineLocalOrderRecord> previous,
                                         QString writtenUuid);

    Ref _ref;
    std::shared_ptr<ApiClient> _client;
    // The order page memory: pages by page key, in the order they were first stored. Never
    // cleared while the service lives.
    QList<std::pair<QString, OrderListing>> _pageMemory;
};

std::shared_ptr<OrderService> makeOrderService(Ref ref);

// A new client makes a new service.
extern const ServiceProvider<OrderService> orderServiceProvider;

QCoro::Task<std::optional<OrderData>> fetchOrderDetailFor(Ref ref, qint64 orderId);

// One order's detail; re-read after every sync tick and whenever it is invalidated.
extern const ProviderFamily<FutureProvider<std::optional<OrderData>>, qint64> orderDetailProvider;

// The order the table screen hands to the orders screen for a quick payment.
extern const StateProvider<std::optional<OrderData>> quickPayOrderProvider;
