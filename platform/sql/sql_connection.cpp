#include "platform/sql/sql_connection.h"

#include "platform/sql/sql_database.h"
#include "platform/sql/sql_exception.h"
#include "platform/sql/sql_executor.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <atomic>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

// The connections open now on this thread (a lane's): each is closed on the thread that opened it.
thread_local std::vector<std::shared_ptr<SqlConnection>> openConnections;

// For example, databaseText "no such table: t" and driverText "Unable to execute statement" become
// "no such table: t (Unable to execute statement) in: SELECT …", and the native code travels with
// the exception.
[[noreturn]] void throwSqlError(const QSqlError& error, const QString& sql) {
    QString message = error.databaseText();
    const QString driverText = error.driverText();
    if (message.isEmpty()) {
        message = driverText;
    } else if (!driverText.isEmpty()) {
        message += QStringLiteral(" (") + driverText + u')';
    }
    if (message.isEmpty()) {
        message = QStringLiteral("Unknown SQL error");
    }
    if (!sql.isEmpty()) {
        message += QStringLiteral(" in: ") + sql;
    }
    throw SqlException(message, error.nativeErrorCode());
}

// The value as the driver must bind it. See SqlExecutor for the rules.
QVariant bindable(const QVariant& value) {
    // An invalid or null variant of any type binds as SQL NULL.
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        // The driver binds a null QString as NULL; a text is a text.
        return value.toString().isNull() ? QVariant(QStringLiteral("")) : value;
    case QMetaType::QByteArray:
        // Same rule for bytes: a null QByteArray becomes an empty blob, not NULL.
        return value.toByteArray().isNull() ? QVariant(QByteArray("", 0)) : value;
    case QMetaType::QChar:
        return QVariant(value.toString());
    case QMetaType::Bool:
        // SQLite has no boolean, so true binds as 1 and false as 0.
        return QVariant::fromValue<qlonglong>(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Every narrower integer type is widened to a signed 64-bit value.
        return QVariant::fromValue<qlonglong>(value.toLongLong());
    case QMetaType::ULongLong:
        // A value above 2^63−1, such as 2^63, has no signed 64-bit form, so it breaks out to the
        // refusal below.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            break;
        }
        return QVariant::fromValue<qlonglong>(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(value.toDouble());
    default:
        break;
    }
    // Any other type, such as a date or a list, is refused instead of being left to the driver's
    // own conversion.
    throw SqlException(QStringLiteral("Cannot bind a value of type %1")
                           .arg(QString::fromLatin1(value.metaType().name())));
}

// Built on the stack for one open or run call, so its reference to the database and its pointer to
// the cache never outlive that call.
class ConnectionExecutor final : public SqlExecutor {
public:
    // `statements` keeps prepared statements between calls; null prepares each one anew.
    ConnectionExecutor(QSqlDatabase& db, SqlStatementCache* statements)
        : _db(db), _statements(statements) {}

    SqlRows rawQuery(const QString& sql, const QVariantList& args) override {
        SqlRows rows;
        // Collects every row in memory; forEachRow streams them to the callback instead.
        forEachRow(sql, args, [&rows](const SqlRow& row) { rows << row; });
        return rows;
    }

    void forEachRow(const QString& sql, const QVariantList& args,
                    const std::function<void(const SqlRow&)>& onRow) override {
        _run(sql, args, [&sql, &onRow](QSqlQuery& query) {
            // A statement that returns no rows, such as an INSERT, calls onRow zero times.
            if (!query.isSelect()) {
                return 0;
            }
            const QSqlRecord record = query.record();
            const int count = record.count();
            // Column names are read once per statement, not once per row.
            QStringList names;
            names.reserve(count);
            for (int i = 0; i < count; ++i) {
                names << record.fieldName(i);
            }
            // next() returns false both at the end and on an error, which is why lastError is
            // checked afterwards.
            while (query.next()) {
                SqlRow row;
                for (int i = 0; i < count; ++i) {
                    const QVariant value = query.value(i);
                    // The driver gives NULL as a null QString; make it a plain null.
                    row.insert(names.at(i), value.isNull() ? QVariant() : value);
                }
                onRow(row);
            }
            if (query.lastError().isValid()) {
                throwSqlError(query.lastError(), sql);
            }
            return 0;
        });
    }

    void execute(const QString& sql, const QVariantList& args) override {
        _run(sql, args, [](QSqlQuery&) { return 0; });
    }

    qint64 rawInsert(const QString& sql, const QVariantList& args) override {
        return _run(sql, args, [](QSqlQuery& query) -> qint64 {
            // A statement that changed no rows, such as an ignored conflicting insert, gives 0
            // instead of whatever id the driver last reported.
            return query.numRowsAffected() > 0 ? query.lastInsertId().toLongLong() : 0;
        });
    }

    int rawUpdate(const QString& sql, const QVariantList& args) override {
        return _run(sql, args, [](QSqlQuery& query) { return query.numRowsAffected(); });
    }

private:
    // Prepares (or takes from the cache), binds, runs, lets `consume` read the outcome, and
    // then resets the statement, so that no statement keeps a read snapshot open.
    template <typename F>
    auto _run(const QString& sql, const QVariantList& args, F consume)
        -> std::invoke_result_t<F&, QSqlQuery&> {
        // Whitespace-only SQL is refused before it reaches the driver.
        if (sql.trimmed().isEmpty()) {
            throw SqlException(QStringLiteral("Empty SQL statement"));
        }
        // Declared up front so that, with no cache, `query` can point at it for the whole call.
        QSqlQuery fresh(_db);
        // A cached statement is reused only when both the text and the number of arguments match.
        QSqlQuery* query = _statements ? _statements->find(sql, args.size()) : nullptr;
        if (!query) {
            // Forward-only, so the driver keeps no rows for scrolling back.
            fresh.setForwardOnly(true);
            if (!fresh.prepare(sql)) {
                throwSqlError(fresh.lastError(), sql);
            }
            // With a cache, the prepared query moves into it and `query` points at the cached
            // copy.
            query = _statements ? _statements->insert(sql, args.size(), std::move(fresh)) : &fresh;
        }
        // Declared after `fresh`, so it is destroyed first: finish runs on every exit, including
        // throws from binding, exec or onRow, while the query still exists.
        struct Reset {
            QSqlQuery* query;
            ~Reset() { query->finish(); }
        } reset{query};
        for (qsizetype i = 0; i < args.size(); ++i) {
            // Binds by position; bindable may throw before the statement runs.
            query->bindValue(int(i), bindable(args.at(i)));
        }
        if (!query->exec()) {
            throwSqlError(query->lastError(), sql);
        }
        return consume(*query);
    }

    QSqlDatabase& _db;
    SqlStatementCache* _statements;
};

int readUserVersion(SqlExecutor& executor) {
    const SqlRows rows = executor.rawQuery(QStringLiteral("PRAGMA user_version"));
    // A file that has never been versioned reads as 0.
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("user_version")).toInt();
}

} // namespace

SqlConnection::SqlConnection(QString path) : _path(std::move(path)) {
    // Shared by all threads, so each connection gets a distinct Qt connection name, as addDatabase
    // requires.
    static std::atomic<quint64> counter{0};
    _name = QStringLiteral("vandrell_sql_%1").arg(++counter);
}

SqlConnection::~SqlConnection() = default;

std::shared_ptr<SqlConnection> SqlConnection::open(const SqlOpenOptions& options) {
    if (options.path.isEmpty()) {
        throw SqlException(QStringLiteral("No database path given"));
    }
    // Zero is refused because a version of 0 means a new file during the upgrade below.
    if (options.version && *options.version <= 0) {
        throw SqlException(QStringLiteral("The database version must be positive"));
    }
    // An in-memory database has no folder to create.
    if (options.path != QStringLiteral(":memory:")) {
        const QString folder = QFileInfo(options.path).absolutePath();
        if (!QDir().mkpath(folder)) {
            throw SqlException(QStringLiteral("Cannot create the folder %1").arg(folder));
        }
    }

    std::shared_ptr<SqlConnection> connection(new SqlConnection(options.path));
    connection->_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection->_name);
    connection->_db.setDatabaseName(options.path);
    // Set before opening, so that close() in the catch removes the registered Qt connection even
    // when opening fails.
    connection->_open = true;
    try {
        if (!connection->_db.open()) {
            throwSqlError(connection->_db.lastError(), {});
        }
        ConnectionExecutor connectionExecutor(connection->_db, &connection->_statements);
        SqlExecutor& executor = connectionExecutor;
        const std::optional<int> target = options.version;
        // Checked before the pragmas, which can write to the file (journal_mode).
        if (target && options.newerVersionMessage && readUserVersion(executor) > *target) {
            throw SqlException(*options.newerVersionMessage);
        }
        for (const QString& pragma : options.pragmas) {
            executor.execute(pragma);
        }
        if (options.onConfigure) {
            options.onConfigure(executor);
        }
        // Read first without the lock, so a file already at the target takes no write transaction.
        if (target && readUserVersion(executor) < *target) {
            connection->run(
                [&](SqlExecutor& transaction) {
                    // Read again under the write lock: another process may have upgraded it.
                    const int oldVersion = readUserVersion(transaction);
                    if (oldVersion >= *target) {
                        return;
                    }
                    // A file at 0 is created only when onCreate is given; otherwise onUpgrade
                    // receives 0. A file at 2 with a target of 4 gets onUpgrade(2, 4). With
                    // neither callback set, the version is still written.
                    if (oldVersion == 0 && options.onCreate) {
                        options.onCreate(transaction, *target);
                    } else if (options.onUpgrade) {
                        options.onUpgrade(transaction, oldVersion, *target);
                    }
                    // Written in the same transaction, so a failed create or upgrade leaves the
                    // old version as well.
                    transaction.execute(QStringLiteral("PRAGMA user_version = %1").arg(*target));
                },
                true);
        }
        if (options.onOpen) {
            options.onOpen(executor);
        }
    } catch (...) {
        connection->close();
        throw;
    }
    openConnections.push_back(connection);
    return connection;
}

void SqlConnection::run(const std::function<void(SqlExecutor&)>& work, bool inTransaction) {
    if (!_open) {
        throw SqlException(QStringLiteral("The database is closed: %1").arg(_path));
    }
    ConnectionExecutor connectionExecutor(_db, &_statements);
    SqlExecutor& executor = connectionExecutor;
    // Outside a transaction, each statement commits on its own.
    if (!inTransaction) {
        work(executor);
        return;
    }
    // IMMEDIATE takes the write lock up front, so a transaction never fails half-way because
    // another process began writing first.
    executor.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work(executor);
        executor.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            executor.execute(QStringLiteral("ROLLBACK"));
        } catch (const SqlException&) {
            // SQLite already ended the transaction (OR ROLLBACK, or a failed COMMIT did); the
            // caller gets the exception that mattered.
        }
        // Rethrows the work's or COMMIT's exception, not one from the rollback.
        throw;
    }
}

void SqlConnection::close() {
    if (!_open) {
        return;
    }
    // Cleared first, so a second close returns at once.
    _open = false;
    // The cached queries are released before the database closes, and the handle is dropped before
    // removeDatabase, so no query or copy still uses the connection.
    _statements.clear();
    _db.close();
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_name);
    // Removes the entry only from the calling thread's list.
    std::erase_if(openConnections, [this](const auto& open) { return open.get() == this; });
}

bool SqlConnection::anyOpenOnThisThread() {
    return !openConnections.empty();
}

void SqlConnection::closeAll() {
    // Iterates over a moved-out copy because each close erases from openConnections. The clear
    // call then leaves the list empty, since a moved-from vector is only in a valid but
    // unspecified state.
    const auto connections = std::move(openConnections);
    openConnections.clear();
    for (const auto& connection : connections) {
        connection->close();
    }
}

QSqlQuery* SqlStatementCache::find(const QString& sql, qsizetype argumentCount) {
    const auto it = _statements.find(sql);
    // A call with another number of values than the statement was first run with gets a fresh
    // statement, which reports the mismatch instead of reusing values bound earlier.
    if (it == _statements.end() || (*it)->argumentCount != argumentCount) {
        return nullptr;
    }
    return &(*it)->query;
}

QSqlQuery* SqlStatementCache::insert(const QString& sql, qsizetype argumentCount,
                                     QSqlQuery&& prepared) {
    // When full, adding a new text drops every cached statement instead of evicting one; replacing
    // a text that is already cached does not clear anything.
    if (_statements.size() >= kCapacity && !_statements.contains(sql)) {
        clear();
    }
    // Held through a shared_ptr, so the returned query keeps its address while the container
    // grows.
    auto entry = std::make_shared<Entry>(Entry{std::move(prepared), argumentCount});
    // Replaces any entry under the same text, such as one rejected in find because its argument
    // count did not match.
    _statements.insert(sql, entry);
    return &entry->query;
}

void SqlStatementCache::clear() {
    _statements.clear();
}
