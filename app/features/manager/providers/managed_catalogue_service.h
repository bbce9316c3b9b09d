#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "platform/providers/provider_container.h"

class ApiClient;
struct ApiRequestOptions;

// A catalogue write the backend refused, with its message for the operator.
class CatalogueRequestError : public std::runtime_error {
public:
    explicit CatalogueRequestError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// An operation this build does not offer.
class UnsupportedOperationError : public std::runtime_error {
public:
    explicit UnsupportedOperationError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// What the catalogue data services (taxes, categories, tables, menu items) and the inventory
// share. Lists are plain JSON objects read through the resource cache. A write goes to the
// backend; refused, it throws CatalogueRequestError with the backend's trimmed message or the
// operation's own; for lack of a network it is queued and the cached list is edited at once;
// any other failure reaches the caller unchanged. A change to an entity that exists only as a queued create
// (a negative id) is folded into that queued create instead of being sent. Use from the UI
// thread; a service keeps itself alive while an operation runs.
class ManagedCatalogueService : public std::enable_shared_from_this<ManagedCatalogueService> {
public:
    ManagedCatalogueService(Ref ref, std::shared_ptr<ApiClient> client);
    virtual ~ManagedCatalogueService();
    ManagedCatalogueService(const ManagedCatalogueService&) = delete;
    ManagedCatalogueService& operator=(const ManagedCatalogueService&) = delete;

    // The list of a list answer ("data", or `nestedKey` inside it, or their "data"); throws
    // CatalogueRequestError unless "success" is true.
    static QList<QJsonObject> _extractListPayload(const QJsonValue& body,
                                                  const QString& nestedKey = QString());
    // The trimmed "message" when it is non-empty text, else `fallback`.
    static QString _responseMessage(const QJsonValue& body, const QString& fallback);
    // Null: empty. A list: its objects. Else throws.
    static QList<QJsonObject> _decodeMapList(const QJsonValue& value);
    // Integers kept, other numbers truncated, text read as a decimal integer; else 0.
    static qint64 _asInt(const QJsonValue& value);

    // Cached-list edits (pure).
    static QList<QJsonObject> _prependRow(QList<QJsonObject> rows, const QJsonObject& row);
    // Rows with the id get every entry of `merge` written over them.
    static QList<QJsonObject> _mergeIntoRows(QList<QJsonObject> rows, qint64 id,
                                             const QJsonObject& merge);
    // Rows with the id are replaced whole.
    static QList<QJsonObject> _replaceRows(QList<QJsonObject> rows, qint64 id,
                                           const QJsonObject& row);
    static QList<QJsonObject> _dropRows(QList<QJsonObject> rows, qint64 id);
    // `base` with `entries` written over it.
    static QJsonObject _withEntries(QJsonObject base, const QJsonObject& entries);
    // The payload's value for `key`, or `fallback` when it lacks the key or holds null.
    static QJsonValue _valueOr(const QJsonObject& payload, const QString& key,
                               const QJsonValue& fallback);

protected:
    QCoro::Task<QList<QJsonObject>> _readList(QString path, QVariantMap query, QString nestedKey,
                                              QString key, bool branchScoped);
    // False when the backend accepted the write; true when it failed for lack of a network and
    // must be queued. Throws for a refusal and for every other failure.
    QCoro::Task<bool> _sendWrite(QByteArray method, QString path, std::optional<QJsonObject> body,
                                 QString failureMessage);
    QCoro::Task<bool> _sendRequest(ApiRequestOptions request, QString failureMessage);
    // The queued write's local UUID; throws without a signed-in user.
    QCoro::Task<QString> _queueWrite(QString method, QString path, QString key,
                                     std::optional<QJsonObject> payload, bool branchScoped);
    QCoro::Task<void>
    _editCachedList(QString key, bool branchScoped,
                    std::function<QList<QJsonObject>(QList<QJsonObject>)> transform);

    // Queued-create folding. `keys`: the service's list first, then other lists showing it.
    QCoro::Task<std::optional<QString>> _offlineLocalUuidForId(QString key, bool branchScoped,
                                                               qint64 id);
    QCoro::Task<bool> _updateLocalQueuedCreateMutation(QStringList keys, bool branchScoped,
                                                       qint64 id, QJsonObject replacementRow,
                                                       QJsonObject newPayload);
    QCoro::Task<bool> _deleteLocalQueuedCreateMutation(QStringList keys, bool branchScoped,
                                                       qint64 id);
    // The common delete: folding for a negative id, else DELETE; queued, the rows go.
    QCoro::Task<void> _deleteEntity(QString path, QStringList keys, bool branchScoped, qint64 id,
                                    QString failureMessage);

    Ref _ref;
    std::shared_ptr<ApiClient> _client;
};
