#pragma once

#include <optional>

#include <QJsonValue>

// Small rules for JSON fields that the models and payloads share.
namespace json_values {

// Null or missing: both mean the field was left out.
inline bool isAbsent(const QJsonValue& value) {
    return value.isNull() || value.isUndefined();
}

// The value, or JSON null when there is none.
template <typename T> QJsonValue orNull(const std::optional<T>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace json_values
