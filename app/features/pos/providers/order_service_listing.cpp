// Order listing, one order's detail and kitchen status changes.
#include <algorithm>

#include <QVariantMap>

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/network/transport_failure.h"
#include "core/storage/offline_keys.h"
#include "core/storage/offline_order_store.h"
#include "core/storage/offline_resource_cache.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/order_service_internal.h"

using namespace order_service_detail;

namespace {
// A whole number, or `fallback` for null or absent; anything else fails the answer.
int wholeOr(const QJsonValue& value, const QString& key, int fallback) {
    if (value.isNull() || value.isUndefined()) {
        return fallback;
    }
    return json_read::requireInt(value, key);
}
} // namespace

// The branch id for page keys comes from the selected branch first and otherwise from the
// signed-in user's branch. With neither, the key carries a null branch_id, so pages seen with no
// branch are kept apart from every branch's pages.
std::optional<qint64> OrderService::_pageKeyBranchId() const {
    if (const std::optional<Branch> branch = _ref.read(currentBranchProvider)) {
        return branch->id;
    }
    if (const std::optional<User> user = _ref.read(authStateProvider)) {
        return user->branchId;
    }
    return std::nullopt;
}

// The scan keeps each page key in the list at most once. A repeat fetch of the same query replaces
// the earlier entry in place instead of adding a second one.
void OrderService::_rememberPage(const QString& pageKey, const OrderListing& page) {
    for (auto& [key, stored] : _pageMemory) {
        if (key == pageKey) {
            stored = page;
            return;
        }
    }
    _pageMemory.append({pageKey, page});
}

// The network is used only while the device is online. Any failure inside the try block, or being
// offline, ends in the offline listing built from memory, the stored pages and local orders.
// keepAlive holds the service across every suspension while a shared_ptr owns it.
QCoro::Task<OrderListing> OrderService::fetchOrders(OrderListQuery query) {
    auto keepAlive = weak_from_this().lock();
    // The key is built before the try block so that the online path and the offline fallback store
    // and look up the same page.
    const QString pageKey = _ordersCacheKey(_pageKeyBranchId(), query);
    try {
        auto checking = _isDeviceOffline();
        // When the device is offline, the whole request block is skipped and control falls through
        // to the offline listing below.
        if (!co_await checking) {
            QVariantMap parameters;
            if (hasText(query.search)) {
                parameters.insert(QStringLiteral("search"), *query.search);
            }
            if (hasText(query.status)) {
                parameters.insert(QStringLiteral("status"), *query.status);
            }
            if (hasText(query.paymentStatus)) {
                parameters.insert(QStringLiteral("payment_status"), *query.paymentStatus);
            }
            if (query.dateFrom) {
                parameters.insert(QStringLiteral("date_from"), *query.dateFrom);
            }
            if (query.dateTo) {
                parameters.insert(QStringLiteral("date_to"), *query.dateTo);
            }
            parameters.insert(QStringLiteral("page"), query.page);
            // The page size must stay equal to kOrdersPerPage, which goes into the cache key.
            // Otherwise a stored page would be filed under a size it was not fetched with.
            parameters.insert(QStringLiteral("per_page"), 20);
            auto sending = _client->get(ApiPaths::orders(), parameters);
            const ApiResponse response = co_await sending;
            // A reply whose envelope is not a success returns an empty first page at once. It does
            // not fall back to the offline listing.
            if (!isSuccess(response.data)) {
                co_return OrderListing{{}, 1, 0};
            }
            const QJsonValue ordersValue = response.data.toObject()
                                               .value(QStringLiteral("data"))
                                               .toObject()
                                               .value(QStringLiteral("orders"));
            // A missing or null "orders" becomes an empty object. Its "data" is then not an array,
            // so the throw below sends the call to the offline fallback.
            const QJsonObject ordersPage =
                json_read::optionalObject(ordersValue, QStringLiteral("orders"))
                    .value_or(QJsonObject());
            const QJsonValue list = ordersPage.value(QStringLiteral("data"));
            if (!list.isArray()) {
                throw JsonParseError(QStringLiteral("The orders answer holds no list"));
            }
            OrderListing page;
            for (const QJsonObject& entry : json_read::objectList(list, QStringLiteral("data"))) {
                page.orders.append(OrderData::fromJson(entry));
            }
            const QJsonValue lastPage = ordersPage.value(QStringLiteral("last_page"));
            const QJsonValue total = ordersPage.value(QStringLiteral("total"));
            // A missing last_page means a single page. A missing total counts only the orders on
            // this page. For example, 5 orders and no total store total 5.
            page.lastPage = wholeOr(lastPage, QStringLiteral("last_page"), 1);
            page.total =
                wholeOr(total, QStringLiteral("total"), static_cast<int>(page.orders.size()));
            // The page is remembered in memory, then stored under its resource key, and then each
            // order's detail is stored one at a time. This lets later offline listings and
            // fetchOrderDetail answer without the server.
            _rememberPage(pageKey, page);
            std::shared_ptr<OfflineResourceCacheService> cache =
                _ref.read(offlineResourceCacheServiceProvider);
            auto storing =
                cache->cacheResource(_encodeOrderPage(page), _ordersPageResourceKey(pageKey));
            co_await storing;
            for (const OrderData& order : page.orders) {
                auto persisting = _persistRemoteOrderDetail(order);
                co_await persisting;
            }
            // The returned total uses fallback 0, not the page size. So with 5 orders and no
            // total, the stored page says 5 but this answer says 0 before local orders are added.
            OrderListing answer{page.orders, page.lastPage,
                                wholeOr(total, QStringLiteral("total"), 0)};
            // Only page 1 mixes in this device's local orders. The merged list is newest first,
            // and the total grows by the number of local orders read.
            if (query.page == 1) {
                auto loading = _loadLocalOrders(query);
                const QList<OrderData> locals = co_await loading;
                answer.orders = _mergeOrderLists(locals, page.orders);
                answer.total += static_cast<int>(locals.size());
            }
            co_return answer;
        }
    } catch (...) {
        // Transport, parse and decode errors all land here. They are logged and then served from
        // the offline listing.
        logError("Fetch Orders Error: ", std::current_exception());
    }
    auto offline = _offlineListing(query, pageKey);
    co_return co_await offline;
}

// The in-memory page is tried first, then the stored page, which is put back into memory when
// found. For example, with no stored page and 3 matching local orders, page 1 gives those 3 with
// lastPage 1 and total 3, and page 2 gives an empty listing.
QCoro::Task<OrderListing> OrderService::_offlineListing(OrderListQuery query, QString pageKey) {
    std::optional<OrderListing> page;
    for (const auto& [key, stored] : _pageMemory) {
        if (key == pageKey) {
            page = stored;
            break;
        }
    }
    if (!page) {
        auto reading = _loadPersistedRemoteOrderPage(pageKey);
        page = co_await reading;
        if (page) {
            _rememberPage(pageKey, *page);
        }
    }
    QList<OrderData> locals;
    if (query.page == 1) {
        auto loading = _loadLocalOrders(query);
        locals = co_await loading;
    }
    const int localCount = static_cast<int>(locals.size());
    if (!page) {
        co_return OrderListing{locals, 1, localCount};
    }
    if (query.page == 1) {
        co_return OrderListing{_mergeOrderLists(locals, page->orders), page->lastPage,
                               page->total + localCount};
    }
    // Pages after the first come back exactly as stored, with no local orders.
    co_return *page;
}

QCoro::Task<std::optional<OrderListing>>
OrderService::_loadPersistedRemoteOrderPage(QString pageKey) {
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    // Stored pages are turned back into listings by _decodePersistedOrderPage. The result is empty
    // when the cache holds nothing under this key.
    auto reading = cache->getCachedResource<OrderListing>(&OrderService::_decodePersistedOrderPage,
                                                          _ordersPageResourceKey(pageKey));
    co_return co_await reading;
}

// There are no local orders without an offline context. The query's filters are prepared once and
// tested against each decoded record.
QCoro::Task<QList<OrderData>> OrderService::_loadLocalOrders(OrderListQuery filters) {
    auto keepAlive = weak_from_this().lock();
    const std::optional<OfflineOrderContext> context = _offlineContext();
    if (!context) {
        co_return QList<OrderData>();
    }
    std::shared_ptr<OfflineOrderStore> store = _ref.read(offlineOrderStoreProvider);
    auto reading = store->getLocalOrders(context->branchId);
    const QList<OfflineLocalOrderRecord> records = co_await reading;
    const LocalOrderFilters prepared = LocalOrderFilters::fromQuery(filters);
    QList<OrderData> orders;
    for (const OfflineLocalOrderRecord& record : records) {
        try {
            OrderData order = _decodeLocalOrder(record.orderJson);
            if (prepared.matches(order)) {
                orders.append(std::move(order));
            }
        } catch (const std::exception& error) {
            // One unreadable copy must not hide all the others.
            qDebug().noquote() << QStringLiteral("Skipped an undecodable local order ") +
                                      record.localUuid + QStringLiteral(": ") +
                                      QString::fromUtf8(error.what());
        }
    }
    // The stable sort puts the newest first and keeps the store's order among orders with equal
    // createdAt.
    std::stable_sort(orders.begin(), orders.end(), [](const OrderData& a, const OrderData& b) {
        return a.createdAt > b.createdAt;
    });
    co_return orders;
}

QCoro::Task<std::optional<OrderData>> OrderService::fetchOrderState(qint64 orderId) {
    auto keepAlive = weak_from_this().lock();
    co_return co_await fetchOrderDetail(orderId);
}

// An order kept on this device wins even when online. After that the server is asked, and the
// answer is stored. A failed envelope, a thrown error or being offline falls to the in-memory
// remote copy and then to the stored detail.
QCoro::Task<std::optional<OrderData>> OrderService::fetchOrderDetail(qint64 orderId) {
    auto keepAlive = weak_from_this().lock();
    try {
        auto reading = _getLocalOrderById(orderId);
        if (std::optional<OrderData> local = co_await reading) {
            co_return local;
        }
        auto checking = _isDeviceOffline();
        if (!co_await checking) {
            auto sending = _client->get(ApiPaths::order(orderId));
            const ApiResponse response = co_await sending;
            if (isSuccess(response.data)) {
                const QJsonValue data = response.data.toObject().value(QStringLiteral("data"));
                if (!data.isObject()) {
                    throw JsonParseError(QStringLiteral("The order answer holds no order"));
                }
                const OrderData order = OrderData::fromJson(data.toObject());
                auto persisting = _persistRemoteOrderDetail(order);
                co_await persisting;
                co_return order;
            }
        }
    } catch (...) {
        logError("Fetch Order Detail Error: ", std::current_exception());
    }
    if (std::optional<OrderData> remembered = _cachedRemoteOrderById(orderId)) {
        co_return remembered;
    }
    auto persisted = _loadPersistedRemoteOrderDetail(orderId);
    co_return co_await persisted;
}

// There are three cases. An order not on this device is patched on the server, or queued when
// offline. A local copy with a backend id is always queued. An order created only on this device
// has the status written into its saved creation payload, with no server call.
QCoro::Task<bool> OrderService::updateOrderStatus(qint64 orderId, QString status) {
    auto keepAlive = weak_from_this().lock();
    const QString path = ApiPaths::kdsOrderStatus(orderId);
    std::optional<OrderData> known;
    bool queue = false;
    try {
        auto reading = _getLocalOrderById(orderId);
        const std::optional<OrderData> local = co_await reading;
        if (!local) {
            auto lookup = _getKnownOrderById(orderId);
            known = co_await lookup;
            bool offline = false;
            // The offline check runs only for a known order. An unknown order is always sent to
            // the server, even while offline.
            if (known) {
                auto checking = _isDeviceOffline();
                offline = co_await checking;
            }
            if (offline) {
                queue = true;
            } else {
                auto sending =
                    _client->patch(path, QJsonObject{{QStringLiteral("status"), status}});
                const ApiResponse response = co_await sending;
                if (!isSuccess(response.data)) {
                    co_return false;
                }
                if (known) {
                    auto persisting =
                        _persistRemoteOrderDetail(known->copyWith({.status = status}));
                    co_await persisting;
                }
                auto editing = _mutateKdsActiveOrdersCache(orderId, status);
                co_await editing;
                _scheduleOrderFollowUp({.orderId = orderId});
                co_return true;
            }
        } else if (_isBackendOrderId(local->id)) {
            known = local;
            queue = true;
        } else {
            // The saved creation payload is rebuilt from the changed order, so the status travels
            // with the order when it is later created on the server.
            const OrderData changed = local->copyWith({.status = status});
            auto saving = _saveOfflineCreatedOrder(
                changed,
                _attachOfflineMeta(_buildCreateOrderPayloadFromOrderWithTable(changed), changed));
            co_await saving;
            auto editing = _mutateKdsActiveOrdersCache(orderId, status);
            co_await editing;
            _scheduleOrderFollowUp({.orderId = orderId});
            co_return true;
        }
    } catch (const TransportFailure& failure) {
        // An order never seen before is never queued, even while offline.
        if (known && _shouldQueueOffline(failure)) {
            queue = true;
        } else {
            logError("Update Order Status Error: ", std::current_exception());
            co_return false;
        }
    } catch (...) {
        logError("Update Order Status Error: ", std::current_exception());
        co_return false;
    }
    // Reaching here without a queue flag or without a known order means nothing can be replayed
    // later, so the change is reported as failed.
    if (!queue || !known) {
        co_return false;
    }
    // The queued PATCH carries the same body as the direct call, with the order's new status as
    // its expected result. The KDS cache is edited only if queueing succeeds.
    auto queueing = _queueRemoteOrderMutation(QStringLiteral("PATCH"), path,
                                              QJsonObject{{QStringLiteral("status"), status}},
                                              known->copyWith({.status = status}));
    const bool queued = co_await queueing;
    if (queued) {
        auto editing = _mutateKdsActiveOrdersCache(orderId, status);
        co_await editing;
    }
    co_return queued;
}
