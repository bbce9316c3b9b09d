#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include "core/utils/bounded_number.h"
#include "platform/sql/sql_executor.h"

// Lenient readers of the local repository's values: SQL row values, fields of the maps that
// screens hand in, and JSON values of the menu import (a QJsonValue wrapped in a QVariant reads
// as that value). None of them throws, but _fieldNumber.
namespace offline_local {

// The value's text form: text as is, numbers in their shortest decimal form, flags as
// "true"/"false", lists and objects as compact JSON; none for an absent or null value.
std::optional<QString> _textOf(const QVariant& value);

// A number as is; otherwise its text parsed as a finite real; `fallback` when that fails.
double _asDouble(const QVariant& value, double fallback = 0);
// A flag as is; an integer is true only for 1, another number when its integer part is 1; text
// only for "1" or "true" in any case (not trimmed); `fallback` for anything else.
bool _asBool(const QVariant& value, bool fallback = false);
// An integer as is; another number truncated; text parsed as a decimal whole number; else none.
std::optional<qint64> _asNullableInt(const QVariant& value);
// The text form, trimmed and in lower case; "" for none.
QString _normalizeText(const QVariant& value);
// True for the flag true and the number 1 only (the "is_active"/"is_inclusive" rule of writes).
bool _isTrueOrOne(const QVariant& value);
// Trimmed text, or none when missing or blank.
std::optional<QString> _trimmedOrNone(const QVariant& value);

// The number a write was given for a field: read with _asDouble, `fallback` when absent or no
// number; unlike the readers above it throws NumberFieldError, with the field's sentence, for a
// number outside the field's range (a non-finite one included), whoever the caller.
double _fieldNumber(const QJsonValue& value, const NumberField& field, double fallback);

// The first row's column read with _asNullableInt; 0 for no rows or no value.
qint64 _firstIntFromRow(const SqlRows& rows, const QString& column);

// True when the filter is none or blank, or has no non-empty part; else true exactly when one of
// its comma-separated parts (trimmed, lower case) equals the text trimmed and in lower case.
bool _matchesCsvFilter(const QString& text, const std::optional<QString>& filter);

// A JSON value as a QVariant the readers above understand.
inline QVariant fromJson(const QJsonValue& value) {
    return QVariant::fromValue(value);
}

// The field `key` of a JSON object as a QVariant.
inline QVariant fieldValue(const QJsonObject& values, const char* key) {
    return fromJson(values.value(QLatin1String(key)));
}

// The bound arguments of a statement that takes one row id.
inline QVariantList idArgument(qint64 id) {
    return {QVariant::fromValue(id)};
}

// A variant as a JSON value (for building records from rows); invalid reads as null.
QJsonValue toJsonValue(const QVariant& value);
// A row as a JSON object with the column names as keys.
QJsonObject rowToJson(const SqlRow& row);
// A value bound as SQL NULL when none.
template <typename T> QVariant orNull(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace offline_local
