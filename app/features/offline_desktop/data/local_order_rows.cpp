#include "features/offline_desktop/data/local_order_rows.h"

#include <algorithm>

#include <QDebug>
#include <QJsonDocument>

#include "core/utils/iso_date_time.h"
#include "features/offline_desktop/data/local_value_readers.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/offline_desktop/data/parsed_order_cache.h"

namespace offline_local {
namespace {

std::optional<QDateTime> columnTime(const SqlRow& row) {
    return parseIsoDateTime(_textOf(row.value(QStringLiteral("created_at"))).value_or(QString()));
}

// The fields the columns repeat, but the creation time, each with how to take it from them.
using ColumnField = void (*)(OrderData& order, const OrderData& columns);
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
    const QByteArray payload =
        (value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8())
            .trimmed();
    if (payload.isEmpty() || payload == "{}") {
        return fromColumnsAlone(row);
    }
    StoredOrder stored;
    stored.payloadIsObject = true;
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
    const auto missing = [&](QLatin1String key) {
        return unreadable.contains(key) || !json.contains(key);
    };
    const bool whole = std::none_of(columnFields().cbegin(), columnFields().cend(),
                                    [&](const auto& field) { return missing(field.first); });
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
    for (const auto& [key, take] : columnFields()) {
        if (missing(key)) {
            take(stored.order, columns);
        }
        unreadable.removeAll(key);
    }
    if (unreadable.removeAll(QStringLiteral("created_at")) > 0) {
        if (const std::optional<QDateTime> time = columnTime(row)) {
            stored.order.createdAt = *time;
        } else {
            stored.order.createdAt = unreadableOrderTime();
            stored.keepsCreatedAtColumn = true;
            stored.keptKeys << QStringLiteral("created_at");
        }
    }
    stored.keptKeys << unreadable;
    stored.order.readInPart = !unreadable.isEmpty();
    if (!stored.keptKeys.isEmpty()) {
        stored.payload = json;
    }
    return stored;
}

QVariantMap storedOrderValues(const OrderData& order, const StoredOrder& stored,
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
    if (stored.keepsCreatedAtColumn) {
        values.remove(QStringLiteral("created_at"));
    }
    if (!stored.payloadIsObject) {
        if (orderJson) {
            *orderJson = order.toJson();
        }
        return values;
    }
    QJsonObject payload = order.toJson();
    if (orderJson) {
        *orderJson = payload;
    }
    // A field the write left as it was read is written back as stored; one it set is written.
    const QJsonObject read = stored.keptKeys.isEmpty() ? QJsonObject() : stored.order.toJson();
    for (const QString& key : stored.keptKeys) {
        if (payload.value(key) != read.value(key)) {
            continue;
        }
        const auto kept = stored.payload.constFind(key);
        if (kept == stored.payload.constEnd()) {
            payload.remove(key);
        } else {
            payload.insert(key, *kept);
        }
    }
    values.insert(QStringLiteral("payload_json"),
                  QJsonDocument(payload).toJson(QJsonDocument::Compact));
    return values;
}

} // namespace offline_local

std::optional<OrderData> OfflineDesktopLocalRepository::_orderFromRow(const SqlRow& row) {
    return offline_local::readStoredOrder(row).order;
}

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
