/*
 * Implements the offline read cache and the mutation queue on top of the connected-mode store,
 * plus helpers for temporary ids, deciding which failures to queue, and the pending counters. Each
 * service call first resolves the signed-in user's scope. Without a user, cache writes do nothing,
 * map-list reads give an empty list, and queueMutation throws. Cache edits pass a transform to
 * updateCachedBranchResource, so reading, editing and writing one key happen in a single
 * transaction on the store's SQL lane. Queuing a mutation invalidates the pending-mutation
 * counter, and the sync-item counter watches both counters so it recomputes with them.
 */
#include "core/storage/offline_resource_cache.h"

#include <atomic>
#include <chrono>

#include <QJsonArray>
#include <QUuid>

#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/transport_failure.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "platform/preferences/preferences.h"

// Reads the auth state with read rather than watch, so callers are not rebuilt when the user
// changes. Of the scope, only branchId is passed on to the store in this file. Without
// branchScoped it stays 0; with it and no stored preference it becomes 1.
std::optional<OfflineScope> resolveOfflineScope(Ref ref, bool branchScoped) {
    const std::optional<User> user = ref.read(authStateProvider);
    if (!user) {
        return std::nullopt;
    }
    OfflineScope scope;
    scope.userId = user->id;
    scope.tenantId = user->tenantId;
    if (branchScoped) {
        scope.branchId = Preferences::instance().getInt(ApiClient::branchIdKey).value_or(1);
    }
    return scope;
}

std::shared_ptr<OfflineOrderStore> OfflineResourceCacheService::_store() const {
    return _ref.read(offlineOrderStoreProvider);
}

// Stores the value as JSON text from json_text::writeString. It returns quietly when nobody is
// signed in, so a successful fetch never fails just because caching was impossible.
QCoro::Task<void> OfflineResourceCacheService::cacheResource(QJsonValue value, QString key,
                                                             bool branchScoped) {
    const std::optional<OfflineScope> scope = resolveOfflineScope(_ref, branchScoped);
    if (!scope) {
        co_return;
    }
    std::shared_ptr<OfflineOrderStore> store = _store();
    auto storing = store->cacheBranchResource(scope->branchId, json_text::writeString(value), key);
    co_await storing;
}

// Elements that are not objects are dropped silently. For example, [{"a":1}, 2, null] gives a
// single object. Anything other than an array throws, and callers turn that into "no cached
// value".
QList<QJsonObject> OfflineResourceCacheService::decodeMapList(const QJsonValue& value) {
    if (!value.isArray()) {
        throw JsonParseError(QStringLiteral("the cached value is not a list"));
    }
    QList<QJsonObject> objects;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array) {
        if (element.isObject()) {
            objects << element.toObject();
        }
    }
    return objects;
}

QCoro::Task<QList<QJsonObject>> OfflineResourceCacheService::getCachedMapList(QString key,
                                                                              bool branchScoped) {
    // A missing entry, no user, or a decode failure (logged by getCachedResource) all come back as
    // none, which becomes an empty list here.
    auto reading = getCachedResource<QList<QJsonObject>>(&decodeMapList, key, branchScoped);
    std::optional<QList<QJsonObject>> cached = co_await reading;
    co_return cached.value_or(QList<QJsonObject>());
}

QCoro::Task<void> OfflineResourceCacheService::mutateCachedMapList(
    std::function<QList<QJsonObject>(QList<QJsonObject>)> transform, QString key,
    bool branchScoped) {
    const std::optional<OfflineScope> scope = resolveOfflineScope(_ref, branchScoped);
    if (!scope) {
        co_return;
    }
    std::shared_ptr<OfflineOrderStore> store = _store();
    // Runs on the SQL worker, inside the transaction that reads and writes the entry.
    auto edit = [transform, key](const std::optional<QString>& current) {
        QList<QJsonObject> list;
        if (current) {
            try {
                const std::optional<QJsonValue> value = json_text::parse(*current);
                // parse gives none for text that is not JSON. Turning that into JsonParseError
                // lets a single catch handle both kinds of bad entry.
                if (!value) {
                    throw JsonParseError(QStringLiteral("the cached text is not JSON"));
                }
                list = decodeMapList(*value);
            } catch (const std::exception& error) {
                qDebug().noquote() << QStringLiteral("Offline cache decode failed for ") + key +
                                          QStringLiteral(": ") + QString::fromUtf8(error.what());
            }
        }
        QJsonArray next;
        // The transform's result replaces the stored entry completely, written as a JSON array of
        // its objects.
        const QList<QJsonObject> edited = transform(std::move(list));
        for (const QJsonObject& object : edited) {
            next.append(object);
        }
        return json_text::writeString(next);
    };
    auto updating = store->updateCachedBranchResource(scope->branchId, key, edit);
    co_await updating;
}

// ---- Mutation queue ----

const QString OfflineMutationQueueService::noSessionMessage =
    QStringLiteral("You need an active signed-in session to save offline changes.");

// Throws before touching the store when nobody is signed in. The UUID is generated here and
// returned, so the caller can refer to the queued row later.
QCoro::Task<QString> OfflineMutationQueueService::queueMutation(QString method, QString requestPath,
                                                                QString resourceKey,
                                                                std::optional<QJsonObject> payload,
                                                                bool branchScoped) {
    const std::optional<OfflineScope> scope = resolveOfflineScope(_ref, branchScoped);
    if (!scope) {
        throw std::runtime_error(noSessionMessage.toStdString());
    }
    const QString localUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::shared_ptr<OfflineOrderStore> store = _ref.read(offlineOrderStoreProvider);
    auto queueing = store->enqueueMutation(scope->branchId, localUuid, method, requestPath, payload,
                                           resourceKey);
    co_await queueing;
    Ref ref = _ref;
    // The await can outlast the provider, so the container is used only while the ref is still
    // mounted. Invalidating the counter makes it recount and include the new row.
    if (ref.mounted()) {
        ref.container().invalidate(offlinePendingMutationCountProvider);
    }
    co_return localUuid;
}

// ---- Functions ----

qint64 nextOfflineEntityId() {
    // Ids are negative, so they cannot be confused with positive ids. Worked example: the first
    // call at T µs gives -T. A second call within the same microsecond sees now = -T >= previous =
    // -T and gives -T-1. A call at T+5 gives -(T+5). The compare-exchange loop retries when
    // another thread moved last in between.
    static std::atomic<qint64> last{0};
    const qint64 now = -std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    qint64 previous = last.load();
    qint64 next = 0;
    do {
        // Strictly below every id given before, even within one microsecond.
        next = previous != 0 && now >= previous ? previous - 1 : now;
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}

bool shouldQueueOfflineMutation(const TransportFailure& failure) {
    // An attached NetworkException is enough whatever the failure kind; otherwise only the four
    // connection and timeout kinds qualify.
    if (dynamic_cast<const NetworkException*>(failure.apiException())) {
        return true;
    }
    switch (failure.kind()) {
    case TransportFailureKind::connectionError:
    case TransportFailureKind::connectionTimeout:
    case TransportFailureKind::receiveTimeout:
    case TransportFailureKind::sendTimeout:
        return true;
    default:
        return false;
    }
}

// Rethrows the stored exception only to test its type. A null pointer, or any type other than
// TransportFailure, gives false.
bool shouldQueueOfflineMutation(const std::exception_ptr& error) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const TransportFailure& failure) {
        return shouldQueueOfflineMutation(failure);
    } catch (...) {
    }
    return false;
}

// ---- Counters ----

QCoro::Task<int> offlinePendingOrderCount(Ref ref) {
    // All three providers are watched before the early return, so a change to any of them rebuilds
    // the count even while signed out. With no current branch, branch 1 is counted.
    const std::optional<User> user = ref.watch(authStateProvider);
    const std::optional<Branch> branch = ref.watch(currentBranchProvider);
    std::shared_ptr<OfflineOrderStore> store = ref.watch(offlineOrderStoreProvider);
    if (!user) {
        co_return 0;
    }
    auto counting = store->countPendingOrders(branch ? branch->id : 1);
    co_return co_await counting;
}

QCoro::Task<int> offlinePendingMutationCount(Ref ref) {
    const std::optional<User> user = ref.watch(authStateProvider);
    std::shared_ptr<OfflineOrderStore> store = ref.watch(offlineOrderStoreProvider);
    if (!user) {
        co_return 0;
    }
    auto counting = store->countPendingMutations();
    co_return co_await counting;
}

// Watching both counters rebuilds this sum whenever either is invalidated. Their futures are then
// awaited one after the other from the same container.
QCoro::Task<int> offlinePendingSyncItemCount(Ref ref) {
    ref.watch(offlinePendingOrderCountProvider);
    ref.watch(offlinePendingMutationCountProvider);
    ProviderContainer& container = ref.container();
    auto orders = offlinePendingOrderCountProvider.future(container);
    const int orderCount = co_await orders;
    auto mutations = offlinePendingMutationCountProvider.future(container);
    const int mutationCount = co_await mutations;
    co_return orderCount + mutationCount;
}

const ServiceProvider<OfflineResourceCacheService> offlineResourceCacheServiceProvider{
    "offlineResourceCacheServiceProvider",
    [](Ref ref) { return std::make_shared<OfflineResourceCacheService>(ref); }};
const ServiceProvider<OfflineMutationQueueService> offlineMutationQueueServiceProvider{
    "offlineMutationQueueServiceProvider",
    [](Ref ref) { return std::make_shared<OfflineMutationQueueService>(ref); }};
const FutureProvider<int> offlinePendingOrderCountProvider{
    "offlinePendingOrderCountProvider", [](Ref ref) { return offlinePendingOrderCount(ref); }};
const FutureProvider<int> offlinePendingMutationCountProvider{
    "offlinePendingMutationCountProvider",
    [](Ref ref) { return offlinePendingMutationCount(ref); }};
const FutureProvider<int> offlinePendingSyncItemCountProvider{
    "offlinePendingSyncItemCountProvider",
    [](Ref ref) { return offlinePendingSyncItemCount(ref); }};
