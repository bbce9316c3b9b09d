#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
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
// A whole number of any size up to 64 bits (temporary ids are negated microsecond times).
qint64 requireInteger(const QJsonValue& value, const QString& key);
// A whole number, or none for null/absent.
std::optional<qint64> optionalInteger(const QJsonValue& value, const QString& key);
// A number (whole or not).
double requireNumber(const QJsonValue& value, const QString& key);
// Text; null and absent fail too.
QString requireText(const QJsonValue& value, const QString& key);
// Text or null/absent (null and absent give "").
QString textOrEmpty(const QJsonValue& value, const QString& key);
// Text, or none for null/absent.
std::optional<QString> optionalText(const QJsonValue& value, const QString& key);
// A JSON flag, or `nullValue` for null/absent.
bool flagOr(const QJsonValue& value, const QString& key, bool nullValue);
// An object, or none for null/absent.
std::optional<QJsonObject> optionalObject(const QJsonValue& value, const QString& key);
// A list whose elements are all objects; null and absent give an empty list.
QList<QJsonObject> objectList(const QJsonValue& value, const QString& key);

// Lenient readers (never fail).
// AppParser::toInt narrowed to int; a value that does not fit gives 0.
int lenientInt(const QJsonValue& value);

// Loose readers (never fail; none when the value cannot be read).
// Null/absent: none. An integer as is; another number truncated toward zero; text read as a
// decimal integer; anything else none. Values outside 64 bits give none.
std::optional<qint64> looseInteger(const QJsonValue& value);
// Null/absent: none. A number as is; text read as a finite decimal number; else none.
std::optional<double> looseReal(const QJsonValue& value);
// Null/absent: none. Text as is; numbers and flags in their text form; lists and objects as
// compact JSON text.
std::optional<QString> looseText(const QJsonValue& value);

// True only for the JSON value true.
inline bool isTrue(const QJsonValue& value) {
    return value.isBool() && value.toBool();
}

inline QJsonValue field(const QJsonObject& json, const char* key) {
    return json.value(QLatin1String(key));
}
// Text under `key` (strict), or `fallback` for null/absent.
inline QString textOr(const QJsonObject& json, const char* key, const QString& fallback) {
    return optionalText(field(json, key), QLatin1String(key)).value_or(fallback);
}
// The records of the object list under `key` (strict), each read with T::fromJson.
template <typename T> QList<T> listOf(const QJsonObject& json, const char* key) {
    QList<T> records;
    for (const QJsonObject& entry : objectList(field(json, key), QLatin1String(key))) {
        records << T::fromJson(entry);
    }
    return records;
}
} // namespace json_read

namespace json_write {
// The text, or JSON null for none.
inline QJsonValue textOrNull(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}
inline QJsonArray arrayOf(const QList<QJsonObject>& objects) {
    QJsonArray array;
    for (const QJsonObject& object : objects) {
        array.append(object);
    }
    return array;
}
// Records written with their toJson.
template <typename T> QJsonArray arrayOf(const QList<T>& records) {
    QJsonArray array;
    for (const T& record : records) {
        array.append(record.toJson());
    }
    return array;
}
} // namespace json_write
