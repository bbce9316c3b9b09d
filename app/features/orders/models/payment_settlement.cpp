/*
 * Works out the manual discount and the amount still payable for one payment. It also gives the
 * order's total and paid figures once that payment is recorded. ofOrder passes what the order
 * still owes to of, and totalAfter and paidAfter then apply the result to the same order.
 */
#include "features/orders/models/payment_settlement.h"

#include <algorithm>

#include "core/utils/money.h"

PaymentSettlement PaymentSettlement::of(double due, const std::optional<QString>& discountType,
                                        std::optional<double> discountValue) {
    const double value = discountValue.value_or(0);
    double raw = 0;
    // A value of 0 or below, a missing or empty type, or an unknown type all leave raw at 0, so
    // the whole due is payable.
    if (value > 0 && discountType && !discountType->isEmpty()) {
        if (*discountType == u"percentage") {
            raw = due * value / 100;
        } else if (*discountType == u"fixed" || *discountType == u"fixed_amount" ||
                   *discountType == u"flat") {
            raw = value;
        }
    }
    PaymentSettlement settlement;
    // The discount is clamped between 0 and what is due, or 0 when due is negative, and then
    // rounded. Example: due 250 with percentage 10 gives 25 and payable 225. Fixed 300 on due 250
    // clamps to 250 and payable 0.
    settlement.discount = roundMoney(std::clamp(raw, 0.0, std::max(due, 0.0)));
    const double left = due - settlement.discount;
    // A negative due, from an order paid beyond its total, leaves payable at 0 rather than a
    // negative figure.
    settlement.payable = left > 0 ? roundMoney(left) : 0;
    return settlement;
}

PaymentSettlement PaymentSettlement::ofOrder(const OrderData& order,
                                             const std::optional<QString>& discountType,
                                             std::optional<double> discountValue) {
    return of(order.totalPrice - order.paidAmount, discountType, discountValue);
}

double PaymentSettlement::totalAfter(const OrderData& order) const {
    return roundMoney(order.totalPrice - discount);
}

double PaymentSettlement::paidAfter(const OrderData& order) const {
    return roundMoney(order.paidAmount + payable);
}
