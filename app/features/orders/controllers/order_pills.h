#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>

#include "features/orders/models/order_data.h"
#include "features/pos/models/restaurant_table.h"

class ProviderContainer;

// The payment and status tests of an order, the colours of its pills and the lookup of its
// table, shared by the Orders page and the order detail.
class OrderPills final {
public:
    OrderPills() = delete;

    // "payment_status" trimmed and lower-cased is "paid". The one test of a paid order: pills,
    // labels and the pay, edit and transfer buttons all use it.
    static bool _isPaymentComplete(const OrderData& order);
    // "PARTIAL", "PAID" or "UNPAID" (also without a payment status).
    static QString _paymentStatusLabel(const OrderData& order);
    // Orange for a partial payment, else red.
    static QColor _paymentStatusColor(const OrderData& order);
    // The colour of an order status, by its lower-cased text; unknown ones take the theme's
    // secondary text colour.
    static QColor _statusColor(const QString& status);
    // The header badges show the payment pill only for an incomplete payment of an order that
    // is not cancelled.
    static bool _showsPaymentPill(const OrderData& order);

    // The table an order is served at, by its table number (tableNumberKey), from the current
    // table list (waiting for it when it has not loaded or is empty). Never fails: no table
    // number, a failed list or an unknown number give the placeholder table.
    static QCoro::Task<RestaurantTable> _resolveOrderTable(ProviderContainer& container,
                                                           OrderData order);
    // The placeholder: id 0, the order's table number ("" without one), capacity 0, status
    // "Occupied".
    static RestaurantTable _fallbackOrderTable(const OrderData& order);
};
