/*
 * Keeps the program's offline work in one SQLite file: a queue of whole orders, a queue of plain
 * HTTP writes ("mutations"), cached backend answers by branch and resource key, per-table cart
 * drafts and local order snapshots. Reads and writes first await database(), which opens the file
 * lazily and only once, even when many callers ask at the same time, by sharing an OpenSignal
 * state. Rows carry the user and tenant resolved when the call starts, and most reads filter on
 * that user. A queued row moves from pending to syncing, and then is deleted or marked failed or
 * blocked. The provider ties the user lookup to the auth state and drops the database handle on
 * disposal.
 */
#include "core/storage/offline_order_store.h"

#include <QCoro/QCoroSignal>
#include <QDir>

#include "core/storage/app_directories.h"
#include "core/utils/json_text.h"
#include "features/auth/providers/auth_provider.h"
#include "platform/sql/sql_database.h"
#include "platform/sql/sql_exception.h"

// Set as last_error on rows that _resetInterruptedRows moves from "syncing" back to "failed" when
// the file is opened.
const QString OfflineOrderStore::syncInterruptedMessage =
    QStringLiteral("Sync interrupted. Retrying automatically.");

namespace {

// These names must match the CREATE TABLE statements in _ensureSchema; some queries below also
// spell the names out in the SQL text.
const QString orderQueue = QStringLiteral("offline_order_queue");
const QString mutationQueue = QStringLiteral("offline_mutation_queue");
const QString resourceCache = QStringLiteral("offline_branch_resource_cache");
const QString tableDrafts = QStringLiteral("offline_table_cart_drafts");
const QString localOrders = QStringLiteral("offline_local_orders");

// Queue status values. Pending reads return "pending" and "failed". Active reads also return
// "blocked". A row in "syncing" is left out until the next open resets it.
const QString pending = QStringLiteral("pending");
const QString syncing = QStringLiteral("syncing");
const QString failed = QStringLiteral("failed");
const QString blocked = QStringLiteral("blocked");

// Turns a JSON object into the text stored in the payload_json columns.
QString objectText(const QJsonObject& object) {
    return json_text::writeString(object);
}

// A missing payload becomes SQL NULL. Only offline_mutation_queue.payload_json accepts NULL,
// because the order queue declares that column NOT NULL.
QVariant nullable(const std::optional<QJsonObject>& object) {
    return object ? QVariant(objectText(*object)) : QVariant();
}

// Decodes every row with R::fromMap. There is no catch, so one row that fails to decode makes the
// whole read throw.
template <typename R> QList<R> recordsOf(const SqlRows& rows) {
    QList<R> records;
    records.reserve(rows.size());
    for (const SqlRow& row : rows) {
        records << R::fromMap(row);
    }
    return records;
}

// Gives nullopt when the query returned no rows. Otherwise it decodes only the first row.
template <typename R> std::optional<R> firstRecordOf(const SqlRows& rows) {
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return R::fromMap(rows.first());
}

// Unlike recordsOf, a decode failure is caught for each row. The bad row still carries its
// local_uuid and the error text, and the rows after it still load.
template <typename R> QList<OfflineQueueEntry<R>> entriesOf(const SqlRows& rows) {
    QList<OfflineQueueEntry<R>> entries;
    entries.reserve(rows.size());
    for (const SqlRow& row : rows) {
        OfflineQueueEntry<R> entry;
        entry.localUuid = row.value(QStringLiteral("local_uuid")).toString();
        try {
            entry.record = R::fromMap(row);
        } catch (const std::exception& error) {
            entry.decodeError = QString::fromUtf8(error.what());
        }
        entries << std::move(entry);
    }
    return entries;
}

// Builds one placeholder for each status. For example, a count of 3 gives "?, ?, ?" for the IN
// (...) list.
QString statusList(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i) {
        marks << QStringLiteral("?");
    }
    return marks.join(QStringLiteral(", "));
}

// The user's rows of a queue with one of `statuses`, oldest first.
QCoro::Task<SqlRows> queueRows(std::shared_ptr<SqlDatabase> db, QString table, qint64 userId,
                               QStringList statuses) {
    // The binding order has to follow the placeholders: user_id comes first, then one value for
    // each status.
    QVariantList args{userId};
    for (const QString& status : statuses) {
        args << status;
    }
    // The table name is joined straight into the SQL, so only the fixed table constants above may
    // be passed. Sorting by id as well keeps rows written with the same timestamp in the order
    // they were inserted.
    auto step = db->rawQuery(QStringLiteral("SELECT * FROM ") + table +
                                 QStringLiteral(" WHERE user_id = ? AND status IN (") +
                                 statusList(statuses.size()) +
                                 QStringLiteral(") ORDER BY created_at ASC, id ASC"),
                             args);
    co_return co_await step;
}

// Used for failed and blocked. This is the only place attempt_count goes up, so a row that fails
// twice shows 2. The syncing updates and the reset done on open leave the count as it is.
QCoro::Task<void> mark(std::shared_ptr<SqlDatabase> db, QString table, QString localUuid,
                       QString status, QString message) {
    auto step =
        db->rawUpdate(QStringLiteral("UPDATE ") + table +
                          QStringLiteral(" SET status = ?, attempt_count = attempt_count + 1, "
                                         "last_error = ?, updated_at = ? WHERE local_uuid = ?"),
                      {status, message, offlineStoreTimestamp(), localUuid});
    co_await step;
}

// Shared by enqueueMutation and replaceQueuedOrderWithMutations. The tenant comes from the user,
// but the branch comes from the request. The method is upper-cased, so "patch" is stored as
// "PATCH". Every new row starts as pending with zero attempts.
QVariantMap mutationRow(const OfflineStoreUser& user, const OfflineMutationRequest& request,
                        const QString& now) {
    return {{QStringLiteral("local_uuid"), request.localUuid},
            {QStringLiteral("user_id"), user.userId},
            {QStringLiteral("tenant_id"), user.tenantId},
            {QStringLiteral("branch_id"), request.branchId},
            {QStringLiteral("http_method"), request.method.toUpper()},
            {QStringLiteral("request_path"), request.requestPath},
            {QStringLiteral("resource_key"), request.resourceKey},
            {QStringLiteral("payload_json"), nullable(request.payload)},
            {QStringLiteral("status"), pending},
            {QStringLiteral("attempt_count"), 0},
            {QStringLiteral("last_error"), QVariant()},
            {QStringLiteral("created_at"), now},
            {QStringLiteral("updated_at"), now}};
}

// Reads the "n" column of a COUNT(*) AS n query. No row, a missing column or NULL all give 0.
int countOf(const SqlRows& rows) {
    if (rows.isEmpty()) {
        return 0;
    }
    const QVariant value = rows.first().value(QStringLiteral("n"));
    return value.isValid() && !value.isNull() ? value.toInt() : 0;
}

} // namespace

// The store's default file: the fileName constant inside appDatabasesDirectory().
QString OfflineOrderStore::defaultPath() {
    return appDatabasesDirectory() + QLatin1Char('/') + QString::fromLatin1(fileName);
}

// Nothing is opened here. The shared OpenSignal state is created once, and database() opens the
// file on first use.
OfflineOrderStore::OfflineOrderStore(QString path, UserResolver user)
    : _path(std::move(path))
    , _resolveUser(std::move(user))
    , _state(std::make_shared<offline_store_detail::OpenSignal>()) {}

// An _open that is still running keeps its own reference to the shared state, so it can finish
// after the store is destroyed.
OfflineOrderStore::~OfflineOrderStore() = default;

// With no resolver this returns a default-constructed OfflineStoreUser, and the rows are filed
// under whatever ids that holds.
OfflineStoreUser OfflineOrderStore::_user() const {
    return _resolveUser ? _resolveUser() : OfflineStoreUser{};
}

// Every statement uses IF NOT EXISTS, so calling this on create, upgrade and every open is
// harmless. It never alters a table that already exists, so adding a column to one needs its own
// statement.
void OfflineOrderStore::_ensureSchema(SqlExecutor& executor) {
    executor.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS offline_order_queue ("
                                    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "local_uuid TEXT NOT NULL UNIQUE, "
                                    "user_id INTEGER NOT NULL, "
                                    "tenant_id INTEGER NOT NULL, "
                                    "branch_id INTEGER NOT NULL, "
                                    "payload_json TEXT NOT NULL, "
                                    "status TEXT NOT NULL, "
                                    "attempt_count INTEGER NOT NULL DEFAULT 0, "
                                    "last_error TEXT, "
                                    "created_at TEXT NOT NULL, "
                                    "updated_at TEXT NOT NULL)"));
    // Covers the user and branch filters used by countPendingOrders.
    executor.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_offline_order_queue_user_branch "
                       "ON offline_order_queue (user_id, branch_id)"));
    executor.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS offline_mutation_queue ("
                                    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "local_uuid TEXT NOT NULL UNIQUE, "
                                    "user_id INTEGER NOT NULL, "
                                    "tenant_id INTEGER NOT NULL, "
                                    "branch_id INTEGER NOT NULL, "
                                    "http_method TEXT NOT NULL, "
                                    "request_path TEXT NOT NULL, "
                                    "resource_key TEXT NOT NULL, "
                                    "payload_json TEXT, "
                                    "status TEXT NOT NULL, "
                                    "attempt_count INTEGER NOT NULL DEFAULT 0, "
                                    "last_error TEXT, "
                                    "created_at TEXT NOT NULL, "
                                    "updated_at TEXT NOT NULL)"));
    executor.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_offline_mutation_queue_user_branch "
                       "ON offline_mutation_queue (user_id, branch_id)"));
    // The UNIQUE key on user, branch and resource key is what turns the Replace inserts below into
    // upserts: one cached answer for each key.
    executor.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS offline_branch_resource_cache ("
                                    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "user_id INTEGER NOT NULL, "
                                    "tenant_id INTEGER NOT NULL, "
                                    "branch_id INTEGER NOT NULL, "
                                    "resource_key TEXT NOT NULL, "
                                    "payload_json TEXT NOT NULL, "
                                    "updated_at TEXT NOT NULL, "
                                    "UNIQUE(user_id, branch_id, resource_key))"));
    // One draft for each user, branch and table. insertTableDraft relies on this key to replace an
    // older draft.
    executor.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS offline_table_cart_drafts ("
                                    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "user_id INTEGER NOT NULL, "
                                    "tenant_id INTEGER NOT NULL, "
                                    "branch_id INTEGER NOT NULL, "
                                    "table_id INTEGER NOT NULL, "
                                    "payload_json TEXT NOT NULL, "
                                    "updated_at TEXT NOT NULL, "
                                    "UNIQUE(user_id, branch_id, table_id))"));
    // Both local_order_id and local_uuid are unique, so a Replace insert that clashes on either
    // one removes the clashing row.
    executor.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS offline_local_orders ("
                                    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "local_order_id INTEGER NOT NULL UNIQUE, "
                                    "local_uuid TEXT NOT NULL UNIQUE, "
                                    "user_id INTEGER NOT NULL, "
                                    "tenant_id INTEGER NOT NULL, "
                                    "branch_id INTEGER NOT NULL, "
                                    "order_json TEXT NOT NULL, "
                                    "updated_at TEXT NOT NULL)"));
}

// Runs inside onOpen, before any caller gets the database handle.
void OfflineOrderStore::_resetInterruptedRows(SqlExecutor& executor) {
    // A sync cut off by the end of the program leaves rows in "syncing"; they go out again.
    const QString now = offlineStoreTimestamp();
    // Both queues are reset. last_error is overwritten, and attempt_count is left unchanged.
    for (const QString& table : {orderQueue, mutationQueue}) {
        executor.rawUpdate(QStringLiteral("UPDATE ") + table +
                               QStringLiteral(" SET status = ?, updated_at = ?, last_error = ? "
                                              "WHERE status = ?"),
                           {failed, now, syncInterruptedMessage, syncing});
    }
}

// Takes the state as its own shared_ptr so the result has somewhere to go even if the store is
// gone. Callers are told of success or failure only through the state, never through a return
// value.
QCoro::Task<void> OfflineOrderStore::_open(std::shared_ptr<offline_store_detail::OpenSignal> state,
                                           QString path) {
    SqlOpenOptions options;
    options.path = path;
    options.version = schemaVersion;
    // All three hooks make sure the schema exists. Only onOpen also resets rows that were left in
    // "syncing".
    options.onCreate = [](SqlExecutor& executor, int) { _ensureSchema(executor); };
    options.onUpgrade = [](SqlExecutor& executor, int, int) { _ensureSchema(executor); };
    options.onOpen = [](SqlExecutor& executor) {
        _ensureSchema(executor);
        _resetInterruptedRows(executor);
    };
    try {
        auto opening = SqlDatabase::open(std::move(options));
        state->database = co_await opening;
        // Clears the error left by an earlier failed open, so a waiter does not rethrow an old
        // error.
        state->error = nullptr;
    } catch (...) {
        state->error = std::current_exception();
    }
    // The state is final before finished is emitted, so waiters that wake see the database or the
    // error, and a later call may start a new open.
    state->opening = false;
    ++state->finishedOpens;
    Q_EMIT state->finished();
}

// Returns the shared handle, opening the file if needed. For example, callers A and B both arrive
// before the file is open, and both record before = 0. A starts _open and B does not. Both wait
// until finishedOpens becomes 1 and then read the same result.
QCoro::Task<std::shared_ptr<SqlDatabase>> OfflineOrderStore::database() {
    // The local copy keeps the state alive across the suspensions below.
    std::shared_ptr<offline_store_detail::OpenSignal> state = _state;
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
    if (state->database) {
        co_return std::shared_ptr<SqlDatabase>(state->database);
    }
    // The counter is captured before any open starts, so a caller waits only for an open that
    // finishes after it arrived.
    const int before = state->finishedOpens;
    if (!state->opening) {
        state->opening = true;
        // Creates the parent folder first, so a first run can create the file in a folder that
        // does not exist yet.
        QDir().mkpath(QFileInfo(_path).absolutePath());
        _open(state, _path);
    }
    // The counter is checked again after each signal, so waking only ends the wait once an open
    // has really finished.
    while (state->finishedOpens == before) {
        co_await qCoro(state.get(), &offline_store_detail::OpenSignal::finished);
    }
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
    if (state->database) {
        co_return std::shared_ptr<SqlDatabase>(state->database);
    }
    // Every waiter of a failed open gets the same exception. Because opening is false and database
    // is null, the next call tries again.
    if (state->error) {
        std::rethrow_exception(state->error);
    }
    // The opening succeeded, but the store was closed or released before this caller resumed.
    throw SqlException(QStringLiteral("The offline store was closed."));
}

// The handle is taken out of the state before awaiting its close, so any call made from now on
// starts a fresh open instead of using the handle being closed.
QCoro::Task<void> OfflineOrderStore::close() {
    std::shared_ptr<SqlDatabase> db = std::exchange(_state->database, nullptr);
    if (db) {
        auto step = db->close();
        co_await step;
    }
}

// Drops only the store's reference and does not await a close. Methods already running hold their
// own db copy.
void OfflineOrderStore::release() {
    _state->database.reset();
}

// ---- Order queue ----

QCoro::Task<void> OfflineOrderStore::enqueueCreateOrder(qint64 branchId, QString localUuid,
                                                        QJsonObject payload) {
    // The user is resolved before the first await, so the row belongs to whoever was signed in
    // when the call was made.
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    const QString now = offlineStoreTimestamp();
    auto step = db->insert(orderQueue, {{QStringLiteral("local_uuid"), localUuid},
                                        {QStringLiteral("user_id"), user.userId},
                                        {QStringLiteral("tenant_id"), user.tenantId},
                                        {QStringLiteral("branch_id"), branchId},
                                        {QStringLiteral("payload_json"), objectText(payload)},
                                        {QStringLiteral("status"), pending},
                                        {QStringLiteral("attempt_count"), 0},
                                        {QStringLiteral("last_error"), QVariant()},
                                        {QStringLiteral("created_at"), now},
                                        {QStringLiteral("updated_at"), now}});
    co_await step;
}

// Decodes strictly: one row that fails to decode makes the whole call throw.
// getPendingOrderEntries reports decode errors for each row instead.
QCoro::Task<QList<OfflineQueuedOrder>> OfflineOrderStore::getPendingOrders() {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    auto reading = queueRows(db, orderQueue, user.userId, {pending, failed});
    co_return recordsOf<OfflineQueuedOrder>(co_await reading);
}

QCoro::Task<QList<OfflineQueueEntry<OfflineQueuedOrder>>>
OfflineOrderStore::getPendingOrderEntries() {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    auto reading = queueRows(db, orderQueue, user.userId, {pending, failed});
    co_return entriesOf<OfflineQueuedOrder>(co_await reading);
}

// Leaves attempt_count and last_error unchanged, so the text of the previous failure stays on the
// row while it syncs.
QCoro::Task<void> OfflineOrderStore::markSyncing(QString localUuid) {
    auto db = co_await database();
    auto step = db->update(orderQueue,
                           {{QStringLiteral("status"), syncing},
                            {QStringLiteral("updated_at"), offlineStoreTimestamp()}},
                           QStringLiteral("local_uuid = ?"), {localUuid});
    co_await step;
}

QCoro::Task<void> OfflineOrderStore::markFailed(QString localUuid, QString message) {
    auto db = co_await database();
    co_await mark(db, orderQueue, localUuid, failed, message);
}

QCoro::Task<void> OfflineOrderStore::markBlocked(QString localUuid, QString message) {
    auto db = co_await database();
    co_await mark(db, orderQueue, localUuid, blocked, message);
}

QCoro::Task<void> OfflineOrderStore::deleteQueuedOrder(QString localUuid) {
    auto db = co_await database();
    auto step = db->remove(orderQueue, QStringLiteral("local_uuid = ?"), {localUuid});
    co_await step;
}

QCoro::Task<void> OfflineOrderStore::updateQueuedOrderPayload(QString localUuid,
                                                              QJsonObject payload) {
    auto db = co_await database();
    auto step = db->update(orderQueue,
                           {{QStringLiteral("payload_json"), objectText(payload)},
                            {QStringLiteral("updated_at"), offlineStoreTimestamp()}},
                           QStringLiteral("local_uuid = ?"), {localUuid});
    co_await step;
}

// Counts rows in every status, including syncing and blocked, for this user and branch.
QCoro::Task<int> OfflineOrderStore::countPendingOrders(qint64 branchId) {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    auto step = db->rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM offline_order_queue "
                                            "WHERE user_id = ? AND branch_id = ?"),
                             {user.userId, branchId});
    co_return countOf(co_await step);
}

// Runs in one transaction: either the queued order is removed and all follow-ups are queued, or
// nothing changes. Each follow-up keeps its own branch.
QCoro::Task<void>
OfflineOrderStore::replaceQueuedOrderWithMutations(QString localUuid,
                                                   QList<OfflineMutationRequest> followUps) {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    const QString now = offlineStoreTimestamp();
    // Everything is captured by value, because the transaction body runs inside the database call,
    // not in this frame.
    auto replacing = db->transaction([user, localUuid, followUps, now](SqlExecutor& tx) {
        tx.remove(orderQueue, QStringLiteral("local_uuid = ?"), {localUuid});
        for (const OfflineMutationRequest& request : followUps) {
            tx.insert(mutationQueue, mutationRow(user, request, now));
        }
    });
    co_await replacing;
}

// ---- Mutation queue ----

QCoro::Task<void> OfflineOrderStore::enqueueMutation(qint64 branchId, QString localUuid,
                                                     QString method, QString requestPath,
                                                     std::optional<QJsonObject> payload,
                                                     QString resourceKey) {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    // The request is built here so this path shares the row layout and pending status of
    // mutationRow.
    const QVariantMap row = mutationRow(
        user,
        OfflineMutationRequest{branchId, localUuid, method, requestPath, payload, resourceKey},
        offlineStoreTimestamp());
    auto step = db->insert(mutationQueue, row);
    co_await step;
}

QCoro::Task<QList<OfflineQueuedMutation>> OfflineOrderStore::getPendingMutations() {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    auto reading = queueRows(db, mutationQueue, user.userId, {pending, failed});
    co_return recordsOf<OfflineQueuedMutation>(co_await reading);
}

// Also returns blocked rows, so callers can see writes that will not go out without help.
QCoro::Task<QList<OfflineQueuedMutation>> OfflineOrderStore::getActiveMutations() {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    auto reading = queueRows(db, mutationQueue, user.userId, {pending, failed, blocked});
    co_return recordsOf<OfflineQueuedMutation>(co_await reading);
}

QCoro::Task<QList<OfflineQueueEntry<OfflineQueuedMutation>>>
OfflineOrderStore::getPendingMutationEntries() {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    auto reading = queueRows(db, mutationQueue, user.userId, {pending, failed});
    co_return entriesOf<OfflineQueuedMutation>(co_await reading);
}

QCoro::Task<QList<OfflineQueueEntry<OfflineQueuedMutation>>>
OfflineOrderStore::getActiveMutationEntries() {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    auto reading = queueRows(db, mutationQueue, user.userId, {pending, failed, blocked});
    co_return entriesOf<OfflineQueuedMutation>(co_await reading);
}

// Looks up by uuid only, with no user filter, so a row of another user can be returned.
QCoro::Task<std::optional<OfflineQueuedMutation>>
OfflineOrderStore::getQueuedMutationByUuid(QString localUuid) {
    auto db = co_await database();
    auto step = db->rawQuery(
        QStringLiteral("SELECT * FROM offline_mutation_queue WHERE local_uuid = ? LIMIT 1"),
        {localUuid});
    co_return firstRecordOf<OfflineQueuedMutation>(co_await step);
}

// Like markSyncing: neither the attempt count nor the last error changes.
QCoro::Task<void> OfflineOrderStore::markMutationSyncing(QString localUuid) {
    auto db = co_await database();
    auto step = db->update(mutationQueue,
                           {{QStringLiteral("status"), syncing},
                            {QStringLiteral("updated_at"), offlineStoreTimestamp()}},
                           QStringLiteral("local_uuid = ?"), {localUuid});
    co_await step;
}

QCoro::Task<void> OfflineOrderStore::markMutationFailed(QString localUuid, QString message) {
    auto db = co_await database();
    co_await mark(db, mutationQueue, localUuid, failed, message);
}

QCoro::Task<void> OfflineOrderStore::markMutationBlocked(QString localUuid, QString message) {
    auto db = co_await database();
    co_await mark(db, mutationQueue, localUuid, blocked, message);
}

// Only the fields that are given change, and updated_at always changes. For example, with
// requestPath = nullopt and a payload, only payload_json and updated_at are written. This cannot
// set the payload to NULL.
QCoro::Task<void> OfflineOrderStore::updateQueuedMutation(QString localUuid,
                                                          std::optional<QString> requestPath,
                                                          std::optional<QJsonObject> payload) {
    // The column map is built before the first await.
    QVariantMap values{{QStringLiteral("updated_at"), offlineStoreTimestamp()}};
    if (requestPath) {
        values.insert(QStringLiteral("request_path"), *requestPath);
    }
    if (payload) {
        values.insert(QStringLiteral("payload_json"), objectText(*payload));
    }
    auto db = co_await database();
    auto step = db->update(mutationQueue, values, QStringLiteral("local_uuid = ?"), {localUuid});
    co_await step;
}

// Keeps the current request path and replaces only the payload.
QCoro::Task<void> OfflineOrderStore::updateQueuedMutationPayload(QString localUuid,
                                                                 QJsonObject payload) {
    co_await updateQueuedMutation(std::move(localUuid), std::nullopt, std::move(payload));
}

QCoro::Task<void> OfflineOrderStore::deleteQueuedMutation(QString localUuid) {
    auto db = co_await database();
    auto step = db->remove(mutationQueue, QStringLiteral("local_uuid = ?"), {localUuid});
    co_await step;
}

// Counts every status, across all branches, for this user.
QCoro::Task<int> OfflineOrderStore::countPendingMutations() {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    auto step = db->rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM offline_mutation_queue WHERE user_id = ?"),
        {user.userId});
    co_return countOf(co_await step);
}

// ---- Local orders ----

QCoro::Task<void> OfflineOrderStore::upsertLocalOrder(qint64 branchId, qint64 localOrderId,
                                                      QString localUuid, QString orderJson) {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    // Replace makes this an upsert on local_order_id or local_uuid. A snapshot saved again for the
    // same order takes the place of the old row.
    auto step = db->insert(localOrders,
                           {{QStringLiteral("local_order_id"), localOrderId},
                            {QStringLiteral("local_uuid"), localUuid},
                            {QStringLiteral("user_id"), user.userId},
                            {QStringLiteral("tenant_id"), user.tenantId},
                            {QStringLiteral("branch_id"), branchId},
                            {QStringLiteral("order_json"), orderJson},
                            {QStringLiteral("updated_at"), offlineStoreTimestamp()}},
                           SqlConflict::Replace);
    co_await step;
}

// Newest snapshot first. Snapshots with the same timestamp are put in order by the higher id
// first.
QCoro::Task<QList<OfflineLocalOrderRecord>> OfflineOrderStore::getLocalOrders(qint64 branchId) {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    auto step = db->rawQuery(
        QStringLiteral("SELECT * FROM offline_local_orders WHERE user_id = ? AND branch_id = ? "
                       "ORDER BY updated_at DESC, id DESC"),
        {user.userId, branchId});
    co_return recordsOf<OfflineLocalOrderRecord>(co_await step);
}

// Filters by local_order_id only, with no user or branch check.
QCoro::Task<std::optional<OfflineLocalOrderRecord>>
OfflineOrderStore::getLocalOrderById(qint64 localOrderId) {
    auto db = co_await database();
    auto step = db->rawQuery(
        QStringLiteral("SELECT * FROM offline_local_orders WHERE local_order_id = ? LIMIT 1"),
        {localOrderId});
    co_return firstRecordOf<OfflineLocalOrderRecord>(co_await step);
}

QCoro::Task<void> OfflineOrderStore::deleteLocalOrderByUuid(QString localUuid) {
    auto db = co_await database();
    auto step = db->remove(localOrders, QStringLiteral("local_uuid = ?"), {localUuid});
    co_await step;
}

// ---- Table cart drafts ----

QCoro::Task<QMap<qint64, QString>> OfflineOrderStore::getTableDrafts(qint64 branchId) {
    // Each table id maps to one draft text. The UNIQUE key means a table appears at most once for
    // this user and branch.
    QMap<qint64, QString> drafts;
    // Filled on the worker; read here once the worker is done with it.
    const TableDraftReader keep = [&drafts](qint64 tableId, const QString& text) {
        drafts.insert(tableId, text);
    };
    auto filling = readTableDrafts(branchId, keep);
    co_await filling;
    co_return drafts;
}

// Calls read once for each row, inside the database's read call, newest draft first. It does not
// gather anything itself.
QCoro::Task<> OfflineOrderStore::readTableDrafts(qint64 branchId, TableDraftReader read) {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    // read is captured by value, and the per-row lambda refers to that copy, which lasts for the
    // whole read.
    auto reading = db->read([user, branchId, read](SqlExecutor& executor) {
        executor.forEachRow(
            QStringLiteral("SELECT table_id, payload_json FROM offline_table_cart_drafts "
                           "WHERE user_id = ? AND branch_id = ? ORDER BY updated_at DESC, id ASC"),
            {user.userId, branchId}, [&read](const SqlRow& row) {
                read(row.value(QStringLiteral("table_id")).toLongLong(),
                     row.value(QStringLiteral("payload_json")).toString());
            });
    });
    co_await reading;
}

namespace {

// Replace makes this an upsert on the UNIQUE key of user, branch and table.
void insertTableDraft(SqlExecutor& tx, const OfflineStoreUser& user, qint64 branchId,
                      qint64 tableId, const QString& text, const QString& now) {
    tx.insert(tableDrafts,
              {{QStringLiteral("user_id"), user.userId},
               {QStringLiteral("tenant_id"), user.tenantId},
               {QStringLiteral("branch_id"), branchId},
               {QStringLiteral("table_id"), tableId},
               {QStringLiteral("payload_json"), text},
               {QStringLiteral("updated_at"), now}},
              SqlConflict::Replace);
}

} // namespace

// A full replacement: every draft of this user and branch is deleted, then the map is written, all
// in one transaction. An empty map clears every draft of the branch.
QCoro::Task<> OfflineOrderStore::saveTableDrafts(qint64 branchId, QMap<qint64, QString> drafts) {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    const QString now = offlineStoreTimestamp();
    auto saving = db->transaction([user, branchId, drafts, now](SqlExecutor& tx) {
        tx.remove(tableDrafts, QStringLiteral("user_id = ? AND branch_id = ?"),
                  {user.userId, branchId});
        for (auto it = drafts.begin(); it != drafts.end(); ++it) {
            insertTableDraft(tx, user, branchId, it.key(), it.value(), now);
        }
    });
    co_await saving;
}

// A partial update: tables not in rows are left alone. A set entry is called for its text, and an
// empty entry deletes that table's draft.
QCoro::Task<> OfflineOrderStore::saveTableDraftRows(qint64 branchId, TableDraftRows rows) {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    const QString now = offlineStoreTimestamp();
    auto saving = db->transaction([user, branchId, rows, now](SqlExecutor& tx) {
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            if (*it) {
                // The text is produced inside the transaction, only for entries that are written.
                insertTableDraft(tx, user, branchId, it.key(), (**it)(), now);
            } else {
                tx.remove(tableDrafts,
                          QStringLiteral("user_id = ? AND branch_id = ? AND table_id = ?"),
                          {user.userId, branchId, it.key()});
            }
        }
    });
    co_await saving;
}

// ---- Resource cache ----

QCoro::Task<void> OfflineOrderStore::cacheBranchResource(qint64 branchId, QString payloadJson,
                                                         QString resourceKey) {
    // The row is filed under the given branch. Keys meant to be shared across branches are passed
    // with branch 0.
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    // Replace keeps one row for each user, branch and key, so a newer answer overwrites the older
    // one.
    auto step = db->insert(resourceCache,
                           {{QStringLiteral("user_id"), user.userId},
                            {QStringLiteral("tenant_id"), user.tenantId},
                            {QStringLiteral("branch_id"), branchId},
                            {QStringLiteral("resource_key"), resourceKey},
                            {QStringLiteral("payload_json"), payloadJson},
                            {QStringLiteral("updated_at"), offlineStoreTimestamp()}},
                           SqlConflict::Replace);
    co_await step;
}

// Gives nullopt when nothing has been cached for this user, branch and key.
QCoro::Task<std::optional<OfflineCachedResource>>
OfflineOrderStore::getCachedBranchResource(qint64 branchId, QString resourceKey) {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    auto step = db->rawQuery(
        QStringLiteral("SELECT resource_key, payload_json, updated_at "
                       "FROM offline_branch_resource_cache "
                       "WHERE user_id = ? AND branch_id = ? AND resource_key = ? LIMIT 1"),
        {user.userId, branchId, resourceKey});
    co_return firstRecordOf<OfflineCachedResource>(co_await step);
}

// Reads the current text, lets transform build the new text and writes it back, all in one
// transaction, and returns the text it wrote. transform gets nullopt when nothing is cached yet.
QCoro::Task<QString> OfflineOrderStore::updateCachedBranchResource(
    qint64 branchId, QString resourceKey,
    std::function<QString(const std::optional<QString>&)> transform) {
    const OfflineStoreUser user = _user();
    auto db = co_await database();
    auto updating = db->transaction([user, branchId, resourceKey, transform](SqlExecutor& tx) {
        const SqlRows rows = tx.rawQuery(
            QStringLiteral("SELECT payload_json FROM offline_branch_resource_cache "
                           "WHERE user_id = ? AND branch_id = ? AND resource_key = ? LIMIT 1"),
            {user.userId, branchId, resourceKey});
        std::optional<QString> current;
        if (!rows.isEmpty()) {
            current = rows.first().value(QStringLiteral("payload_json")).toString();
        }
        const QString next = transform(current);
        tx.insert(resourceCache,
                  {{QStringLiteral("user_id"), user.userId},
                   {QStringLiteral("tenant_id"), user.tenantId},
                   {QStringLiteral("branch_id"), branchId},
                   {QStringLiteral("resource_key"), resourceKey},
                   {QStringLiteral("payload_json"), next},
                   {QStringLiteral("updated_at"), offlineStoreTimestamp()}},
                  SqlConflict::Replace);
        // This value becomes the task's result.
        return next;
    });
    co_return co_await updating;
}

// ---- Provider ----

std::shared_ptr<OfflineOrderStore> makeOfflineOrderStore(Ref ref, QString path) {
    // The user is read from the auth state on each call, not once, so the rows follow whoever is
    // signed in. When nobody is signed in, the default OfflineStoreUser is used.
    auto store = std::make_shared<OfflineOrderStore>(std::move(path), [ref] {
        const std::optional<User> user = ref.read(authStateProvider);
        if (!user) {
            return OfflineStoreUser{};
        }
        return OfflineStoreUser{user->id, user->tenantId};
    });
    // A weak pointer, so the disposal callback does not keep the store alive.
    std::weak_ptr<OfflineOrderStore> weak = store;
    // On disposal only the handle is dropped. An open in progress still finishes into the shared
    // state.
    ref.onDispose([weak] {
        if (auto kept = weak.lock()) {
            kept->release();
        }
    });
    return store;
}

// Uses the default path, whose default value is in the header.
const ServiceProvider<OfflineOrderStore> offlineOrderStoreProvider{
    "offlineOrderStoreProvider", [](Ref ref) { return makeOfflineOrderStore(ref); }};
