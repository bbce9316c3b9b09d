#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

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

    // Reads the four amounts leniently ("subtotal", "discount_total", "tax_amount", "total").
    static PricingQuote fromJson(const QJsonObject& json);
    // That subtotal as the total, with no discount and no tax.
    static PricingQuote fallback(double subtotal) { return PricingQuote{subtotal, 0, 0, subtotal}; }
    // The subtotal alone, naming the tax whose rate is out of range.
    static PricingQuote withTaxOutOfRange(double subtotal, const QString& name) {
        return PricingQuote{subtotal, 0, 0, subtotal, name};
    }
    bool operator==(const PricingQuote&) const = default;
};
