#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

// A restaurant branch. This edition has one, id 1.
struct Branch {
    int id = 0;
    QString name;
    QString slug;
    std::optional<QString> address;
    std::optional<QString> phone;
    std::optional<QString> logoPath;
    std::optional<QString> razorpayAccountId;
    std::optional<QString> paymentOnboardingStatus;
    std::optional<QString> paymentGatewayMode;
    bool isActive = true;

    // Throws JsonParseError when a field has the wrong kind.
    static Branch fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // Name and slug are always replaced; the logo path only when one is given.
    Branch copyWith(const QString& name, const QString& slug,
                    const std::optional<QString>& logoPath = std::nullopt) const;
};
