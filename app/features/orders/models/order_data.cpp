/*
 * Reads and writes OrderData. Both read entry points share readOrder. fromJson passes no
 * unreadable list, so the JsonFieldReader rethrows the first field it cannot read.
 * fromJsonFieldByField passes one, so each bad field is named and keeps its default while the rest
 * still read. Lines are read as a strict list in the first mode and entry by entry through
 * OrderItemData::fromJsonInPart in the second. toJson writes the fields back under the same keys,
 * and copyWith builds a changed copy from an OrderDataChanges.
 */
#include "features/orders/models/order_data.h"

#include <QJsonArray>

#include "core/utils/app_parser.h"
#include "core/utils/iso_date_time.h"
#include "core/utils/json_parse_error.h"
#include "core/utils/json_values.h"
#include "features/orders/models/json_field_reader.h"

namespace {
std::optional<double> optionalLenientReal(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    return AppParser::toDouble(value);
}

template <typename T> void replaceIfGiven(T& field, const std::optional<T>& value) {
    if (value) {
        field = *value;
    }
}
// Optional fields such as localUuid match only this overload, because their change carries the
// same inner type; the optional is assigned as a whole.
template <typename T> void replaceIfGiven(std::optional<T>& field, const std::optional<T>& value) {
    if (value) {
        field = value;
    }
}
} // namespace

namespace {

// A missing or non-text value throws inside requireText; text that parseIsoDateTime rejects throws
// here with the text quoted.
QDateTime requireTime(const QJsonValue& value, const QString& key) {
    const QString text = json_read::requireText(value, key);
    const auto parsed = parseIsoDateTime(text);
    if (!parsed) {
        throw JsonParseError(
            QStringLiteral("Field \"created_at\" is not an ISO-8601 time: %1").arg(text));
    }
    return *parsed;
}

// Every stored line, each with what could be read of it.
void readLinesInPart(OrderData& order, const JsonFieldReader& reader) {
    const QJsonValue list = reader.value("items");
    // An absent list adds no lines and names nothing.
    if (json_values::isAbsent(list)) {
        return;
    }
    // A value that is not an array reads as an empty array, so no lines are added but the lines
    // count as read in part.
    order.linesReadInPart = !list.isArray();
    const QJsonArray entries = list.toArray();
    order.items.reserve(entries.size());
    for (const QJsonValue& entry : entries) {
        // Every entry is kept, even one that is no object, which comes back as a default line
        // naming "line"; the flag stays set once any line names a field.
        order.items.append(OrderItemData::fromJsonInPart(entry));
        order.linesReadInPart =
            order.linesReadInPart || !order.items.constLast().unreadable.isEmpty();
    }
    // "items" is named once for the whole list, however many lines fell short.
    if (order.linesReadInPart) {
        reader.markUnreadable("items");
    }
}

// Each read through the reader either throws (strict) or names the key and keeps the default (in
// part); the order of reads decides which field a strict failure reports first.
OrderData readOrder(const QJsonObject& json, QStringList* unreadable) {
    using namespace json_read;
    const JsonFieldReader reader(json, unreadable);
    const auto field = [&reader](const char* key) { return reader.value(key); };
    OrderData order;
    reader.read(order.id, "id", requireInteger);
    reader.read(order.localUuid, "local_uuid", optionalText);
    // isOffline, tableNumber and the two offline amounts bypass the reader, so they are never
    // named as unreadable.
    order.isOffline = isTrue(field("is_offline"));
    reader.read(order.offlinePaymentMethod, "offline_payment_method", optionalText);
    order.offlineAmountTendered = optionalLenientReal(field("offline_amount_tendered"));
    reader.read(order.offlineTransactionId, "offline_transaction_id", optionalText);
    reader.read(order.offlinePaymentDiscountType, "offline_payment_discount_type", optionalText);
    order.offlinePaymentDiscountValue =
        optionalLenientReal(field("offline_payment_discount_value"));
    order.tableNumber = looseText(field("table_number"));
    reader.read(order.status, "status", requireText);
    reader.read(order.paymentStatus, "payment_status", optionalText);
    // A figure named as unreadable has its column stand in for it.
    reader.readFigure(order.totalPrice, "total_price");
    reader.readFigure(order.paidAmount, "paid_amount");
    reader.readFigure(order.subtotal, "subtotal");
    reader.readFigure(order.taxAmount, "tax_amount");
    reader.readFigure(order.discountTotal, "discount_total");
    reader.read(order.orderType, "order_type", optionalText);
    // Required in both modes; in part a bad time leaves createdAt a default, invalid QDateTime.
    reader.read(order.createdAt, "created_at", requireTime);
    if (reader.inPart()) {
        // In part, lines go through readLinesInPart so that every stored line survives; readList
        // would keep only those that read whole.
        readLinesInPart(order, reader);
    } else {
        reader.readList(order.items, "items");
    }
    // Bill splits use readList in both modes: strict throws on the first bad split, in part the
    // splits that read are kept.
    reader.readList(order.billSplits, "bill_splits");
    reader.read(order.guestName, "guest_name", optionalText);
    reader.read(order.guestPhone, "guest_phone", optionalText);
    return order;
}

} // namespace

OrderData OrderData::fromJson(const QJsonObject& json) {
    return readOrder(json, nullptr);
}

OrderData OrderData::fromJsonFieldByField(const QJsonObject& json, QStringList& unreadable) {
    return readOrder(json, &unreadable);
}

// readInPart and linesReadInPart are not written, so an order passed through toJson and then
// fromJson comes back with both false.
QJsonObject OrderData::toJson() const {
    QJsonArray itemList;
    for (const OrderItemData& item : items) {
        itemList.append(item.toJson());
    }
    QJsonArray splitList;
    for (const BillSplitData& split : billSplits) {
        splitList.append(split.toJson());
    }
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("local_uuid"), json_values::orNull(localUuid)},
        {QStringLiteral("is_offline"), isOffline},
        {QStringLiteral("offline_payment_method"), json_values::orNull(offlinePaymentMethod)},
        {QStringLiteral("offline_amount_tendered"), json_values::orNull(offlineAmountTendered)},
        {QStringLiteral("offline_transaction_id"), json_values::orNull(offlineTransactionId)},
        {QStringLiteral("offline_payment_discount_type"),
         json_values::orNull(offlinePaymentDiscountType)},
        {QStringLiteral("offline_payment_discount_value"),
         json_values::orNull(offlinePaymentDiscountValue)},
        {QStringLiteral("table_number"), json_values::orNull(tableNumber)},
        {QStringLiteral("status"), status},
        {QStringLiteral("payment_status"), json_values::orNull(paymentStatus)},
        {QStringLiteral("total_price"), totalPrice},
        {QStringLiteral("paid_amount"), paidAmount},
        {QStringLiteral("subtotal"), subtotal},
        {QStringLiteral("tax_amount"), taxAmount},
        {QStringLiteral("discount_total"), discountTotal},
        {QStringLiteral("order_type"), json_values::orNull(orderType)},
        {QStringLiteral("created_at"), toIsoUtcString(createdAt)},
        {QStringLiteral("items"), itemList},
        {QStringLiteral("bill_splits"), splitList},
        {QStringLiteral("guest_name"), json_values::orNull(guestName)},
        {QStringLiteral("guest_phone"), json_values::orNull(guestPhone)}};
}

// Starts from a full copy, so readInPart, linesReadInPart, orderType and createdAt always carry
// over unchanged.
OrderData OrderData::copyWith(const OrderDataChanges& c) const {
    OrderData o = *this;
    replaceIfGiven(o.id, c.id);
    replaceIfGiven(o.localUuid, c.localUuid);
    replaceIfGiven(o.isOffline, c.isOffline);
    replaceIfGiven(o.offlinePaymentMethod, c.offlinePaymentMethod);
    replaceIfGiven(o.offlineAmountTendered, c.offlineAmountTendered);
    replaceIfGiven(o.offlineTransactionId, c.offlineTransactionId);
    replaceIfGiven(o.offlinePaymentDiscountType, c.offlinePaymentDiscountType);
    replaceIfGiven(o.offlinePaymentDiscountValue, c.offlinePaymentDiscountValue);
    replaceIfGiven(o.tableNumber, c.tableNumber);
    replaceIfGiven(o.status, c.status);
    replaceIfGiven(o.paymentStatus, c.paymentStatus);
    replaceIfGiven(o.totalPrice, c.totalPrice);
    replaceIfGiven(o.paidAmount, c.paidAmount);
    replaceIfGiven(o.subtotal, c.subtotal);
    replaceIfGiven(o.taxAmount, c.taxAmount);
    replaceIfGiven(o.discountTotal, c.discountTotal);
    replaceIfGiven(o.items, c.items);
    replaceIfGiven(o.billSplits, c.billSplits);
    replaceIfGiven(o.guestName, c.guestName);
    replaceIfGiven(o.guestPhone, c.guestPhone);
    return o;
}

QString OrderData::displayId() const {
    // Built from id alone; the default id 0 gives "0", or "OFF-0" when offline.
    const QString number = QString::number(id);
    return isOffline ? QStringLiteral("OFF-") + number : number;
}
