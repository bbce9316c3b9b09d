/*
 * Implements the json_read field readers. The strict ones throw JsonParseError through fail; the
 * loose ones return none or 0 instead. The integer readers share holdsInteger and wholeNumber,
 * which keep exact 64-bit integers apart from doubles that must be checked for a fraction and for
 * the qint64 range. The optional readers treat null and absent alike and pass anything else to the
 * strict reader, so a present value of the wrong kind still throws.
 */
#include "core/utils/json_parse_error.h"

#include <cmath>
#include <limits>

#include <QJsonDocument>
#include <QLocale>

#include "core/utils/app_parser.h"

namespace {
[[noreturn]] void fail(const QString& key, const char* expected) {
    // For key "id" and expected "an integer", the message is: Field "id" is not an integer.
    throw JsonParseError(
        QStringLiteral("Field \"%1\" is not %2.").arg(key, QLatin1String(expected)));
}

// Qt keeps whole JSON numbers as 64-bit integers; the variant tells which kind a number is.
bool holdsInteger(const QJsonValue& value) {
    // The variant's type is LongLong for numbers Qt keeps as integers, so toInteger is exact even
    // past 2^53.
    return value.isDouble() && value.toVariant().metaType().id() == QMetaType::LongLong;
}

// 2^63 is exact as a double. qint64 spans -2^63 to 2^63 - 1, so a value must lie below this and at
// or above its negation.
constexpr double kTwoTo63 = 9223372036854775808.0;

std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (holdsInteger(value)) {
        return value.toInteger();
    }
    const double d = value.toDouble();
    // 1.5 fails on trunc, 9.3e18 fails the upper bound, and -2^63 itself passes. Because the range
    // is checked before the cast, the cast never overflows.
    if (!std::isfinite(d) || std::trunc(d) != d || d >= kTwoTo63 || d < -kTwoTo63) {
        return std::nullopt;
    }
    return static_cast<qint64>(d);
}
} // namespace

namespace json_read {

int requireInt(const QJsonValue& value, const QString& key) {
    const qint64 whole = requireInteger(value, key);
    // The narrowing is checked on the 64-bit value, so 3000000000 fails with the same "an integer"
    // message rather than wrapping.
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) {
        fail(key, "an integer");
    }
    return static_cast<int>(whole);
}

qint64 requireInteger(const QJsonValue& value, const QString& key) {
    // Checked first so that text such as "5" is refused; wholeNumber would otherwise read a
    // non-number as 0.
    if (!value.isDouble()) {
        fail(key, "an integer");
    }
    const auto whole = wholeNumber(value);
    if (!whole) {
        fail(key, "an integer");
    }
    return *whole;
}

std::optional<qint64> optionalInteger(const QJsonValue& value, const QString& key) {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    return requireInteger(value, key);
}

double requireNumber(const QJsonValue& value, const QString& key) {
    if (!value.isDouble()) {
        fail(key, "a number");
    }
    // Whole and fractional numbers both pass; no range is checked here.
    return value.toDouble();
}

QString requireText(const QJsonValue& value, const QString& key) {
    if (!value.isString()) {
        fail(key, "text");
    }
    return value.toString();
}

QString textOrEmpty(const QJsonValue& value, const QString& key) {
    // A present empty text and a null both give the empty string; a number still throws.
    return optionalText(value, key).value_or(QString());
}

std::optional<QString> optionalText(const QJsonValue& value, const QString& key) {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    return requireText(value, key);
}

bool flagOr(const QJsonValue& value, const QString& key, bool nullValue) {
    if (value.isNull() || value.isUndefined()) {
        return nullValue;
    }
    // Only a real JSON flag counts, so 1 or "true" throws.
    if (!value.isBool()) {
        fail(key, "a flag");
    }
    return value.toBool();
}

std::optional<QJsonObject> optionalObject(const QJsonValue& value, const QString& key) {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    if (!value.isObject()) {
        fail(key, "an object");
    }
    return value.toObject();
}

QList<QJsonObject> objectList(const QJsonValue& value, const QString& key) {
    QList<QJsonObject> objects;
    if (value.isNull() || value.isUndefined()) {
        return objects;
    }
    if (!value.isArray()) {
        fail(key, "a list");
    }
    const QJsonArray array = value.toArray();
    objects.reserve(array.size());
    for (const QJsonValue& element : array) {
        // One non-object element fails the whole list, and nothing read so far is returned.
        if (!element.isObject()) {
            fail(key, "a list of objects");
        }
        objects.append(element.toObject());
    }
    return objects;
}

int lenientInt(const QJsonValue& value) {
    const qint64 parsed = AppParser::toInt(value);
    // AppParser::toInt's result is range-checked here, so a value past int's range gives 0 rather
    // than a wrapped number.
    if (parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(parsed);
}

std::optional<qint64> looseInteger(const QJsonValue& value) {
    if (value.isDouble()) {
        if (holdsInteger(value)) {
            return value.toInteger();
        }
        const double d = value.toDouble();
        // Unlike wholeNumber, a fraction is allowed and cut toward zero, so -2.7 gives -2. The
        // range is checked before the cast.
        if (!std::isfinite(d) || d >= kTwoTo63 || d < -kTwoTo63) {
            return std::nullopt;
        }
        return static_cast<qint64>(std::trunc(d));
    }
    if (value.isString()) {
        bool ok = false;
        // Base 10 only, so "12.0" and "0x1F" give none.
        const qint64 parsed = value.toString().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> looseReal(const QJsonValue& value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (value.isString()) {
        // QString::toDouble also takes "nan" and "inf"; no amount may be either.
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(parsed) ? std::optional<double>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> looseText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Whole numbers are written from the integer so that large ids keep every digit; other
        // numbers use the shortest text that reads back exactly.
        if (holdsInteger(value)) {
            return QString::number(value.toInteger());
        }
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        // Null and undefined fall here and give none.
        return std::nullopt;
    }
}

} // namespace json_read
