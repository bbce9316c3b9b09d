#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>

#include "features/orders/models/order_item_data.h"

// An order line, or part of one, assigned to one guest's share.
struct BillSplitItemData {
    qint64 id = 0;
    qint64 billSplitId = 0;
    qint64 orderItemId = 0;
    double quantity = 0; // a share may hold part of a unit
    double amount = 0;
    std::optional<OrderItemData> orderItem;

    // Throws JsonParseError for a missing or mistyped identifier or a non-object "order_item".
    static BillSplitItemData fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const BillSplitItemData&) const = default;
};

// One guest's share of a split bill.
struct BillSplitData {
    qint64 id = 0;
    qint64 orderId = 0;
    QString label;
    QString splitType;
    double amount = 0;
    double taxAmount = 0;
    double tipAmount = 0;
    bool paid = false; // read as paid only from true or the number 1
    std::optional<qint64> paymentId;
    std::optional<QJsonObject> payment;
    QList<BillSplitItemData> items;

    // Throws JsonParseError for a missing or mistyped identifier, label or split type, and for
    // a "payment_id" or "payment" of another kind.
    static BillSplitData fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // The payment's "payment_method" as text; "" without a payment or method.
    QString paymentMethod() const;
    bool operator==(const BillSplitData&) const = default;
};
