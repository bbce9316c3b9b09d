// The order service's offline machinery: the offline decision, local copies, copies of backend
// orders, queued changes behind overlays, queued new orders and the deferred follow-up.
#include "features/pos/providers/order_service.h"

#include <QJsonArray>
#include <QPointer>

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/network/connectivity.h"
#include "core/network/transport_failure.h"
#include "core/storage/offline_keys.h"
#include "core/storage/offline_order_store.h"
#include "core/storage/offline_resource_cache.h"
#include "core/utils/json_text.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/kds/providers/kds_provider.h"
#include "features/manager/providers/managed_tables_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "features/pos/providers/order_service_internal.h"
#include "features/pos/providers/pricing_quote_provider.h"
#include "features/pos/providers/selected_table_provider.h"

using namespace order_service_detail;

// Only stores the container handle and the client; the page memory starts empty, and every other
// dependency is read from `_ref` at the moment an operation needs it.
OrderService::OrderService(Ref ref, std::shared_ptr<ApiClient> client)
    : _ref(ref), _client(std::move(client)) {}

OrderService::~OrderService() = default;

std::shared_ptr<OrderService> makeOrderService(Ref ref) {
    // Watching, not reading, the client provider rebuilds this service when the client changes,
    // and the new service starts with an empty page memory.
    return std::make_shared<OrderService>(ref, ref.watch(ApiClient::provider));
}

QCoro::Task<std::optional<OrderData>> fetchOrderDetailFor(Ref ref, qint64 orderId) {
    // Watching the sync tick makes every tick bump in runOrderFollowUp rebuild this detail and
    // fetch it again, so an open detail shows a change as soon as it is queued or synced.
    ref.watch(offlineOrderSyncTickProvider);
    // Watching the service as well means a detail loaded through an old service is dropped when
    // the service is rebuilt.
    std::shared_ptr<OrderService> service = ref.watch(orderServiceProvider);
    auto fetching = service->fetchOrderDetail(orderId);
    co_return co_await fetching;
}

// ---- The offline decision ----

QCoro::Task<bool> OrderService::_isDeviceOffline() {
    try {
        // A snapshot the stream already holds answers at once; only before its first snapshot is
        // the monitor asked for a fresh check.
        const std::shared_ptr<ConnectivityStream> stream = _ref.read(connectivitySnapshotProvider);
        if (stream->state().snapshot) {
            co_return stream->state().snapshot->isOffline();
        }
        std::shared_ptr<ConnectivityMonitor> monitor = _ref.read(connectivityMonitorProvider);
        auto checking = monitor->checkConnectivity();
        const QList<ConnectionKind> results = co_await checking;
        // The check's list of connection kinds is judged by isOfflineResults, the same rule the
        // stream's snapshot applies through isOffline.
        co_return isOfflineResults(results);
    } catch (...) {
        // An unknown state counts as online: the request is tried and its failure decides.
        logError("Connectivity check failed: ", std::current_exception());
    }
    // Reached only after the catch above, so a failed check reads as online.
    co_return false;
}

// Only forwards to shouldQueueOfflineMutation, so the operations and the subclasses decide by one
// rule whether a transport failure is queued or reported.
bool OrderService::_shouldQueueOffline(const TransportFailure& failure) {
    return shouldQueueOfflineMutation(failure);
}

std::optional<OfflineOrderContext> OrderService::_offlineContext() const {
    // Without a signed-in session nothing is filed: _saveLocalOrder then skips its write and the
    // queueing operations stop early.
    if (!_ref.read(authStateProvider)) {
        return std::nullopt;
    }
    const std::optional<Branch> branch = _ref.read(currentBranchProvider);
    // Without a current branch the copies go under branch 1; the tenant and user ids are 1 in
    // every case here.
    return OfflineOrderContext{branch ? branch->id : 1, 1, 1};
}

QCoro::Task<PricingQuote> OrderService::_buildOfflinePricingQuote(QList<CartItem> items) {
    // The backend is read on each call, so a quote always uses the pricing backend that is current
    // when it is built.
    std::shared_ptr<PricingQuoteBackend> backend = _ref.read(pricingQuoteBackendProvider);
    auto quoting = buildOfflinePricingQuote(std::move(items), backend);
    co_return co_await quoting;
}

// ---- Local copies ----

QCoro::Task<void> OrderService::_saveLocalOrder(OrderData order) {
    const std::optional<OfflineOrderContext> context = _offlineContext();
    // Both cases return without an error, so a caller that goes on to queue a change still runs
    // even though no local copy was written.
    if (!context || !order.localUuid) {
        co_return;
    }
    std::shared_ptr<OfflineOrderStore> store = _ref.read(offlineOrderStoreProvider);
    // The row is keyed by the order id and its local uuid and holds the order as JSON text; an
    // existing row is overwritten.
    auto saving = store->upsertLocalOrder(context->branchId, order.id, *order.localUuid,
                                          json_text::writeString(order.toJson()));
    co_await saving;
}

QCoro::Task<std::optional<OrderData>> OrderService::_getLocalOrderById(qint64 orderId) {
    std::shared_ptr<OfflineOrderStore> store = _ref.read(offlineOrderStoreProvider);
    auto reading = store->getLocalOrderById(orderId);
    const std::optional<OfflineLocalOrderRecord> record = co_await reading;
    if (!record) {
        co_return std::nullopt;
    }
    // _decodeLocalOrder throws on text that is not an order, so a damaged row makes this lookup
    // fail rather than answer none.
    co_return _decodeLocalOrder(record->orderJson);
}

QCoro::Task<void> OrderService::_restoreLocalOrder(qint64 orderId,
                                                   std::optional<OfflineLocalOrderRecord> previous,
                                                   QString writtenUuid) {
    // The restore works from the previous record or the written uuid alone; the id is not read.
    Q_UNUSED(orderId);
    std::shared_ptr<OfflineOrderStore> store = _ref.read(offlineOrderStoreProvider);
    try {
        // With a previous record the row is written back exactly as it was read, its branch, id
        // and uuid included; without one, the row this operation wrote is deleted by its uuid.
        if (previous) {
            auto restoring = store->upsertLocalOrder(previous->branchId, previous->localOrderId,
                                                     previous->localUuid, previous->orderJson);
            co_await restoring;
        } else {
            auto removing = store->deleteLocalOrderByUuid(writtenUuid);
            co_await removing;
        }
    } catch (...) {
        // Only logged: the callers rethrow their own first error, and a restore failure must not
        // replace it.
        logError("Local order restore failed: ", std::current_exception());
    }
}

QCoro::Task<void> OrderService::_saveOfflineCreatedOrder(OrderData order,
                                                         QJsonObject queuedPayload) {
    std::shared_ptr<OfflineOrderStore> store = _ref.read(offlineOrderStoreProvider);
    // The previous row has to be read before the save overwrites it, or the restore below would
    // have nothing to put back.
    auto reading = store->getLocalOrderById(order.id);
    const std::optional<OfflineLocalOrderRecord> previous = co_await reading;
    auto saving = _saveLocalOrder(order);
    co_await saving;
    std::exception_ptr error;
    try {
        auto updating =
            store->updateQueuedOrderPayload(order.localUuid.value_or(QString()), queuedPayload);
        co_await updating;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        auto restoring =
            _restoreLocalOrder(order.id, previous, order.localUuid.value_or(QString()));
        co_await restoring;
        std::rethrow_exception(error);
    }
}

// ---- Copies of backend orders ----

std::optional<OrderData> OrderService::_cachedRemoteOrderById(qint64 orderId) const {
    // Scans the remembered pages in the order they were stored; the first page holding the id
    // answers, even when a later page has a newer copy.
    for (const auto& [key, page] : _pageMemory) {
        for (const OrderData& order : page.orders) {
            if (order.id == orderId) {
                return order;
            }
        }
    }
    return std::nullopt;
}

QCoro::Task<std::optional<OrderData>>
OrderService::_loadPersistedRemoteOrderDetail(qint64 orderId) {
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    auto reading = cache->getCachedResource<OrderData>(
        [](const QJsonValue& value) {
            if (!value.isObject()) {
                // A stored value that is not an object is refused with a JsonParseError instead of
                // being decoded as an empty order.
                throw JsonParseError(QStringLiteral("An order detail is not an object"));
            }
            return OrderData::fromJson(value.toObject());
        },
        OfflineResourceKeys::orderDetail(orderId));
    co_return co_await reading;
}

QCoro::Task<std::optional<OrderData>> OrderService::_getKnownOrderById(qint64 orderId) {
    auto local = _getLocalOrderById(orderId);
    // The local copy comes first because it carries the changes made on this machine, which a
    // remembered backend page or a persisted detail may not show yet.
    if (std::optional<OrderData> order = co_await local) {
        co_return order;
    }
    // Page memory is checked before the persisted copy because it needs no storage read.
    if (std::optional<OrderData> order = _cachedRemoteOrderById(orderId)) {
        co_return order;
    }
    auto persisted = _loadPersistedRemoteOrderDetail(orderId);
    co_return co_await persisted;
}

QCoro::Task<void> OrderService::_persistRemoteOrderDetail(OrderData order) {
    // Backend ids lie strictly between 0 and 900000000: 42 is copied, while 0 or 900000001 is
    // skipped.
    if (!_isBackendOrderId(order.id)) {
        co_return; // an order created offline never gets one
    }
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    auto storing = cache->cacheResource(order.toJson(), OfflineResourceKeys::orderDetail(order.id));
    co_await storing;
}

// ---- Queued changes ----

QCoro::Task<bool> OrderService::_queueRemoteOrderMutation(QString method, QString path,
                                                          QJsonObject payload,
                                                          OrderData changedOrder,
                                                          QList<qint64> tempIds) {
    // The strong pointer keeps the service alive across every suspension below, even if the
    // provider drops it meanwhile.
    auto keepAlive = weak_from_this().lock();
    try {
        const OrderData overlay = _buildRemoteOrderOverlay(changedOrder);
        // The payload carries the overlay's local uuid, which ties the queued change to the local
        // copy that shows it.
        payload.insert(QStringLiteral("_offline_local_order_uuid"), *overlay.localUuid);
        // The temporary-ids key is left out entirely when there are none, rather than sent as an
        // empty array.
        if (!tempIds.isEmpty()) {
            QJsonArray ids;
            for (const qint64 id : tempIds) {
                ids.append(id);
            }
            payload.insert(QStringLiteral("_offline_temp_ids"), ids);
        }
        std::shared_ptr<OfflineOrderStore> store = _ref.read(offlineOrderStoreProvider);
        auto reading = store->getLocalOrderById(overlay.id);
        // The previous copy is read before the overlay is saved so a failed queueing can put it
        // back.
        const std::optional<OfflineLocalOrderRecord> previous = co_await reading;
        auto saving = _saveLocalOrder(overlay);
        co_await saving;
        // The overlay and the queued change stand or fall together.
        std::exception_ptr queueError;
        try {
            std::shared_ptr<OfflineMutationQueueService> queue =
                _ref.read(offlineMutationQueueServiceProvider);
            auto queueing =
                queue->queueMutation(method, path, OfflineResourceKeys::orders, payload);
            co_await queueing;
        } catch (...) {
            queueError = std::current_exception();
        }
        // The restore runs before the rethrow; the rethrown error lands in the outer catch, so the
        // caller gets false with the overlay already rolled back.
        if (queueError) {
            auto restoring = _restoreLocalOrder(overlay.id, previous, *overlay.localUuid);
            co_await restoring;
            std::rethrow_exception(queueError);
        }
        try {
            auto persisting = _persistRemoteOrderDetail(overlay);
            co_await persisting;
        } catch (...) {
            // The change is queued and the local copy shows it; only the spare copy is missing.
            logError("Order detail copy failed: ", std::current_exception());
        }
        // The follow-up runs only after the change is queued, so the counts and the detail it
        // invalidates read the committed state.
        _scheduleOrderFollowUp(
            {.orderId = overlay.id, .invalidatePendingMutationCount = true, .attemptSync = true});
        co_return true;
    } catch (...) {
        logError("Queue remote order mutation failed: ", std::current_exception());
    }
    co_return false;
}

QCoro::Task<OrderPlacementResult> OrderService::_queueOfflineOrder(
    QList<CartItem> items, qint64 localId, QString clientOrderUuid, QString orderType,
    QJsonObject payload, std::optional<qint64> tableId, std::optional<QString> tableNumber) {
    auto keepAlive = weak_from_this().lock();
    const std::optional<OfflineOrderContext> context = _offlineContext();
    if (!context) {
        // Without a session the order is neither stored nor queued, and the caller gets a failed
        // result with a message instead of an exception.
        co_return OrderPlacementResult{
            false, false,
            QStringLiteral("You need an active signed-in session to save offline orders."),
            std::nullopt};
    }
    auto quoting = _buildOfflinePricingQuote(items);
    // The quote is built from the cart alone, so an order placed offline is priced without the
    // backend.
    const PricingQuote quote = co_await quoting;
    OfflineOrderSnapshotFields fields;
    fields.items = items;
    fields.id = localId;
    fields.localUuid = clientOrderUuid;
    fields.orderType = orderType;
    fields.quote = quote;
    fields.tableNumber = tableNumber;
    const OrderData snapshot = _buildOfflineOrderSnapshot(fields);
    // The queued create carries offline metadata from the snapshot, so it describes the same order
    // that the local copy shows.
    const QJsonObject queued = _attachOfflineMeta(payload, snapshot);

    std::shared_ptr<OfflineOrderStore> store = _ref.read(offlineOrderStoreProvider);
    auto saving = _saveLocalOrder(snapshot);
    co_await saving;
    std::exception_ptr queueError;
    try {
        // The create is queued under the branch and the client order uuid, the same uuid the local
        // copy was saved under.
        auto queueing = store->enqueueCreateOrder(context->branchId, clientOrderUuid, queued);
        co_await queueing;
    } catch (...) {
        queueError = std::current_exception();
    }
    if (queueError) {
        // No local copy may stand for an order that nothing will send.
        auto restoring = _restoreLocalOrder(localId, std::nullopt, clientOrderUuid);
        co_await restoring;
        std::rethrow_exception(queueError);
    }
    // The cached analytics, reports and tables change only once the create is queued, so they
    // never count an order that nothing will send.
    auto projecting =
        _applyOfflinePlacementCacheUpdates(items, snapshot, orderType, tableId, tableNumber);
    co_await projecting;
    _scheduleOrderFollowUp(
        {.orderId = localId, .invalidatePendingOrderCount = true, .attemptSync = true});
    co_return OrderPlacementResult{
        true, true,
        QStringLiteral("No internet connection. Order saved offline and queued for sync."),
        std::nullopt};
}

QCoro::Task<bool> OrderService::_queueOfflineOrderUpdate(std::optional<OrderData> order,
                                                         QList<CartItem> items, qint64 orderId,
                                                         QJsonObject payload) {
    auto keepAlive = weak_from_this().lock();
    const std::optional<OfflineOrderContext> context = _offlineContext();
    if (!context) {
        // No session answers false without logging; failures after this point are logged by the
        // outer catch.
        co_return false;
    }
    try {
        const std::optional<RestaurantTable> selected = _ref.read(selectedTableProvider);
        if (!order) {
            // Without a given order, a remembered backend page is the only source; when none holds
            // it, the snapshot is built from the cart and the selected table alone.
            order = _cachedRemoteOrderById(orderId);
        }
        // The uuid is derived from the order id, so every offline update of one order shares it,
        // and an earlier queued update can be found and replaced.
        const QString uuid = _offlineOrderUpdateUuid(orderId);
        auto quoting = _buildOfflinePricingQuote(items);
        OfflineOrderSnapshotFields fields;
        fields.quote = co_await quoting;
        fields.items = items;
        fields.id = orderId;
        fields.localUuid = uuid;
        if (order) {
            fields.guestName = order->guestName;
            fields.guestPhone = order->guestPhone;
            fields.status = order->status;
            fields.paymentStatus = order->paymentStatus;
            fields.paymentMethod = order->offlinePaymentMethod;
            fields.amountTendered = order->offlineAmountTendered;
            fields.transactionId = order->offlineTransactionId;
            fields.createdAt = order->createdAt;
        }
        // The order's own type wins; without one, a selected table makes it "Dine-in" and no table
        // makes it "Takeaway".
        fields.orderType = order && order->orderType ? *order->orderType
                                                     : (selected ? QStringLiteral("Dine-in")
                                                                 : QStringLiteral("Takeaway"));
        // The selected table wins over the order's table: with table "7" selected, an order
        // recorded at "3" is snapshotted at "7".
        fields.tableNumber = selected ? std::optional<QString>(selected->tableNumber)
                                      : (order ? order->tableNumber : std::nullopt);
        const OrderData snapshot = _buildOfflineOrderSnapshot(fields);
        payload.insert(QStringLiteral("_offline_local_order_uuid"), uuid);

        std::shared_ptr<OfflineOrderStore> store = _ref.read(offlineOrderStoreProvider);
        auto readingCopy = store->getLocalOrderById(orderId);
        // The previous copy and any queued update with this uuid are both read before anything is
        // written, since a failure has to put both back.
        const std::optional<OfflineLocalOrderRecord> previous = co_await readingCopy;
        auto readingQueued = store->getQueuedMutationByUuid(uuid);
        const std::optional<OfflineQueuedMutation> replaced = co_await readingQueued;
        auto saving = _saveLocalOrder(snapshot);
        co_await saving;
        // One queued update per order, the newest, queued after the changes before it.
        std::exception_ptr queueError;
        bool removedOld = false;
        try {
            // Deleting before enqueueing is what keeps one queued update per order; the new update
            // goes to the back of the queue, behind every change queued before it.
            if (replaced) {
                auto removing = store->deleteQueuedMutation(uuid);
                co_await removing;
                removedOld = true;
            }
            auto queueing = store->enqueueMutation(context->branchId, uuid, QStringLiteral("PUT"),
                                                   ApiPaths::order(orderId), payload,
                                                   OfflineResourceKeys::orders);
            co_await queueing;
        } catch (...) {
            queueError = std::current_exception();
        }
        if (queueError) {
            // Put the earlier queued update back; the previous local copy may stand only for a
            // change that is still queued.
            bool earlierQueued = !removedOld;
            if (removedOld) {
                try {
                    // The old update is queued again with its own branch, method, path, payload
                    // and resource key, exactly as it was read.
                    auto requeueing = store->enqueueMutation(
                        replaced->branchId, uuid, replaced->method, replaced->requestPath,
                        replaced->payload, replaced->resourceKey);
                    co_await requeueing;
                    earlierQueued = true;
                } catch (...) {
                    logError("Queued order update restore failed: ", std::current_exception());
                }
            }
            auto restoring = _restoreLocalOrder(
                orderId, earlierQueued ? previous : std::optional<OfflineLocalOrderRecord>(), uuid);
            co_await restoring;
            std::rethrow_exception(queueError);
        }
        _scheduleOrderFollowUp(
            {.orderId = orderId, .invalidatePendingMutationCount = true, .attemptSync = true});
        co_return true;
    } catch (...) {
        logError("Offline order update queue failed: ", std::current_exception());
    }
    co_return false;
}

// ---- The deferred follow-up ----

namespace {
QCoro::Task<void> runOrderFollowUp(QPointer<ProviderContainer> container, OrderFollowUp followUp) {
    try {
        // The container can be gone by the time this runs; then nothing is invalidated or synced.
        if (!container) {
            co_return;
        }
        if (followUp.invalidatePendingOrderCount) {
            container->invalidate(offlinePendingOrderCountProvider);
        }
        if (followUp.invalidatePendingMutationCount) {
            container->invalidate(offlinePendingMutationCountProvider);
        }
        if (followUp.orderId) {
            container->invalidate(orderDetailProvider(*followUp.orderId));
        }
        // Bumping the tick re-runs everything that watches it, such as each order detail and the
        // order history, which refreshes on every tick.
        offlineOrderSyncTickProvider.update(*container, [](int tick) { return tick + 1; });
        // The kitchen list is invalidated after every follow-up, whatever the flags.
        container->invalidate(activeKDSOrdersProvider);
        if (followUp.attemptSync) {
            std::shared_ptr<OfflineOrderSyncService> sync =
                container->read(offlineOrderSyncServiceProvider);
            auto syncing = sync->syncPendingOrders();
            // The sync is awaited only so that its failure reaches the catch below.
            co_await syncing;
        }
    } catch (...) {
        // Nothing awaits this coroutine, so a failure can only be logged.
        logError("Deferred order follow-up failed: ", std::current_exception());
    }
}
} // namespace

void OrderService::_scheduleOrderFollowUp(OrderFollowUp followUp) {
    // A QPointer is captured so runOrderFollowUp can check whether the container still exists
    // before it touches it.
    QPointer<ProviderContainer> container = &_ref.container();
    // Queued on the container, so a follow-up of a container that is gone never runs.
    QMetaObject::invokeMethod(
        container.data(), [container, followUp] { runOrderFollowUp(container, followUp); },
        Qt::QueuedConnection);
}

// ---- Cached lists that follow orders ----

QCoro::Task<void> OrderService::_releaseTableAfterPayment(std::optional<QString> tableNumber) {
    // The number is trimmed, so " 12 " releases table "12"; none or blank releases nothing.
    const QString number = tableNumber.value_or(QString()).trimmed();
    if (number.isEmpty()) {
        co_return;
    }
    try {
        std::shared_ptr<OfflineResourceCacheService> cache =
            _ref.read(offlineResourceCacheServiceProvider);
        auto editing = cache->mutateCachedMapList(
            [number](QList<QJsonObject> tables) {
                // The cached table list is rewritten in place through the pure
                // _tablesAfterRelease, which the local facades share.
                return _tablesAfterRelease(std::move(tables), number);
            },
            OfflineResourceKeys::tables);
        co_await editing;
        const std::optional<RestaurantTable> selected = _ref.read(selectedTableProvider);
        // The selected table is cleared only when it is the released one, so a payment elsewhere
        // leaves the operator's current table selected.
        if (selected && selected->tableNumber == number) {
            selectedTableProvider.set(_ref.container(), std::nullopt);
        }
        // Both table providers are invalidated after the cache edit, so they reload from the
        // edited list.
        _ref.container().invalidate(tablesProvider);
        _ref.container().invalidate(managedTablesProvider);
    } catch (...) {
        // The payment itself is done; a stale table list must not report it as failed.
        logError("Release Table Error: ", std::current_exception());
    }
}

QCoro::Task<void> OrderService::_mutateKdsActiveOrdersCache(qint64 orderId, QString status) {
    try {
        std::shared_ptr<OfflineResourceCacheService> cache =
            _ref.read(offlineResourceCacheServiceProvider);
        auto editing = cache->mutateCachedMapList(
            [orderId, status](QList<QJsonObject> orders) {
                // Entries of the order keep the new status only for exactly "Pending" or
                // "Preparing"; "Ready", for example, drops them from the cached kitchen list.
                return _kdsActiveOrdersAfterStatus(std::move(orders), orderId, status);
            },
            OfflineResourceKeys::kdsActiveOrders);
        co_await editing;
    } catch (...) {
        // A failed kitchen cache edit is only logged, so the status change itself still counts as
        // done.
        logError("Kitchen Orders Cache Error: ", std::current_exception());
    }
}

QCoro::Task<void>
OrderService::_mutateTablesCacheForTransfer(std::optional<double> total,
                                            std::optional<QString> sourceTableNumber,
                                            qint64 targetTableId, QString targetTableNumber) {
    try {
        std::shared_ptr<OfflineResourceCacheService> cache =
            _ref.read(offlineResourceCacheServiceProvider);
        auto editing = cache->mutateCachedMapList(
            [total, sourceTableNumber, targetTableId,
             targetTableNumber](QList<QJsonObject> tables) {
                // The order's total and the source table number travel with the transfer so
                // _tablesAfterTransfer can update both tables in the cached list.
                return _tablesAfterTransfer(std::move(tables), total, sourceTableNumber,
                                            targetTableId, targetTableNumber);
            },
            OfflineResourceKeys::tables);
        co_await editing;
    } catch (...) {
        // As with the kitchen cache, a failed edit of the cached tables is only logged.
        logError("Transfer Tables Cache Error: ", std::current_exception());
    }
}

const ServiceProvider<OrderService> orderServiceProvider{
    "orderServiceProvider", [](Ref ref) { return makeOrderService(ref); }};
const ProviderFamily<FutureProvider<std::optional<OrderData>>, qint64> orderDetailProvider{
    "orderDetailProvider",
    [](Ref ref, const qint64& orderId) { return fetchOrderDetailFor(ref, orderId); }};
const StateProvider<std::optional<OrderData>> quickPayOrderProvider{
    "quickPayOrderProvider", [](Ref) { return std::optional<OrderData>(); }};
