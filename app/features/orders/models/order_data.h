#pragma once

#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "features/orders/models/bill_split_data.h"
#include "features/orders/models/order_item_data.h"

// The fields OrderData::copyWith may replace; a field left empty keeps the current value, so
// nothing can be cleared through it. `orderType` and `createdAt` cannot be changed.
struct OrderDataChanges {
    std::optional<qint64> id{};
    std::optional<QString> localUuid{};
    std::optional<bool> isOffline{};
    std::optional<QString> offlinePaymentMethod{};
    std::optional<double> offlineAmountTendered{};
    std::optional<QString> offlineTransactionId{};
    std::optional<QString> offlinePaymentDiscountType{};
    std::optional<double> offlinePaymentDiscountValue{};
    std::optional<QString> tableNumber{};
    std::optional<QString> status{};
    std::optional<QString> paymentStatus{};
    std::optional<double> totalPrice{};
    std::optional<double> paidAmount{};
    std::optional<double> subtotal{};
    std::optional<double> taxAmount{};
    std::optional<double> discountTotal{};
    std::optional<QList<OrderItemData>> items{};
    std::optional<QList<BillSplitData>> billSplits{};
    std::optional<QString> guestName{};
    std::optional<QString> guestPhone{};
};

// An order with its lines and bill splits, in the one snake_case JSON form used by the backend,
// the local databases, the caches and printing.
struct OrderData {
    qint64 id = 0;
    std::optional<QString> localUuid; // client-side identity of an order made offline
    bool isOffline = false;
    // The payment taken offline, until it is replayed.
    std::optional<QString> offlinePaymentMethod;
    std::optional<double> offlineAmountTendered;
    std::optional<QString> offlineTransactionId;
    std::optional<QString> offlinePaymentDiscountType; // "percentage" or "fixed"
    std::optional<double> offlinePaymentDiscountValue;
    std::optional<QString> tableNumber;
    QString status;
    std::optional<QString> paymentStatus;
    double totalPrice = 0;
    double paidAmount = 0; // paid so far; totalPrice - paidAmount is still due
    double subtotal = 0;
    double taxAmount = 0;
    double discountTotal = 0;
    std::optional<QString> orderType;
    QDateTime createdAt; // local time
    QList<OrderItemData> items;
    QList<BillSplitData> billSplits;
    std::optional<QString> guestName;
    std::optional<QString> guestPhone;
    // Some of the stored order could not be read (its lines, its payment details, or all of it):
    // it is shown and paid from what was read, but never edited, as an edit would replace what
    // was not read. Not part of the JSON form.
    bool readInPart = false;
    // Some stored lines could not be read in full, or none could (their list is no list, or the
    // order was read from its columns): the figures may not add up to its lines. Each stored line
    // is in `items` with what was read of it (see OrderItemData::unreadable). Not part of the
    // JSON form.
    bool linesReadInPart = false;

    // Throws JsonParseError for a missing or mistyped "id", "status" or "created_at", a
    // "created_at" that is no ISO-8601 time, a list element that is not an object, or an
    // optional field of another kind.
    static OrderData fromJson(const QJsonObject& json);
    // Reads each field on its own, so that one field that cannot be read leaves the others read:
    // the key of each such field is added to `unreadable` and the field keeps its default (a
    // figure that holds no number, or null, is named too). Every line is kept with what was read
    // of it; "items" is named when one was not read whole. The bill splits keep those that read,
    // "bill_splits" named when one does not. Never throws.
    static OrderData fromJsonFieldByField(const QJsonObject& json, QStringList& unreadable);
    // Every key, times in UTC with milliseconds and "Z".
    QJsonObject toJson() const;
    OrderData copyWith(const OrderDataChanges& changes) const;
    // "OFF-42" for an offline order, "42" otherwise.
    QString displayId() const;
    bool operator==(const OrderData&) const = default;
};
