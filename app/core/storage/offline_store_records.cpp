/*
 * Turns SQL rows, given as QVariantMap keyed by column name, into the store's record types, and
 * makes the timestamp text the store writes. Absent or NULL columns become none in optional
 * fields. Required integers fall back to 0 and text to empty through QVariant conversion.
 * Timestamps are read as ISO text with milliseconds and handed back in local time. A payload
 * column that does not hold a JSON object makes fromMap throw JsonParseError.
 */
#include "core/storage/offline_store_records.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include "core/utils/json_parse_error.h"

// Written in UTC with milliseconds, the same format localTime parses back.
QString offlineStoreTimestamp() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

namespace {

// A column missing from the row (invalid variant) and a SQL NULL both give none.
std::optional<qint64> optionalInt(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    return value.toLongLong();
}

std::optional<QString> optionalText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    return value.toString();
}

// Text that does not parse gives an invalid QDateTime rather than throwing.
QDateTime localTime(const QVariant& value) {
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs).toLocalTime();
}

// A parse error and valid JSON that is not an object, such as "[1]", both throw, naming the
// column.
QJsonObject objectOf(const QVariant& value, const char* column) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw JsonParseError(QStringLiteral("%1 does not hold a JSON object").arg(column));
    }
    return document.object();
}

} // namespace

OfflineQueuedOrder OfflineQueuedOrder::fromMap(const QVariantMap& row) {
    OfflineQueuedOrder order;
    order.id = optionalInt(row.value(QStringLiteral("id")));
    order.localUuid = row.value(QStringLiteral("local_uuid")).toString();
    order.userId = row.value(QStringLiteral("user_id")).toLongLong();
    order.tenantId = row.value(QStringLiteral("tenant_id")).toLongLong();
    order.branchId = row.value(QStringLiteral("branch_id")).toLongLong();
    // The order payload is required here: a NULL payload_json fails the parse and throws.
    order.payload = objectOf(row.value(QStringLiteral("payload_json")), "payload_json");
    order.status = row.value(QStringLiteral("status")).toString();
    order.attemptCount = optionalInt(row.value(QStringLiteral("attempt_count")));
    order.lastError = optionalText(row.value(QStringLiteral("last_error")));
    order.createdAt = localTime(row.value(QStringLiteral("created_at")));
    order.updatedAt = localTime(row.value(QStringLiteral("updated_at")));
    return order;
}

OfflineQueuedMutation OfflineQueuedMutation::fromMap(const QVariantMap& row) {
    OfflineQueuedMutation mutation;
    mutation.id = optionalInt(row.value(QStringLiteral("id")));
    mutation.localUuid = row.value(QStringLiteral("local_uuid")).toString();
    mutation.userId = row.value(QStringLiteral("user_id")).toLongLong();
    mutation.tenantId = row.value(QStringLiteral("tenant_id")).toLongLong();
    mutation.branchId = row.value(QStringLiteral("branch_id")).toLongLong();
    mutation.method = row.value(QStringLiteral("http_method")).toString();
    mutation.requestPath = row.value(QStringLiteral("request_path")).toString();
    mutation.resourceKey = row.value(QStringLiteral("resource_key")).toString();
    // Unlike orders, a mutation may have no payload. A NULL column leaves payload as none, and
    // only non-NULL text must parse.
    const QVariant payload = row.value(QStringLiteral("payload_json"));
    if (payload.isValid() && !payload.isNull()) {
        mutation.payload = objectOf(payload, "payload_json");
    }
    mutation.status = row.value(QStringLiteral("status")).toString();
    mutation.attemptCount = optionalInt(row.value(QStringLiteral("attempt_count")));
    mutation.lastError = optionalText(row.value(QStringLiteral("last_error")));
    mutation.createdAt = localTime(row.value(QStringLiteral("created_at")));
    mutation.updatedAt = localTime(row.value(QStringLiteral("updated_at")));
    return mutation;
}

OfflineLocalOrderRecord OfflineLocalOrderRecord::fromMap(const QVariantMap& row) {
    OfflineLocalOrderRecord record;
    record.localOrderId = row.value(QStringLiteral("local_order_id")).toLongLong();
    record.localUuid = row.value(QStringLiteral("local_uuid")).toString();
    record.userId = row.value(QStringLiteral("user_id")).toLongLong();
    record.tenantId = row.value(QStringLiteral("tenant_id")).toLongLong();
    record.branchId = row.value(QStringLiteral("branch_id")).toLongLong();
    // Kept as raw text; the order JSON is not parsed or checked here.
    record.orderJson = row.value(QStringLiteral("order_json")).toString();
    record.updatedAt = localTime(row.value(QStringLiteral("updated_at")));
    return record;
}

OfflineCachedResource OfflineCachedResource::fromMap(const QVariantMap& row) {
    OfflineCachedResource resource;
    resource.resourceKey = row.value(QStringLiteral("resource_key")).toString();
    // Kept as raw text; the cache services parse and decode it when it is read.
    resource.payloadJson = row.value(QStringLiteral("payload_json")).toString();
    resource.updatedAt = localTime(row.value(QStringLiteral("updated_at")));
    return resource;
}
