#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>

#include "core/utils/screen_message.h"
#include "features/orders/models/order_data.h"
#include "platform/providers/provider_container.h"

// The cart panel's actions: placing the cart as a new order, writing it back into the order
// being edited, cancelling an edit and switching the order type. One per container, so the
// steps after a request finish whether or not a panel is still shown, and the busy state
// (the notifier's state) is the same in every panel: one request at a time. The window stays
// live while a request runs: the lines it stores are marked where they lie (the cart, a table's
// draft), its end takes from them exactly what was stored, and everything else (lines added
// meanwhile, another table's cart) stays as it is. After any order
// write (the order history's tick) it looks up the edited order's state, once per write, and
// ends the edit when the order was paid, completed or cancelled elsewhere. UI thread only.
class OrderCartController final : public Notifier<bool>,
                                  public std::enable_shared_from_this<OrderCartController> {
    Q_OBJECT
public:
    explicit OrderCartController(ProviderContainer& container);

    bool isProcessing() const { return state(); }

    // What a finished request tells the panel: the message to show, and whether it succeeded
    // (a panel shown in a sheet then closes it).
    struct Outcome {
        ScreenMessage message;
        bool succeeded = false;
    };

    // Places the cart, or updates the edited order; none while another request runs.
    QCoro::Task<std::optional<Outcome>> handleOrderAction();
    QCoro::Task<std::optional<Outcome>> placeOrder();
    QCoro::Task<std::optional<Outcome>> updateOrder(qint64 orderId);

    // Ends editing as the operator drops it: the edit's New lines leave the cart and its saved
    // cart, no order is edited and no table selected. Does nothing while the cart's lines are
    // being stored.
    void cancelEditing();
    // "Dine-in" or "Takeaway" (cart_place::setOrderType).
    void setOrderType(const QString& orderType);

    // "Order #42 was paid elsewhere: the cart has been cleared." (also "completed",
    // "cancelled"), for the order as stored; when New lines were kept, says they stay.
    static QString settledElsewhereMessage(const OrderData& stored, bool kept);
    // "Order #42 was moved to table T5 elsewhere: ..." as above.
    static QString movedElsewhereMessage(const OrderData& stored, bool kept);

    static inline const QString dineIn = QStringLiteral("Dine-in");
    static inline const QString takeaway = QStringLiteral("Takeaway");
    static inline const QString selectTableFirstMessage =
        QStringLiteral("Please select a table first!");
    static inline const QString updatedMessage = QStringLiteral("Order updated successfully! 🔄");
    static inline const QString updateFailedMessage = QStringLiteral("Failed to update order.");
    static inline const QString keptMeanwhileMessage =
        QStringLiteral("Items added while it was being saved are still in the cart.");
    static inline const QString notStoredMessage =
        QStringLiteral("Items the stored order does not hold are still in the cart.");
    static inline const QString keptAfterEditMessage =
        QStringLiteral("its new items stay in the cart.");
    static inline const QString kitchenTicketSkippedMessage =
        QStringLiteral("Printer not connected: no kitchen ticket was printed.");

Q_SIGNALS:
    // The edited order was settled elsewhere and the edit ended as cancelling it does; the
    // message tells the operator.
    void editingEndedElsewhere(const ScreenMessage& message);

private:
    bool _alive() const;
    // What the end of a write did to the cart shown.
    struct Settled {
        bool held = false; // it held lines of the write
        int unstored = 0;  // units the write took that its order does not hold
    };
    // Ends the write's marks in the cart and the drafts: when stored, each loses what the write
    // took, or, given `unitsHeld` (by line id), what of that the order holds
    // (CartNotifier::settleStoring).
    Settled _settleStoring(const QString& writeId, bool stored,
                           QHash<QString, int>* unitsHeld = nullptr);
    // Where the cart is: the selected table and the edited order.
    struct CartPlace {
        std::optional<qint64> tableId;
        std::optional<qint64> editingId;
        bool operator==(const CartPlace&) const = default;
    };
    CartPlace _cartPlace() const;
    // Edits the order as stored now, with the cart's lines that are no order line added to it;
    // when it cannot be read, those lines stay as a new cart. Nothing when the operator has
    // moved on meanwhile (another table or order). True when lines were added.
    QCoro::Task<bool> _editStoredOrder(qint64 orderId);
    // Looks up the edited order after a write; one look-up at a time, and one more when writes
    // came meanwhile. Waits while a request of the panel runs: its answer comes first.
    void _checkEditedOrder();
    static QCoro::Task<> _lookUpEditedOrder(std::shared_ptr<OrderCartController> self);

    QPointer<ProviderContainer> _container;
    // The identity of a cart of no table (a takeaway), from its first placement until one
    // succeeds, for as long as the cart is that cart (CartNotifier::generation).
    struct LooseCart {
        QString orderUuid;
        quint64 generation = 0;
    };
    LooseCart _looseCart;
    bool _lookingUp = false;
    bool _lookUpAgain = false;
};

extern const NotifierProvider<OrderCartController> orderCartControllerProvider;
