/*
 * Reads typed text into a NumberReading checked against NumberBounds, and builds the NumberField
 * records that pair a range with the two sentences that forms and stores use to refuse a value.
 * Whole-number fields go through a digits-only pattern, and other fields through Qt's C-locale
 * double reading. Both paths end in NumberBounds::contains, so a value a form accepts also passes
 * the store's refusal(double). The number_fields factories build their sentences from boundsText,
 * which writes the range with Indian digit grouping.
 */
#include "core/utils/bounded_number.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpression>

bool NumberBounds::contains(double value) const {
    // isfinite rejects NaN and infinities before any comparison. For a whole field, 2.5 fails
    // because trunc gives 2, while -3.0 passes.
    return std::isfinite(value) && value >= minimum && value <= maximum &&
           (!whole || value == std::trunc(value));
}

namespace {

NumberReading readWhole(const QString& trimmed, NumberBounds bounds) {
    // Group 1 is the sign and group 2 the digits after leading zeros: "+007" gives "+" and "7".
    // Because \d+ must keep at least one digit, "000" gives "0". There is no point or exponent, so
    // "20.5" and "1e3" give the default not-a-number reading.
    static const QRegularExpression wholeNumber(QStringLiteral("^([+-]?)0*(\\d+)$"));
    const QRegularExpressionMatch match = wholeNumber.match(trimmed);
    if (!match.hasMatch()) {
        return {};
    }
    // Beyond 15 digits a double no longer holds every whole number; such a text is out of range.
    const QString digits = match.captured(2);
    // Leading zeros are already stripped, so "0000000000000001" counts as one digit and is read
    // normally.
    if (digits.size() > 15) {
        return {NumberReading::Status::outOfRange, 0};
    }
    const double magnitude = digits.toDouble();
    const double value = match.captured(1) == u"-" ? -magnitude : magnitude;
    if (!bounds.contains(value)) {
        return {NumberReading::Status::outOfRange, 0};
    }
    // Adding 0.0 turns the -0.0 that "-0" produces into 0.0.
    return {NumberReading::Status::number, value + 0.0};
}

// Indian grouping: the last three digits, then pairs ("1,00,00,000").
QString groupedIndian(qint64 value) {
    QString digits = QString::number(std::abs(value));
    // Inserting from the right keeps the earlier positions valid. 10000000 gets commas at 5, 3 and
    // 1, giving "1,00,00,000"; 1440 gets one at 1, giving "1,440"; three digits or fewer get none.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 2) {
        digits.insert(at, u',');
    }
    // The sign is put back after grouping, so it never counts as a digit.
    return value < 0 ? u'-' + digits : digits;
}

} // namespace

NumberReading readNumber(const QString& text, NumberBounds bounds) {
    // Both paths see the trimmed text, so " 12 " reads as 12.
    const QString trimmed = text.trimmed();
    if (bounds.whole) {
        return readWhole(trimmed, bounds);
    }
    bool ok = false;
    // The C locale's reading: a point for decimals, no group separators.
    const double value = trimmed.toDouble(&ok);
    if (!ok) {
        // Qt refuses "1e999" as it refuses any text, but answers it with an infinity.
        return std::isinf(value) ? NumberReading{NumberReading::Status::outOfRange, 0}
                                 : NumberReading{};
    }
    if (!std::isfinite(value)) {
        return {}; // "nan", "inf"
    }
    if (!bounds.contains(value)) {
        return {NumberReading::Status::outOfRange, 0};
    }
    // As in readWhole, adding 0.0 turns a -0.0 read from "-0.0" into 0.0.
    return {NumberReading::Status::number, value + 0.0};
}

QString boundsText(NumberBounds bounds) {
    // Casting to qint64 drops any fraction: amount's 10,000,000.00 gives "from 0 to 1,00,00,000".
    return QStringLiteral("from %1 to %2")
        .arg(groupedIndian(qint64(bounds.minimum)), groupedIndian(qint64(bounds.maximum)));
}

QString outOfRangeText() {
    return QStringLiteral("Out of range");
}

QString boundedFigureText(double value, NumberBounds bounds, QString (*format)(double)) {
    // format is called only for a value that contains accepts, so it never sees NaN, an infinity
    // or a value past the bounds.
    return bounds.contains(value) ? format(value) : outOfRangeText();
}

// A reading is judged by its status alone; its value is not checked against the bounds again.
std::optional<QString> NumberField::refusal(const NumberReading& reading) const {
    switch (reading.status) {
    case NumberReading::Status::number:
        return std::nullopt;
    case NumberReading::Status::outOfRange:
        return outOfRange;
    case NumberReading::Status::notANumber:
        break;
    }
    // Reached for notANumber and for any status value outside the three named ones.
    return notANumber;
}

// NaN gets the notANumber sentence. Infinities, values past the bounds and fractions in a whole
// field all get outOfRange, because contains rejects them.
std::optional<QString> NumberField::refusal(double value) const {
    if (std::isnan(value)) {
        return notANumber;
    }
    return bounds.contains(value) ? std::nullopt : std::optional<QString>(outOfRange);
}

void requireInField(const NumberField& field, double value) {
    // The optional both tests and carries the sentence; a value inside the range returns without
    // throwing.
    if (const std::optional<QString> refusal = field.refusal(value)) {
        throw NumberFieldError(*refusal);
    }
}

namespace number_fields {

// The outOfRange sentence ends with the range, for example "Stock Qty must be from 0 to
// 10,00,000.".
NumberField labelled(const QString& label, NumberBounds bounds) {
    return {bounds, label + QStringLiteral(" must be ") + boundsText(bounds) + u'.',
            label + QStringLiteral(" must be a number.")};
}

NumberField stockQuantity() {
    return labelled(QStringLiteral("Stock Qty"), number_bounds::quantity);
}

NumberField lowStockThreshold() {
    return labelled(QStringLiteral("Low Threshold"), number_bounds::quantity);
}

NumberField costPerUnit() {
    return labelled(QStringLiteral("Cost per Unit"), number_bounds::amount);
}

NumberField restockQuantity() {
    return labelled(QStringLiteral("Quantity to Add"), number_bounds::quantity);
}

NumberField restockRoom(double stock) {
    const NumberField field = restockQuantity();
    // The room is what the stock can still take: a stock of 10 leaves 999990. A stock above
    // kMaxQuantity leaves 0 rather than a negative maximum, so only 0 passes.
    const NumberBounds room{0, std::max(number_bounds::kMaxQuantity - stock, 0.0)};
    return {room,
            QStringLiteral("Quantity to Add must be at most %1, as the stock cannot go past %2.")
                .arg(groupedIndian(qint64(room.maximum)),
                     groupedIndian(qint64(number_bounds::kMaxQuantity))),
            field.notANumber};
}

NumberField restockUnitCost() {
    return labelled(QStringLiteral("Unit Cost"), number_bounds::amount);
}

NumberField zoneAdjustment(bool percentage) {
    return labelled(QStringLiteral("Adjustment"), percentage ? number_bounds::priceChangePercentage
                                                             : number_bounds::signedAmount);
}

NumberField tableCapacity() {
    const QString sentence =
        QStringLiteral("Enter a capacity %1 seats.").arg(boundsText(number_bounds::capacity));
    // The same sentence serves both refusals, so unreadable text and an out-of-range capacity get
    // one message.
    return {number_bounds::capacity, sentence, sentence};
}

NumberField taxRate(bool percentage) {
    const QString notANumber = QStringLiteral("Enter the rate as a number, such as 5 or 2.5.");
    if (percentage) {
        // This sentence is written out rather than built by boundsText, so it must be kept in step
        // with number_bounds::percentage by hand.
        return {number_bounds::percentage,
                QStringLiteral("A percentage rate must be between 0 and 100."), notANumber};
    }
    return {number_bounds::amount,
            QStringLiteral("A fixed rate must be an amount %1 rupees.")
                .arg(boundsText(number_bounds::amount)),
            notANumber};
}

NumberField menuItemPrice() {
    const QString sentence =
        QStringLiteral("Enter a valid price: a number %1.").arg(boundsText(number_bounds::amount));
    return {number_bounds::amount, sentence, sentence};
}

NumberField optionPrice(int number) {
    const QString sentence = QStringLiteral("Enter a valid price for option %1: a number %2.")
                                 .arg(QString::number(number), boundsText(number_bounds::amount));
    return {number_bounds::amount, sentence, sentence};
}

NumberField prepTime() {
    const QString sentence = QStringLiteral("Enter a prep time in whole minutes, %1.")
                                 .arg(boundsText(number_bounds::prepMinutes));
    return {number_bounds::prepMinutes, sentence, sentence};
}

NumberField amountTendered() {
    return {number_bounds::amount,
            QStringLiteral("Enter an amount tendered %1 rupees.")
                .arg(boundsText(number_bounds::amount)),
            QString()};
}

} // namespace number_fields
