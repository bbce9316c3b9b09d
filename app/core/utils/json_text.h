#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonValue>

// JSON text of any value, scalars included (QJsonDocument holds only objects and arrays).
namespace json_text {
// The value written by `text`, or none when it is not exactly one JSON value.
std::optional<QJsonValue> parse(const QByteArray& text);
std::optional<QJsonValue> parse(const QString& text);
// Compact JSON text of `value`; an undefined value is written as null.
QByteArray write(const QJsonValue& value);
QString writeString(const QJsonValue& value);
} // namespace json_text
