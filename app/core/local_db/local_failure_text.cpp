#include "core/local_db/local_failure_text.h"

#include <QDebug>

#include "platform/sql/sql_exception.h"

namespace {

// SQLite's primary result codes (the low byte of an extended one).
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteFull = 13;

} // namespace

QString localFailureText(const std::exception& error) {
    const auto* sql = dynamic_cast<const SqlException*>(&error);
    if (!sql) {
        return QString::fromUtf8(error.what());
    }
    bool isCode = false;
    const int code = sql->nativeCode().toInt(&isCode) & 0xff;
    if (isCode && (code == kSqliteBusy || code == kSqliteLocked)) {
        // Another program (or a second copy of this one) holds the file for writing.
        return QStringLiteral("the database is busy. Please try again.");
    }
    if (isCode && code == kSqliteFull) {
        return QStringLiteral("the disk is full.");
    }
    return QStringLiteral("a database error occurred.");
}

QString loggedFailureText(const char* operation, const std::exception& error) {
    qDebug().noquote() << QString::fromUtf8(operation) + QStringLiteral(" Error:") << error.what();
    return localFailureText(error);
}
