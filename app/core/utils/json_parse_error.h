#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <QJsonValue>
#include <QString>

// A record could not be read from JSON: a field had the wrong kind. Callers treat it like a
// failed fetch.
class JsonParseError : public std::runtime_error {
public:
    explicit JsonParseError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

namespace json_read {
// Strict readers: throw JsonParseError naming `key` when the value has another kind.
// An integer must be a whole number (Qt reads 2.0 as 2, so both are accepted).
int requireInt(const QJsonValue& value, const QString& key);
// Text or null/absent (null and absent give "").
QString textOrEmpty(const QJsonValue& value, const QString& key);
// Text, or none for null/absent.
std::optional<QString> optionalText(const QJsonValue& value, const QString& key);
// A JSON flag, or `nullValue` for null/absent.
bool flagOr(const QJsonValue& value, const QString& key, bool nullValue);
} // namespace json_read
