#include "features/orders/models/order_item_data.h"

#include <QJsonArray>

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"
#include "core/utils/json_values.h"

namespace {

// Entries written by other versions name the add-on and its price differently.
QJsonObject normaliseAddon(QJsonObject addon) {
    static const std::pair<const char*, const char*> aliases[] = {
        {"id", "menu_item_id"}, {"price", "unit_price"}, {"quantity_per_unit", "quantity"}};
    for (const auto& [key, source] : aliases) {
        const QString k = QLatin1String(key);
        if (json_values::isAbsent(addon.value(k))) {
            const QJsonValue value = addon.value(QLatin1String(source));
            addon.insert(k, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
        }
    }
    return addon;
}

} // namespace

OrderItemData OrderItemData::fromJson(const QJsonObject& json) {
    using namespace json_read;
    auto field = [&json](const char* key) { return json.value(QLatin1String(key)); };
    OrderItemData line;
    line.id = requireInteger(field("id"), QStringLiteral("id"));
    line.menuItemId = requireInteger(field("menu_item_id"), QStringLiteral("menu_item_id"));
    line.quantity = requireInt(field("quantity"), QStringLiteral("quantity"));
    line.price = AppParser::toDouble(field("price"));
    line.lineSubtotal = AppParser::toDouble(field("line_subtotal"));
    if (const auto menuItem = optionalObject(field("menu_item"), QStringLiteral("menu_item"))) {
        line.menuItem = MenuItem::fromJson(*menuItem);
        line.name = line.menuItem->name;
    }
    line.menuItemVariationId =
        optionalInteger(field("menu_item_variation_id"), QStringLiteral("menu_item_variation_id"));
    if (const auto variation = optionalObject(field("variation"), QStringLiteral("variation"))) {
        line.variationName =
            optionalText(variation->value(QLatin1String("name")), QStringLiteral("variation.name"));
    }
    for (const QJsonObject& addon : objectList(field("addons"), QStringLiteral("addons"))) {
        line.addons.append(normaliseAddon(addon));
    }
    line.round = json_values::isAbsent(field("round")) ? 1 : lenientInt(field("round"));
    line.lineId = optionalText(field("line_id"), QStringLiteral("line_id"));
    const QJsonValue source = field("source_order_item_id");
    if (source.isUndefined()) {
        line.sourceOrderItemId = line.id;
    } else if (!source.isNull()) {
        line.sourceOrderItemId = AppParser::toInt(source);
    }
    line.isLocked = AppParser::toBool(field("is_locked"), false);
    return line;
}

QJsonObject OrderItemData::toJson() const {
    QJsonArray addonList;
    for (const QJsonObject& addon : addons) {
        addonList.append(addon);
    }
    const QJsonObject menuItemJson =
        menuItem ? menuItem->toJson()
                 : QJsonObject{{QStringLiteral("id"), menuItemId}, {QStringLiteral("name"), name}};
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("menu_item_id"), menuItemId},
        {QStringLiteral("quantity"), quantity},
        {QStringLiteral("price"), price},
        {QStringLiteral("line_subtotal"), lineSubtotal},
        {QStringLiteral("menu_item"), menuItemJson},
        {QStringLiteral("menu_item_variation_id"), json_values::orNull(menuItemVariationId)},
        {QStringLiteral("variation"),
         variationName ? QJsonValue(QJsonObject{{QStringLiteral("name"), *variationName}})
                       : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("addons"), addonList},
        {QStringLiteral("round"), round},
        {QStringLiteral("line_id"), json_values::orNull(lineId)},
        {QStringLiteral("source_order_item_id"), json_values::orNull(sourceOrderItemId)},
        {QStringLiteral("is_locked"), isLocked}};
}
