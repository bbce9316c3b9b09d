#pragma once

#include <optional>

#include <QString>

// The manual discount of a full payment and what is left to pay, by the one rule that both the
// payment sheet and the stored payment follow, so the sheet never shows a figure other than
// the one stored.
struct PaymentSettlement {
    double discount = 0; // rounded to two decimals, never more than is due
    double payable = 0;  // due minus the discount, rounded, never below 0

    // The discount: none without a type or a value above 0; `due` × value / 100 for
    // "percentage"; the value for "fixed", "fixed_amount" and "flat"; 0 for other types.
    static PaymentSettlement of(double due, const std::optional<QString>& discountType,
                                std::optional<double> discountValue);
    bool operator==(const PaymentSettlement&) const = default;
};
