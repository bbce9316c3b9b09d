/*
 * Tells from an order's payment status and status whether its lines and money figures may still
 * change, and words the refusal. Every comparison first trims spaces and lower-cases, so " Paid"
 * and "PAID" both count as paid.
 */
#include "features/orders/models/settled_order.h"

namespace {

QString normalized(const QString& text) {
    return text.trimmed().toLower();
}

} // namespace

bool SettledOrder::isPaymentComplete(const OrderData& order) {
    // A missing payment status is compared as an empty string, so it never counts as paid.
    return normalized(order.paymentStatus.value_or(QString())) == u"paid";
}

bool SettledOrder::isClosed(const OrderData& order) {
    const QString status = normalized(order.status);
    return status == u"completed" || status == u"cancelled";
}

std::optional<QString> SettledOrder::changeRefusal(const OrderData& order) {
    // Paid is tested first, so an order that is both paid and cancelled is called "already paid".
    // Cancelled is tested before isClosed so that the word names it rather than "completed".
    QString state;
    if (isPaymentComplete(order)) {
        state = QStringLiteral("already paid");
    } else if (normalized(order.status) == u"cancelled") {
        state = QStringLiteral("cancelled");
    } else if (isClosed(order)) {
        state = QStringLiteral("completed");
    } else {
        return std::nullopt;
    }
    return QStringLiteral("Order %1 is %2: its items and amounts can no longer be changed.")
        .arg(order.displayId(), state);
}
