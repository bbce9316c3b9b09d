#pragma once

#include <optional>

#include <QString>

#include "features/auth/models/user.h"
#include "features/orders/models/order_data.h"

// What the signed-in user may do with orders, read at the moment of use.
struct OrderPermissions {
    bool canUpdateOrderStatus = false; // holds "view_kds"
    bool canEditOrders = false;        // holds "manage_pos"
    bool canCancelOrder = false;       // signed in and not a waiter

    static OrderPermissions of(const std::optional<User>& user);
    bool operator==(const OrderPermissions&) const = default;
};

// Which actions the Orders page and the order detail offer for an order. A paid order is one
// whose payment status, trimmed and lower-cased, is "paid" (the same test as the pills).
class OrderActions final {
public:
    OrderActions() = delete;

    // The next kitchen status: "Preparing" after pending, "Served" after preparing,
    // "Completed" after served once the payment is complete; else none.
    static std::optional<QString> nextStatus(const OrderData& order);
    // Status buttons at all: the user may change statuses and the order is still open.
    static bool showsStatusActions(const OrderData& order, const OrderPermissions& permissions);
    // Cancel beside the next status: a pending or preparing order, for a user who may cancel.
    static bool showsCancel(const OrderData& order, const OrderPermissions& permissions);
    static bool showsEdit(const OrderData& order, const OrderPermissions& permissions);
    static bool showsPay(const OrderData& order);
    // Splits go through the backend: only for orders it knows (no offline flag).
    static bool showsSplit(const OrderData& order);
    // The detail panel's transfer: a backend order, unpaid, with a table number (a blank one
    // counts), still open.
    static bool showsPanelTransfer(const OrderData& order);
    // The narrow list card's transfer: unpaid, with a table number, still open.
    static bool showsCardTransfer(const OrderData& order);

    // The status trimmed and lower-cased is "completed" or "cancelled".
    static bool isClosed(const OrderData& order);
};
