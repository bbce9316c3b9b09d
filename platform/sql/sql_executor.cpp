/*
 * Builds SQL for the table helpers from quoted identifiers and ? placeholders, then passes text
 * and values to the raw virtual methods a concrete executor supplies. Every name goes through
 * quoteIdentifier, which throws before any statement runs; where and orderBy text are appended as
 * given. Values are bound in the order their placeholders appear.
 */
#include "platform/sql/sql_executor.h"

#include "platform/sql/sql_exception.h"

namespace {

// ASCII letters and underscore anywhere, digits only after the first character: "_a1" passes, "1a"
// fails at index 0, "a-b" at the dash.
bool isPlainIdentifier(const QString& name) {
    if (name.isEmpty()) {
        return false;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0)) {
            return false;
        }
    }
    return true;
}

// Each clause begins with a space so it fits between the verb and INTO or the table; None adds
// nothing.
QString conflictClause(SqlConflict conflict) {
    switch (conflict) {
    case SqlConflict::None:
        return {};
    case SqlConflict::Rollback:
        return QStringLiteral(" OR ROLLBACK");
    case SqlConflict::Abort:
        return QStringLiteral(" OR ABORT");
    case SqlConflict::Fail:
        return QStringLiteral(" OR FAIL");
    case SqlConflict::Ignore:
        return QStringLiteral(" OR IGNORE");
    case SqlConflict::Replace:
        return QStringLiteral(" OR REPLACE");
    }
    return {};
}

} // namespace

QString SqlExecutor::quoteIdentifier(const QString& name) {
    // A double-quoted word that names no column is read by SQLite as a text literal, so a
    // mistyped or computed name would silently select a constant: accept plain names only.
    if (!isPlainIdentifier(name)) {
        throw SqlException(QStringLiteral("Invalid SQL identifier: \"%1\"").arg(name));
    }
    return u'"' + name + u'"';
}

SqlRows SqlExecutor::query(const QString& table, const SqlQueryArgs& args) {
    QString sql = QStringLiteral("SELECT ");
    if (args.columns.isEmpty()) {
        sql += u'*';
    } else {
        QStringList quoted;
        quoted.reserve(args.columns.size());
        for (const QString& column : args.columns) {
            quoted << quoteIdentifier(column);
        }
        sql += quoted.join(QStringLiteral(", "));
    }
    sql += QStringLiteral(" FROM ") + quoteIdentifier(table);
    // whereArgs go first because the ? in where precede those of LIMIT and OFFSET.
    QVariantList bound = args.whereArgs;
    if (!args.where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + args.where;
    }
    if (!args.orderBy.isEmpty()) {
        sql += QStringLiteral(" ORDER BY ") + args.orderBy;
    }
    // SQLite accepts OFFSET only after LIMIT, so an offset alone gets LIMIT -1, meaning no limit:
    // offset 20 alone gives " LIMIT ? OFFSET ?" bound to -1 and 20.
    if (args.limit || args.offset) {
        sql += QStringLiteral(" LIMIT ?");
        bound << QVariant::fromValue<qlonglong>(args.limit.value_or(-1));
    }
    if (args.offset) {
        sql += QStringLiteral(" OFFSET ?");
        bound << QVariant::fromValue<qlonglong>(*args.offset);
    }
    return rawQuery(sql, bound);
}

qint64 SqlExecutor::insert(const QString& table, const QVariantMap& values, SqlConflict conflict) {
    QString sql = QStringLiteral("INSERT") + conflictClause(conflict) + QStringLiteral(" INTO ") +
                  quoteIdentifier(table);
    // With no columns, DEFAULT VALUES inserts a row of column defaults.
    if (values.isEmpty()) {
        return rawInsert(sql + QStringLiteral(" DEFAULT VALUES"));
    }
    QStringList columns;
    QStringList marks;
    QVariantList bound;
    // QVariantMap iterates in key order, keeping columns, marks and values aligned: {b: 2, a: 1}
    // gives ("a", "b") VALUES (?, ?) bound to 1, 2.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << quoteIdentifier(it.key());
        marks << QStringLiteral("?");
        bound << it.value();
    }
    sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')';
    return rawInsert(sql, bound);
}

int SqlExecutor::update(const QString& table, const QVariantMap& values, const QString& where,
                        const QVariantList& whereArgs, SqlConflict conflict) {
    // A SET clause needs at least one assignment.
    if (values.isEmpty()) {
        throw SqlException(QStringLiteral("Nothing to update in \"%1\"").arg(table));
    }
    QStringList assignments;
    QVariantList bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        assignments << quoteIdentifier(it.key()) + QStringLiteral(" = ?");
        bound << it.value();
    }
    QString sql = QStringLiteral("UPDATE") + conflictClause(conflict) + u' ' +
                  quoteIdentifier(table) + QStringLiteral(" SET ") +
                  assignments.join(QStringLiteral(", "));
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    // After the SET values, whose ? come earlier; an empty where changes every row.
    bound += whereArgs;
    return rawUpdate(sql, bound);
}

int SqlExecutor::remove(const QString& table, const QString& where, const QVariantList& whereArgs) {
    QString sql = QStringLiteral("DELETE FROM ") + quoteIdentifier(table);
    // Without a where, every row of the table is deleted.
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    return rawDelete(sql, whereArgs);
}
