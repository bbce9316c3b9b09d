/*
 * Reads typed fields of administration records from a JSON object by key. Every reader fetches
 * through valueOf. The value then goes to the json_read helpers or to AppParser's lenient
 * conversions, or it is checked here, with fail throwing JsonParseError that names the key and the
 * expected kind. The list readers build on list, so an absent or null list comes out empty before
 * any element is checked.
 */
#include "features/admin/models/admin_record_fields.h"

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"

namespace admin_fields {
namespace {
// A missing key gives an undefined QJsonValue, which isNone treats the same as null.
QJsonValue valueOf(const QJsonObject& json, const char* key) {
    return json.value(QLatin1String(key));
}
bool isNone(const QJsonValue& value) {
    return value.isNull() || value.isUndefined();
}
// Being noreturn lets callers carry on past fail without a return value. Example message: key
// "features" with "a list" gives: Field "features" is not a list.
[[noreturn]] void fail(const char* key, const char* expected) {
    throw JsonParseError(
        QStringLiteral("Field \"%1\" is not %2.").arg(QLatin1String(key), QLatin1String(expected)));
}
} // namespace

std::optional<qint64> integer(const QJsonObject& json, const char* key) {
    return json_read::optionalInteger(valueOf(json, key), QLatin1String(key));
}

qint64 requiredInteger(const QJsonObject& json, const char* key) {
    return json_read::requireInteger(valueOf(json, key), QLatin1String(key));
}

std::optional<QString> text(const QJsonObject& json, const char* key) {
    return json_read::optionalText(valueOf(json, key), QLatin1String(key));
}

std::optional<bool> flag(const QJsonObject& json, const char* key) {
    const QJsonValue value = valueOf(json, key);
    if (isNone(value)) {
        return std::nullopt;
    }
    // No coercion: the text "true" or the number 1 throws.
    if (!value.isBool()) {
        fail(key, "a flag");
    }
    return value.toBool();
}

std::optional<QString> textForm(const QJsonObject& json, const char* key) {
    return json_read::looseText(valueOf(json, key));
}

qint64 lenientInteger(const QJsonObject& json, const char* key) {
    return AppParser::toInt(valueOf(json, key));
}

double lenientReal(const QJsonObject& json, const char* key) {
    return AppParser::toDouble(valueOf(json, key));
}

std::optional<qint64> optionalLenientInteger(const QJsonObject& json, const char* key) {
    const QJsonValue value = valueOf(json, key);
    // Null and absent are caught here before the parser, so they become none rather than a parsed
    // number.
    return isNone(value) ? std::nullopt : std::optional<qint64>(AppParser::toInt(value));
}

std::optional<double> optionalLenientReal(const QJsonObject& json, const char* key) {
    const QJsonValue value = valueOf(json, key);
    return isNone(value) ? std::nullopt : std::optional<double>(AppParser::toDouble(value));
}

QJsonArray list(const QJsonObject& json, const char* key) {
    const QJsonValue value = valueOf(json, key);
    if (isNone(value)) {
        return {};
    }
    // An object, text or number throws; an empty array returns empty.
    if (!value.isArray()) {
        fail(key, "a list");
    }
    return value.toArray();
}

QStringList texts(const QJsonObject& json, const char* key) {
    QStringList result;
    for (const QJsonValue& element : list(json, key)) {
        // One non-text element fails the whole list, and the message names the list key, not the
        // position.
        if (!element.isString()) {
            fail(key, "a list of texts");
        }
        result << element.toString();
    }
    return result;
}

QStringList textForms(const QJsonObject& json, const char* key) {
    QStringList result;
    for (const QJsonValue& element : list(json, key)) {
        // Elements that looseText cannot render become the text "null", so the result has one
        // entry per array element.
        result << json_read::looseText(element).value_or(QStringLiteral("null"));
    }
    return result;
}

QList<qint64> lenientIntegers(const QJsonObject& json, const char* key) {
    QList<qint64> result;
    for (const QJsonValue& element : list(json, key)) {
        // Every element yields an entry; none is rejected here.
        result << AppParser::toInt(element);
    }
    return result;
}

QJsonObject object(const QJsonObject& json, const char* key) {
    // optionalObject does the kind check; none becomes an empty object.
    return json_read::optionalObject(valueOf(json, key), QLatin1String(key))
        .value_or(QJsonObject());
}
} // namespace admin_fields
