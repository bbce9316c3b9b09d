#pragma once

#include <optional>

#include <QString>

#include "features/orders/models/order_data.h"

// The manual discount of a full payment and what is left to pay, by the one rule that both the
// payment sheet and the stored payment follow, so the sheet never shows a figure other than
// the one stored.
struct PaymentSettlement {
    // Both the sheet and the store refuse a percentage discount beyond 100 with this sentence.
    static inline const QString percentageTooHighMessage =
        QStringLiteral("Discount percentage cannot exceed 100%.");

    double discount = 0; // rounded to two decimals, never more than is due
    double payable = 0;  // due minus the discount, rounded, never below 0

    // The discount: none without a type or a value above 0; `due` × value / 100 for
    // "percentage"; the value for "fixed", "fixed_amount" and "flat"; 0 for other types.
    static PaymentSettlement of(double due, const std::optional<QString>& discountType,
                                std::optional<double> discountValue);
    // The payment of what an order still owes: its total less what was paid before, so a
    // discount never falls on money already taken.
    static PaymentSettlement ofOrder(const OrderData& order,
                                     const std::optional<QString>& discountType,
                                     std::optional<double> discountValue);
    // The order's figures once this payment of it is recorded: the total less the discount,
    // and the paid amount raised by the payable amount; both rounded, and equal unless the
    // order was paid beyond its total before.
    double totalAfter(const OrderData& order) const;
    double paidAfter(const OrderData& order) const;
    bool operator==(const PaymentSettlement&) const = default;
};
