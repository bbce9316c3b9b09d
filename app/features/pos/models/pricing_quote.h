#pragma once

#include <QJsonObject>

// Subtotal, discount, tax and total of a cart, in rupees.
struct PricingQuote {
    double subtotal = 0;
    double discountTotal = 0;
    double taxAmount = 0;
    double total = 0;

    // Reads the four amounts leniently ("subtotal", "discount_total", "tax_amount", "total").
    static PricingQuote fromJson(const QJsonObject& json);
    // That subtotal as the total, with no discount and no tax.
    static PricingQuote fallback(double subtotal) { return PricingQuote{subtotal, 0, 0, subtotal}; }
    bool operator==(const PricingQuote&) const = default;
};
