/*
 * Builds price quotes from a server answer, from a subtotal taxed locally, or from cart lines.
 * ofLines records the lines and the rules it priced them with; forLines later compares those lines
 * to the cart on screen and re-prices by the same rules when they differ.
 */
#include "features/pos/models/pricing_quote.h"

#include "core/utils/app_parser.h"

PricingQuote PricingQuote::fromJson(const QJsonObject& json) {
    return PricingQuote{AppParser::toDouble(json.value(QLatin1String("subtotal"))),
                        AppParser::toDouble(json.value(QLatin1String("discount_total"))),
                        AppParser::toDouble(json.value(QLatin1String("tax_amount"))),
                        AppParser::toDouble(json.value(QLatin1String("total")))};
}

PricingQuote PricingQuote::taxed(double subtotal, const QList<TaxRule>& rules) {
    const TaxTotals totals = calculateTaxes(subtotal, rules);
    PricingQuote quote{subtotal, 0, totals.taxAmount, totals.total};
    quote.taxRules = rules;
    return quote;
}

PricingQuote PricingQuote::ofLines(const QList<CartItem>& lines, const QList<TaxRule>& rules) {
    const double value = cartValue(lines);
    // The test is written as !(value > 0), so a NaN value prices as 0 too; a value of 250 with no
    // rules gives 250 as both subtotal and total.
    PricingQuote quote = !(value > 0)      ? fallback(0)
                         : rules.isEmpty() ? fallback(value)
                                           : taxed(value, rules);
    quote.taxRules = rules;
    quote.pricedLines = lines;
    return quote;
}

std::optional<PricingQuote> PricingQuote::forLines(const QList<CartItem>& lines) const {
    // A quote without recorded lines, such as one read by fromJson, is taken as fitting any lines.
    if (!pricedLines || *pricedLines == lines) {
        return *this;
    }
    if (!taxRules) {
        return std::nullopt;
    }
    return ofLines(lines, *taxRules);
}

bool PricingQuote::operator==(const PricingQuote& other) const {
    return subtotal == other.subtotal && discountTotal == other.discountTotal &&
           taxAmount == other.taxAmount && total == other.total &&
           taxOutOfRange == other.taxOutOfRange;
}
