#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class SqlExecutor;
struct SqlOpenOptions;

// One QSqlDatabase connection, created, used and closed on the SQL worker thread only.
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
    // Closes every connection still open (the worker is stopping).
    static void closeAll();

private:
    explicit SqlConnection(QString path);

    QString _name;
    QString _path;
    QSqlDatabase _db;
    bool _open = false;
};
