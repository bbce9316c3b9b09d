/*
 * Carries out the order detail's actions through the provider container: loading an order into the
 * cart for editing, checking and applying status changes, queuing print jobs, opening the printer
 * page and re-reading an order. A status change is split into a permission check, the confirm
 * dialog's text and the service call; the service call returns its message rather than throwing.
 * Printing and the history refresh start through runDetached, so callers do not wait for them.
 */
#include "features/orders/controllers/order_detail_actions.h"

#include <QDebug>

#include "core/printer/printer_service.h"
#include "core/routing/shell_navigation.h"
#include "core/utils/detached_task.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/orders/controllers/order_actions.h"
#include "features/orders/controllers/order_pills.h"
#include "features/orders/models/partial_order.h"
#include "features/pos/controllers/cart_place.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/order_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"

QCoro::Task<std::optional<ScreenMessage>>
OrderDetailActions::_loadOrderIntoCart(ProviderContainer& container, OrderData order,
                                       bool checkPermission) {
    // The permission refusal is checked before the partial-order refusal. Either refusal returns a
    // message and leaves the cart untouched.
    if (checkPermission && !OrderPermissions::of(container.read(authStateProvider)).canEditOrders) {
        co_return ScreenMessage{QStringLiteral("You do not have permission to update orders"),
                                MessageTone::error};
    }
    if (const std::optional<QString> refusal = PartialOrder::editRefusal(order)) {
        co_return ScreenMessage{*refusal, MessageTone::error};
    }
    // The order's own table, or none: the previous selection (and its zone's prices) must not
    // ride along into this order's new lines and update. Looked up before anything is set, so
    // the cart never shows one order with another's table.
    std::optional<RestaurantTable> table;
    // A blank or whitespace-only table number counts as no table, so no lookup runs and the table
    // stays none.
    if (order.tableNumber && !order.tableNumber->trimmed().isEmpty()) {
        // The container can be disposed or destroyed while the lookup is awaited. In that case the
        // method returns none and sets nothing in the cart.
        QPointer<ProviderContainer> alive(&container);
        auto lookup = OrderPills::_resolveOrderTable(container, order);
        table = co_await std::move(lookup);
        if (!alive || alive->isDisposed()) {
            co_return std::nullopt;
        }
    }
    // Lines tapped for the order's table (or kept for a takeaway order) that no order holds yet
    // join the edit as New.
    const std::optional<qint64> savedCart = cart_place::savedCartOfEdit(order, table);
    const QList<CartItem> saved =
        savedCart ? container.read(tableCartDraftsProvider).value(*savedCart).lines
                  : QList<CartItem>();
    // The cart is filled before navigating, so the POS page opens on the loaded order.
    cart_place::editOrder(container, order, saved, table);
    navigateToPosShell(container);
    co_return std::nullopt;
}

std::optional<ScreenMessage> OrderDetailActions::statusChangeRefusal(ProviderContainer& container,
                                                                     const QString& newStatus) {
    const OrderPermissions permissions = OrderPermissions::of(container.read(authStateProvider));
    // The missing-permission refusal comes first, so a waiter without "view_kds" sees that message
    // rather than the cancel refusal.
    if (!permissions.canUpdateOrderStatus) {
        return ScreenMessage{QStringLiteral("You do not have permission to update order status"),
                             MessageTone::error};
    }
    // The cancel check matches "Cancelled" exactly and case-sensitively; every other status needs
    // only canUpdateOrderStatus.
    if (newStatus == u"Cancelled" && !permissions.canCancelOrder) {
        return ScreenMessage{QStringLiteral("Waiters are not allowed to cancel orders"),
                             MessageTone::error};
    }
    return std::nullopt;
}

OrderDetailActions::Prompt OrderDetailActions::statusChangePrompt(const OrderData& order,
                                                                  const QString& newStatus) {
    if (newStatus == u"Cancelled") {
        return Prompt{QStringLiteral("Cancel Order?"),
                      QStringLiteral("Are you sure you want to cancel Order ") + order.displayId() +
                          u'?',
                      true};
    }
    // For any other status the prompt reads, for example, "Mark Order X as Served?" and is not
    // destructive.
    return Prompt{QStringLiteral("Update Status?"),
                  QStringLiteral("Mark Order ") + order.displayId() + QStringLiteral(" as ") +
                      newStatus + u'?',
                  false};
}

QCoro::Task<OrderDetailActions::StatusChangeResult>
OrderDetailActions::applyStatusChange(ProviderContainer& container, OrderData order,
                                      QString newStatus) {
    // A thrown exception is logged and leaves updated false, so both a throw and a false result
    // end in the same failure message.
    const std::shared_ptr<OrderService> service = container.read(orderServiceProvider);
    bool updated = false;
    try {
        auto updating = service->updateOrderStatus(order.id, newStatus);
        updated = co_await std::move(updating);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Update Order Status Error:" << e.what();
    }
    if (!updated) {
        co_return StatusChangeResult{
            false, {QStringLiteral("Failed to update order status"), MessageTone::error}};
    }
    // A successful cancellation is announced in the error tone; every other successful change uses
    // the accent tone.
    co_return StatusChangeResult{
        true,
        {QStringLiteral("Order ") + order.displayId() + QStringLiteral(" marked as ") + newStatus,
         newStatus == u"Cancelled" ? MessageTone::error : MessageTone::accent}};
}

namespace {

// Without a current branch, printBill receives none for the branch name.
std::optional<QString> branchName(ProviderContainer& container) {
    if (const std::optional<Branch> branch = container.read(currentBranchProvider)) {
        return branch->name;
    }
    return std::nullopt;
}

} // namespace

void OrderDetailActions::printBill(ProviderContainer& container, const OrderData& order) {
    runDetached(container.read(printerServiceProvider)->printBill(order, branchName(container)),
                "Print Bill");
}

void OrderDetailActions::printKOT(ProviderContainer& container, const OrderData& order) {
    runDetached(container.read(printerServiceProvider)->printKOT(order), "Print KOT");
}

void OrderDetailActions::printSplitBill(ProviderContainer& container, const OrderData& order,
                                        int shareIndex) {
    // An index outside the order's shares is ignored without a message.
    if (shareIndex < 0 || shareIndex >= order.billSplits.size()) {
        return;
    }
    // The share is passed with a one-based number and the share count; for example, index 0 of
    // three shares passes 1 and 3.
    runDetached(container.read(printerServiceProvider)
                    ->printSplitBill(order, order.billSplits.at(shareIndex), shareIndex + 1,
                                     int(order.billSplits.size())),
                "Print Split Bill");
}

bool OrderDetailActions::openPrinterPage(ProviderContainer& container) {
    const std::optional<User> user = container.read(authStateProvider);
    // Only administrators and managers pass; for anyone else nothing navigates and the result is
    // false.
    if (!isAdminUser(user) && !isManagerUser(user)) {
        return false;
    }
    navigateToPrivilegedShellIndex(container, user);
    navigateToPrinterShell(container);
    return true;
}

void OrderDetailActions::refreshOrder(ProviderContainer& container, qint64 orderId) {
    if (container.isDisposed()) {
        return;
    }
    // Invalidating the detail provider for this id makes the next read fetch the order again.
    container.invalidate(orderDetailProvider(orderId));
    runDetached(container.read(orderHistoryProvider)->fetchOrders(), "Order History");
}
