/*
 * Stores the message as UTF-8 for what(), which message() decodes back.
 */
#include "platform/sql/sql_exception.h"

SqlException::SqlException(const QString& message, const QString& nativeCode)
    : std::runtime_error(message.toStdString()), _nativeCode(nativeCode) {}
