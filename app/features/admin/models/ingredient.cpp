#include "features/admin/models/ingredient.h"

#include <cmath>

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"

namespace {

qint64 requireWholeNumber(const QJsonValue& value, const QString& key) {
    const QVariant variant = value.toVariant();
    if (variant.metaType().id() == QMetaType::LongLong) {
        return variant.toLongLong();
    }
    const double real = value.toDouble();
    if (!value.isDouble() || !std::isfinite(real) || std::trunc(real) != real ||
        std::abs(real) > 9007199254740992.0) {
        throw JsonParseError(QStringLiteral("Field \"%1\" is not an integer.").arg(key));
    }
    return static_cast<qint64>(real);
}

QJsonValue textOrNull(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

Ingredient Ingredient::fromJson(const QJsonObject& json) {
    using namespace json_read;
    Ingredient i;
    i.id = requireWholeNumber(json.value(QLatin1String("id")), QStringLiteral("id"));
    i.name = textOrEmpty(json.value(QLatin1String("name")), QStringLiteral("name"));
    i.sku = optionalText(json.value(QLatin1String("sku")), QStringLiteral("sku"));
    i.unit = optionalText(json.value(QLatin1String("unit")), QStringLiteral("unit"))
                 .value_or(QStringLiteral("pcs"));
    i.stockQuantity = AppParser::toDouble(json.value(QLatin1String("stock_quantity")));
    i.lowStockThreshold = AppParser::toDouble(json.value(QLatin1String("low_stock_threshold")));
    const QJsonValue cost = json.value(QLatin1String("cost_per_unit"));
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
