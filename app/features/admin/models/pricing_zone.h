#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

// The short zone record that a table carries. Every field is read loosely: it never fails.
struct PricingZoneSnapshot {
    qint64 id = 0;
    std::optional<QString> name;
    bool isActive = false;
    QString defaultAdjustmentType = QStringLiteral("none");
    double defaultAdjustmentValue = 0;

    static PricingZoneSnapshot fromJson(const QJsonObject& json);
    bool operator==(const PricingZoneSnapshot&) const = default;
};

// A price zone as zone management lists it. Adjustment types: "none", "percentage",
// "fixed_amount".
struct PricingZone {
    qint64 id = 0;
    QString name;
    std::optional<QString> description;
    QString defaultAdjustmentType = QStringLiteral("none");
    double defaultAdjustmentValue = 0;
    bool isActive = true;

    // Throws JsonParseError for an "id" that is no integer, an "is_active" that is no flag,
    // or a text field of another kind.
    static PricingZone fromJson(const QJsonObject& json);
    // The zone's badge: "+10%", "+₹20", "−₹1,000" (a discount) or "Standard".
    QString adjustmentLabel() const;
    bool operator==(const PricingZone&) const = default;
};

// One menu item's override inside a zone. Types: "percentage", "fixed_amount", "manual_price".
struct PricingZoneItemPrice {
    qint64 menuItemId = 0;
    QString adjustmentType = QStringLiteral("percentage");
    double adjustmentValue = 0;

    // `menuItemIdFallback` stands in for a missing "menu_item_id" (the key the object was
    // filed under); `pricingZoneIdFallback` is accepted and not used.
    static PricingZoneItemPrice
    fromJson(const QJsonObject& json, std::optional<qint64> menuItemIdFallback = std::nullopt,
             std::optional<qint64> pricingZoneIdFallback = std::nullopt);
    // The zone price of one base price under this override, rounded to paise, at least 0.
    double applyTo(double price) const;
    bool operator==(const PricingZoneItemPrice&) const = default;
};

// The zone price of a base, variation or add-on price: unchanged in an inactive zone, else the
// item override when there is one, else the zone default, rounded to paise and at least 0.
double applyZonePrice(const PricingZoneSnapshot& zone, double price,
                      const std::optional<PricingZoneItemPrice>& itemOverride = std::nullopt);
