/*
 * Decides which order actions to offer from an order's status, payment state, table number and
 * offline flag, together with the signed-in user's permissions. OrderPermissions::of turns the
 * user into three flags, and each shows* test combines those flags with checks on the order.
 * Several tests reuse the same payment-complete and closed checks, so a change to either moves
 * many buttons at once.
 */
#include "features/orders/controllers/order_actions.h"

#include "features/auth/providers/auth_provider.h"
#include "features/orders/controllers/order_pills.h"
#include "features/orders/models/settled_order.h"

OrderPermissions OrderPermissions::of(const std::optional<User>& user) {
    OrderPermissions permissions;
    // Without a user, all three flags stay false, so every permission-gated action is hidden.
    if (!user) {
        return permissions;
    }
    permissions.canUpdateOrderStatus = user->permissions.contains(QStringLiteral("view_kds"));
    permissions.canEditOrders = user->permissions.contains(QStringLiteral("manage_pos"));
    permissions.canCancelOrder = !isWaiterUser(*user);
    return permissions;
}

bool OrderActions::isClosed(const OrderData& order) {
    return SettledOrder::isClosed(order);
}

// The status is lower-cased but not trimmed, so only an exact "pending", "preparing" or "served"
// in any case advances. A served order whose payment is incomplete gets no next status, so
// Completed is not offered before payment.
std::optional<QString> OrderActions::nextStatus(const OrderData& order) {
    const QString s = order.status.toLower();
    if (s == u"pending") {
        return QStringLiteral("Preparing");
    }
    if (s == u"preparing") {
        return QStringLiteral("Served");
    }
    if (s == u"served" && OrderPills::_isPaymentComplete(order)) {
        return QStringLiteral("Completed");
    }
    return std::nullopt;
}

bool OrderActions::showsStatusActions(const OrderData& order, const OrderPermissions& permissions) {
    return permissions.canUpdateOrderStatus && !isClosed(order);
}

// Cancel looks only at the status and the permission, not at isClosed; pending and preparing are
// never closed statuses anyway.
bool OrderActions::showsCancel(const OrderData& order, const OrderPermissions& permissions) {
    const QString s = order.status.toLower();
    return (s == u"pending" || s == u"preparing") && permissions.canCancelOrder;
}

bool OrderActions::showsEdit(const OrderData& order, const OrderPermissions& permissions) {
    return permissions.canEditOrders && !SettledOrder::changeRefusal(order);
}

bool OrderActions::showsPay(const OrderData& order) {
    return !OrderPills::_isPaymentComplete(order) && order.status.toLower() != u"cancelled";
}

// showsSplit implies showsPay, so any order offering a split also offers payment.
bool OrderActions::showsSplit(const OrderData& order) {
    return showsPay(order) && !order.isOffline;
}

// The panel transfer is the card transfer with the extra condition that the order is not offline.
bool OrderActions::showsPanelTransfer(const OrderData& order) {
    return !order.isOffline && showsCardTransfer(order);
}

bool OrderActions::showsCardTransfer(const OrderData& order) {
    return !OrderPills::_isPaymentComplete(order) && order.tableNumber.has_value() &&
           !isClosed(order);
}
