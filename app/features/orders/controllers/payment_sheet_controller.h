#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/utils/screen_message.h"
#include "features/orders/models/order_data.h"

class ProviderContainer;

// What the operator has entered on the payment sheet.
struct PaymentForm {
    QString method = QStringLiteral("Cash");             // "Cash", "Card" or "UPI"
    QString discountType = QStringLiteral("percentage"); // or "fixed"
    QString discountText;
    QString tenderedText;
    QString referenceText;
    bool operator==(const PaymentForm&) const = default;
};

// The figures the sheet shows for an order and a form; recomputed on every edit.
struct PaymentFigures {
    double outstanding = 0; // total minus paid so far, not rounded
    std::optional<QString> discountError;
    double discount = 0;
    double payable = 0;
    std::optional<double> tendered;  // the tendered text, when it is an amount within range
    bool tenderedOutOfRange = false; // a number, but no amount a customer hands over
    bool showsTender = false;        // Cash with something payable
    std::optional<double> change;    // while the tender is shown and exceeds the payable amount

    static PaymentFigures of(const OrderData& order, const PaymentForm& form);
};

// What completePayment is asked, as the confirm builds it.
struct PaymentRequest {
    qint64 orderId = 0;
    QString method;
    std::optional<double> amountTendered;
    std::optional<QString> transactionId;
    std::optional<QString> discountType;
    std::optional<double> discountValue;
    double confirmedTotal = 0; // the order's total as the sheet showed it
    bool operator==(const PaymentRequest&) const = default;
};

// How a confirm ended: refused by the form (a plain message, nothing sent), failed (red),
// recorded (green), or answered after the sheet was gone (nothing to show).
struct PaymentOutcome {
    enum class Kind { invalid, failed, recorded, dropped };
    Kind kind = Kind::dropped;
    ScreenMessage message;
};

// The payment sheet's logic: the form, the figures and the confirm. The sheet shows the
// figures and reports the outcome. UI thread only; owned by its sheet.
class PaymentSheetController final : public QObject {
    Q_OBJECT
public:
    PaymentSheetController(ProviderContainer& container, OrderData order,
                           QObject* parent = nullptr);

    const OrderData& order() const { return _order; }
    const PaymentForm& form() const { return _form; }
    PaymentFigures figures() const { return PaymentFigures::of(_order, _form); }
    bool isProcessing() const { return _isProcessing; }

    void setMethod(const QString& method);
    void setDiscountType(const QString& type);
    void setDiscountText(const QString& text);
    void setTenderedText(const QString& text);
    void setReferenceText(const QString& text);
    // A quick-amount chip: the amount as a whole number.
    void chooseQuickAmount(int amount);
    // "Exact": the payable amount with two decimals.
    void chooseExactAmount();

    // The request of the current form, or the message that stops the confirm.
    std::optional<PaymentRequest> buildRequest(ScreenMessage* refusal) const;

    // Validates, records the payment through the order service and gives the outcome; busy
    // from the call until its answer, whatever the answer (a thrown failure included). A refusal
    // that carries the order as it is now (its total changed meanwhile) shows its figures.
    QCoro::Task<PaymentOutcome> confirm();

    // After a recorded payment: the order history refreshes and the tables reload.
    static void refreshAfterPayment(ProviderContainer& container);

    static QString successMessage(double change, double payable);

Q_SIGNALS:
    void changed();

private:
    void _update(PaymentForm form);

    QPointer<ProviderContainer> _container;
    OrderData _order;
    PaymentForm _form;
    bool _isProcessing = false;
};
