/*
 * Turns each SqlDatabase call into a job on its file's SqlWorker lane, where the shared
 * SqlConnection runs it through an SqlExecutor. open builds the connection on the lane before any
 * SqlDatabase exists, so a failed open yields none. Each statement method moves its arguments into
 * a lambda for _call, so jobs queue in call order. close clears _open and always queues a close;
 * the destructor queues one only while _open is still set.
 */
#include "platform/sql/sql_database.h"

#include "platform/sql/sql_connection.h"

struct SqlDatabase::PrivateTag {};

// _lane reads the member _path, not the moved-from parameter; this holds because _path is
// declared, and so initialized, before _lane.
SqlDatabase::SqlDatabase(const PrivateTag&, std::shared_ptr<SqlConnection> connection, QString path)
    : _connection(std::move(connection)), _path(std::move(path)), _lane(SqlWorker::laneOf(_path)) {}

SqlDatabase::~SqlDatabase() {
    // exchange reads and clears the flag at once, so a database already closed queues nothing.
    if (_open.exchange(false)) {
        // When the lane has stopped, it has closed its every connection already.
        SqlWorker::postIfRunning(_lane, [connection = _connection]() { connection->close(); });
    }
}

QCoro::Task<std::shared_ptr<SqlDatabase>> SqlDatabase::open(SqlOpenOptions options) {
    // Copied first: options is moved into the lambda below, taking its path along.
    const QString path = options.path;
    // Not inside the co_await: see SqlWorker::run.
    auto opening = SqlWorker::call<std::shared_ptr<SqlConnection>>(
        SqlWorker::laneOf(path),
        [options = std::move(options)]() { return SqlConnection::open(options); });
    std::shared_ptr<SqlConnection> connection = co_await opening;
    // PrivateTag is defined only in this file, so the public constructor is reachable only through
    // open.
    co_return std::make_shared<SqlDatabase>(PrivateTag{}, std::move(connection), path);
}

void SqlDatabase::_runOn(SqlConnection& connection, const std::function<void(SqlExecutor&)>& work,
                         bool inTransaction) {
    // Kept out of the header, where SqlConnection is only forward-declared, so _call's template
    // never needs its definition.
    connection.run(work, inTransaction);
}

QCoro::Task<SqlRows> SqlDatabase::query(QString table, SqlQueryArgs args) {
    return _call<SqlRows>([table = std::move(table), args = std::move(args)](SqlExecutor& e) {
        return e.query(table, args);
    });
}

QCoro::Task<SqlRows> SqlDatabase::rawQuery(QString sql, QVariantList args) {
    return _call<SqlRows>([sql = std::move(sql), args = std::move(args)](SqlExecutor& e) {
        return e.rawQuery(sql, args);
    });
}

QCoro::Task<qint64> SqlDatabase::insert(QString table, QVariantMap values, SqlConflict conflict) {
    return _call<qint64>([table = std::move(table), values = std::move(values),
                          conflict](SqlExecutor& e) { return e.insert(table, values, conflict); });
}

QCoro::Task<int> SqlDatabase::update(QString table, QVariantMap values, QString where,
                                     QVariantList whereArgs, SqlConflict conflict) {
    return _call<int>(
        [table = std::move(table), values = std::move(values), where = std::move(where),
         whereArgs = std::move(whereArgs),
         conflict](SqlExecutor& e) { return e.update(table, values, where, whereArgs, conflict); });
}

QCoro::Task<int> SqlDatabase::remove(QString table, QString where, QVariantList whereArgs) {
    return _call<int>([table = std::move(table), where = std::move(where),
                       whereArgs = std::move(whereArgs)](SqlExecutor& e) {
        return e.remove(table, where, whereArgs);
    });
}

QCoro::Task<void> SqlDatabase::execute(QString sql, QVariantList args) {
    return _call<void>(
        [sql = std::move(sql), args = std::move(args)](SqlExecutor& e) { e.execute(sql, args); });
}

QCoro::Task<qint64> SqlDatabase::rawInsert(QString sql, QVariantList args) {
    return _call<qint64>([sql = std::move(sql), args = std::move(args)](SqlExecutor& e) {
        return e.rawInsert(sql, args);
    });
}

QCoro::Task<int> SqlDatabase::rawUpdate(QString sql, QVariantList args) {
    return _call<int>([sql = std::move(sql), args = std::move(args)](SqlExecutor& e) {
        return e.rawUpdate(sql, args);
    });
}

QCoro::Task<int> SqlDatabase::rawDelete(QString sql, QVariantList args) {
    return _call<int>([sql = std::move(sql), args = std::move(args)](SqlExecutor& e) {
        return e.rawDelete(sql, args);
    });
}

QCoro::Task<void> SqlDatabase::close() {
    // Cleared at once, so isOpen is false while calls made earlier still run ahead of the close.
    _open.store(false);
    // Queued behind every call already made, since a lane runs its jobs in posting order.
    return SqlWorker::run(_lane, [connection = _connection]() { connection->close(); });
}
