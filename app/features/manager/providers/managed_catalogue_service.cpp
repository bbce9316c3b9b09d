/*
 * Implements the shared base of the catalogue services: list reads through the offline resource
 * cache, write sending that decides whether a failed write must be queued, and pure edits of
 * cached row lists. A read goes from _readList to the cache's readThrough, which either decodes
 * stored data with _decodeMapList or calls fetchList, whose answer _extractListPayload unwraps. A
 * write goes through _sendWrite and _sendRequest; a true result tells the caller to queue it with
 * _queueWrite and mirror it in the cache with _editCachedList. For a negative id, the folding
 * methods look up the row's local UUID in the cached list and edit or drop the queued mutation
 * instead of calling the backend.
 */
#include "features/manager/providers/managed_catalogue_service.h"

#include <cmath>

#include <QJsonArray>

#include "core/network/api_client.h"
#include "core/network/transport_failure.h"
#include "core/storage/offline_order_store.h"
#include "core/storage/offline_resource_cache.h"
#include "core/utils/json_parse_error.h"

namespace {
using json_write::arrayOf;
// Parameters are taken by value because the coroutine outlives its caller's arguments; the shared
// client stays alive until the request finishes.
QCoro::Task<QJsonValue> fetchList(std::shared_ptr<ApiClient> client, QString path,
                                  QVariantMap query, QString nestedKey) {
    auto sending = client->get(path, query);
    const ApiResponse response = co_await sending;
    // The unwrapped rows are packed back into a JSON value so the cache can store them and later
    // decode them with _decodeMapList.
    co_return arrayOf(ManagedCatalogueService::_extractListPayload(response.data, nestedKey));
}
} // namespace

ManagedCatalogueService::ManagedCatalogueService(Ref ref, std::shared_ptr<ApiClient> client)
    : _ref(ref), _client(std::move(client)) {}

ManagedCatalogueService::~ManagedCatalogueService() = default;

// The nested key is tried before "data" itself. With nestedKey "taxes",
// {"success":true,"data":{"taxes":[...]}} yields that array, and
// {"success":true,"data":{"data":[...]}} yields the inner array. A "data" that is neither a list
// nor an object holding a list yields an empty list.
QList<QJsonObject> ManagedCatalogueService::_extractListPayload(const QJsonValue& body,
                                                                const QString& nestedKey) {
    if (!body.isObject() || !json_read::isTrue(body.toObject().value(QStringLiteral("success")))) {
        throw CatalogueRequestError(_responseMessage(body, QStringLiteral("Request failed.")));
    }
    const QJsonValue data = body.toObject().value(QStringLiteral("data"));
    auto listIn = [](const QJsonValue& value) -> std::optional<QList<QJsonObject>> {
        if (value.isArray()) {
            return _decodeMapList(value);
        }
        // For a value that is not an object, toObject gives an empty object, so inner is undefined
        // and the next test fails.
        const QJsonValue inner = value.toObject().value(QStringLiteral("data"));
        if (value.isObject() && inner.isArray()) {
            return _decodeMapList(inner);
        }
        return std::nullopt;
    };
    if (!nestedKey.isEmpty() && data.isObject()) {
        // If the nested key holds no list, the lookup falls through to "data" instead of returning
        // empty.
        if (auto list = listIn(data.toObject().value(nestedKey))) {
            return *list;
        }
    }
    return listIn(data).value_or(QList<QJsonObject>());
}

// A body that is not an object, a missing message, or one that is only whitespace all give the
// fallback.
QString ManagedCatalogueService::_responseMessage(const QJsonValue& body, const QString& fallback) {
    const QJsonValue message = body.toObject().value(QStringLiteral("message"));
    if (body.isObject() && message.isString() && !message.toString().trimmed().isEmpty()) {
        return message.toString().trimmed();
    }
    return fallback;
}

// Entries that are not objects are skipped without error, so [{"id":1}, 2, "x"] gives one row;
// null or undefined gives an empty list, and any other non-list throws.
QList<QJsonObject> ManagedCatalogueService::_decodeMapList(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) {
        return {};
    }
    if (!value.isArray()) {
        throw JsonParseError(QStringLiteral("A list was expected"));
    }
    QList<QJsonObject> rows;
    for (const QJsonValue& entry : value.toArray()) {
        if (entry.isObject()) {
            rows.append(entry.toObject());
        }
    }
    return rows;
}

// toInteger returns the number itself only when it is a whole number that fits; otherwise the
// truncated value passed as default is used. So 3.9 gives 3 and -2.5 gives -2, while NaN and
// infinity give 0.
qint64 ManagedCatalogueService::_asInt(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = std::trunc(value.toDouble());
        return std::isfinite(number) ? value.toInteger(static_cast<qint64>(number)) : 0;
    }
    if (value.isString()) {
        bool ok = false;
        // Text is trimmed first, so " 42 " gives 42, while "4.2" fails the parse and gives 0.
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

QList<QJsonObject> ManagedCatalogueService::_prependRow(QList<QJsonObject> rows,
                                                        const QJsonObject& row) {
    // A new row goes to the top of the cached list.
    rows.prepend(row);
    return rows;
}

QList<QJsonObject> ManagedCatalogueService::_mergeIntoRows(QList<QJsonObject> rows, qint64 id,
                                                           const QJsonObject& merge) {
    // Every row with a matching id is changed, not only the first; ids pass through _asInt, so 5
    // and "5" match.
    for (QJsonObject& row : rows) {
        if (_asInt(row.value(QStringLiteral("id"))) == id) {
            row = _withEntries(row, merge);
        }
    }
    return rows;
}

QList<QJsonObject> ManagedCatalogueService::_replaceRows(QList<QJsonObject> rows, qint64 id,
                                                         const QJsonObject& replacement) {
    for (QJsonObject& row : rows) {
        if (_asInt(row.value(QStringLiteral("id"))) == id) {
            row = replacement;
        }
    }
    return rows;
}

QList<QJsonObject> ManagedCatalogueService::_dropRows(QList<QJsonObject> rows, qint64 id) {
    // All rows with the id are removed; a list without it comes back unchanged.
    rows.removeIf(
        [id](const QJsonObject& row) { return _asInt(row.value(QStringLiteral("id"))) == id; });
    return rows;
}

QJsonObject ManagedCatalogueService::_withEntries(QJsonObject base, const QJsonObject& entries) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // Keys in entries overwrite the same keys in base; keys only in base are kept.
        base.insert(it.key(), it.value());
    }
    return base;
}

QJsonValue ManagedCatalogueService::_valueOr(const QJsonObject& payload, const QString& key,
                                             const QJsonValue& fallback) {
    const QJsonValue value = payload.value(key);
    // A key holding null counts as missing, so an explicit null in a payload never overwrites the
    // fallback.
    return value.isNull() || value.isUndefined() ? fallback : value;
}

QCoro::Task<QList<QJsonObject>> ManagedCatalogueService::_readList(QString path, QVariantMap query,
                                                                   QString nestedKey, QString key,
                                                                   bool branchScoped) {
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    // The fetch lambda captures its own copies of the client and arguments rather than this, so it
    // does not depend on the service's members.
    std::shared_ptr<ApiClient> client = _client;
    // The cache chooses between its stored copy, decoded with _decodeMapList, and a network fetch
    // through fetchList.
    auto reading = cache->readThrough<QList<QJsonObject>>(
        &ManagedCatalogueService::_decodeMapList,
        [client, path, query, nestedKey]() { return fetchList(client, path, query, nestedKey); },
        key, branchScoped);
    co_return co_await reading;
}

QCoro::Task<bool> ManagedCatalogueService::_sendWrite(QByteArray method, QString path,
                                                      std::optional<QJsonObject> body,
                                                      QString failureMessage) {
    ApiRequestOptions request;
    request.method = method;
    request.path = path;
    // With no body, as for DELETE, the request is sent without one.
    if (body) {
        request.body = QJsonValue(*body);
    }
    auto sending = _sendRequest(std::move(request), failureMessage);
    co_return co_await sending;
}

QCoro::Task<bool> ManagedCatalogueService::_sendRequest(ApiRequestOptions request,
                                                        QString failureMessage) {
    std::shared_ptr<ApiClient> client = _client;
    try {
        auto sending = client->send(std::move(request));
        const ApiResponse response = co_await sending;
        // A refusal thrown here is not a TransportFailure, so it passes the catch below and
        // reaches the caller.
        if (!response.data.isObject()) {
            throw CatalogueRequestError(QStringLiteral("The answer was not a JSON object."));
        }
        if (!json_read::isTrue(response.data.toObject().value(QStringLiteral("success")))) {
            throw CatalogueRequestError(_responseMessage(response.data, failureMessage));
        }
        // False means the backend accepted the write and nothing is queued.
        co_return false;
    } catch (const TransportFailure& failure) {
        // Only transport failures that shouldQueueOfflineMutation accepts are swallowed, so the
        // function returns true and the caller queues the write; all others are rethrown.
        if (!shouldQueueOfflineMutation(failure)) {
            throw;
        }
    }
    co_return true;
}

QCoro::Task<QString> ManagedCatalogueService::_queueWrite(QString method, QString path, QString key,
                                                          std::optional<QJsonObject> payload,
                                                          bool branchScoped) {
    std::shared_ptr<OfflineMutationQueueService> queue =
        _ref.read(offlineMutationQueueServiceProvider);
    // The result is the queued mutation's local UUID, which callers store on the optimistic row so
    // later edits can find the queued create.
    auto queueing = queue->queueMutation(method, path, key, payload, branchScoped);
    co_return co_await queueing;
}

QCoro::Task<void> ManagedCatalogueService::_editCachedList(
    QString key, bool branchScoped,
    std::function<QList<QJsonObject>(QList<QJsonObject>)> transform) {
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    // The transform receives the cached list stored under key and returns its replacement.
    auto editing = cache->mutateCachedMapList(std::move(transform), key, branchScoped);
    co_await editing;
}

// Scans the cached list for the first row with this id and a non-empty text "_offline_local_uuid";
// rows without that marker are ignored.
QCoro::Task<std::optional<QString>>
ManagedCatalogueService::_offlineLocalUuidForId(QString key, bool branchScoped, qint64 id) {
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    auto reading = cache->getCachedMapList(key, branchScoped);
    const QList<QJsonObject> rows = co_await reading;
    for (const QJsonObject& row : rows) {
        const QJsonValue uuid = row.value(QStringLiteral("_offline_local_uuid"));
        if (_asInt(row.value(QStringLiteral("id"))) == id && uuid.isString() &&
            !uuid.toString().isEmpty()) {
            co_return uuid.toString();
        }
    }
    co_return std::nullopt;
}

// Returns false when the row has no local UUID or its queued mutation is no longer in the store;
// the caller then sends the change to the backend instead.
QCoro::Task<bool>
ManagedCatalogueService::_updateLocalQueuedCreateMutation(QStringList keys, bool branchScoped,
                                                          qint64 id, QJsonObject replacementRow,
                                                          QJsonObject newPayload) {
    // The UUID is looked up only in the first key's list, so keys must not be empty.
    auto finding = _offlineLocalUuidForId(keys.first(), branchScoped, id);
    const std::optional<QString> uuid = co_await finding;
    if (!uuid) {
        co_return false;
    }
    std::shared_ptr<OfflineOrderStore> store = _ref.read(offlineOrderStoreProvider);
    auto reading = store->getQueuedMutationByUuid(*uuid);
    if (!co_await reading) {
        co_return false; // already sent or dropped: the change goes to the backend
    }
    // The rewritten queued create keeps the temporary id so it still refers to the same local row.
    newPayload.insert(QStringLiteral("_offline_temp_id"), id);
    auto updating = store->updateQueuedMutationPayload(*uuid, newPayload);
    co_await updating;
    // The replacement row keeps the UUID so a later update or delete can fold into the same queued
    // create again.
    replacementRow.insert(QStringLiteral("_offline_local_uuid"), *uuid);
    for (const QString& key : keys) {
        auto editing =
            _editCachedList(key, branchScoped, [id, replacementRow](QList<QJsonObject> rows) {
                return _replaceRows(std::move(rows), id, replacementRow);
            });
        co_await editing;
    }
    co_return true;
}

// Removes the queued create and its rows from every listed cache, so nothing is sent for an entity
// the backend never saw.
QCoro::Task<bool> ManagedCatalogueService::_deleteLocalQueuedCreateMutation(QStringList keys,
                                                                            bool branchScoped,
                                                                            qint64 id) {
    auto finding = _offlineLocalUuidForId(keys.first(), branchScoped, id);
    const std::optional<QString> uuid = co_await finding;
    if (!uuid) {
        co_return false;
    }
    std::shared_ptr<OfflineOrderStore> store = _ref.read(offlineOrderStoreProvider);
    auto removing = store->deleteQueuedMutation(*uuid);
    co_await removing;
    for (const QString& key : keys) {
        auto editing = _editCachedList(key, branchScoped, [id](QList<QJsonObject> rows) {
            return _dropRows(std::move(rows), id);
        });
        co_await editing;
    }
    co_return true;
}

QCoro::Task<void> ManagedCatalogueService::_deleteEntity(QString path, QStringList keys,
                                                         bool branchScoped, qint64 id,
                                                         QString failureMessage) {
    // Only a negative id is tried as a queued create; if folding finds nothing, the delete goes to
    // the backend.
    if (id < 0) {
        auto folding = _deleteLocalQueuedCreateMutation(keys, branchScoped, id);
        if (co_await folding) {
            co_return;
        }
    }
    auto sending = _sendWrite("DELETE", path, std::nullopt, failureMessage);
    // When the backend accepted the delete, this method leaves the cached lists unchanged.
    if (!co_await sending) {
        co_return;
    }
    // The queued DELETE is recorded under the first key, then the rows are dropped from every list
    // so they disappear at once.
    auto queueing =
        _queueWrite(QStringLiteral("DELETE"), path, keys.first(), std::nullopt, branchScoped);
    co_await queueing;
    for (const QString& key : keys) {
        auto editing = _editCachedList(key, branchScoped, [id](QList<QJsonObject> rows) {
            return _dropRows(std::move(rows), id);
        });
        co_await editing;
    }
}
