#pragma once

#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// Rows of the connected-mode store, each read by fromMap from one row. A JSON column that does
// not hold a JSON object makes fromMap throw JsonParseError. Times are read into local time.

// The current time as the store writes it: UTC ISO-8601 with milliseconds and "Z".
QString offlineStoreTimestamp();

struct OfflineQueuedOrder {
    std::optional<qint64> id;
    QString localUuid;
    qint64 userId = 0;
    qint64 tenantId = 0;
    qint64 branchId = 0;
    QJsonObject payload;
    QString status;
    std::optional<qint64> attemptCount;
    std::optional<QString> lastError;
    QDateTime createdAt;
    QDateTime updatedAt;

    static OfflineQueuedOrder fromMap(const QVariantMap& row);
};

struct OfflineQueuedMutation {
    std::optional<qint64> id;
    QString localUuid;
    qint64 userId = 0;
    qint64 tenantId = 0;
    qint64 branchId = 0;
    QString method;
    QString requestPath;
    QString resourceKey;
    std::optional<QJsonObject> payload; // none when the column is null
    QString status;
    std::optional<qint64> attemptCount;
    std::optional<QString> lastError;
    QDateTime createdAt;
    QDateTime updatedAt;

    static OfflineQueuedMutation fromMap(const QVariantMap& row);
};

struct OfflineLocalOrderRecord {
    qint64 localOrderId = 0;
    QString localUuid;
    qint64 userId = 0;
    qint64 tenantId = 0;
    qint64 branchId = 0;
    QString orderJson;
    QDateTime updatedAt;

    static OfflineLocalOrderRecord fromMap(const QVariantMap& row);
};

struct OfflineCachedResource {
    QString resourceKey;
    QString payloadJson;
    QDateTime updatedAt;

    static OfflineCachedResource fromMap(const QVariantMap& row);
};

// A queue row read without failing on its payload: the record, or why it could not be read.
template <typename R> struct OfflineQueueEntry {
    QString localUuid;
    std::optional<R> record;
    QString decodeError; // set when record is none
};
