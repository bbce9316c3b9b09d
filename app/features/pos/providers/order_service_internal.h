#pragma once

// Small helpers shared by the order service's source files; not for other callers.

#include <exception>
#include <optional>

#include <QDebug>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "core/utils/json_parse_error.h"
#include "platform/providers/exception_text.h"

namespace order_service_detail {

// The envelope's "success" is exactly true.
inline bool isSuccess(const QJsonValue& body) {
    return json_read::isTrue(body.toObject().value(QStringLiteral("success")));
}

// The envelope's "message" in its text form, or `fallback` when it is absent or null.
inline QString messageOr(const QJsonValue& body, const QString& fallback) {
    return json_read::looseText(body.toObject().value(QStringLiteral("message")))
        .value_or(fallback);
}

// A debug line: the operation's label followed by the error.
inline void logError(const char* label, const std::exception_ptr& error) {
    qDebug().noquote() << QString::fromUtf8(label) + exceptionText(error);
}

// Some text, and not empty.
inline bool hasText(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

inline QJsonObject failure(const QString& message) {
    return QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("message"), message}};
}

} // namespace order_service_detail
