/*
 * Writes numbers for the management forms as the shortest decimal text that reads back exactly,
 * and reads typed decimals back. Non-finite values are written as "0.0" and read as none.
 */
#include "core/utils/decimal_text.h"

#include <cmath>

#include <QLocale>

QString shortestDecimalText(double value) {
    if (!std::isfinite(value)) {
        return QStringLiteral("0.0");
    }
    // 'f' with FloatingPointShortest never writes an exponent. Adding 0.0 first turns -0.0 into
    // 0.0.
    QString text = QString::number(value + 0.0, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.')) {
        text += QStringLiteral(".0");
    }
    return text;
}

std::optional<double> readDecimal(const QString& text) {
    bool ok = false;
    // The C locale's reading: a point for decimals, no group separators.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}
