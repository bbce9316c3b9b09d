#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

// The range a number field accepts: finite values from `minimum` to `maximum`, both included,
// whole numbers only when `whole` is set. The ranges below lie well beyond what a restaurant
// ever enters, and well inside what money arithmetic and the screens can carry.
struct NumberBounds {
    double minimum = 0;
    double maximum = 0;
    bool whole = false;

    bool contains(double value) const;
};

namespace number_bounds {
inline constexpr double kMaxAmount = 10'000'000.00; // ₹1,00,00,000.00
inline constexpr double kMaxQuantity = 1'000'000;

inline constexpr NumberBounds amount{0, kMaxAmount};                 // a price, cost or payment
inline constexpr NumberBounds signedAmount{-kMaxAmount, kMaxAmount}; // a price change in rupees
inline constexpr NumberBounds quantity{0, kMaxQuantity};             // stock and its thresholds
inline constexpr NumberBounds percentage{0, 100};                    // a tax or discount rate
inline constexpr NumberBounds priceChangePercentage{-100, 1000};     // a price change in percent
inline constexpr NumberBounds capacity{0, 1000, true};               // seats at a table
inline constexpr NumberBounds prepMinutes{0, 24 * 60, true};         // up to a day
} // namespace number_bounds

// What a number field holds. A blank or unreadable text is not a number; a number outside the
// field's range (or not whole where it must be) is out of range. Whole numbers are read from
// their digits, so no size of number wraps around.
struct NumberReading {
    enum class Status { number, notANumber, outOfRange };
    Status status = Status::notANumber;
    double value = 0; // set for a number

    bool isNumber() const { return status == Status::number; }
    bool isOutOfRange() const { return status == Status::outOfRange; }
};

// The trimmed text read in the C locale ("2.5", "1e3"; no group separators, no currency sign):
// "nan", "inf" and "1e999" are not numbers. A whole field takes digits with an optional sign
// only ("20.5" is not a whole number; "99999999999" is one, out of range).
NumberReading readNumber(const QString& text, NumberBounds bounds);

// The range in words for a field's message: "from 0 to 1,00,00,000" (Indian digit grouping,
// as amounts are shown), or "from 0 to 1,440".
QString boundsText(NumberBounds bounds);

// "Out of range": what a screen shows for a stored figure outside its field's range.
QString outOfRangeText();
// A stored figure as a screen shows it: written by `format` when it lies in `bounds`, else
// "Out of range". A figure kept from an older file is never shown as hundreds of digits, nor as
// a wrong amount.
QString boundedFigureText(double value, NumberBounds bounds, QString (*format)(double));

// A number field of a form and of the store behind it: its range and the sentences that refuse
// a value. Forms read what is typed through it and stores check what they are given through it,
// so a value a form refuses is refused by the store, with the same sentence, whoever calls it.
struct NumberField {
    NumberBounds bounds;
    QString outOfRange; // for a number outside the range
    QString notANumber; // for a text, or a value, that is no number

    NumberReading read(const QString& text) const { return readNumber(text, bounds); }
    // The sentence refusing the reading; none for a number.
    std::optional<QString> refusal(const NumberReading& reading) const;
    // The sentence refusing a value: none when it lies in the range; NaN is no number.
    std::optional<QString> refusal(double value) const;
};

// A value a store refused; what() is the field's sentence for the operator.
class NumberFieldError final : public std::runtime_error {
public:
    explicit NumberFieldError(const QString& sentence)
        : std::runtime_error(sentence.toStdString()) {}
};

// Throws NumberFieldError with the field's sentence unless `value` lies in its range.
void requireInField(const NumberField& field, double value);

// The number fields of the catalogue's forms and stores.
namespace number_fields {
// "<label> must be from 0 to 10,00,000." and "<label> must be a number."
NumberField labelled(const QString& label, NumberBounds bounds);
NumberField stockQuantity();
NumberField lowStockThreshold();
NumberField costPerUnit();
NumberField restockQuantity();
NumberField restockUnitCost();
// What a restock may add to `stock` and keep it within the stock's range, named as the Restock
// dialog names its field: "Quantity to Add must be at most 9,99,990, as the stock cannot go past
// 10,00,000." onto a stock of 10.
NumberField restockRoom(double stock);
// A pricing zone's adjustment: in percent, else in rupees.
NumberField zoneAdjustment(bool percentage);
NumberField tableCapacity();
// A tax's rate: in percent, else in rupees.
NumberField taxRate(bool percentage);
NumberField menuItemPrice();
// The price of an item's option `number` (from 1).
NumberField optionPrice(int number);
NumberField prepTime();
// Cash handed over on a payment sheet: "Enter an amount tendered from 0 to 1,00,00,000 rupees."
// Text that is no number is no tender.
NumberField amountTendered();
} // namespace number_fields
