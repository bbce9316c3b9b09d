#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

// One result row: column name -> value. NULL reads as an invalid QVariant, INTEGER as qlonglong,
// REAL as double, TEXT as QString, BLOB as QByteArray.
using SqlRow = QVariantMap;
using SqlRows = QList<SqlRow>;

// What an INSERT or UPDATE does when it breaks a constraint ("INSERT OR REPLACE" and so on).
// None is SQLite's default, which is Abort.
enum class SqlConflict { None, Rollback, Abort, Fail, Ignore, Replace };

// The parts of a query() besides the table. `where` and `orderBy` are SQL written by the
// program, never by the user: every value goes in `whereArgs`, bound to the `?` in `where`.
struct SqlQueryArgs {
    QStringList columns{}; // empty: every column
    QString where{};
    QVariantList whereArgs{};
    QString orderBy{};
    std::optional<qint64> limit{};
    std::optional<qint64> offset{};
};

// Runs statements on one open connection. Used synchronously on the connection's lane only:
// inside SqlDatabase::transaction closures and the open callbacks. Every method throws
// SqlException on failure.
//
// Values are always bound, never written into the SQL text. A null QVariant binds NULL; a
// QString or QByteArray always binds text or a blob, even when it is a null QString (so '' and
// NULL stay apart). Types that would be stored in a lossy or locale-dependent form (dates,
// maps, lists, JSON) are refused: format them first. Table and column names passed to the
// helpers must be plain identifiers ([A-Za-z_][A-Za-z0-9_]*); they are quoted.
class SqlExecutor {
public:
    virtual ~SqlExecutor() = default;

    virtual SqlRows rawQuery(const QString& sql, const QVariantList& args = {}) = 0;
    // Runs a query and hands each row to `onRow` as it is read, so that a large result is never
    // held whole.
    virtual void forEachRow(const QString& sql, const QVariantList& args,
                            const std::function<void(const SqlRow&)>& onRow) = 0;
    virtual void execute(const QString& sql, const QVariantList& args = {}) = 0;
    // The rowid of the inserted row, or 0 when nothing was inserted (a conflict ignored).
    virtual qint64 rawInsert(const QString& sql, const QVariantList& args = {}) = 0;
    // The number of rows changed.
    virtual int rawUpdate(const QString& sql, const QVariantList& args = {}) = 0;
    int rawDelete(const QString& sql, const QVariantList& args = {}) {
        return rawUpdate(sql, args);
    }

    SqlRows query(const QString& table, const SqlQueryArgs& args = {});
    qint64 insert(const QString& table, const QVariantMap& values,
                  SqlConflict conflict = SqlConflict::None);
    int update(const QString& table, const QVariantMap& values, const QString& where = {},
               const QVariantList& whereArgs = {}, SqlConflict conflict = SqlConflict::None);
    // DELETE; named remove because delete is a keyword.
    int remove(const QString& table, const QString& where = {}, const QVariantList& whereArgs = {});

    // The identifier in double quotes; throws SqlException when it is not a plain identifier.
    static QString quoteIdentifier(const QString& name);

protected:
    SqlExecutor() = default;
    SqlExecutor(const SqlExecutor&) = default;
    SqlExecutor& operator=(const SqlExecutor&) = default;
};
