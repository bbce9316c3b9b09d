// Request bodies of the order service and the order snapshots it keeps on this machine.

#include "core/utils/json_parse_error.h"
#include "core/utils/json_values.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/order_service_internal.h"

#include <chrono>

#include <QJsonArray>

#include "features/pos/providers/cart_provider.h"

namespace {
using json_write::textOrNull;
using order_service_detail::hasText;

} // namespace

// Builds one cart line in the backend's item shape: menu item id and quantity. The variation_id
// and addons keys are left out entirely when there is nothing to put in them.
QJsonObject OrderService::_cartLineObject(const CartItem& line) {
    QJsonObject object{{QStringLiteral("id"), line.menuItem.id},
                       {QStringLiteral("quantity"), line.quantity}};
    if (line.variationId) {
        object.insert(QStringLiteral("variation_id"), *line.variationId);
    }
    if (!line.addons.isEmpty()) {
        QJsonArray addons;
        for (const CartAddon& addon : line.addons) {
            addons.append(QJsonObject{{QStringLiteral("id"), addon.id},
                                      {QStringLiteral("quantity"), addon.quantity}});
        }
        object.insert(QStringLiteral("addons"), addons);
    }
    return object;
}

QJsonObject OrderService::_buildCreateOrderPayload(
    const QList<CartItem>& items, const QString& clientOrderUuid, const QString& orderType,
    std::optional<qint64> tableId, const std::optional<QString>& tableNumber,
    const std::optional<QString>& guestName, const std::optional<QString>& guestPhone) {
    // table_number is always present through textOrNull. table_id is added only when it is 1 or
    // more, and the guest fields only when hasText accepts them.
    QJsonObject payload{{QStringLiteral("client_order_uuid"), clientOrderUuid},
                        {QStringLiteral("order_type"), orderType},
                        {QStringLiteral("table_number"), textOrNull(tableNumber)}};
    if (tableId && *tableId >= 1) {
        payload.insert(QStringLiteral("table_id"), *tableId);
    }
    if (hasText(guestName)) {
        payload.insert(QStringLiteral("guest_name"), *guestName);
    }
    if (hasText(guestPhone)) {
        payload.insert(QStringLiteral("guest_phone"), *guestPhone);
    }
    QJsonArray lines;
    for (const CartItem& line : items) {
        lines.append(_cartLineObject(line));
    }
    payload.insert(QStringLiteral("items"), lines);
    return payload;
}

// Splits the cart by origin. Lines with no source order item go to new_items in full. Unlocked
// lines from the order go to existing_items with only their order item id and quantity. Locked
// lines are not sent at all.
QJsonObject OrderService::_buildUpdateOrderPayload(const std::optional<OrderData>& order,
                                                   const QList<CartItem>& items,
                                                   std::optional<qint64> tableId) {
    QJsonObject payload;
    if (tableId && *tableId >= 1) {
        payload.insert(QStringLiteral("table_id"), *tableId);
    }
    QJsonArray existing;
    QJsonArray added;
    for (const CartItem& line : items) {
        if (!line.sourceOrderItemId) {
            added.append(_cartLineObject(line));
        } else if (!line.isLocked) {
            existing.append(QJsonObject{{QStringLiteral("order_item_id"), *line.sourceOrderItemId},
                                        {QStringLiteral("quantity"), line.quantity}});
        }
    }
    // Without an order there is no editable line to report, so existing_items then depends on the
    // cart alone.
    bool orderHasEditableLine = false;
    if (order) {
        for (const OrderItemData& item : order->items) {
            if (!isOrderItemLockedForEdit(*order, item)) {
                orderHasEditableLine = true;
                break;
            }
        }
    }
    // An empty list tells the backend that every editable line was removed.
    if (orderHasEditableLine || !existing.isEmpty()) {
        payload.insert(QStringLiteral("existing_items"), existing);
    }
    // new_items is left out when the cart adds nothing.
    if (!added.isEmpty()) {
        payload.insert(QStringLiteral("new_items"), added);
    }
    return payload;
}

// Rebuilds a create payload from a stored order rather than from a cart. The order's local uuid
// becomes client_order_uuid, and each order line is written back in the cart line shape.
QJsonObject
OrderService::_buildCreateOrderPayloadFromOrderWithTable(const OrderData& order,
                                                         std::optional<qint64> tableId) {
    QJsonObject payload{{QStringLiteral("client_order_uuid"), textOrNull(order.localUuid)},
                        {QStringLiteral("order_type"), textOrNull(order.orderType)},
                        {QStringLiteral("table_number"), textOrNull(order.tableNumber)}};
    if (tableId && *tableId >= 1) {
        payload.insert(QStringLiteral("table_id"), *tableId);
    }
    if (hasText(order.guestName)) {
        payload.insert(QStringLiteral("guest_name"), *order.guestName);
    }
    if (hasText(order.guestPhone)) {
        payload.insert(QStringLiteral("guest_phone"), *order.guestPhone);
    }
    QJsonArray lines;
    for (const OrderItemData& item : order.items) {
        QJsonObject line{{QStringLiteral("id"), item.menuItemId},
                         {QStringLiteral("quantity"), item.quantity}};
        if (item.menuItemVariationId) {
            line.insert(QStringLiteral("variation_id"), *item.menuItemVariationId);
        }
        if (!item.addons.isEmpty()) {
            QJsonArray addons;
            for (const QJsonObject& entry : item.addons) {
                // Addon quantity falls back from quantity to quantity_per_unit and then to 1. This
                // covers both keys that _buildOrderItemsFromCart writes, as well as entries that
                // carry neither.
                QJsonValue quantity = entry.value(QStringLiteral("quantity"));
                if (json_values::isAbsent(quantity)) {
                    quantity = entry.value(QStringLiteral("quantity_per_unit"));
                }
                if (json_values::isAbsent(quantity)) {
                    quantity = 1;
                }
                addons.append(QJsonObject{{QStringLiteral("id"), entry.value(QStringLiteral("id"))},
                                          {QStringLiteral("quantity"), quantity}});
            }
            line.insert(QStringLiteral("addons"), addons);
        }
        lines.append(line);
    }
    payload.insert(QStringLiteral("items"), lines);
    return payload;
}

// Collects the local order id, status and offline payment details. payment_method is written only
// for Paid orders, as Cash when none was recorded. The other payment fields appear only when they
// are set.
QJsonObject OrderService::_buildOfflineMeta(const OrderData& order) {
    QJsonObject meta{{QStringLiteral("local_order_id"), order.id},
                     {QStringLiteral("status"), order.status}};
    if (order.paymentStatus == QStringLiteral("Paid")) {
        meta.insert(QStringLiteral("payment_method"),
                    order.offlinePaymentMethod.value_or(QStringLiteral("Cash")));
    }
    if (order.offlineAmountTendered) {
        meta.insert(QStringLiteral("amount_tendered"), *order.offlineAmountTendered);
    }
    if (hasText(order.offlineTransactionId)) {
        meta.insert(QStringLiteral("transaction_id"), *order.offlineTransactionId);
    }
    if (hasText(order.offlinePaymentDiscountType)) {
        meta.insert(QStringLiteral("payment_discount_type"), *order.offlinePaymentDiscountType);
    }
    if (order.offlinePaymentDiscountValue) {
        meta.insert(QStringLiteral("payment_discount_value"), *order.offlinePaymentDiscountValue);
    }
    return meta;
}

// The meta goes under its own __offline_meta key beside the request fields, replacing any meta
// already in the payload.
QJsonObject OrderService::_attachOfflineMeta(QJsonObject payload, const OrderData& order) {
    payload.insert(QStringLiteral("__offline_meta"), _buildOfflineMeta(order));
    return payload;
}

// Accepts a body whose data is an object and prefers the order object nested in it. Without a
// nested order object, data itself is returned. A non-object body or data gives nullopt.
std::optional<QJsonObject> OrderService::_extractPlacedOrderMap(const QJsonValue& body) {
    const QJsonValue data = body.toObject().value(QStringLiteral("data"));
    if (!body.isObject() || !data.isObject()) {
        return std::nullopt;
    }
    const QJsonValue order = data.toObject().value(QStringLiteral("order"));
    return order.isObject() ? order.toObject() : data.toObject();
}

QJsonObject OrderService::_buildCompletePaymentPayload(const QString& paymentMethod,
                                                       std::optional<double> amountTendered,
                                                       const std::optional<QString>& transactionId,
                                                       const std::optional<QString>& discountType,
                                                       std::optional<double> discountValue) {
    QJsonObject payload{{QStringLiteral("payment_method"), paymentMethod}};
    if (amountTendered) {
        payload.insert(QStringLiteral("amount_tendered"), *amountTendered);
    }
    // The transaction id is sent twice, as transaction_id and as reference_number, with the same
    // value.
    if (transactionId) {
        payload.insert(QStringLiteral("transaction_id"), *transactionId);
        payload.insert(QStringLiteral("reference_number"), *transactionId);
    }
    // A discount is sent only when both its kind and its value are given.
    if (discountType && discountValue) {
        payload.insert(QStringLiteral("payment_discount_type"), *discountType);
        payload.insert(QStringLiteral("payment_discount_value"), *discountValue);
    }
    return payload;
}

// Builds a local id from the clock's microseconds. The remainder keeps the result between
// 900000000 and 999999998. It depends only on the time of the call, so two calls in the same
// microsecond give the same id.
qint64 OrderService::_nextLocalOrderId() {
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    return 900000000 + micros % 99999999;
}

// Gives a deterministic id from the line id's characters, so the same line id always gives the
// same id. The mask keeps h under 2^31, so h * 31 never overflows. The result is always negative,
// from -1 to -2147483647, and an h of 0 maps to -1, so the id is never 0.
qint64 OrderService::_syntheticOrderItemId(const QString& lineId) {
    qint64 h = 17;
    for (const QChar c : lineId) {
        h = (h * 31 + c.unicode()) & 2147483647;
    }
    return h == 0 ? -1 : -h;
}

// Depends only on the order id, so every update of the same order gets the same uuid.
QString OrderService::_offlineOrderUpdateUuid(qint64 orderId) {
    return QStringLiteral("offline-order-update-") + QString::number(orderId);
}

// Turns cart lines into order lines for a local snapshot. A line from an existing order keeps its
// source id, and any other line gets a negative synthetic id from its line id.
QList<OrderItemData> OrderService::_buildOrderItemsFromCart(const QList<CartItem>& items) {
    QList<OrderItemData> lines;
    lines.reserve(items.size());
    for (const CartItem& line : items) {
        OrderItemData item;
        item.id = line.sourceOrderItemId.value_or(_syntheticOrderItemId(line.lineId));
        item.menuItemId = line.menuItem.id;
        item.name = line.menuItem.name;
        item.menuItem = line.menuItem;
        item.quantity = line.quantity;
        item.price = line.unitPrice;
        // The subtotal is quantity times unit price, so 2 × 4.5 gives 9; addon prices are not
        // added here.
        item.lineSubtotal = line.quantity * line.unitPrice;
        item.menuItemVariationId = line.variationId;
        item.variationName = line.variationName;
        for (const CartAddon& addon : line.addons) {
            // Addon quantity is written under both quantity and quantity_per_unit, which
            // _buildCreateOrderPayloadFromOrderWithTable reads in that order.
            item.addons.append(QJsonObject{{QStringLiteral("id"), addon.id},
                                           {QStringLiteral("name"), addon.name},
                                           {QStringLiteral("price"), addon.price},
                                           {QStringLiteral("quantity"), addon.quantity},
                                           {QStringLiteral("quantity_per_unit"), addon.quantity}});
        }
        // A line with no source round counts as round 1.
        item.round = line.sourceRound.value_or(1);
        item.lineId = line.lineId;
        item.sourceOrderItemId = line.sourceOrderItemId;
        item.isLocked = line.isLocked;
        lines.append(item);
    }
    return lines;
}

// Builds an offline order from cart items and a price quote. The totals come from the quote, not
// from summing the lines.
OrderData OrderService::_buildOfflineOrderSnapshot(const OfflineOrderSnapshotFields& fields) {
    OrderData order;
    order.id = fields.id;
    order.localUuid = fields.localUuid;
    order.isOffline = true;
    order.offlinePaymentMethod = fields.paymentMethod;
    order.offlineAmountTendered = fields.amountTendered;
    order.offlineTransactionId = fields.transactionId;
    order.tableNumber = fields.tableNumber;
    order.status = fields.status;
    order.paymentStatus = fields.paymentStatus;
    order.totalPrice = fields.quote.total;
    // A Paid snapshot counts the full quoted total as paid, and any other payment status counts
    // nothing as paid.
    order.paidAmount = fields.paymentStatus == QStringLiteral("Paid") ? fields.quote.total : 0;
    order.subtotal = fields.quote.subtotal;
    order.taxAmount = fields.quote.taxAmount;
    order.discountTotal = fields.quote.discountTotal;
    order.orderType = fields.orderType;
    // Without a stored creation time, the snapshot is stamped with the current local time.
    order.createdAt = fields.createdAt.value_or(QDateTime::currentDateTime());
    order.items = _buildOrderItemsFromCart(fields.items);
    order.guestName = fields.guestName;
    order.guestPhone = fields.guestPhone;
    return order;
}

// Passes only localUuid and isOffline to copyWith. This gives the order the per-order update uuid
// and the offline flag.
OrderData OrderService::_buildRemoteOrderOverlay(const OrderData& order) {
    return order.copyWith({.localUuid = _offlineOrderUpdateUuid(order.id), .isOffline = true});
}
