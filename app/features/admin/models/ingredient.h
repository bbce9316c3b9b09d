#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

// A stock item of the inventory screen.
struct Ingredient {
    qint64 id = 0; // negative for a row created offline and not yet synchronised
    QString name;
    std::optional<QString> sku;
    QString unit = QStringLiteral("pcs");
    double stockQuantity = 0;
    double lowStockThreshold = 0;
    std::optional<double> costPerUnit;
    std::optional<QString> createdAt;

    // Numbers are read leniently; "id" must be an integer and the texts must be texts, else
    // JsonParseError.
    static Ingredient fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    bool operator==(const Ingredient&) const = default;
};
