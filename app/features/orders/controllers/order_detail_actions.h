#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/utils/screen_message.h"
#include "features/orders/models/order_data.h"

class ProviderContainer;

// What the order detail and the Orders page do to an order beyond showing it: editing it in
// the cart, status changes, printing and the printer shortcut. UI thread only.
class OrderDetailActions final {
public:
    OrderDetailActions() = delete;

    // Loads the order into the cart for editing with its own table selected (one that no longer
    // exists stands in with the order's number and no zone) and the cart Dine-in, or, for an
    // order without a table number, no table and the cart Takeaway; then shows the POS page.
    // With `checkPermission`, a user without "manage_pos" gets the refusal instead, as does an
    // order read in part. Completes after the table lookup.
    static QCoro::Task<std::optional<ScreenMessage>>
    _loadOrderIntoCart(ProviderContainer& container, OrderData order, bool checkPermission);

    // Why a status change is refused before asking, or none.
    static std::optional<ScreenMessage> statusChangeRefusal(ProviderContainer& container,
                                                            const QString& newStatus);
    struct Prompt {
        QString title;
        QString text;
        bool destructive = false;
    };
    static Prompt statusChangePrompt(const OrderData& order, const QString& newStatus);
    // Stores the new status; the message to show and whether it was stored. A failure thrown by
    // the service is reported as the failure message.
    struct StatusChangeResult {
        bool updated = false;
        ScreenMessage message;
    };
    static QCoro::Task<StatusChangeResult> applyStatusChange(ProviderContainer& container,
                                                             OrderData order, QString newStatus);

    // Queue print jobs without waiting; the printer state carries the outcome.
    static void printBill(ProviderContainer& container, const OrderData& order);
    static void printKOT(ProviderContainer& container, const OrderData& order);
    static void printSplitBill(ProviderContainer& container, const OrderData& order,
                               int shareIndex);

    // For a manager or administrator: shows the Printer page. False when nothing happened.
    static bool openPrinterPage(ProviderContainer& container);

    // After a payment, split or transfer from the detail: the order is read again and the
    // order history refreshes.
    static void refreshOrder(ProviderContainer& container, qint64 orderId);
};
