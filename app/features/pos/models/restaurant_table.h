#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "features/admin/models/pricing_zone.h"

// A table of the floor plan. Every field is read loosely, so reading never fails; the defaults
// (capacity 0, shape "rectangle") only show for answers that leave the keys out.
struct RestaurantTable {
    qint64 id = 0;
    QString tableNumber;
    int capacity = 0;
    QString status = QStringLiteral("Available");
    double positionX = 0;
    double positionY = 0;
    double width = 80;
    double height = 80;
    QString shape = QStringLiteral("rectangle");
    std::optional<QString> zone; // the floor area's name
    std::optional<qint64> pricingZoneId;
    std::optional<double> activeOrderTotal; // running total of the table's active orders
    std::optional<PricingZoneSnapshot> pricingZone;

    static RestaurantTable fromJson(const QJsonObject& json);
    // Exact comparisons: case matters.
    bool isOccupied() const { return status == QLatin1String("Occupied"); }
    bool isReserved() const { return status == QLatin1String("Reserved"); }
    bool operator==(const RestaurantTable&) const = default;
};

// What names a table: its number trimmed and without regard to case, so "t1" and " T1" are one
// table. Two tables never share it, and an order belongs to the table whose key it shares.
QString tableNumberKey(const QString& number);
