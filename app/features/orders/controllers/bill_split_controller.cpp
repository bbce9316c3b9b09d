/*
 * Holds the state of splitting an order's bill among guests and drives creating and paying the
 * shares. BillSplitForm keeps the chosen mode (equal, by items or custom), the guest count, each
 * guest's custom amount text and item assignments, and turns them into the JSON guest list for the
 * order service or into a refusal message. BillSplitController wraps a form with the flow's step,
 * the splits the service returned and a processing flag, emitting changed() after each change of
 * state. paySplitShare is a free coroutine that checks a cash tender and pays one share, returning
 * the updated split and a message for the screen.
 */
#include "features/orders/controllers/bill_split_controller.h"

#include <algorithm>
#include <cmath>

#include <QDebug>
#include <QJsonArray>

#include "core/local_db/local_failure_text.h"
#include "core/utils/bounded_number.h"
#include "core/utils/money.h"
#include "features/pos/providers/order_service.h"
#include "platform/providers/provider_container.h"

namespace {

// Mode names sent to the service as the split type and compared against the form's mode.
const QString kEqual = QStringLiteral("equal");
const QString kByItems = QStringLiteral("by_items");
const QString kCustom = QStringLiteral("custom");

// "1.0", "1.5": at least one decimal.
QString realText(double value) {
    // 2.0 gives "2.0" and 1.25 gives "1.25", the shortest text that reads back the same value.
    if (value == std::floor(value)) {
        return QString::number(value, 'f', 1);
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

BillSplitForm::BillSplitForm(OrderData order) : _order(std::move(order)) {}

void BillSplitForm::chooseMode(const QString& mode) {
    // Any string is stored; modes other than custom and by_items leave the custom texts and
    // assignments as they were, and buildGuests reads neither for them.
    _splitMode = mode;
    _resetModeFields();
}

void BillSplitForm::_resetModeFields() {
    // Both lists hold one entry per guest, so they are rebuilt (discarding typed amounts and
    // assignments) on every mode choice and guest count change.
    if (_splitMode == kCustom) {
        _initCustomControllers();
    } else if (_splitMode == kByItems) {
        _initItemAssignments();
    }
}

void BillSplitForm::addGuest() {
    if (!canAddGuest()) {
        return;
    }
    ++_guestCount;
    _resetModeFields();
}

void BillSplitForm::removeGuest() {
    if (!canRemoveGuest()) {
        return;
    }
    --_guestCount;
    _resetModeFields();
}

void BillSplitForm::_initCustomControllers() {
    _customTexts.clear();
    // Each guest starts with equalShare() written to two decimals.
    const QString share = QString::number(equalShare(), 'f', 2);
    for (int i = 0; i < _guestCount; ++i) {
        _customTexts << share;
    }
}

void BillSplitForm::_initItemAssignments() {
    _itemAssignments.clear();
    for (int i = 0; i < _guestCount; ++i) {
        _itemAssignments << QList<std::pair<qint64, double>>();
    }
}

void BillSplitForm::setCustomText(int guest, const QString& text) {
    // A guest index outside the list is ignored.
    if (guest >= 0 && guest < _customTexts.size()) {
        _customTexts[guest] = text;
    }
}

std::optional<double> BillSplitForm::_customAmount(int guest) const {
    // Text readNumber does not take as a number counts as 0; only an out-of-range reading gives
    // nullopt.
    const NumberReading reading = readNumber(
        guest < _customTexts.size() ? _customTexts.at(guest) : QString(), number_bounds::amount);
    if (reading.isOutOfRange()) {
        return std::nullopt;
    }
    return reading.isNumber() ? reading.value : 0;
}

// One out-of-range amount makes the whole sum nullopt.
std::optional<double> BillSplitForm::customSum() const {
    double sum = 0;
    for (int guest = 0; guest < _customTexts.size(); ++guest) {
        const std::optional<double> amount = _customAmount(guest);
        if (!amount) {
            return std::nullopt;
        }
        sum += *amount;
    }
    return sum;
}

std::optional<double> BillSplitForm::customDifference() const {
    const std::optional<double> sum = customSum();
    // Positive means the amounts fall short of the remaining amount, negative that they exceed it.
    return sum ? std::optional<double>(remainingAmount() - *sum) : std::nullopt;
}

bool BillSplitForm::customTotalMatches() const {
    const std::optional<double> difference = customDifference();
    // The 0.02 tolerance absorbs rounding: three shares of 333.33 against 1000 differ by 0.01 and
    // match.
    return difference && std::abs(*difference) < 0.02;
}

std::optional<QString> BillSplitForm::customRefusal() const {
    // Names the first guest, counted from 1, whose amount is out of range.
    for (int guest = 0; guest < _customTexts.size(); ++guest) {
        if (!_customAmount(guest)) {
            return QStringLiteral("Enter an amount for Guest %1 %2 rupees.")
                .arg(QString::number(guest + 1), boundsText(number_bounds::amount));
        }
    }
    return std::nullopt;
}

double BillSplitForm::assigned(int guest, qint64 lineId) const {
    if (guest < 0 || guest >= _itemAssignments.size()) {
        return 0;
    }
    // Linear search; the first entry for the line wins.
    for (const auto& [id, quantity] : _itemAssignments.at(guest)) {
        if (id == lineId) {
            return quantity;
        }
    }
    return 0;
}

double BillSplitForm::assignedTotal(qint64 lineId) const {
    double total = 0;
    for (int guest = 0; guest < _itemAssignments.size(); ++guest) {
        total += assigned(guest, lineId);
    }
    return total;
}

bool BillSplitForm::isFullyAssigned(const OrderItemData& line) const {
    return std::abs(assignedTotal(line.id) - line.quantity) < 0.01;
}

// Whole-bill rule across guests: their assignments for a line must not exceed its quantity.
bool BillSplitForm::canDecrease(int guest, const OrderItemData& line) const {
    return assigned(guest, line.id) > 0;
}

bool BillSplitForm::canIncrease(int guest, const OrderItemData& line) const {
    const double current = assigned(guest, line.id);
    // The limit is the line's quantity minus what other guests hold: quantity 3, this guest 1,
    // others 1.5 gives limit 1.5, so 1 can still grow.
    const double limit = line.quantity - (assignedTotal(line.id) - current);
    return current < limit;
}

void BillSplitForm::_setAssigned(int guest, qint64 lineId, double quantity) {
    if (guest < 0 || guest >= _itemAssignments.size()) {
        return;
    }
    auto& entries = _itemAssignments[guest];
    for (auto& entry : entries) {
        if (entry.first == lineId) {
            entry.second = quantity;
            return;
        }
    }
    entries.append({lineId, quantity});
}

void BillSplitForm::decrease(int guest, const OrderItemData& line) {
    if (!canDecrease(guest, line)) {
        return;
    }
    const double current = assigned(guest, line.id);
    const double limit = line.quantity - (assignedTotal(line.id) - current);
    // max(limit, 0.0) keeps the upper bound at or above the lower one, as std::clamp requires,
    // when other guests already hold more than the line.
    _setAssigned(guest, line.id, std::clamp(current - step, 0.0, std::max(limit, 0.0)));
}

void BillSplitForm::increase(int guest, const OrderItemData& line) {
    if (!canIncrease(guest, line)) {
        return;
    }
    const double current = assigned(guest, line.id);
    const double limit = line.quantity - (assignedTotal(line.id) - current);
    // With a step of 1, the example above clamps 1 + 1 down to 1.5, so a guest can take the
    // fractional rest.
    _setAssigned(guest, line.id, std::clamp(current + step, 0.0, std::max(limit, 0.0)));
}

QString BillSplitForm::quantityText(double quantity) {
    // 2.0 gives "2"; 0.5 gives "0.5".
    if (quantity == std::floor(quantity)) {
        return QString::number(qint64(quantity));
    }
    return QString::number(quantity, 'f', 1);
}

std::optional<QList<QJsonObject>> BillSplitForm::buildGuests(QString* refusal) const {
    // With no mode chosen the string is empty, and guests get only their labels.
    const QString mode = _splitMode.value_or(QString());
    if (mode == kCustom) {
        if (const std::optional<QString> refused = customRefusal()) {
            *refusal = *refused;
            return std::nullopt;
        }
    }
    QList<QJsonObject> guests;
    double customTotal = 0;
    for (int guest = 0; guest < _guestCount; ++guest) {
        // Labels run "Guest 1" to "Guest N" in guest order.
        QJsonObject entry{{QStringLiteral("label"), QStringLiteral("Guest %1").arg(guest + 1)}};
        if (mode == kByItems) {
            QJsonArray items;
            if (guest < _itemAssignments.size()) {
                for (const auto& [lineId, quantity] : _itemAssignments.at(guest)) {
                    // Zero quantities left after decreasing are dropped from the payload.
                    if (quantity > 0) {
                        items.append(QJsonObject{{QStringLiteral("order_item_id"), lineId},
                                                 {QStringLiteral("quantity"), quantity}});
                    }
                }
            }
            // Every guest must receive at least one item.
            if (items.isEmpty()) {
                *refusal =
                    QStringLiteral("Please assign at least one item to Guest %1").arg(guest + 1);
                return std::nullopt;
            }
            entry.insert(QStringLiteral("items"), items);
        } else if (mode == kCustom) {
            const double amount = _customAmount(guest).value_or(0);
            customTotal += amount;
            entry.insert(QStringLiteral("amount"), amount);
        }
        guests << entry;
    }
    if (mode == kByItems) {
        for (const OrderItemData& line : _order.items) {
            const double total = assignedTotal(line.id);
            // Each line's total must reach its quantity within 0.01; a line of 3 with 2 assigned
            // is refused with "(2.0/3)".
            if (std::abs(total - line.quantity) > 0.01) {
                *refusal = QStringLiteral("Please assign all quantities of \"%1\" (%2/%3)")
                               .arg(line.name, realText(total), QString::number(line.quantity));
                return std::nullopt;
            }
        }
    }
    // Same 0.02 tolerance as customTotalMatches, checked against the sum actually sent.
    if (mode == kCustom && std::abs(customTotal - remainingAmount()) > 0.02) {
        *refusal =
            QStringLiteral("Total of custom amounts must equal ") + formatRupees(remainingAmount());
        return std::nullopt;
    }
    return guests;
}

BillSplitController::BillSplitController(ProviderContainer& container, OrderData order,
                                         QObject* parent)
    : QObject(parent), _container(&container), _form(std::move(order)) {
    // An order that already has splits resumes at paying them instead of choosing a mode.
    const QList<BillSplitData>& existing = _form.order().billSplits;
    if (!existing.isEmpty()) {
        // Shares made before: straight to paying them.
        _splits = existing;
        _step = SplitStep::payGuests;
        // The mode is taken from the first existing split's type.
        _form.chooseMode(existing.first().splitType);
        // The guest count is raised to the number of splits, capped at maxGuests; each addGuest
        // resets the mode fields.
        while (_form.guestCount() <
               std::min<qsizetype>(existing.size(), BillSplitForm::maxGuests)) {
            _form.addGuest();
        }
    }
}

bool BillSplitController::allPaid() const {
    // No splits counts as not all paid.
    return !_splits.isEmpty() && std::all_of(_splits.begin(), _splits.end(),
                                             [](const BillSplitData& split) { return split.paid; });
}

void BillSplitController::chooseMode(const QString& mode) {
    _form.chooseMode(mode);
    _step = SplitStep::configure;
    Q_EMIT changed();
}

void BillSplitController::back() {
    if (!canGoBack()) {
        return;
    }
    // From paying, back returns to configuring; from configuring, to choosing a mode.
    _step = _step == SplitStep::payGuests ? SplitStep::configure : SplitStep::chooseMode;
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> BillSplitController::createSplits() {
    // Returns no message while a request is running or once the container is gone, so a second tap
    // does nothing.
    if (_isProcessing || !_container || _container->isDisposed()) {
        co_return std::nullopt;
    }
    QString refusal;
    const std::optional<QList<QJsonObject>> guests = _form.buildGuests(&refusal);
    if (!guests) {
        co_return refusal;
    }
    // The QPointer notices if the controller is destroyed while the request is awaited.
    QPointer<BillSplitController> self(this);
    // Service, order id and mode are captured before suspending so the request does not read
    // members afterwards.
    const std::shared_ptr<OrderService> service = _container->read(orderServiceProvider);
    const qint64 orderId = _form.order().id;
    const QString mode = _form.splitMode().value_or(QString());
    _isProcessing = true;
    Q_EMIT changed();
    QJsonObject answer;
    std::optional<QString> failure;
    QList<BillSplitData> created;
    try {
        auto creating = service->createSplits(orderId, mode, *guests);
        answer = co_await std::move(creating);
        if (answer.value(QStringLiteral("success")).toBool()) {
            for (const QJsonValue& entry : answer.value(QStringLiteral("splits")).toArray()) {
                created << BillSplitData::fromJson(entry.toObject());
            }
        } else {
            const QString message = answer.value(QStringLiteral("message")).toString();
            failure = message.isEmpty() ? QStringLiteral("Failed to create splits") : message;
        }
    } catch (const std::exception& e) {
        failure =
            QStringLiteral("Failed to create splits: ") + loggedFailureText("Create Splits", e);
    }
    // If destroyed meanwhile, members are not touched and no message is returned.
    if (!self) {
        co_return std::nullopt;
    }
    _isProcessing = false;
    if (!failure) {
        // Only success replaces the splits and moves to paying; a failure keeps the step and
        // returns its message.
        _splits = created;
        _step = SplitStep::payGuests;
    }
    Q_EMIT changed();
    co_return failure;
}

bool BillSplitController::takePaidShare(int index, const BillSplitData& split) {
    if (index < 0 || index >= _splits.size()) {
        return false;
    }
    const bool wasAllPaid = allPaid();
    _splits[index] = split;
    Q_EMIT changed();
    // True only on the transition to all paid, such as when the last unpaid share is taken.
    return !wasAllPaid && allPaid();
}

QCoro::Task<SharePaymentOutcome> paySplitShare(ProviderContainer& container, qint64 orderId,
                                               BillSplitData split, QString method,
                                               QString tenderedText, QString referenceText) {
    // Only the "Cash" method reads a tendered amount; other methods send none.
    const bool cash = method == u"Cash";
    const NumberField field = number_fields::amountTendered();
    const NumberReading reading = field.read(tenderedText);
    if (cash && reading.isOutOfRange()) {
        co_return SharePaymentOutcome{std::nullopt,
                                      ScreenMessage{field.outOfRange, MessageTone::error}};
    }
    // A cash tender that is empty or not a number is sent as no tender.
    const std::optional<double> tendered =
        cash && reading.isNumber() ? std::optional<double>(reading.value) : std::nullopt;
    // A cash tender below the share's amount is refused before calling the service.
    if (cash && tendered && *tendered < split.amount) {
        co_return SharePaymentOutcome{
            std::nullopt, ScreenMessage{QStringLiteral("Tendered amount is less than required"),
                                        MessageTone::error}};
    }
    if (container.isDisposed()) {
        // A disposed container gives an outcome with no split and no message.
        co_return SharePaymentOutcome{};
    }
    const std::shared_ptr<OrderService> service = container.read(orderServiceProvider);
    std::optional<QString> reference;
    // An empty reference is sent as none.
    if (!referenceText.isEmpty()) {
        reference = referenceText;
    }
    try {
        auto paying = service->paySplit(orderId, split.id, method, tendered, reference);
        const QJsonObject answer = co_await std::move(paying);
        if (answer.value(QStringLiteral("success")).toBool()) {
            SharePaymentOutcome outcome;
            outcome.split =
                BillSplitData::fromJson(answer.value(QStringLiteral("split")).toObject());
            const double change = answer.value(QStringLiteral("change")).toDouble();
            // A change message appears only when the service reports positive change.
            if (change > 0) {
                outcome.message = ScreenMessage{QStringLiteral("Change: ") + formatRupees(change),
                                                MessageTone::success};
            }
            co_return outcome;
        }
        const QString message = answer.value(QStringLiteral("message")).toString();
        co_return SharePaymentOutcome{
            std::nullopt,
            ScreenMessage{message.isEmpty() ? QStringLiteral("Payment failed") : message,
                          MessageTone::error}};
    } catch (const std::exception& e) {
        // A thrown exception becomes an error message with the logged failure text.
        co_return SharePaymentOutcome{std::nullopt,
                                      ScreenMessage{QStringLiteral("Could not save the payment: ") +
                                                        loggedFailureText("Pay Split", e),
                                                    MessageTone::error}};
    }
}
