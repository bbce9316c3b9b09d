// The arithmetic of payments, bill splits and split payments.
#include <algorithm>

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"
#include "core/utils/money.h"
#include "features/pos/providers/order_service.h"

// All amounts in these helpers pass through roundMoney, so they share one rounding rule.
double OrderService::_roundCurrency(double value) {
    return roundMoney(value);
}

// Turns a payment discount into money against base. A "percentage" kind takes that share of base,
// and any other kind counts value as a flat amount; a missing kind or value gives 0. Example:
// percentage 15 on base 80 gives 12, and a flat 100 on base 80 is held to 80. A negative result
// becomes 0, and a negative base allows only 0.
double OrderService::_resolvePaymentDiscountAmount(const std::optional<QString>& kind,
                                                   std::optional<double> value, double base) {
    if (!kind || !value) {
        return 0;
    }
    const double amount = *kind == QStringLiteral("percentage")
                              ? _roundCurrency(base * (*value / 100))
                              : _roundCurrency(*value);
    // A discount never pays the customer and never goes beyond what is due.
    return std::clamp(amount, 0.0, std::max(base, 0.0));
}

double OrderService::_resolveRemainingAfterPaymentDiscount(const OrderData& order,
                                                           const std::optional<QString>& kind,
                                                           std::optional<double> value) {
    // Due is what is still owed, rounded, and an overpaid order counts as 0; the discount is then
    // taken from it. Example: total 50 and paid 10 give 40, and 10 percent off leaves 36.
    const double due = order.totalPrice - order.paidAmount;
    const double remaining = due > 0 ? _roundCurrency(due) : 0;
    const double discount = _resolvePaymentDiscountAmount(kind, value, remaining);
    const double left = remaining - discount;
    return left > 0 ? _roundCurrency(left) : 0;
}

OrderData OrderService::_buildCompletedOrderAfterPayment(
    std::optional<double> amountTendered, const OrderData& order,
    const std::optional<QString>& kind, std::optional<double> value, const QString& method,
    const std::optional<QString>& transactionId) {
    // The discount base is the unpaid part, not the whole total, so a percentage applies only to
    // what is still owed. Example: total 50, paid 10 and 10 percent give a discount of 4, and
    // total and paid amount both become 46.
    const double discount =
        _resolvePaymentDiscountAmount(kind, value, order.totalPrice - order.paidAmount);
    const double total = _roundCurrency(order.totalPrice - discount);
    OrderDataChanges changes;
    changes.status = QStringLiteral("Completed");
    changes.paymentStatus = QStringLiteral("Paid");
    changes.totalPrice = total;
    // Paid equals the new total, so the order has no balance left once it is marked Paid.
    changes.paidAmount = total;
    changes.discountTotal = _roundCurrency(order.discountTotal + discount);
    changes.offlinePaymentMethod = method;
    changes.offlineAmountTendered = amountTendered;
    changes.offlineTransactionId = transactionId;
    // The discount kind and value are only set in the changes when money was actually taken off,
    // so a discount that resolves to 0 is not recorded.
    if (discount > 0) {
        changes.offlinePaymentDiscountType = kind;
        changes.offlinePaymentDiscountValue = value;
    }
    return order.copyWith(changes);
}

// Change is only the amount by which the tender exceeds what is due, rounded. No tender, or an
// exact or short tender, gives 0. Example: 50 tendered on 36 due gives 14.
double OrderService::_paymentChange(std::optional<double> amountTendered, double amountDue) {
    if (amountTendered && *amountTendered > amountDue) {
        return _roundCurrency(*amountTendered - amountDue);
    }
    return 0;
}

// Builds one unpaid split per guest for the order's unpaid balance. An empty guest list, or a
// split type other than equal, custom or by_items, gives no splits. nextId is called once per
// split and, for by_items, once per assigned item after that, in guest order.
QList<BillSplitData> OrderService::_buildOfflineSplits(const QList<QJsonObject>& guests,
                                                       const OrderData& order,
                                                       const QString& splitType,
                                                       const std::function<qint64()>& nextId) {
    const bool equal = splitType == QStringLiteral("equal");
    const bool custom = splitType == QStringLiteral("custom");
    const bool byItems = splitType == QStringLiteral("by_items");
    if (guests.isEmpty() || !(equal || custom || byItems)) {
        return {};
    }
    // An overpaid order is split as a balance of 0 rather than a negative one.
    const double remaining = std::max(order.totalPrice - order.paidAmount, 0.0);
    const double share = _roundCurrency(remaining / guests.size());
    double given = 0;
    QList<BillSplitData> splits;
    for (int i = 0; i < guests.size(); ++i) {
        const QJsonObject& guest = guests.at(i);
        BillSplitData split;
        split.id = nextId();
        split.orderId = order.id;
        const QJsonValue label = guest.value(QStringLiteral("label"));
        // A missing or null label becomes a 1-based default such as "Guest 2". Any other value
        // goes through looseText and becomes an empty string when that yields nothing.
        split.label = label.isNull() || label.isUndefined()
                          ? QStringLiteral("Guest ") + QString::number(i + 1)
                          : json_read::looseText(label).value_or(QString());
        split.splitType = splitType;
        if (equal) {
            // Every guest but the last gets the rounded share, and the last takes what is left, so
            // rounding never loses or adds a cent. Example: 100 over 3 gives 33.33, 33.33 and
            // 33.34.
            split.amount = i + 1 < guests.size() ? share : _roundCurrency(remaining - given);
            given += split.amount;
        } else if (custom) {
            // Custom amounts are taken from each guest's own amount field as given, with no check
            // against the balance or against each other.
            split.amount =
                _roundCurrency(AppParser::toDouble(guest.value(QStringLiteral("amount"))));
        } else {
            double sum = 0;
            for (const QJsonValue& entryValue : guest.value(QStringLiteral("items")).toArray()) {
                // An entry that is not an object, names no line of this order, or asks for zero or
                // less is skipped without error.
                if (!entryValue.isObject()) {
                    continue;
                }
                const QJsonObject entry = entryValue.toObject();
                const qint64 lineId =
                    AppParser::toInt(entry.value(QStringLiteral("order_item_id")));
                const double quantity =
                    AppParser::toDouble(entry.value(QStringLiteral("quantity")));
                const auto line =
                    std::find_if(order.items.cbegin(), order.items.cend(),
                                 [lineId](const OrderItemData& item) { return item.id == lineId; });
                if (line == order.items.cend() || quantity <= 0) {
                    continue;
                }
                // The unit price is derived from the line's subtotal, and a zero-quantity line
                // prices at 0. Example: a subtotal of 24 over quantity 3 gives 8, and 2 assigned
                // give 16.
                const double unit = line->quantity == 0 ? 0 : line->lineSubtotal / line->quantity;
                BillSplitItemData assigned;
                assigned.id = nextId();
                assigned.billSplitId = split.id;
                assigned.orderItemId = line->id;
                assigned.quantity = quantity;
                assigned.amount = _roundCurrency(unit * quantity);
                assigned.orderItem = *line;
                sum += assigned.amount;
                split.items.append(assigned);
            }
            split.amount = _roundCurrency(sum);
        }
        splits.append(split);
    }
    return splits;
}

// Marks one split paid on a copy of the order's splits and derives the order's new payment state.
// An unknown split id gives nullopt and changes nothing.
std::optional<OfflineSplitPayment> OrderService::_applyOfflineSplitPayment(
    const OrderData& order, qint64 splitId, const QString& paymentMethod,
    std::optional<double> amountTendered, const std::optional<QString>& transactionId) {
    QList<BillSplitData> splits = order.billSplits;
    const auto found = std::find_if(splits.begin(), splits.end(),
                                    [splitId](const BillSplitData& s) { return s.id == splitId; });
    if (found == splits.end()) {
        return std::nullopt;
    }
    QJsonObject payment{{QStringLiteral("payment_method"), paymentMethod}};
    if (transactionId) {
        payment.insert(QStringLiteral("transaction_id"), *transactionId);
    }
    if (amountTendered) {
        payment.insert(QStringLiteral("amount_tendered"), *amountTendered);
    }
    found->paid = true;
    found->payment = payment;
    const BillSplitData paidSplit = *found;

    double paidSum = 0;
    // Starts true only for a non-empty list, and any unpaid split turns it false.
    bool allPaid = !splits.isEmpty();
    for (const BillSplitData& split : splits) {
        if (split.paid) {
            paidSum += split.amount;
        } else {
            allPaid = false;
        }
    }
    OrderData updated = order;
    updated.billSplits = splits;
    if (allPaid) {
        // Once every split is paid, the order is held at its full total rather than the sum of
        // split amounts. Rounding, or custom amounts that differ from the total, therefore leave
        // no balance.
        updated.paidAmount = order.totalPrice;
        updated.paymentStatus = QStringLiteral("Paid");
        updated.status = QStringLiteral("Completed");
        updated.offlinePaymentMethod = paymentMethod;
        updated.offlineAmountTendered = amountTendered;
        updated.offlineTransactionId = transactionId;
    } else {
        // Otherwise the paid amount is the rounded sum of every split marked paid, including
        // splits paid earlier.
        updated.paidAmount = _roundCurrency(paidSum);
    }
    // Change is worked out against this split's amount alone, not against the order's total.
    return OfflineSplitPayment{updated, paidSplit,
                               _paymentChange(amountTendered, paidSplit.amount)};
}

// Releases every row whose table_number reads as the trimmed number; a blank number returns the
// rows unchanged. The rows are taken by value, so the caller's list is not modified.
QList<QJsonObject> OrderService::_tablesAfterRelease(QList<QJsonObject> tables,
                                                     const QString& tableNumber) {
    const QString number = tableNumber.trimmed();
    if (number.isEmpty()) {
        return tables;
    }
    for (QJsonObject& row : tables) {
        if (json_read::looseText(row.value(QStringLiteral("table_number"))) == number) {
            row.insert(QStringLiteral("status"), QStringLiteral("Available"));
            row.insert(QStringLiteral("active_order_total"), QJsonValue::Null);
        }
    }
    return tables;
}

QList<QJsonObject>
OrderService::_tablesAfterTransfer(QList<QJsonObject> tables, std::optional<double> total,
                                   const std::optional<QString>& sourceTableNumber,
                                   qint64 targetTableId, const QString& targetTableNumber) {
    // The target row is matched by id and takes the new number. Other rows are matched by the
    // source number as text. Because of the else-if, the target row is never also released.
    for (QJsonObject& row : tables) {
        if (AppParser::toInt(row.value(QStringLiteral("id"))) == targetTableId) {
            row.insert(QStringLiteral("table_number"), targetTableNumber);
            row.insert(QStringLiteral("status"), QStringLiteral("Occupied"));
            // Without a total, the target row keeps whatever active_order_total it already had.
            if (total) {
                row.insert(QStringLiteral("active_order_total"), *total);
            }
        } else if (sourceTableNumber && !sourceTableNumber->isEmpty() &&
                   json_read::looseText(row.value(QStringLiteral("table_number"))) ==
                       *sourceTableNumber) {
            // A missing or empty source number releases no row.
            row.insert(QStringLiteral("status"), QStringLiteral("Available"));
            row.insert(QStringLiteral("active_order_total"), QJsonValue::Null);
        }
    }
    return tables;
}
