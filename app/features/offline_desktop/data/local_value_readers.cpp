/*
 * Turns loosely typed values (SQL row cells, screen maps and JSON wrapped in a QVariant) into
 * text, numbers, flags and JSON without throwing, except when a write's number is outside its
 * field's range. Most readers first unwrap a wrapped QJsonValue, then sort the value with kindOf
 * and pick one conversion per kind. Text is the common route for odd kinds: _asDouble and
 * _asNullableInt fall back to _textOf and parse its result. The helpers at the end build JSON
 * records from SQL rows.
 */
#include "features/offline_desktop/data/local_value_readers.h"

#include <cmath>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace offline_local {
namespace {

// The kinds that decide each reader's conversion; other covers types kindOf does not list, such as
// dates.
enum class Kind { none, flag, integer, real, text, list, object, other };

// A JSON value inside the variant is unwrapped, so both kinds of input read alike.
QVariant unwrap(const QVariant& value) {
    // A JSON number unwraps to a double, so a JSON 5 reads as Kind::real and the integer readers
    // truncate it; a JSON array or object unwraps to a list or map.
    if (value.metaType().id() == QMetaType::QJsonValue) {
        return value.toJsonValue().toVariant();
    }
    return value;
}

Kind kindOf(const QVariant& value) {
    // Invalid and null variants both read as none, so an unbound SQL NULL and a missing map field
    // are treated alike.
    if (!value.isValid() || value.isNull()) {
        return Kind::none;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return Kind::flag;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Kind::integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::real;
    case QMetaType::QString:
    // Bytes count as text and are read through toString.
    case QMetaType::QByteArray:
        return Kind::text;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return Kind::list;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return Kind::object;
    default:
        return Kind::other;
    }
}

std::optional<double> parseReal(const QString& text) {
    bool ok = false;
    // Spaces around the number are dropped first, so " 2.5 " parses to 2.5.
    const double parsed = text.trimmed().toDouble(&ok);
    // "nan" and "inf" parse, but are no amounts.
    if (!ok || !std::isfinite(parsed)) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<qint64> truncate(double real) {
    constexpr double limit = 9223372036854775808.0; // 2^63
    // 2^63 is the first double past qint64's maximum; a value at or above it, or below -2^63,
    // would overflow the cast, so it gives none.
    if (!std::isfinite(real) || real >= limit || real < -limit) {
        return std::nullopt;
    }
    // std::trunc rounds toward zero: 3.9 gives 3, -3.9 gives -3.
    return static_cast<qint64>(std::trunc(real));
}

} // namespace

std::optional<QString> _textOf(const QVariant& raw) {
    const QVariant value = unwrap(raw);
    switch (kindOf(value)) {
    case Kind::none:
        return std::nullopt;
    case Kind::flag:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::integer:
        return value.toString();
    case Kind::real:
        // Shortest round-trip form: 2.5 gives "2.5", and 0.1 gives "0.1" rather than a long
        // expansion.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case Kind::text:
        return value.toString();
    case Kind::list:
        // A list of 1 and 2 reads as "[1,2]"; objects likewise become compact JSON.
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(value.toList()))
                                     .toJson(QJsonDocument::Compact));
    case Kind::object:
        return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(value.toMap()))
                                     .toJson(QJsonDocument::Compact));
    case Kind::other:
        // Other types use QVariant's own text conversion, which is empty for types it cannot
        // convert.
        return value.toString();
    }
    return std::nullopt;
}

double _asDouble(const QVariant& raw, double fallback) {
    const QVariant value = unwrap(raw);
    switch (kindOf(value)) {
    case Kind::none:
        return fallback;
    case Kind::integer:
        return double(value.toLongLong());
    case Kind::real: {
        const double real = value.toDouble();
        // A stored NaN or infinity counts as absent and yields fallback.
        return std::isfinite(real) ? real : fallback;
    }
    default: {
        // Flags, text, lists, objects and other kinds go through their text form; a flag's "true"
        // does not parse, so it gives fallback.
        const std::optional<QString> text = _textOf(value);
        if (!text) {
            return fallback;
        }
        return parseReal(*text).value_or(fallback);
    }
    }
}

bool _asBool(const QVariant& raw, bool fallback) {
    const QVariant value = unwrap(raw);
    switch (kindOf(value)) {
    case Kind::flag:
        return value.toBool();
    case Kind::integer:
        // Only exactly 1 is true: 2 and -1 read false, never fallback.
        return value.toLongLong() == 1;
    case Kind::real:
        // The integer part decides: 1.9 is true, 0.99 and 2.0 are false; NaN truncates to none,
        // which is not 1.
        return truncate(value.toDouble()) == 1;
    case Kind::text: {
        const QString text = value.toString();
        return text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0;
    }
    default:
        return fallback;
    }
}

std::optional<qint64> _asNullableInt(const QVariant& raw) {
    const QVariant value = unwrap(raw);
    switch (kindOf(value)) {
    case Kind::none:
        return std::nullopt;
    case Kind::integer:
        return value.toLongLong();
    case Kind::real:
        return truncate(value.toDouble());
    default: {
        const std::optional<QString> text = _textOf(value);
        if (!text) {
            return std::nullopt;
        }
        bool ok = false;
        // Base 10 only, so "1.5" and "0x10" fail rather than truncating, and a flag's "true" fails
        // as well.
        const qint64 parsed = text->trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    }
}

QString _normalizeText(const QVariant& value) {
    return _textOf(value).value_or(QString()).trimmed().toLower();
}

bool _isTrueOrOne(const QVariant& raw) {
    const QVariant value = unwrap(raw);
    switch (kindOf(value)) {
    case Kind::flag:
        return value.toBool();
    case Kind::integer:
        return value.toLongLong() == 1;
    case Kind::real:
        // Unlike _asBool, 1.5 is false here; the real must equal 1 exactly, and text such as "1"
        // never counts.
        return value.toDouble() == 1.0;
    default:
        return false;
    }
}

std::optional<QString> _trimmedOrNone(const QVariant& value) {
    const QString text = _textOf(value).value_or(QString()).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

double _fieldNumber(const QJsonValue& value, const NumberField& field, double fallback) {
    // requireInField throws for a number outside the field's range, so the return is reached only
    // for an accepted number.
    if (value.isDouble()) {
        requireInField(field, value.toDouble());
        return value.toDouble();
    }
    // NaN marks "no number" because _asDouble returns only finite values for input it can read;
    // text like "abc", a flag or null all end at fallback without a range check.
    const double number = _asDouble(fromJson(value), std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(number)) {
        return fallback;
    }
    requireInField(field, number);
    return number;
}

qint64 _firstIntFromRow(const SqlRows& rows, const QString& column) {
    if (rows.isEmpty()) {
        return 0;
    }
    // Only the first row is read; later rows are ignored.
    return _asNullableInt(rows.first().value(column)).value_or(0);
}

bool _matchesCsvFilter(const QString& text, const std::optional<QString>& filter) {
    if (!filter || filter->trimmed().isEmpty()) {
        return true;
    }
    QStringList parts;
    // Example: filter "Cash, ,CARD" gives parts cash and card, and text " card " matches.
    for (const QString& part : filter->split(u',')) {
        const QString normalized = part.trimmed().toLower();
        if (!normalized.isEmpty()) {
            parts << normalized;
        }
    }
    // A filter of only commas and spaces, such as ",,", matches everything, as no filter does.
    if (parts.isEmpty()) {
        return true;
    }
    return parts.contains(text.trimmed().toLower());
}

QJsonValue toJsonValue(const QVariant& value) {
    // Null and invalid are mapped to JSON null explicitly before fromVariant handles the rest.
    if (!value.isValid() || value.isNull()) {
        return QJsonValue(QJsonValue::Null);
    }
    return QJsonValue::fromVariant(value);
}

QJsonObject rowToJson(const SqlRow& row) {
    QJsonObject object;
    // Each column becomes one key, and SQL NULL becomes JSON null through toJsonValue.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        object.insert(it.key(), toJsonValue(it.value()));
    }
    return object;
}

} // namespace offline_local
