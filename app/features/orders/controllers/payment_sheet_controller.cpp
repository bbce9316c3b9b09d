/*
 * Computes a payment sheet's figures from the order and the form's texts, checks them, and records
 * the payment through the order service. Each setter copies the form, changes one field, and emits
 * changed only when the result differs. confirm builds the request and marks the sheet as
 * processing while the service call runs. It then turns the answer into a recorded, invalid or
 * failed outcome, and replaces the held order when the answer carries the stored one.
 */
#include "features/orders/controllers/payment_sheet_controller.h"

#include <QDebug>
#include <QJsonObject>

#include "core/local_db/local_failure_text.h"
#include "core/utils/bounded_number.h"
#include "core/utils/detached_task.h"
#include "core/utils/money.h"
#include "features/orders/models/payment_settlement.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/order_provider.h"
#include "features/pos/providers/order_service.h"
#include "platform/providers/provider_container.h"
#include "platform/threads/background_task.h"

namespace {

const QString kCash = QStringLiteral("Cash");
const QString kPercentage = QStringLiteral("percentage");

// An empty discount text means no discount rather than an error. Otherwise the value must parse as
// positive; a percentage may be at most 100, and a fixed amount at most the outstanding amount
// plus 0.009.
std::optional<QString> discountErrorOf(const PaymentForm& form, double outstanding) {
    const QString text = form.discountText.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<double> value = parseAmount(text);
    if (!value || *value <= 0) {
        return QStringLiteral("Enter a valid discount value.");
    }
    if (form.discountType == kPercentage && *value > 100) {
        return PaymentSettlement::percentageTooHighMessage;
    }
    // With 250.00 outstanding, 250.005 passes (limit 250.009) but 250.01 is refused.
    if (form.discountType != kPercentage && *value > outstanding + 0.009) {
        return QStringLiteral("Fixed discount cannot exceed the remaining amount.");
    }
    return std::nullopt;
}

} // namespace

PaymentFigures PaymentFigures::of(const OrderData& order, const PaymentForm& form) {
    PaymentFigures figures;
    figures.outstanding = order.totalPrice - order.paidAmount;
    figures.discountError = discountErrorOf(form, figures.outstanding);
    std::optional<double> discountValue;
    // An invalid discount reaches the settlement as no discount, so the figures stay those of an
    // undiscounted payment while discountError carries the message.
    if (!figures.discountError) {
        discountValue = parseAmount(form.discountText);
    }
    const PaymentSettlement settlement =
        PaymentSettlement::ofOrder(order, form.discountType, discountValue);
    figures.discount = settlement.discount;
    figures.payable = settlement.payable;
    const NumberReading tendered = number_fields::amountTendered().read(form.tenderedText);
    figures.tendered = tendered.isNumber() ? std::optional<double>(tendered.value) : std::nullopt;
    figures.tenderedOutOfRange = tendered.isOutOfRange();
    // Only cash asks for a tender, and only while something remains payable after the discount.
    figures.showsTender = form.method == kCash && figures.payable > 0;
    // A payable of 380 with 500 tendered gives a change of 120; a tender at or below payable
    // leaves change unset.
    if (figures.showsTender && figures.tendered && *figures.tendered > figures.payable) {
        figures.change = roundMoney(*figures.tendered - figures.payable);
    }
    return figures;
}

PaymentSheetController::PaymentSheetController(ProviderContainer& container, OrderData order,
                                               QObject* parent)
    : QObject(parent), _container(&container), _order(std::move(order)) {}

void PaymentSheetController::_update(PaymentForm form) {
    if (form == _form) {
        return;
    }
    _form = std::move(form);
    Q_EMIT changed();
}

void PaymentSheetController::setMethod(const QString& method) {
    PaymentForm form = _form;
    form.method = method;
    _update(form);
}

void PaymentSheetController::setDiscountType(const QString& type) {
    PaymentForm form = _form;
    form.discountType = type;
    _update(form);
}

void PaymentSheetController::setDiscountText(const QString& text) {
    PaymentForm form = _form;
    form.discountText = text;
    _update(form);
}

void PaymentSheetController::setTenderedText(const QString& text) {
    PaymentForm form = _form;
    form.tenderedText = text;
    _update(form);
}

void PaymentSheetController::setReferenceText(const QString& text) {
    PaymentForm form = _form;
    form.referenceText = text;
    _update(form);
}

void PaymentSheetController::chooseQuickAmount(int amount) {
    setTenderedText(QString::number(amount));
}

void PaymentSheetController::chooseExactAmount() {
    // Two decimals always: a payable of 380.5 is entered as "380.50".
    setTenderedText(QString::number(figures().payable, 'f', 2));
}

std::optional<PaymentRequest> PaymentSheetController::buildRequest(ScreenMessage* refusal) const {
    const PaymentFigures now = figures();
    // The checks run in order (discount, tender out of range, tender short), and the first that
    // fails fills the refusal. The two tender checks apply only when the tender is shown.
    if (now.discountError) {
        *refusal = ScreenMessage{*now.discountError, MessageTone::plain};
        return std::nullopt;
    }
    if (now.showsTender && now.tenderedOutOfRange) {
        *refusal = ScreenMessage{number_fields::amountTendered().outOfRange, MessageTone::plain};
        return std::nullopt;
    }
    // An empty tender passes, since tendered is unset, and the request then carries no tendered
    // amount.
    if (now.showsTender && now.tendered && *now.tendered < now.payable) {
        *refusal = ScreenMessage{QStringLiteral("Tendered amount is less than remaining amount"),
                                 MessageTone::plain};
        return std::nullopt;
    }
    PaymentRequest request;
    request.orderId = _order.id;
    request.confirmedTotal = _order.totalPrice;
    request.method = _form.method;
    // Cash handed over counts only while the tender is asked for; a card or UPI payment (or a
    // payment with nothing left to pay) records no tendered amount and gives no change.
    if (now.showsTender) {
        request.amountTendered = now.tendered;
    }
    if (!_form.referenceText.isEmpty()) {
        request.transactionId = _form.referenceText;
    }
    // Only a positive parsed discount is sent, with its type. An empty text, already accepted
    // above, sends neither.
    const std::optional<double> discountValue = parseAmount(_form.discountText);
    if (discountValue && *discountValue > 0) {
        request.discountValue = discountValue;
        request.discountType = _form.discountType;
    }
    return request;
}

// Change comes first; without change, a positive payable means a payment, and zero payable means
// the discount covered what remained.
QString PaymentSheetController::successMessage(double change, double payable) {
    if (change > 0) {
        return QStringLiteral("Payment recorded! Change: ") + formatRupees(change);
    }
    if (payable > 0) {
        return QStringLiteral("Payment recorded! Order marked as completed.");
    }
    return QStringLiteral("Discount applied! Order marked as completed.");
}

QCoro::Task<PaymentOutcome> PaymentSheetController::confirm() {
    // A second call while one runs, or a missing or disposed container, gives the default outcome
    // and does nothing.
    if (_isProcessing || !_container || _container->isDisposed()) {
        co_return PaymentOutcome{};
    }
    ScreenMessage refusal;
    const std::optional<PaymentRequest> request = buildRequest(&refusal);
    if (!request) {
        co_return PaymentOutcome{PaymentOutcome::Kind::invalid, refusal};
    }
    // Payable is taken before the await, so the success message uses the figures as confirmed.
    const double payable = figures().payable;
    // The coroutine may resume after this object is deleted; the guard then makes it return the
    // default outcome without touching members.
    QPointer<PaymentSheetController> self(this);
    const std::shared_ptr<OrderService> service = _container->read(orderServiceProvider);
    _isProcessing = true;
    Q_EMIT changed();
    QJsonObject answer;
    std::optional<QString> thrown;
    try {
        auto paying = service->completePayment(
            request->orderId, request->method, request->amountTendered, request->transactionId,
            request->discountType, request->discountValue, request->confirmedTotal);
        answer = co_await std::move(paying);
    } catch (const std::exception& e) {
        thrown = loggedFailureText("Complete Payment", e);
    }
    if (!self) {
        co_return PaymentOutcome{};
    }
    _isProcessing = false;
    Q_EMIT changed();
    if (thrown) {
        co_return PaymentOutcome{
            PaymentOutcome::Kind::failed,
            {QStringLiteral("Could not save the payment: ") + *thrown, MessageTone::error}};
    }
    if (answer.value(QStringLiteral("success")).toBool()) {
        const double change = std::max(answer.value(QStringLiteral("change")).toDouble(), 0.0);
        co_return PaymentOutcome{PaymentOutcome::Kind::recorded,
                                 {successMessage(change, payable), MessageTone::success}};
    }
    // On a refusal that returns the stored order, that order replaces the held one, so later
    // figures follow it; the refusal message is still returned.
    const QJsonValue current = answer.value(QStringLiteral("order"));
    if (current.isObject()) {
        // The order as it is stored now, of any size: read on the background pool.
        auto reading =
            runInBackground([json = current.toObject()] { return OrderData::fromJson(json); });
        OrderData stored = co_await reading;
        // The object may be deleted during the background read as well, so it is checked again
        // before the order is stored.
        if (!self) {
            co_return PaymentOutcome{};
        }
        _order = std::move(stored);
        Q_EMIT changed();
    }
    const QString message = answer.value(QStringLiteral("message")).toString();
    co_return PaymentOutcome{
        PaymentOutcome::Kind::failed,
        {message.isEmpty() ? QStringLiteral("Payment failed") : message, MessageTone::error}};
}

// Starts a detached refetch of the order history and invalidates the table list, so its next read
// loads the floor again.
void PaymentSheetController::refreshAfterPayment(ProviderContainer& container) {
    if (container.isDisposed()) {
        return;
    }
    runDetached(container.read(orderHistoryProvider)->fetchOrders(), "Order History");
    container.invalidate(tablesProvider);
}
