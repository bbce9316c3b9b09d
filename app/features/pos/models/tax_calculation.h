#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// Taxes on a cart's value. The pricing quotes and the local order repository all go through
// calculateTaxes, so the tax shown at the counter is the tax stored with the order; each caller
// only reads its tax rows (whose column rules differ) into TaxRule.

struct TaxRule {
    bool isActive = true;
    double rate = 0;          // a percentage, or rupees for a fixed amount
    bool isPercentage = true; // any type but "percentage" is a fixed amount
    bool isInclusive = false; // already inside the prices
    bool operator==(const TaxRule&) const = default;
};

struct TaxTotals {
    double inclusiveTax = 0; // unrounded
    double exclusiveTax = 0; // unrounded
    double taxAmount = 0;    // both parts, each rounded to two decimals, added
    double total = 0;        // the rounded amount plus the rounded exclusive part
};

// Taxes on `subtotal` (a negative subtotal is taxed as 0). Inactive taxes and rates of 0 or
// less count for nothing. Inclusive percentages are taken out together:
// net = amount / (1 + sum of rates / 100), each tax = net x rate / 100, so 9% + 9% inside 118
// is 18.00. Inclusive fixed amounts are capped so that the inclusive taxes together never
// exceed the amount. Exclusive percentages are of the amount; exclusive fixed amounts are
// added once.
TaxTotals calculateTaxes(double subtotal, const QList<TaxRule>& taxes);

// True for an active tax whose rate its form would refuse (kept from a file written before rates
// were bounded): it would price an order beyond any bill, so no order is priced while it applies.
// A rate of 0 or less prices nothing and is let be.
bool rateOutOfRange(const TaxRule& rule);
// 'the tax "<name>" has a rate out of range', as the refusal to save and the cart word it.
QString rateOutOfRangeClause(const QString& name);

// A tax map as the connected quote reads it: "is_active" and "is_inclusive" leniently (default
// true and false), "rate" leniently, "type" lower-cased ("percentage" when missing).
TaxRule taxRuleFromQuoteMap(const QJsonObject& tax);
