/*
 * Reads a floor-plan table from a JSON object, each field through a loose reader with a fallback,
 * and builds the key that matches tables and orders by their number.
 */
#include "features/pos/models/restaurant_table.h"

#include <limits>

#include "core/utils/json_parse_error.h"

RestaurantTable RestaurantTable::fromJson(const QJsonObject& json) {
    using namespace json_read;
    auto field = [&json](const char* key) { return json.value(QLatin1String(key)); };
    RestaurantTable t;
    t.id = looseInteger(field("id")).value_or(0);
    t.tableNumber = looseText(field("table_number")).value_or(QString());
    const qint64 capacity = looseInteger(field("capacity")).value_or(0);
    // A capacity outside int's range reads as 0 rather than wrapping: 3000000000 gives 0, not a
    // negative number.
    t.capacity =
        capacity >= std::numeric_limits<int>::min() && capacity <= std::numeric_limits<int>::max()
            ? static_cast<int>(capacity)
            : 0;
    t.status = looseText(field("status")).value_or(QStringLiteral("Available"));
    t.positionX = looseReal(field("position_x")).value_or(0);
    t.positionY = looseReal(field("position_y")).value_or(0);
    t.width = looseReal(field("width")).value_or(80);
    t.height = looseReal(field("height")).value_or(80);
    t.shape = looseText(field("shape")).value_or(QStringLiteral("rectangle"));
    t.zone = looseText(field("zone"));
    t.pricingZoneId = looseInteger(field("pricing_zone_id"));
    t.activeOrderTotal = looseReal(field("active_order_total"));
    // A pricing zone of any other JSON kind is left unset.
    if (field("pricing_zone").isObject()) {
        t.pricingZone = PricingZoneSnapshot::fromJson(field("pricing_zone").toObject());
    }
    return t;
}

QString tableNumberKey(const QString& number) {
    // Trims and case-folds, so " T1 " and "t1" both give "t1".
    return number.trimmed().toCaseFolded();
}
