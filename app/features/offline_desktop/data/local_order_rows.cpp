/*
 * Reads an order row of local_orders into an order, and works out the column values and payload
 * text that a write of that order stores. readStoredOrder takes the payload through
 * orderPayloadJson and tries the parsed-order cache first. On a miss it parses the payload field
 * by field and fills any missing or unreadable field that the columns repeat from
 * _orderFromColumns, noting it in keysFromColumns. A payload that is empty, "{}" or no JSON object
 * leaves the order to its columns alone. storedOrderValues later takes that StoredOrder and
 * patches only the changed or column-filled members into the stored text, so every other member
 * stays byte for byte.
 */
#include "features/offline_desktop/data/local_order_rows.h"

#include <algorithm>
#include <stdexcept>

#include <QDebug>
#include <QJsonDocument>

#include "core/local_db/order_payload_text.h"
#include "core/utils/iso_date_time.h"
#include "features/offline_desktop/data/json_members.h"
#include "features/offline_desktop/data/local_value_readers.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/offline_desktop/data/parsed_order_cache.h"

namespace offline_local {
namespace {

// None when the created_at column is null or its text is no ISO time; callers treat that as an
// unreadable time.
std::optional<QDateTime> columnTime(const SqlRow& row) {
    return parseIsoDateTime(_textOf(row.value(QStringLiteral("created_at"))).value_or(QString()));
}

// The fields the columns repeat, but the creation time, each with how to take it from them.
using ColumnField = void (*)(OrderData& order, const OrderData& columns);
// Built once, on first use, as a function-local static. The keys are payload member names, so
// readStoredOrder can check each one against the parsed JSON. created_at is left out because its
// fallback differs: it can end at unreadableOrderTime.
const QList<std::pair<QLatin1String, ColumnField>>& columnFields() {
    static const QList<std::pair<QLatin1String, ColumnField>> fields{
        {QLatin1String("id"), [](OrderData& o, const OrderData& c) { o.id = c.id; }},
        {QLatin1String("local_uuid"),
         [](OrderData& o, const OrderData& c) { o.localUuid = c.localUuid; }},
        {QLatin1String("is_offline"),
         [](OrderData& o, const OrderData& c) { o.isOffline = c.isOffline; }},
        {QLatin1String("table_number"),
         [](OrderData& o, const OrderData& c) { o.tableNumber = c.tableNumber; }},
        {QLatin1String("status"), [](OrderData& o, const OrderData& c) { o.status = c.status; }},
        {QLatin1String("payment_status"),
         [](OrderData& o, const OrderData& c) { o.paymentStatus = c.paymentStatus; }},
        {QLatin1String("total_price"),
         [](OrderData& o, const OrderData& c) { o.totalPrice = c.totalPrice; }},
        {QLatin1String("paid_amount"),
         [](OrderData& o, const OrderData& c) { o.paidAmount = c.paidAmount; }},
        {QLatin1String("subtotal"),
         [](OrderData& o, const OrderData& c) { o.subtotal = c.subtotal; }},
        {QLatin1String("tax_amount"),
         [](OrderData& o, const OrderData& c) { o.taxAmount = c.taxAmount; }},
        {QLatin1String("discount_total"),
         [](OrderData& o, const OrderData& c) { o.discountTotal = c.discountTotal; }},
        {QLatin1String("order_type"),
         [](OrderData& o, const OrderData& c) { o.orderType = c.orderType; }},
        {QLatin1String("guest_name"),
         [](OrderData& o, const OrderData& c) { o.guestName = c.guestName; }},
        {QLatin1String("guest_phone"),
         [](OrderData& o, const OrderData& c) { o.guestPhone = c.guestPhone; }},
    };
    return fields;
}

// payloadIsObject stays false, so storedOrderValues then writes the columns alone and never
// replaces the payload. keepsCreatedAtColumn is set when the column's time is unreadable, so a
// write does not overwrite that column with the substituted start of today.
StoredOrder fromColumnsAlone(const SqlRow& row) {
    StoredOrder stored;
    stored.order = OfflineDesktopLocalRepository::_orderFromColumns(row);
    stored.order.readInPart = true;
    stored.order.linesReadInPart = true;
    stored.keepsCreatedAtColumn = !columnTime(row);
    return stored;
}

} // namespace

std::optional<SqlRow> readOrderRow(SqlExecutor& executor, qint64 orderId) {
    const SqlRows rows = executor.rawQuery(
        QStringLiteral("SELECT %1 FROM local_orders WHERE id = ? LIMIT 1").arg(kWholeOrderRow),
        {orderId});
    // An id with no row gives none rather than an error.
    return rows.isEmpty() ? std::nullopt : std::optional<SqlRow>(rows.first());
}

bool hasLargePayload(const SqlRow& row) {
    // Read as bytes (kWholeOrderRow): the size is the stored one.
    return row.value(QStringLiteral("payload_json")).toByteArray().size() >= kLargePayload;
}

QDateTime unreadableOrderTime() {
    return QDate::currentDate().startOfDay();
}

StoredOrder readStoredOrder(const SqlRow& row) {
    // Bytes where the query reads them so: a large payload then skips a round trip through
    // UTF-16.
    const QVariant value = row.value(QStringLiteral("payload_json"));
    // A payload read as text, not through kWholeOrderRow's cast, is converted to UTF-8 here, so
    // the cache key and the stored text are always bytes.
    const QByteArray payload = orderPayloadJson(
        value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8());
    // "{}" is treated like an empty payload: the order comes from the columns and payloadIsObject
    // stays false.
    if (payload.isEmpty() || payload == "{}") {
        return fromColumnsAlone(row);
    }
    StoredOrder stored;
    stored.payloadIsObject = true;
    stored.payloadText = payload;
    // The cache is keyed by the exact payload bytes. Only orders read whole are kept (see below),
    // so a hit needs no column repairs and keysFromColumns stays empty.
    if (std::optional<OrderData> kept = ParsedOrderCache::instance().find(payload)) {
        stored.order = std::move(*kept);
        return stored;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qDebug() << "Local order" << row.value(QStringLiteral("id")).toLongLong()
                 << "payload unreadable, read from its columns";
        return fromColumnsAlone(row);
    }
    const QJsonObject json = document.object();
    QStringList unreadable;
    stored.order = OrderData::fromJsonFieldByField(json, unreadable);
    // A member counts as missing when the JSON lacks it or fromJsonFieldByField listed it as
    // unreadable.
    const auto missing = [&](QLatin1String key) {
        return unreadable.contains(key) || !json.contains(key);
    };
    const bool whole = std::none_of(columnFields().cbegin(), columnFields().cend(),
                                    [&](const auto& field) { return missing(field.first); });
    // Only an order with every field readable and every column field present enters the cache, so
    // later hits skip both the parse and the repairs.
    if (unreadable.isEmpty() && whole) {
        ParsedOrderCache::instance().keep(payload, stored.order);
        return stored;
    }
    if (!unreadable.isEmpty()) {
        qDebug() << "Local order" << row.value(QStringLiteral("id")).toLongLong()
                 << "fields unreadable:" << unreadable;
    }
    // What the columns repeat is taken from them; the rest is kept as stored.
    const OrderData columns = OfflineDesktopLocalRepository::_orderFromColumns(row);
    // removeAll drops each column field from unreadable whether or not it was taken, so afterwards
    // unreadable holds only fields with no column (and created_at). For example, unreadable
    // {"status", "notes"} takes status from its column, records it, and leaves {"notes"}.
    for (const auto& [key, take] : columnFields()) {
        if (missing(key)) {
            take(stored.order, columns);
            stored.keysFromColumns << key;
        }
        unreadable.removeAll(key);
    }
    // An unreadable payload time is replaced by the column's time. When that too is unreadable,
    // the order gets the start of today and the column is kept on write.
    if (unreadable.removeAll(QStringLiteral("created_at")) > 0) {
        if (const std::optional<QDateTime> time = columnTime(row)) {
            stored.order.createdAt = *time;
            stored.keysFromColumns << QStringLiteral("created_at");
        } else {
            stored.order.createdAt = unreadableOrderTime();
            stored.keepsCreatedAtColumn = true;
        }
    }
    // The order is marked read in part only when a field with no column to fall back on stayed
    // unreadable.
    stored.order.readInPart = !unreadable.isEmpty();
    return stored;
}

QVariantMap storedOrderValues(const OrderData& order, const StoredOrder& stored, OrderLines lines,
                              QJsonObject* orderJson) {
    QVariantMap values{
        {QStringLiteral("local_uuid"), orNull(order.localUuid)},
        {QStringLiteral("table_number"), orNull(order.tableNumber)},
        {QStringLiteral("status"), order.status},
        {QStringLiteral("payment_status"), orNull(order.paymentStatus)},
        {QStringLiteral("total_price"), order.totalPrice},
        {QStringLiteral("paid_amount"), order.paidAmount},
        {QStringLiteral("subtotal"), order.subtotal},
        {QStringLiteral("tax_amount"), order.taxAmount},
        {QStringLiteral("discount_total"), order.discountTotal},
        {QStringLiteral("order_type"), orNull(order.orderType)},
        {QStringLiteral("guest_name"), orNull(order.guestName)},
        {QStringLiteral("guest_phone"), orNull(order.guestPhone)},
        {QStringLiteral("created_at"), toIsoUtcString(order.createdAt)},
        {QStringLiteral("is_offline"), order.isOffline ? 1 : 0},
    };
    // Keeps the unreadable created_at column as stored instead of writing the substituted time.
    if (stored.keepsCreatedAtColumn) {
        values.remove(QStringLiteral("created_at"));
    }
    // order.toJson() is built only when the caller asks for it, the payload must be written whole,
    // or the lines are replaced. Otherwise a large order's lines are never serialized.
    const bool wantsJson =
        orderJson || stored.payloadText.isEmpty() || lines == OrderLines::replaced;
    const QJsonObject json = wantsJson ? order.toJson() : QJsonObject();
    if (orderJson) {
        *orderJson = json;
    }
    // Without a JSON object payload, only the columns are written.
    if (!stored.payloadIsObject) {
        return values;
    }
    // No stored text: the payload is written whole from the order.
    if (stored.payloadText.isEmpty()) {
        values.insert(QStringLiteral("payload_json"),
                      QJsonDocument(json).toJson(QJsonDocument::Compact));
        return values;
    }
    // The members whose value the change altered, compared without the lines: a stored line is
    // never written back from the program's model of it, which fills in what the line lacks.
    const auto withoutLines = [](OrderData o) {
        o.items.clear();
        o.billSplits.clear();
        return o.toJson();
    };
    const QJsonObject now = withoutLines(order);
    const QJsonObject before = withoutLines(stored.order);
    static const QStringList lineKeys{QStringLiteral("items"), QStringLiteral("bill_splits")};
    QJsonObject changed;
    // A member is written when its value changed or it was filled from the columns. For example,
    // status "Pending" before and "Completed" now is written; a keysFromColumns member is written
    // even when equal, so the payload holds it again.
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        if (!lineKeys.contains(it.key()) &&
            (it.value() != before.value(it.key()) || stored.keysFromColumns.contains(it.key()))) {
            changed.insert(it.key(), it.value());
        }
    }
    // Replaced lines are taken from the full JSON; with OrderLines::kept they are never inserted.
    if (lines == OrderLines::replaced) {
        for (const QString& key : lineKeys) {
            changed.insert(key, json.value(key));
        }
    }
    // The reader took the text as an object; writing it out again instead would rewrite every
    // stored line.
    std::optional<QByteArray> payload = withJsonMembers(stored.payloadText, changed);
    // withJsonMembers gives none when the stored text is no JSON object.
    if (!payload) {
        throw std::logic_error("A stored order's payload is no JSON object");
    }
    values.insert(QStringLiteral("payload_json"), *payload);
    return values;
}

} // namespace offline_local

std::optional<OrderData> OfflineDesktopLocalRepository::_orderFromRow(const SqlRow& row) {
    // readStoredOrder always sets an order, so the result always holds a value, even for a row
    // read in part.
    return offline_local::readStoredOrder(row).order;
}

// Fills in defaults where a column is unreadable: id 0, status "Pending", is_offline true, and a
// creation time of the start of today.
OrderData OfflineDesktopLocalRepository::_orderFromColumns(const SqlRow& row) {
    using namespace offline_local;
    auto value = [&row](const char* column) { return row.value(QLatin1String(column)); };
    OrderData order;
    order.createdAt = columnTime(row).value_or(unreadableOrderTime());
    order.id = _asNullableInt(value("id")).value_or(0);
    order.localUuid = _textOf(value("local_uuid"));
    order.tableNumber = _textOf(value("table_number"));
    order.paymentStatus = _textOf(value("payment_status"));
    order.orderType = _textOf(value("order_type"));
    order.guestName = _textOf(value("guest_name"));
    order.guestPhone = _textOf(value("guest_phone"));
    order.isOffline = _asBool(value("is_offline"), true);
    order.status = _textOf(value("status")).value_or(QStringLiteral("Pending"));
    order.totalPrice = _asDouble(value("total_price"));
    order.paidAmount = _asDouble(value("paid_amount"));
    order.subtotal = _asDouble(value("subtotal"));
    order.taxAmount = _asDouble(value("tax_amount"));
    order.discountTotal = _asDouble(value("discount_total"));
    return order;
}
