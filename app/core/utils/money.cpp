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
