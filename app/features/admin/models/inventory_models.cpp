/*
 * Reads and writes Ingredient rows and reads LowStockAlert records, all through the json_read
 * field helper. Ingredient numbers are parsed leniently, with "pcs" as the default unit and an
 * absent cost kept as none. An alert can embed a full ingredient, which is parsed by
 * Ingredient::fromJson, so errors inside it propagate out of the alert.
 */
#include "features/admin/models/inventory_models.h"

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"

namespace {
using json_write::textOrNull;
} // namespace

Ingredient Ingredient::fromJson(const QJsonObject& json) {
    using namespace json_read;
    Ingredient i;
    // id is strict, so a value of another kind throws JsonParseError.
    i.id = requireInteger(field(json, "id"), QStringLiteral("id"));
    i.name = textOrEmpty(field(json, "name"), QStringLiteral("name"));
    i.sku = optionalText(field(json, "sku"), QStringLiteral("sku"));
    // A missing or null unit falls back to "pcs"; a unit of another kind throws.
    i.unit =
        optionalText(field(json, "unit"), QStringLiteral("unit")).value_or(QStringLiteral("pcs"));
    i.stockQuantity = AppParser::toDouble(field(json, "stock_quantity"));
    i.lowStockThreshold = AppParser::toDouble(field(json, "low_stock_threshold"));
    const QJsonValue cost = field(json, "cost_per_unit");
    // The null check keeps "no cost" apart from a cost of 0.
    if (!cost.isNull() && !cost.isUndefined()) {
        i.costPerUnit = AppParser::toDouble(cost);
    }
    i.createdAt = optionalText(field(json, "created_at"), QStringLiteral("created_at"));
    return i;
}

QJsonObject Ingredient::toJson() const {
    // Every key is written, with null for absent optionals.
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

LowStockAlert LowStockAlert::fromJson(const QJsonObject& json) {
    using namespace json_read;
    LowStockAlert alert;
    alert.id = requireInteger(field(json, "id"), QStringLiteral("id"));
    // The id is read on its own, so it is kept even when no nested ingredient object comes with
    // the alert.
    alert.ingredientId =
        optionalInteger(field(json, "ingredient_id"), QStringLiteral("ingredient_id"));
    // Only a present object is parsed; a parse error in it aborts the whole alert.
    if (const auto ingredient =
            optionalObject(field(json, "ingredient"), QStringLiteral("ingredient"))) {
        alert.ingredient = Ingredient::fromJson(*ingredient);
    }
    // Stock and threshold are parsed leniently, like the ingredient's own quantities.
    alert.currentStock = AppParser::toDouble(field(json, "current_stock"));
    alert.threshold = AppParser::toDouble(field(json, "threshold"));
    // status and triggered_at stay none when absent; a value of another kind throws.
    alert.status = optionalText(field(json, "status"), QStringLiteral("status"));
    alert.triggeredAt = optionalText(field(json, "triggered_at"), QStringLiteral("triggered_at"));
    return alert;
}
