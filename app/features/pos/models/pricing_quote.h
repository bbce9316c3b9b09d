#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>

#include "features/pos/models/cart_item.h"
#include "features/pos/models/tax_calculation.h"

// Subtotal, discount, tax and total of a cart, in rupees.
struct PricingQuote {
    PricingQuote() = default;
    PricingQuote(double subtotal, double discountTotal, double taxAmount, double total,
                 std::optional<QString> taxOutOfRange = std::nullopt)
        : subtotal(subtotal)
        , discountTotal(discountTotal)
        , taxAmount(taxAmount)
        , total(total)
        , taxOutOfRange(std::move(taxOutOfRange)) {}

    double subtotal = 0;
    double discountTotal = 0;
    double taxAmount = 0;
    double total = 0;
    // The name of an active tax whose rate is out of range: no order is priced while it applies,
    // so this quote prices no tax, and its tax and total are not to be shown.
    std::optional<QString> taxOutOfRange;

    // What it was priced with, where known. A quote arrives a while after its lines were taken,
    // and the cart may have changed meanwhile: the lines tell whether its figures are those of
    // the lines on screen, and the tax rules (kept when its figures are the lines' value taxed by
    // them alone) price other lines at once the same way. Neither takes part in comparing quotes.
    std::optional<QList<CartItem>> pricedLines;
    std::optional<QList<TaxRule>> taxRules;

    // Reads the four amounts leniently ("subtotal", "discount_total", "tax_amount", "total").
    static PricingQuote fromJson(const QJsonObject& json);
    // That subtotal as the total, with no discount and no tax.
    static PricingQuote fallback(double subtotal) { return PricingQuote{subtotal, 0, 0, subtotal}; }
    // The subtotal alone, naming the tax whose rate is out of range.
    static PricingQuote withTaxOutOfRange(double subtotal, const QString& name) {
        return PricingQuote{subtotal, 0, 0, subtotal, name};
    }
    // The subtotal taxed by the rules (calculateTaxes), no discount; keeps the rules.
    static PricingQuote taxed(double subtotal, const QList<TaxRule>& rules);
    // The lines priced by the active taxes' rules, none of them out of range: 0 for a value of
    // 0 or less, the value alone without taxes, else taxed. Keeps the lines and the rules.
    static PricingQuote ofLines(const QList<CartItem>& lines, const QList<TaxRule>& rules);

    // Its figures for `lines`: itself when it priced them (or does not say what it priced), the
    // lines priced by its tax rules when it priced others; none when it has no rules to do so.
    std::optional<PricingQuote> forLines(const QList<CartItem>& lines) const;

    // The same figures (what they were priced with aside).
    bool operator==(const PricingQuote& other) const;
};
