#pragma once

#include <optional>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The field kinds of the administration records, read from a JSON object by key. Strict kinds
// throw JsonParseError naming the key when the value has another kind; absent and null give
// none (or an empty list) unless a reader says otherwise.
namespace admin_fields {
// A whole number, or none.
std::optional<qint64> integer(const QJsonObject& json, const char* key);
// A whole number that must be there.
qint64 requiredInteger(const QJsonObject& json, const char* key);
std::optional<QString> text(const QJsonObject& json, const char* key);
std::optional<bool> flag(const QJsonObject& json, const char* key);
// Any value in its text form ("12" for the number 12), or none.
std::optional<QString> textForm(const QJsonObject& json, const char* key);
// Through the lenient parser; absent gives 0.
qint64 lenientInteger(const QJsonObject& json, const char* key);
double lenientReal(const QJsonObject& json, const char* key);
// Through the lenient parser, or none for absent and null.
std::optional<qint64> optionalLenientInteger(const QJsonObject& json, const char* key);
std::optional<double> optionalLenientReal(const QJsonObject& json, const char* key);
// A list; absent and null give an empty one.
QJsonArray list(const QJsonObject& json, const char* key);
// A list whose elements are all texts.
QStringList texts(const QJsonObject& json, const char* key);
// A list of any elements, each in its text form.
QStringList textForms(const QJsonObject& json, const char* key);
// A list of any elements, each through the lenient integer parser.
QList<qint64> lenientIntegers(const QJsonObject& json, const char* key);
// An object, or an empty one for absent and null.
QJsonObject object(const QJsonObject& json, const char* key);
} // namespace admin_fields
