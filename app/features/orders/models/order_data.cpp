#include "features/orders/models/order_data.h"

#include <QJsonArray>

#include "core/utils/app_parser.h"
#include "core/utils/iso_date_time.h"
#include "core/utils/json_parse_error.h"
#include "core/utils/json_values.h"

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
template <typename T> void replaceIfGiven(std::optional<T>& field, const std::optional<T>& value) {
    if (value) {
        field = value;
    }
}
} // namespace

OrderData OrderData::fromJson(const QJsonObject& json) {
    using namespace json_read;
    auto field = [&json](const char* key) { return json.value(QLatin1String(key)); };
    auto text = [&](const char* key) { return optionalText(field(key), QLatin1String(key)); };
    OrderData order;
    order.id = requireInteger(field("id"), QStringLiteral("id"));
    order.localUuid = text("local_uuid");
    order.isOffline = isTrue(field("is_offline"));
    order.offlinePaymentMethod = text("offline_payment_method");
    order.offlineAmountTendered = optionalLenientReal(field("offline_amount_tendered"));
    order.offlineTransactionId = text("offline_transaction_id");
    order.offlinePaymentDiscountType = text("offline_payment_discount_type");
    order.offlinePaymentDiscountValue =
        optionalLenientReal(field("offline_payment_discount_value"));
    order.tableNumber = looseText(field("table_number"));
    order.status = requireText(field("status"), QStringLiteral("status"));
    order.paymentStatus = text("payment_status");
    order.totalPrice = AppParser::toDouble(field("total_price"));
    order.paidAmount = AppParser::toDouble(field("paid_amount"));
    order.subtotal = AppParser::toDouble(field("subtotal"));
    order.taxAmount = AppParser::toDouble(field("tax_amount"));
    order.discountTotal = AppParser::toDouble(field("discount_total"));
    order.orderType = text("order_type");
    const QString createdAt = requireText(field("created_at"), QStringLiteral("created_at"));
    const auto parsed = parseIsoDateTime(createdAt);
    if (!parsed) {
        throw JsonParseError(
            QStringLiteral("Field \"created_at\" is not an ISO-8601 time: %1").arg(createdAt));
    }
    order.createdAt = *parsed;
    for (const QJsonObject& item : objectList(field("items"), QStringLiteral("items"))) {
        order.items.append(OrderItemData::fromJson(item));
    }
    for (const QJsonObject& split :
         objectList(field("bill_splits"), QStringLiteral("bill_splits"))) {
        order.billSplits.append(BillSplitData::fromJson(split));
    }
    order.guestName = text("guest_name");
    order.guestPhone = text("guest_phone");
    return order;
}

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
    const QString number = QString::number(id);
    return isOffline ? QStringLiteral("OFF-") + number : number;
}
