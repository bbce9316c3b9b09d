/*
 * Pure helpers shared by the catalogue forms: making and following slugs, reading loosely typed
 * JSON row values, and strict whole-number parsing.
 */
#include "features/manager/controllers/catalogue_rules.h"

#include <cmath>

#include <QLocale>
#include <QRegularExpression>

QString toSlug(const QString& text) {
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9]+"));
    // Lower-casing comes first so capitals survive: "  Hot Tea!" becomes "hot tea!" and then
    // "hot-tea-".
    return text.toLower().trimmed().replace(outside, QStringLiteral("-"));
}

QString slugAfterNameChange(const QString& slug, const QString& newName) {
    // Example: slug "ca" and new name "cat" give previous "ca", whose slug matches, so the slug
    // follows to "cat".
    const QString previous = newName.size() < 2 ? QString() : newName.left(newName.size() - 1);
    if (!slug.isEmpty() && slug != toSlug(previous)) {
        return slug;
    }
    return toSlug(newName);
}

bool isTrueOrOne(const QJsonValue& value) {
    if (value.isBool()) {
        return value.toBool();
    }
    // So 2, 1.5 and the string "1" all read as unset.
    return value.isDouble() && value.toDouble() == 1.0;
}

std::optional<QString> jsonValueText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // The 1e15 bound keeps the qint64 cast in range: 3.0 prints "3", while 2.5 prints "2.5".
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15) {
            return QString::number(qint64(number));
        }
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return std::nullopt;
    }
}

QString jsonText(const QJsonValue& value) {
    return jsonValueText(value).value_or(QString());
}

std::optional<qint64> parseWholeNumber(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString trimmed = text.trimmed();
    // The pattern rejects "1.0", "1e3" and blanks; toLongLong still refuses digit runs too long
    // for qint64.
    if (!whole.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}
