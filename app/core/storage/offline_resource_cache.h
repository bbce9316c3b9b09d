#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QCoro/QCoroTask>
#include <QDebug>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include "core/storage/offline_keys.h"
#include "core/storage/offline_order_store.h"
#include "core/utils/json_parse_error.h"
#include "core/utils/json_text.h"
#include "platform/providers/provider_container.h"

class TransportFailure;

// Whose cache entries and queued writes these are. branchId is 0 for data all branches share.
struct OfflineScope {
    qint64 branchId = 0;
    qint64 tenantId = 0;
    qint64 userId = 0;
};

// The signed-in user's scope, or none when nobody is signed in. With branchScoped the branch
// is the preference "branch_id" (1 when absent), else 0.
std::optional<OfflineScope> resolveOfflineScope(Ref ref, bool branchScoped);

// The last good backend answer of each resource, kept in the connected-mode store and given
// back when a fresh read fails. Use from the UI thread.
class OfflineResourceCacheService {
public:
    explicit OfflineResourceCacheService(Ref ref) : _ref(ref) {}
    virtual ~OfflineResourceCacheService() = default;

    template <typename T> using Decode = std::function<T(const QJsonValue&)>;
    using Fetch = std::function<QCoro::Task<QJsonValue>()>;

    // Fetches and decodes a fresh value and, when both succeed, stores it and returns it.
    // When the fetch gives nothing (null), fails, or its value does not decode, the cached copy
    // is decoded instead; with no usable copy the fresh read's error is rethrown. A value that
    // does not decode is never stored.
    template <typename T>
    QCoro::Task<T> readThrough(Decode<T> decode, Fetch fetch, QString key,
                               bool branchScoped = true);

    // Stores `value` as JSON under the key; nothing without a signed-in user.
    QCoro::Task<void> cacheResource(QJsonValue value, QString key, bool branchScoped = true);

    // The decoded cached value; none without a user, without an entry, or when it does not
    // decode (logged).
    template <typename T>
    QCoro::Task<std::optional<T>> getCachedResource(Decode<T> decode, QString key,
                                                    bool branchScoped = true);

    // The cached list's JSON objects (other elements left out); empty when nothing usable is
    // cached.
    QCoro::Task<QList<QJsonObject>> getCachedMapList(QString key, bool branchScoped = true);

    // Reads the cached list, applies `transform` and stores the result, as one transaction on
    // the SQL worker, so overlapping edits of one key never lose one. `transform` gets an empty
    // list when nothing usable is cached. It RUNS ON THE SQL WORKER THREAD: it may use only its
    // argument and values it captured by copy. Nothing happens without a signed-in user.
    QCoro::Task<void>
    mutateCachedMapList(std::function<QList<QJsonObject>(QList<QJsonObject>)> transform,
                        QString key, bool branchScoped = true);

    // The list rule of getCachedMapList; throws JsonParseError for a value that is no list.
    static QList<QJsonObject> decodeMapList(const QJsonValue& value);

protected:
    std::shared_ptr<OfflineOrderStore> _store() const;
    Ref _ref;
};

// Files writes for later replay in the store's mutation queue.
class OfflineMutationQueueService {
public:
    explicit OfflineMutationQueueService(Ref ref) : _ref(ref) {}
    virtual ~OfflineMutationQueueService() = default;

    static const QString noSessionMessage; // "You need an active signed-in session to save ..."

    // Queues the write and returns its new local UUID. Throws std::runtime_error with
    // noSessionMessage when nobody is signed in; database errors reach the caller.
    QCoro::Task<QString> queueMutation(QString method, QString requestPath, QString resourceKey,
                                       std::optional<QJsonObject> payload = std::nullopt,
                                       bool branchScoped = true);

private:
    Ref _ref;
};

// A temporary id for an entity created offline: the negated current time in microseconds,
// always below every id given before in this process.
qint64 nextOfflineEntityId();

// True when a failed write counts as a missing network and should be queued: an attached
// NetworkException, or a connection error or connect, send or receive time-out.
bool shouldQueueOfflineMutation(const TransportFailure& failure);
// The same for any error; false for anything that is not a transport failure.
bool shouldQueueOfflineMutation(const std::exception_ptr& error);

extern const ServiceProvider<OfflineResourceCacheService> offlineResourceCacheServiceProvider;

extern const ServiceProvider<OfflineMutationQueueService> offlineMutationQueueServiceProvider;

QCoro::Task<int> offlinePendingOrderCount(Ref ref);
QCoro::Task<int> offlinePendingMutationCount(Ref ref);
QCoro::Task<int> offlinePendingSyncItemCount(Ref ref);

// Queued orders of the current branch (1 when none), whatever their status; 0 without a user.
extern const FutureProvider<int> offlinePendingOrderCountProvider;
// Queued mutations of the user in every branch, whatever their status; 0 without a user.
extern const FutureProvider<int> offlinePendingMutationCountProvider;
// The sum of the two, once both are known.
extern const FutureProvider<int> offlinePendingSyncItemCountProvider;

// ---- templates ----

template <typename T>
QCoro::Task<T> OfflineResourceCacheService::readThrough(Decode<T> decode, Fetch fetch, QString key,
                                                        bool branchScoped) {
    std::exception_ptr freshError;
    try {
        auto fetching = fetch();
        QJsonValue fresh = co_await fetching;
        if (fresh.isNull() || fresh.isUndefined()) {
            throw std::runtime_error("The fetch of " + key.toStdString() + " gave no value");
        }
        T decoded = decode(fresh);
        auto storing = cacheResource(fresh, key, branchScoped);
        co_await storing;
        co_return decoded;
    } catch (...) {
        freshError = std::current_exception();
    }
    auto reading = getCachedResource<T>(decode, key, branchScoped);
    std::optional<T> cached = co_await reading;
    if (cached) {
        co_return std::move(*cached);
    }
    std::rethrow_exception(freshError);
}

template <typename T>
QCoro::Task<std::optional<T>>
OfflineResourceCacheService::getCachedResource(Decode<T> decode, QString key, bool branchScoped) {
    const std::optional<OfflineScope> scope = resolveOfflineScope(_ref, branchScoped);
    if (!scope) {
        co_return std::nullopt;
    }
    std::shared_ptr<OfflineOrderStore> store = _store();
    auto reading = store->getCachedBranchResource(scope->branchId, key);
    const std::optional<OfflineCachedResource> row = co_await reading;
    if (!row) {
        co_return std::nullopt;
    }
    try {
        const std::optional<QJsonValue> value = json_text::parse(row->payloadJson);
        if (!value) {
            throw JsonParseError(QStringLiteral("the cached text is not JSON"));
        }
        co_return std::optional<T>(decode(*value));
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Offline cache decode failed for ") + key +
                                  QStringLiteral(": ") + QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}
