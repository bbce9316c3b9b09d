/*
 * Computes inclusive and exclusive taxes on a subtotal, checks a rule's rate against its form's
 * bounds, and reads a tax rule from a quote map. calculateTaxes sums the parts unrounded in one
 * pass, splits the inclusive percentages over a shared net in a second pass, and rounds only at
 * the end.
 */
#include "features/pos/models/tax_calculation.h"

#include <algorithm>

#include "core/utils/app_parser.h"
#include "core/utils/bounded_number.h"
#include "core/utils/json_parse_error.h"
#include "core/utils/money.h"

TaxTotals calculateTaxes(double subtotal, const QList<TaxRule>& taxes) {
    // Written this way, the test also turns a NaN subtotal into 0.
    const double amount = subtotal > 0 ? subtotal : 0;
    double inclusiveRates = 0;
    double inclusiveFixed = 0;
    double exclusive = 0;
    for (const TaxRule& tax : taxes) {
        // The !(rate > 0) test also skips a NaN rate.
        if (!tax.isActive || !(tax.rate > 0)) {
            continue;
        }
        if (tax.isInclusive) {
            (tax.isPercentage ? inclusiveRates : inclusiveFixed) += tax.rate;
        } else {
            exclusive += tax.isPercentage ? tax.rate / 100 * amount : tax.rate;
        }
    }
    double inclusive = 0;
    if (inclusiveRates > 0) {
        // Example: 105 with one inclusive 5% tax gives a net of 105 / 1.05 = 100 and a tax of 5.
        const double net = amount / (1 + inclusiveRates / 100);
        for (const TaxRule& tax : taxes) {
            if (tax.isActive && tax.rate > 0 && tax.isInclusive && tax.isPercentage) {
                inclusive += net * tax.rate / 100;
            }
        }
    }
    // What the percentages left of the amount is all that fixed inclusive taxes can take.
    inclusive += std::clamp(inclusiveFixed, 0.0, std::max(amount - inclusive, 0.0));

    // Each part is rounded once and the total is built from the rounded parts, so that a bill
    // adds up to the paisa: subtotal + tax = total.
    const double exclusiveRounded = roundMoney(exclusive);
    TaxTotals totals;
    totals.inclusiveTax = inclusive;
    totals.exclusiveTax = exclusive;
    totals.taxAmount = roundMoney(roundMoney(inclusive) + exclusiveRounded);
    // The total adds only the exclusive part, since inclusive taxes already sit inside the amount;
    // 100 with a 5% exclusive tax gives 105.00.
    const double total = roundMoney(roundMoney(amount) + exclusiveRounded);
    totals.total = total > 0 ? total : 0;
    return totals;
}

bool rateOutOfRange(const TaxRule& rule) {
    // The bounds come from the form's tax-rate field, chosen by whether the rule is a percentage
    // or a fixed amount.
    return rule.isActive && rule.rate > 0 &&
           !number_fields::taxRate(rule.isPercentage).bounds.contains(rule.rate);
}

QString rateOutOfRangeClause(const QString& name) {
    return QStringLiteral("the tax \"%1\" has a rate out of range").arg(name);
}

TaxRule taxRuleFromQuoteMap(const QJsonObject& tax) {
    TaxRule rule;
    rule.isActive = AppParser::toBool(tax.value(QLatin1String("is_active")), true);
    rule.rate = AppParser::toDouble(tax.value(QLatin1String("rate")));
    rule.isInclusive = AppParser::toBool(tax.value(QLatin1String("is_inclusive")), false);
    // Because the type is lower-cased, "Percentage" counts as a percentage; any other type is a
    // fixed amount.
    const QString type = json_read::looseText(tax.value(QLatin1String("type")))
                             .value_or(QStringLiteral("percentage"))
                             .toLower();
    rule.isPercentage = type == QLatin1String("percentage");
    return rule;
}
