/*
 * Rounds, formats and reads rupee amounts through Qt's fixed-decimal text, so the rounded value
 * and the shown text agree. Non-finite amounts become 0 when rounded or shown and none when read.
 */
#include "core/utils/money.h"

#include <cmath>

#include <QString>

double roundMoney(double amount) {
    if (!std::isfinite(amount)) {
        return 0;
    }
    // Adding 0.0 turns -0.0 (from "-0.00") into 0.0.
    return QString::number(amount, 'f', 2).toDouble() + 0.0;
}

QString rupeeSign() {
    return QStringLiteral("\u20B9");
}

QString formatRupees(double amount, int decimals) {
    if (!std::isfinite(amount)) {
        amount = 0;
    }
    QString text = QString::number(amount, 'f', decimals);
    // A small negative amount rounds to "-0.00"; it is nothing.
    if (text.startsWith(u'-') && QString::number(-amount, 'f', decimals).toDouble() == 0) {
        text.remove(0, 1);
    }
    return QStringLiteral("₹") + text;
}

std::optional<double> parseAmount(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}
