/*
 * Converts an inventory Ingredient to and from JSON. Reading defaults a missing unit to "pcs" and
 * keeps a null or absent cost as none. Writing emits every key, with null for absent optionals, so
 * written records carry the same keys fromJson reads.
 */
#include "features/admin/models/ingredient.h"

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"

namespace {
using json_write::textOrNull;

} // namespace

Ingredient Ingredient::fromJson(const QJsonObject& json) {
    using namespace json_read;
    Ingredient i;
    // id is strict: a value of another kind throws.
    i.id = requireInteger(json.value(QLatin1String("id")), QStringLiteral("id"));
    i.name = textOrEmpty(json.value(QLatin1String("name")), QStringLiteral("name"));
    i.sku = optionalText(json.value(QLatin1String("sku")), QStringLiteral("sku"));
    // An absent or null unit becomes "pcs"; a non-text unit throws.
    i.unit = optionalText(json.value(QLatin1String("unit")), QStringLiteral("unit"))
                 .value_or(QStringLiteral("pcs"));
    i.stockQuantity = AppParser::toDouble(json.value(QLatin1String("stock_quantity")));
    i.lowStockThreshold = AppParser::toDouble(json.value(QLatin1String("low_stock_threshold")));
    const QJsonValue cost = json.value(QLatin1String("cost_per_unit"));
    // Null and absent are caught before the lenient parser, so "no cost" stays distinct from a
    // cost of 0.
    if (!cost.isNull() && !cost.isUndefined()) {
        i.costPerUnit = AppParser::toDouble(cost);
    }
    i.createdAt =
        optionalText(json.value(QLatin1String("created_at")), QStringLiteral("created_at"));
    return i;
}

QJsonObject Ingredient::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("sku"), textOrNull(sku)},
                       {QStringLiteral("unit"), unit},
                       {QStringLiteral("stock_quantity"), stockQuantity},
                       {QStringLiteral("low_stock_threshold"), lowStockThreshold},
                       {QStringLiteral("cost_per_unit"),
                        costPerUnit ? QJsonValue(*costPerUnit) : QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("created_at"), textOrNull(createdAt)}};
}
