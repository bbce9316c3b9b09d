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

    // Low on stock: at or below the threshold.
    bool isLowStock() const { return stockQuantity <= lowStockThreshold; }

    bool operator==(const Ingredient&) const = default;
};

// An alert the backend raised for one ingredient. Nothing in this edition shows alerts.
struct LowStockAlert {
    qint64 id = 0;
    std::optional<qint64> ingredientId;
    std::optional<Ingredient> ingredient;
    double currentStock = 0;
    double threshold = 0;
    std::optional<QString> status;
    std::optional<QString> triggeredAt;

    // Numbers are read leniently; "id" must be an integer, "ingredient_id" an integer or
    // nothing, "ingredient" an ingredient object or nothing, the texts texts; else
    // JsonParseError.
    static LowStockAlert fromJson(const QJsonObject& json);

    bool operator==(const LowStockAlert&) const = default;
};
