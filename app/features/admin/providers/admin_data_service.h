#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "core/storage/offline_resource_cache.h"
#include "core/utils/json_parse_error.h"
#include "platform/providers/provider_container.h"

class ApiClient;

// What the read-only administration data services share: each read fetches one backend answer
// through the resource cache, so the last good answer is served when the backend cannot be
// reached, and parses it into records. A fresh answer is stored only once it parsed; a cached
// copy that no longer parses counts as none. UI thread; a service keeps itself alive while a
// read runs.
class AdminDataService : public std::enable_shared_from_this<AdminDataService> {
public:
    AdminDataService(Ref ref, std::shared_ptr<ApiClient> client);
    virtual ~AdminDataService();
    AdminDataService(const AdminDataService&) = delete;
    AdminDataService& operator=(const AdminDataService&) = delete;

    // Throws std::runtime_error(`failureMessage`) unless the answer's "success" is true.
    static QJsonObject _successfulAnswer(const QJsonValue& body, const QString& failureMessage);
    // The list of a list answer: "data" when it is a list, else the first of `innerKeys` that
    // "data" holds (not null), which must be a list, else an empty list.
    static QJsonValue _dataList(const QJsonValue& body, const QString& failureMessage,
                                const QStringList& innerKeys = {QStringLiteral("data")});
    // The "data" of an answer, which must be there.
    static QJsonValue _dataValue(const QJsonValue& body, const QString& failureMessage);

    // A list of records: null gives none; another kind than a list throws; elements that are
    // not objects are skipped; one bad record throws.
    template <typename T> static QList<T> _decodeList(const QJsonValue& raw) {
        if (raw.isNull() || raw.isUndefined()) {
            return {};
        }
        if (!raw.isArray()) {
            throw JsonParseError(QStringLiteral("A list was expected"));
        }
        QList<T> records;
        for (const QJsonValue& entry : raw.toArray()) {
            if (entry.isObject()) {
                records.append(T::fromJson(entry.toObject()));
            }
        }
        return records;
    }
    // One record: anything but an object throws.
    template <typename T> static T _decodeObject(const QJsonValue& raw) {
        if (!raw.isObject()) {
            throw JsonParseError(QStringLiteral("An object was expected"));
        }
        return T::fromJson(raw.toObject());
    }

protected:
    // Turns a backend answer's body into the value to decode and cache; throws when it cannot.
    using TakeFromAnswer = std::function<QJsonValue(const QJsonValue&)>;
    template <typename T> using Decode = std::function<T(const QJsonValue&)>;

    using Fetch = std::function<QCoro::Task<QJsonValue>()>;

    // GET `path` through the resource cache under `key`.
    template <typename T>
    QCoro::Task<T> _read(QString path, QVariantMap query, TakeFromAnswer take, Decode<T> decode,
                         QString key, bool branchScoped) {
        std::shared_ptr<ApiClient> client = _client;
        Fetch fetch = [client, path, query, take]() { return _fetch(client, path, query, take); };
        return _readThrough(std::move(fetch), std::move(decode), std::move(key), branchScoped);
    }
    template <typename T>
    QCoro::Task<T> _readThrough(Fetch fetch, Decode<T> decode, QString key, bool branchScoped);
    // The answer of GET `path`, taken apart by `take`.
    static QCoro::Task<QJsonValue> _fetch(std::shared_ptr<ApiClient> client, QString path,
                                          QVariantMap query, TakeFromAnswer take);

    Ref _ref;
    std::shared_ptr<ApiClient> _client;
};

template <typename T>
QCoro::Task<T> AdminDataService::_readThrough(Fetch fetch, Decode<T> decode, QString key,
                                              bool branchScoped) {
    auto keepAlive = weak_from_this().lock();
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    auto reading = cache->readThrough<T>(std::move(decode), std::move(fetch), key, branchScoped);
    co_return co_await reading;
}
