/*
 * Reduces each JSON value or QVariant to a Loose record of one kind (null, flag, integer, real,
 * text or other). The integer, real and boolean readers then switch on that kind, so both overload
 * families share one set of rules. Text is first read strictly as a plain decimal, and only then
 * leniently: stray characters are stripped, commas and points are resolved, and hexadecimal is
 * refused. Every failure collapses to 0, the caller's fallback, or none from readDouble.
 */
#include "core/utils/app_parser.h"

#include <cmath>
#include <limits>
#include <optional>

#include <QJsonValue>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

namespace {

// One value reduced to the kinds the readers care about.
struct Loose {
    // The kind says which field holds the value; the other fields keep their defaults.
    enum class Kind { null, flag, integer, real, text, other };
    Kind kind = Kind::null;
    bool flag = false;
    qint64 integer = 0;
    double real = 0;
    QString text;
};

Loose fromJson(const QJsonValue& value) {
    Loose l;
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        l.kind = Loose::Kind::null;
        break;
    case QJsonValue::Bool:
        l.kind = Loose::Kind::flag;
        l.flag = value.toBool();
        break;
    case QJsonValue::Double:
        // Qt keeps whole numbers as 64-bit integers; the variant tells which one we hold.
        if (value.toVariant().metaType().id() == QMetaType::LongLong) {
            l.kind = Loose::Kind::integer;
            l.integer = value.toInteger();
        } else {
            l.kind = Loose::Kind::real;
            l.real = value.toDouble();
        }
        break;
    case QJsonValue::String:
        l.kind = Loose::Kind::text;
        l.text = value.toString();
        break;
    default:
        l.kind = Loose::Kind::other;
        break;
    }
    return l;
}

Loose fromVariant(const QVariant& value) {
    Loose l;
    // An invalid or null variant returns the default record, whose kind is null.
    if (!value.isValid() || value.isNull()) {
        return l;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        l.kind = Loose::Kind::flag;
        l.flag = value.toBool();
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        l.kind = Loose::Kind::integer;
        l.integer = value.toLongLong();
        break;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // Unsigned values above the qint64 maximum become reals. For example 2^64−1 reads as about
        // 1.8e19, which toInt then turns into 0 through truncateReal.
        if (u <= qulonglong(std::numeric_limits<qint64>::max())) {
            l.kind = Loose::Kind::integer;
            l.integer = qint64(u);
        } else {
            l.kind = Loose::Kind::real;
            l.real = double(u);
        }
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        l.kind = Loose::Kind::real;
        l.real = value.toDouble();
        break;
    case QMetaType::QString:
        l.kind = Loose::Kind::text;
        l.text = value.toString();
        break;
    case QMetaType::QByteArray:
        l.kind = Loose::Kind::text;
        // Bytes are decoded as UTF-8 and then read like any other text.
        l.text = QString::fromUtf8(value.toByteArray());
        break;
    case QMetaType::QJsonValue:
        // A variant that wraps a JSON value is read by the JSON rules.
        return fromJson(value.toJsonValue());
    default:
        l.kind = Loose::Kind::other;
        break;
    }
    return l;
}

// Truncates toward zero; a real outside the 64-bit range (or not finite) has no integer.
qint64 truncateReal(double real) {
    constexpr double limit = 9223372036854775808.0; // 2^63
    // Refused examples are 9.3e18, NaN and 2^63 itself. Exactly −2^63 passes, because the test is
    // strict, and becomes the smallest qint64.
    if (!std::isfinite(real) || real >= limit || real < -limit) {
        return 0;
    }
    // Truncation, not rounding: −2.7 gives −2 and 2.9 gives 2.
    return static_cast<qint64>(std::trunc(real));
}

qint64 toIntImpl(const Loose& l) {
    switch (l.kind) {
    case Loose::Kind::integer:
        return l.integer;
    case Loose::Kind::real:
        return truncateReal(l.real);
    case Loose::Kind::text: {
        // Sign and digits only (surrounding white space allowed): "12.5" is not an integer.
        bool ok = false;
        // Text beyond the 64-bit range, e.g. "99999999999999999999", fails the parse and reads as
        // 0.
        const qint64 parsed = l.text.toLongLong(&ok, 10);
        return ok ? parsed : 0;
    }
    default:
        return 0;
    }
}

// A plain decimal number: optional sign, digits with at most one point, optional exponent.
// QString::toDouble alone would also take "nan" and "inf", which no amount may be. `formed` tells
// whether the text has that form: a well-formed number out of range is refused (none), not
// reinterpreted.
std::optional<double> readDecimal(const QString& text, bool& formed) {
    // Matches "12", "12.", ".5" and "-1.5e3", but not "1,5", "nan" or untrimmed " 12".
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    formed = decimal.match(text).hasMatch();
    if (!formed) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    // "1e400" is well formed but not finite, so it gives none while formed stays true.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> readLooseText(const QString& raw) {
    // Trimming first lets text such as " 12 " take the strict path.
    const QString text = raw.trimmed();
    bool formed = false;
    // Once the text is well formed, the strict answer stands even when it is none, so an
    // out-of-range number is never passed on to the lenient stripping below.
    if (const std::optional<double> value = readDecimal(text, formed); formed) {
        return value;
    }
    // Hexadecimal numbers are not amounts; stripping them below would invent one ("0x10" -> 10).
    static const QRegularExpression hex(QStringLiteral("^[+-]?0[xX]"));
    if (hex.match(text).hasMatch()) {
        return std::nullopt;
    }
    // Keeps only digits, commas, points and minus signs: "$1,234.50" becomes "1,234.50" and "12,50
    // €" becomes "12,50".
    static const QRegularExpression notNumeric(QStringLiteral("[^0-9,\\.\\-]"));
    QString rest = text;
    rest.remove(notNumeric);
    if (rest.isEmpty()) {
        return std::nullopt;
    }
    const bool hasComma = rest.contains(QLatin1Char(','));
    const bool hasPoint = rest.contains(QLatin1Char('.'));
    // A comma on its own is read as the decimal separator ("12,50" gives 12.5). When both appear,
    // commas are dropped as grouping ("1,234.50" gives 1234.5).
    if (hasComma && !hasPoint) {
        rest.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (hasComma && hasPoint) {
        rest.remove(QLatin1Char(','));
    }
    // The stripped text must still be a plain decimal, so "1.2.3" or "1-2" gives none.
    return readDecimal(rest, formed);
}

std::optional<double> readDoubleImpl(const Loose& l) {
    switch (l.kind) {
    case Loose::Kind::integer:
        return double(l.integer);
    case Loose::Kind::real:
        // A NaN or infinite real, such as one from a QVariant double, gives none rather than a
        // non-finite amount.
        return std::isfinite(l.real) ? std::optional<double>(l.real) : std::nullopt;
    case Loose::Kind::text:
        return readLooseText(l.text);
    default:
        return std::nullopt;
    }
}

bool toBoolImpl(const Loose& l, bool fallback) {
    switch (l.kind) {
    case Loose::Kind::flag:
        return l.flag;
    case Loose::Kind::integer:
        return l.integer != 0;
    case Loose::Kind::real:
        return l.real != 0;
    case Loose::Kind::text: {
        // Matching is case-insensitive after trimming: " YES " gives true, while "2" or "maybe"
        // gives the fallback.
        const QString word = l.text.trimmed().toLower();
        if (word == u"1" || word == u"true" || word == u"yes" || word == u"on") {
            return true;
        }
        if (word == u"0" || word == u"false" || word == u"no" || word == u"off") {
            return false;
        }
        return fallback;
    }
    default:
        return fallback;
    }
}

} // namespace

qint64 AppParser::toInt(const QJsonValue& value) {
    return toIntImpl(fromJson(value));
}
qint64 AppParser::toInt(const QVariant& value) {
    return toIntImpl(fromVariant(value));
}

double AppParser::toDouble(const QJsonValue& value) {
    // value_or collapses none to 0.0; readDouble is the overload that keeps the difference.
    return readDoubleImpl(fromJson(value)).value_or(0.0);
}
double AppParser::toDouble(const QVariant& value) {
    return readDoubleImpl(fromVariant(value)).value_or(0.0);
}
std::optional<double> AppParser::readDouble(const QJsonValue& value) {
    return readDoubleImpl(fromJson(value));
}

bool AppParser::toBool(const QJsonValue& value, bool fallback) {
    return toBoolImpl(fromJson(value), fallback);
}
bool AppParser::toBool(const QVariant& value, bool fallback) {
    return toBoolImpl(fromVariant(value), fallback);
}
