#pragma once

#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "core/utils/screen_message.h"
#include "features/orders/models/order_data.h"

class ProviderContainer;

// The configuration of a bill split before the shares exist: how, between how many guests,
// and the custom amounts or the item quantities of each guest. Pure arithmetic.
class BillSplitForm {
public:
    static constexpr int minGuests = 2;
    static constexpr int maxGuests = 20;
    static constexpr double step = 0.5; // by-items quantities move in halves

    explicit BillSplitForm(OrderData order);

    const OrderData& order() const { return _order; }
    // The order's total minus what is already paid, not rounded.
    double remainingAmount() const { return _order.totalPrice - _order.paidAmount; }

    // "equal", "by_items" or "custom"; choosing one sets up its fields afresh.
    const std::optional<QString>& splitMode() const { return _splitMode; }
    void chooseMode(const QString& mode);

    int guestCount() const { return _guestCount; }
    bool canRemoveGuest() const { return _guestCount >= minGuests + 1; }
    bool canAddGuest() const { return _guestCount <= maxGuests - 1; }
    void addGuest();
    void removeGuest();

    // Equal: remaining / guests.
    double equalShare() const { return remainingAmount() / _guestCount; }

    // Custom: one text per guest, each first the equal share with two decimals. A text that is
    // no number counts 0; an amount beyond the amount bound is refused, and the sum and the
    // difference are then none.
    const QStringList& customTexts() const { return _customTexts; }
    void setCustomText(int guest, const QString& text);
    std::optional<double> customSum() const;
    std::optional<double> customDifference() const;
    bool customTotalMatches() const; // |difference| below 0.02
    // "Enter an amount for Guest 1 from 0 to 1,00,00,000 rupees." for the first refused amount.
    std::optional<QString> customRefusal() const;

    // By items: the quantity of an order line assigned to a guest (0-based).
    double assigned(int guest, qint64 lineId) const;
    double assignedTotal(qint64 lineId) const;
    bool isFullyAssigned(const OrderItemData& line) const; // within 0.01
    bool canDecrease(int guest, const OrderItemData& line) const;
    bool canIncrease(int guest, const OrderItemData& line) const;
    void decrease(int guest, const OrderItemData& line);
    void increase(int guest, const OrderItemData& line);

    // The guest list for createSplits, or the message that stops the confirm.
    std::optional<QList<QJsonObject>> buildGuests(QString* refusal) const;

    // "Remaining: 0.5" for a by-items line; "1.5" for a stepper's quantity.
    static QString quantityText(double quantity);

private:
    void _resetModeFields();
    void _initCustomControllers();
    void _initItemAssignments();
    void _setAssigned(int guest, qint64 lineId, double quantity);
    // The guest's amount: 0 for a text that is no number, none beyond the bound.
    std::optional<double> _customAmount(int guest) const;

    OrderData _order;
    std::optional<QString> _splitMode;
    int _guestCount = minGuests;
    QStringList _customTexts;
    // Per guest: line id and quantity, in the order the lines were first assigned.
    QList<QList<std::pair<qint64, double>>> _itemAssignments;
};

// The bill split sheet's steps, in order.
enum class SplitStep {
    chooseMode,
    configure,
    payGuests,
};

// The bill split sheet's logic: the three steps, the shares and the calls to the order
// service. Each guest row keeps its own busy flag through payShare. UI thread only.
class BillSplitController final : public QObject {
    Q_OBJECT
public:
    BillSplitController(ProviderContainer& container, OrderData order, QObject* parent = nullptr);

    SplitStep step() const { return _step; }
    BillSplitForm& form() { return _form; }
    const BillSplitForm& form() const { return _form; }
    const QList<BillSplitData>& splits() const { return _splits; }
    bool isProcessing() const { return _isProcessing; }
    bool canGoBack() const { return _step != SplitStep::chooseMode && _splits.isEmpty(); }
    bool allPaid() const;

    void chooseMode(const QString& mode); // on to configure
    void back();
    // Changes of the form made by the sheet; announce them.
    void formChanged() { Q_EMIT changed(); }

    // Confirm Split: the message to show when it stops or fails, none when the shares exist
    // (or the sheet is gone).
    QCoro::Task<std::optional<QString>> createSplits();

    // A share paid: replaces it by position. True when this made every share paid.
    bool takePaidShare(int index, const BillSplitData& split);

Q_SIGNALS:
    void changed();

private:
    QPointer<ProviderContainer> _container;
    BillSplitForm _form;
    SplitStep _step = SplitStep::chooseMode;
    bool _isProcessing = false;
    QList<BillSplitData> _splits;
};

// How paying one guest's share ended.
struct SharePaymentOutcome {
    std::optional<BillSplitData> split; // the paid share, on success
    std::optional<ScreenMessage> message;
};

// Pays one share: refuses cash below the share, then asks paySplit. The tendered amount is
// sent only for cash. Never throws.
QCoro::Task<SharePaymentOutcome> paySplitShare(ProviderContainer& container, qint64 orderId,
                                               BillSplitData split, QString method,
                                               QString tenderedText, QString referenceText);
