#pragma once

#include "platform/sql/sql_executor.h"
#include "platform/sql/sql_worker.h"

#include <QCoro/QCoroTask>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class SqlConnection;

// How SqlDatabase::open prepares a file. The callbacks run on the file's lane, in this order:
// `pragmas` (outside any transaction), `onConfigure`, then, when `version` is set and the file's
// user_version is below it, `onCreate` (user_version 0) or `onUpgrade` in ONE transaction that also
// stores the new user_version; last `onOpen`. An exception from any step fails the open, closes the
// connection and reaches the caller.
struct SqlOpenOptions {
    QString path{}; // parent folders are created; ":memory:" opens a private in-memory database
    QStringList pragmas{};
    std::optional<int> version{}; // unset: user_version is neither read nor written
    std::function<void(SqlExecutor&)> onConfigure{};
    std::function<void(SqlExecutor& executor, int version)> onCreate{};
    std::function<void(SqlExecutor& executor, int oldVersion, int newVersion)> onUpgrade{};
    std::function<void(SqlExecutor&)> onOpen{};
    // A file whose user_version is above `version` is left unchanged. With a message set it is
    // refused: open throws SqlException(message) before anything is written, pragmas included.
    std::optional<QString> newerVersionMessage{};
};

// An open SQLite database whose every statement runs on its file's lane (SqlWorker: one thread
// per file, which the statements of other files never wait for) in the order the calls were
// made. Call from a thread with an event loop (the UI thread); every task resumes on the thread
// that awaits it. Failures arrive as SqlException. Arguments follow the rules of SqlExecutor.
class SqlDatabase final {
public:
    struct PrivateTag;
    SqlDatabase(const PrivateTag&, std::shared_ptr<SqlConnection> connection, QString path);
    ~SqlDatabase(); // closes the connection on its lane if close() was not called
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    static QCoro::Task<std::shared_ptr<SqlDatabase>> open(SqlOpenOptions options);

    QString path() const { return _path; }
    // The lane its statements run on (SqlWorker::laneOf its path).
    QString lane() const { return _lane; }
    // False from the moment close() is called.
    bool isOpen() const { return _open.load(); }

    QCoro::Task<SqlRows> query(QString table, SqlQueryArgs args = {});
    QCoro::Task<SqlRows> rawQuery(QString sql, QVariantList args = {});
    QCoro::Task<qint64> insert(QString table, QVariantMap values,
                               SqlConflict conflict = SqlConflict::None);
    QCoro::Task<int> update(QString table, QVariantMap values, QString where = {},
                            QVariantList whereArgs = {}, SqlConflict conflict = SqlConflict::None);
    QCoro::Task<int> remove(QString table, QString where = {}, QVariantList whereArgs = {});
    QCoro::Task<void> execute(QString sql, QVariantList args = {});
    QCoro::Task<qint64> rawInsert(QString sql, QVariantList args = {});
    QCoro::Task<int> rawUpdate(QString sql, QVariantList args = {});
    QCoro::Task<int> rawDelete(QString sql, QVariantList args = {});

    // Runs `work(SqlExecutor&)` whole on the lane between BEGIN IMMEDIATE and COMMIT; no other
    // statement of this database runs meanwhile (those of another file do). When it throws, the
    // transaction is rolled back and the exception reaches the awaiting caller. The task yields
    // what `work` returns. With GCC 12, a `work` lambda that captures anything must not be written
    // inside the co_await expression (it would be destroyed twice); start the task first:
    //     auto saving = db->transaction([drafts](SqlExecutor& tx) { ... });
    //     co_await saving;
    template <typename F>
    auto transaction(F work) -> QCoro::Task<std::invoke_result_t<F&, SqlExecutor&>> {
        using R = std::invoke_result_t<F&, SqlExecutor&>;
        auto shared = std::make_shared<F>(std::move(work));
        return _call<R>([shared](SqlExecutor& executor) -> R { return (*shared)(executor); }, true);
    }

    // Runs `work(SqlExecutor&)` whole on the lane outside any transaction: a read of several
    // statements between which no other statement of this program runs on this file. The task
    // yields what `work` returns; the GCC 12 rule of transaction() applies.
    template <typename F> auto read(F work) -> QCoro::Task<std::invoke_result_t<F&, SqlExecutor&>> {
        using R = std::invoke_result_t<F&, SqlExecutor&>;
        auto shared = std::make_shared<F>(std::move(work));
        return _call<R>([shared](SqlExecutor& executor) -> R { return (*shared)(executor); });
    }

    // Closes the connection after the calls already made; later calls fail. Closing twice is
    // harmless.
    QCoro::Task<void> close();

private:
    template <typename R>
    QCoro::Task<R> _call(std::function<R(SqlExecutor&)> work, bool inTransaction = false) {
        std::shared_ptr<SqlConnection> connection = _connection;
        return SqlWorker::call<R>(
            _lane, [connection, work = std::move(work), inTransaction]() -> R {
                if constexpr (std::is_void_v<R>) {
                    _runOn(*connection, work, inTransaction);
                } else {
                    std::optional<R> result;
                    _runOn(
                        *connection, [&](SqlExecutor& executor) { result.emplace(work(executor)); },
                        inTransaction);
                    return std::move(*result);
                }
            });
    }
    // On the lane only.
    static void _runOn(SqlConnection& connection, const std::function<void(SqlExecutor&)>& work,
                       bool inTransaction);

    const std::shared_ptr<SqlConnection> _connection;
    const QString _path;
    const QString _lane;
    std::atomic<bool> _open{true};
};
