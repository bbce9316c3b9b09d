#pragma once

#include <optional>

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

// A subscription plan of the service. Plain data.
struct SubscriptionPlan {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> description;
    double price = 0;
    std::optional<QString> interval;
    QStringList features;
    std::optional<bool> isCurrent;

    // Throws JsonParseError for a missing "id" or a field of the wrong kind.
    static SubscriptionPlan fromJson(const QJsonObject& json);
};

// One usage counter against its limit.
struct UsageItem {
    qint64 current = 0;
    qint64 limit = 0;
    std::optional<QString> label;

    static UsageItem fromJson(const QJsonObject& json);
};

// The subscription's usage counters by name. Plain data.
struct UsageData {
    QMap<QString, UsageItem> usage;
    std::optional<QString> planName;
    std::optional<QString> status;
    std::optional<QString> currentPeriodEnd;

    // Throws JsonParseError for a "usage" that is not an object of objects, or a text field of
    // another kind.
    static UsageData fromJson(const QJsonObject& json);
};
