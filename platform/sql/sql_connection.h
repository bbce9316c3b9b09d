#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <memory>

class SqlExecutor;
struct SqlOpenOptions;

// The prepared statements of one connection, by SQL text, so that a statement run again is not
// parsed again. Bounded: when full it starts over. Its connection's lane only.
class SqlStatementCache final {
public:
    // The cached statement, or null when there is none for this text and number of values.
    QSqlQuery* find(const QString& sql, qsizetype argumentCount);
    QSqlQuery* insert(const QString& sql, qsizetype argumentCount, QSqlQuery&& prepared);
    void clear();

private:
    static constexpr qsizetype kCapacity = 128;
    struct Entry {
        QSqlQuery query;
        qsizetype argumentCount = 0;
    };
    QHash<QString, std::shared_ptr<Entry>> _statements;
};

// One QSqlDatabase connection, created, used and closed on its database's lane only (see
// SqlWorker): one thread for the connection's whole life.
class SqlConnection final {
public:
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;
    ~SqlConnection();

    // Opens and prepares the file as `options` say; throws SqlException, leaving nothing open.
    static std::shared_ptr<SqlConnection> open(const SqlOpenOptions& options);
    // Runs `work` with an executor on this connection, inside BEGIN IMMEDIATE ... COMMIT when
    // `inTransaction` is set (rolled back when `work` throws). Throws when the connection is
    // closed.
    void run(const std::function<void(SqlExecutor&)>& work, bool inTransaction);
    void close();
    // Whether a connection opened on this thread is still open (the lane must keep its thread).
    static bool anyOpenOnThisThread();
    // Closes every connection still open on this thread (its lane is stopping).
    static void closeAll();

private:
    explicit SqlConnection(QString path);

    QString _name;
    QString _path;
    QSqlDatabase _db;
    SqlStatementCache _statements; // cleared before _db closes
    bool _open = false;
};
