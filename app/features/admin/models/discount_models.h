#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// A discount of the connected point of sale. Read only; nothing in this edition applies it.
struct Discount {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> code;
    std::optional<QString> type;
    double value = 0;
    std::optional<double> minOrderValue;
    std::optional<double> maxDiscount;
    std::optional<QString> validFrom;
    std::optional<QString> validUntil;
    std::optional<qint64> usageLimit;
    std::optional<qint64> usageCount;
    std::optional<bool> isActive;
    std::optional<QString> description;

    // Throws JsonParseError for a missing "id" or a field of the wrong kind.
    static Discount fromJson(const QJsonObject& json);
};

// An offer campaign (buy-x-get-y, combos and the like). Read only.
struct OfferCampaign {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> code;
    std::optional<QString> type;
    std::optional<bool> autoApply;
    qint64 priority = 0;
    std::optional<qint64> buyQuantity;
    std::optional<qint64> getQuantity;
    std::optional<double> comboPrice;
    QList<qint64> eligibleItemIds;
    QList<qint64> rewardItemIds;
    std::optional<bool> isActive;
    std::optional<QString> validFrom;
    std::optional<QString> validUntil;
    QStringList daysOfWeek;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<qint64> usageLimit;
    qint64 usageCount = 0;
    std::optional<bool> stackable;
    std::optional<QString> description;
    std::optional<qint64> branchId;

    // Throws JsonParseError for a missing "id" or a field of the wrong kind.
    static OfferCampaign fromJson(const QJsonObject& json);
};
