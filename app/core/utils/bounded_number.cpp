#include "core/utils/bounded_number.h"

#include <cmath>

#include <QRegularExpression>

bool NumberBounds::contains(double value) const {
    return std::isfinite(value) && value >= minimum && value <= maximum &&
           (!whole || value == std::trunc(value));
}

namespace {

NumberReading readWhole(const QString& trimmed, NumberBounds bounds) {
    static const QRegularExpression wholeNumber(QStringLiteral("^([+-]?)0*(\\d+)$"));
    const QRegularExpressionMatch match = wholeNumber.match(trimmed);
    if (!match.hasMatch()) {
        return {};
    }
    // Beyond 15 digits a double no longer holds every whole number; such a text is out of range.
    const QString digits = match.captured(2);
    if (digits.size() > 15) {
        return {NumberReading::Status::outOfRange, 0};
    }
    const double magnitude = digits.toDouble();
    const double value = match.captured(1) == u"-" ? -magnitude : magnitude;
    if (!bounds.contains(value)) {
        return {NumberReading::Status::outOfRange, 0};
    }
    return {NumberReading::Status::number, value + 0.0};
}

// Indian grouping: the last three digits, then pairs ("1,00,00,000").
QString groupedIndian(qint64 value) {
    QString digits = QString::number(std::abs(value));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 2) {
        digits.insert(at, u',');
    }
    return value < 0 ? u'-' + digits : digits;
}

} // namespace

NumberReading readNumber(const QString& text, NumberBounds bounds) {
    const QString trimmed = text.trimmed();
    if (bounds.whole) {
        return readWhole(trimmed, bounds);
    }
    bool ok = false;
    // The C locale's reading: a point for decimals, no group separators.
    const double value = trimmed.toDouble(&ok);
    if (!ok) {
        // Qt refuses "1e999" as it refuses any text, but answers it with an infinity.
        return std::isinf(value) ? NumberReading{NumberReading::Status::outOfRange, 0}
                                 : NumberReading{};
    }
    if (!std::isfinite(value)) {
        return {}; // "nan", "inf"
    }
    if (!bounds.contains(value)) {
        return {NumberReading::Status::outOfRange, 0};
    }
    return {NumberReading::Status::number, value + 0.0};
}

QString boundsText(NumberBounds bounds) {
    return QStringLiteral("from %1 to %2")
        .arg(groupedIndian(qint64(bounds.minimum)), groupedIndian(qint64(bounds.maximum)));
}
