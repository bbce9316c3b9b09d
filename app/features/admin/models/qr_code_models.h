#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

// A table's QR code for ordering from the table. Read only.
struct QRCode {
    qint64 id = 0;
    std::optional<QString> uuid;
    std::optional<QString> tableNumber; // the text form of whatever the backend sent
    std::optional<bool> isActive;
    std::optional<QString> expiresAt;
    std::optional<QString> qrUrl;
    std::optional<QString> downloadUrl;
    std::optional<QString> createdAt;

    // Throws JsonParseError for a missing "id" or a field of the wrong kind.
    static QRCode fromJson(const QJsonObject& json);
};

// A guest's call for a waiter. Read only.
struct WaiterCall {
    qint64 id = 0;
    std::optional<QString> tableNumber;
    std::optional<QString> customerName;
    std::optional<QString> notes;
    std::optional<QString> status;
    std::optional<QString> acknowledgedBy;
    std::optional<QString> acknowledgedAt;
    std::optional<QString> completedAt;
    std::optional<QString> waitTime;
    std::optional<QString> createdAt;

    // Throws JsonParseError for a missing "id" or a field of the wrong kind.
    static WaiterCall fromJson(const QJsonObject& json);
};

// The counts of waiter calls by status.
struct WaiterCallStats {
    std::optional<qint64> totalCalls;
    std::optional<qint64> pendingCalls;
    std::optional<qint64> acknowledgedCalls;
    std::optional<qint64> completedCalls;
    std::optional<QString> averageResponseTime;

    // Throws JsonParseError for a count that is not a whole number.
    static WaiterCallStats fromJson(const QJsonObject& json);
};
