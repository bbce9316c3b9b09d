#include "features/orders/models/bill_split_data.h"

#include <QJsonArray>

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"

BillSplitItemData BillSplitItemData::fromJson(const QJsonObject& json) {
    using namespace json_read;
    auto field = [&json](const char* key) { return json.value(QLatin1String(key)); };
    BillSplitItemData item;
    // Identifiers are required, so an item without id, bill_split_id or order_item_id throws
    // instead of defaulting to 0.
    item.id = requireInteger(field("id"), QStringLiteral("id"));
    item.billSplitId = requireInteger(field("bill_split_id"), QStringLiteral("bill_split_id"));
    item.orderItemId = requireInteger(field("order_item_id"), QStringLiteral("order_item_id"));
    item.quantity = AppParser::toDouble(field("quantity"));
    item.amount = AppParser::toDouble(field("amount"));
    // An absent order_item leaves orderItem empty; otherwise the nested line must parse as a full
    // order line.
    if (const auto line = optionalObject(field("order_item"), QStringLiteral("order_item"))) {
        item.orderItem = OrderItemData::fromJson(*line);
    }
    return item;
}

QJsonObject BillSplitItemData::toJson() const {
    // orderItem is written as null when absent, so the key is present in every output.
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("bill_split_id"), billSplitId},
                       {QStringLiteral("order_item_id"), orderItemId},
                       {QStringLiteral("quantity"), quantity},
                       {QStringLiteral("amount"), amount},
                       {QStringLiteral("order_item"), orderItem ? QJsonValue(orderItem->toJson())
                                                                : QJsonValue(QJsonValue::Null)}};
}

BillSplitData BillSplitData::fromJson(const QJsonObject& json) {
    using namespace json_read;
    auto field = [&json](const char* key) { return json.value(QLatin1String(key)); };
    BillSplitData split;
    split.id = requireInteger(field("id"), QStringLiteral("id"));
    split.orderId = requireInteger(field("order_id"), QStringLiteral("order_id"));
    split.label = requireText(field("label"), QStringLiteral("label"));
    split.splitType = requireText(field("split_type"), QStringLiteral("split_type"));
    split.amount = AppParser::toDouble(field("amount"));
    split.taxAmount = AppParser::toDouble(field("tax_amount"));
    split.tipAmount = AppParser::toDouble(field("tip_amount"));
    const QJsonValue paid = field("paid");
    // Accepts a boolean true or a stored number; the numeric test compares exactly with 1, so 0 or
    // 2 leave the share unpaid.
    split.paid = isTrue(paid) || (paid.isDouble() && paid.toDouble() == 1);
    split.paymentId = optionalInteger(field("payment_id"), QStringLiteral("payment_id"));
    split.payment = optionalObject(field("payment"), QStringLiteral("payment"));
    // Items keep list order; any item that fails to parse throws out of the whole split.
    for (const QJsonObject& item : objectList(field("items"), QStringLiteral("items"))) {
        split.items.append(BillSplitItemData::fromJson(item));
    }
    return split;
}

QJsonObject BillSplitData::toJson() const {
    QJsonArray itemList;
    for (const BillSplitItemData& item : items) {
        itemList.append(item.toJson());
    }
    // payment_id and payment use a default QJsonValue when empty, which is JSON null.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("order_id"), orderId},
        {QStringLiteral("label"), label},
        {QStringLiteral("split_type"), splitType},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("tax_amount"), taxAmount},
        {QStringLiteral("tip_amount"), tipAmount},
        {QStringLiteral("paid"), paid},
        {QStringLiteral("payment_id"), paymentId ? QJsonValue(*paymentId) : QJsonValue()},
        {QStringLiteral("payment"), payment ? QJsonValue(*payment) : QJsonValue()},
        {QStringLiteral("items"), itemList}};
}

QString BillSplitData::paymentMethod() const {
    if (!payment) {
        return QString();
    }
    // A payment_method that looseText cannot read gives no value, which becomes an empty string
    // here, the same as having no payment.
    return json_read::looseText(payment->value(QLatin1String("payment_method")))
        .value_or(QString());
}
