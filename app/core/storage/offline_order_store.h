#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include "core/storage/offline_store_records.h"
#include "core/storage/table_cart_draft_store.h"
#include "platform/providers/provider_container.h"

class SqlDatabase;
class SqlExecutor;

// Whose rows the store writes and filters by: the signed-in user's id and tenant id.
struct OfflineStoreUser {
    qint64 userId = 1;
    qint64 tenantId = 1;
};

// A write to file in the mutation queue (see enqueueMutation).
struct OfflineMutationRequest {
    qint64 branchId = 0;
    QString localUuid;
    QString method;
    QString requestPath;
    std::optional<QJsonObject> payload;
    QString resourceKey;
};

namespace offline_store_detail {
// Announces the end of an open that several first uses may be waiting for.
class OpenSignal final : public QObject {
    Q_OBJECT
public:
    std::shared_ptr<SqlDatabase> database;
    std::exception_ptr error;
    bool opening = false;
    int finishedOpens = 0;
Q_SIGNALS:
    void finished();
};
} // namespace offline_store_detail

// The connected-mode offline store "vandrell_offline.db": the order queue, the mutation queue,
// snapshots of orders made offline, the per-table cart drafts and the cache of backend answers.
// A thin layer: each operation runs one statement (the drafts save is one transaction) on the
// file's SQL lane, which never waits for another file's writes, and interprets nothing inside the
// JSON it keeps. Database errors reach the caller unchanged. Use from the UI thread.
class OfflineOrderStore final : public TableCartDraftStore {
public:
    using UserResolver = std::function<OfflineStoreUser()>;

    static constexpr int schemaVersion = 4;
    static constexpr auto fileName = "vandrell_offline.db";
    static QString defaultPath(); // in appDatabasesDirectory()

    static const QString syncInterruptedMessage; // "Sync interrupted. Retrying automatically."

    // `user` gives the signed-in user's ids at each operation; none means user 1, tenant 1.
    explicit OfflineOrderStore(QString path = defaultPath(), UserResolver user = {});
    ~OfflineOrderStore() override;
    OfflineOrderStore(const OfflineOrderStore&) = delete;
    OfflineOrderStore& operator=(const OfflineOrderStore&) = delete;

    QString path() const { return _path; }

    // The open connection; the first use opens the file (shared by concurrent first uses).
    QCoro::Task<std::shared_ptr<SqlDatabase>> database();
    // Forgets the kept connection and closes it; a later operation opens the file again.
    QCoro::Task<void> close();
    // Forgets the kept connection without waiting; it closes on its SQL lane once the
    // statements already started are done. For disposal, where nothing may be awaited.
    void release();

    // Order queue.
    QCoro::Task<void> enqueueCreateOrder(qint64 branchId, QString localUuid, QJsonObject payload);
    QCoro::Task<QList<OfflineQueuedOrder>> getPendingOrders();
    QCoro::Task<void> markSyncing(QString localUuid);
    QCoro::Task<void> markFailed(QString localUuid, QString message);
    QCoro::Task<void> markBlocked(QString localUuid, QString message);
    QCoro::Task<void> deleteQueuedOrder(QString localUuid);
    QCoro::Task<void> updateQueuedOrderPayload(QString localUuid, QJsonObject payload);
    QCoro::Task<int> countPendingOrders(qint64 branchId);
    // Deletes the queued order and files `followUps` in the mutation queue, in one transaction.
    QCoro::Task<void> replaceQueuedOrderWithMutations(QString localUuid,
                                                      QList<OfflineMutationRequest> followUps);

    // Mutation queue. The method is stored upper-cased.
    QCoro::Task<void> enqueueMutation(qint64 branchId, QString localUuid, QString method,
                                      QString requestPath, std::optional<QJsonObject> payload,
                                      QString resourceKey);
    QCoro::Task<QList<OfflineQueuedMutation>> getPendingMutations();
    QCoro::Task<QList<OfflineQueuedMutation>> getActiveMutations(); // blocked rows too
    QCoro::Task<std::optional<OfflineQueuedMutation>> getQueuedMutationByUuid(QString localUuid);
    QCoro::Task<void> markMutationSyncing(QString localUuid);
    QCoro::Task<void> markMutationFailed(QString localUuid, QString message);
    QCoro::Task<void> markMutationBlocked(QString localUuid, QString message);
    QCoro::Task<void> updateQueuedMutation(QString localUuid, std::optional<QString> requestPath,
                                           std::optional<QJsonObject> payload);
    QCoro::Task<void> updateQueuedMutationPayload(QString localUuid, QJsonObject payload);
    QCoro::Task<void> deleteQueuedMutation(QString localUuid);
    QCoro::Task<int> countPendingMutations();

    // The same reads as getPendingOrders, getPendingMutations and getActiveMutations, in the
    // same order, where a row whose payload does not decode is an entry without a record
    // instead of failing the whole read.
    QCoro::Task<QList<OfflineQueueEntry<OfflineQueuedOrder>>> getPendingOrderEntries();
    QCoro::Task<QList<OfflineQueueEntry<OfflineQueuedMutation>>> getPendingMutationEntries();
    QCoro::Task<QList<OfflineQueueEntry<OfflineQueuedMutation>>> getActiveMutationEntries();

    // Local order snapshots.
    QCoro::Task<void> upsertLocalOrder(qint64 branchId, qint64 localOrderId, QString localUuid,
                                       QString orderJson);
    QCoro::Task<QList<OfflineLocalOrderRecord>> getLocalOrders(qint64 branchId);
    QCoro::Task<std::optional<OfflineLocalOrderRecord>> getLocalOrderById(qint64 localOrderId);
    QCoro::Task<void> deleteLocalOrderByUuid(QString localUuid);

    // Table cart drafts of the user: table id -> draft JSON text.
    QCoro::Task<QMap<qint64, QString>> getTableDrafts(qint64 branchId) override;
    // The same texts, each handed to `read` on the file's SQL lane as it is read.
    QCoro::Task<> readTableDrafts(qint64 branchId, TableDraftReader read) override;
    // Makes the branch's stored drafts equal to `drafts` in one transaction: all or nothing.
    QCoro::Task<> saveTableDrafts(qint64 branchId, QMap<qint64, QString> drafts) override;
    // Stores the drafts of the tables in `rows` alone (a row each, removed for none), in one
    // transaction; their texts are made inside it, on the file's SQL lane.
    QCoro::Task<> saveTableDraftRows(qint64 branchId, TableDraftRows rows) override;

    // Resource cache.
    QCoro::Task<void> cacheBranchResource(qint64 branchId, QString payloadJson,
                                          QString resourceKey);
    QCoro::Task<std::optional<OfflineCachedResource>> getCachedBranchResource(qint64 branchId,
                                                                              QString resourceKey);
    // Reads the cached text (none when there is no row), lets `transform` make the new text and
    // stores it, in one transaction, so overlapping edits of one key never lose one. `transform`
    // runs on the file's SQL lane: it may use only its argument and what it captured by value.
    QCoro::Task<QString>
    updateCachedBranchResource(qint64 branchId, QString resourceKey,
                               std::function<QString(const std::optional<QString>&)> transform);

private:
    OfflineStoreUser _user() const;
    static void _ensureSchema(SqlExecutor& executor);
    static void _resetInterruptedRows(SqlExecutor& executor);
    static QCoro::Task<void> _open(std::shared_ptr<offline_store_detail::OpenSignal> state,
                                   QString path);

    QString _path;
    UserResolver _resolveUser;
    std::shared_ptr<offline_store_detail::OpenSignal> _state;
};

// A store over `path` whose rows belong to the signed-in user of `ref`'s container; disposing
// the provider releases its connection.
std::shared_ptr<OfflineOrderStore>
makeOfflineOrderStore(Ref ref, QString path = OfflineOrderStore::defaultPath());

// One store per container over the default file, writing rows of the signed-in user;
// disposing the provider closes it.
extern const ServiceProvider<OfflineOrderStore> offlineOrderStoreProvider;
