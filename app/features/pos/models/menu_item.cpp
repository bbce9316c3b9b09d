/*
 * Reads and writes the catalogue's variations, add-ons and menu items as JSON objects, and makes
 * re-priced copies of them. MenuItem::fromJson hands each entry of "variations" and "addons" to
 * the smaller readers, so a JSON error in any one entry throws out of the whole item. toJson nests
 * the same shapes, with the add-on quantity rules inside "pivot", so the readers find each key
 * where they look for it. The copyWith methods copy the record and replace only what they are
 * given, leaving the other fields as they were.
 */
#include "features/pos/models/menu_item.h"

#include <QJsonArray>

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"
#include "core/utils/json_values.h"

MenuItemVariation MenuItemVariation::fromJson(const QJsonObject& json) {
    using namespace json_read;
    MenuItemVariation v;
    const QJsonValue id = json.value(QLatin1String("id"));
    // A variation may come without an id; one that is present must be a JSON number, and a number
    // that looseInteger yields no integer for is refused the same way.
    if (!json_values::isAbsent(id)) {
        if (!id.isDouble()) {
            throw JsonParseError(QStringLiteral("Field \"id\" is not a number."));
        }
        v.id = looseInteger(id); // truncated toward zero
        if (!v.id) {
            throw JsonParseError(QStringLiteral("Field \"id\" is not a number."));
        }
    }
    v.name = requireText(json.value(QLatin1String("name")), QStringLiteral("name"));
    v.price = AppParser::toDouble(json.value(QLatin1String("price")));
    v.isAvailable = AppParser::toBool(json.value(QLatin1String("is_available")), true);
    v.sortOrder = lenientInt(json.value(QLatin1String("sort_order")));
    return v;
}

QJsonObject MenuItemVariation::toJson() const {
    return QJsonObject{{QStringLiteral("id"), json_values::orNull(id)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("price"), price},
                       {QStringLiteral("is_available"), isAvailable},
                       {QStringLiteral("sort_order"), sortOrder}};
}

MenuItemVariation MenuItemVariation::copyWith(const std::optional<QString>& newName,
                                              std::optional<double> newPrice) const {
    // Each given value replaces the old one and nullopt keeps it, so copyWith(std::nullopt, 12.5)
    // changes only the price.
    MenuItemVariation v = *this;
    if (newName) {
        v.name = *newName;
    }
    if (newPrice) {
        v.price = *newPrice;
    }
    return v;
}

AddonItem AddonItem::fromJson(const QJsonObject& json) {
    using namespace json_read;
    AddonItem a;
    a.id = AppParser::toInt(json.value(QLatin1String("id")));
    a.name = requireText(json.value(QLatin1String("name")), QStringLiteral("name"));
    a.price = AppParser::toDouble(json.value(QLatin1String("price")));
    a.isAvailable = AppParser::toBool(json.value(QLatin1String("is_available")), true);
    // A missing pivot reads as an empty object, and every rule below is then read from absent
    // keys.
    const QJsonObject pivot =
        optionalObject(json.value(QLatin1String("pivot")), QStringLiteral("pivot"))
            .value_or(QJsonObject());
    const QJsonValue priceOverride = pivot.value(QLatin1String("price_override"));
    // The override is set only when the pivot carries one, so effectivePrice otherwise falls back
    // to the add-on's own price.
    if (!json_values::isAbsent(priceOverride)) {
        a.priceOverride = AppParser::toDouble(priceOverride);
    }
    a.minQuantity = lenientInt(pivot.value(QLatin1String("min_quantity")));
    const int maxQuantity = lenientInt(pivot.value(QLatin1String("max_quantity")));
    // A max quantity read as 0 becomes 5, the struct's own default, so toJson never writes a max
    // of 0 and a written 5 reads back as 5.
    a.maxQuantity = maxQuantity == 0 ? 5 : maxQuantity;
    a.isRequired = AppParser::toBool(pivot.value(QLatin1String("is_required")), false);
    a.defaultQuantity = lenientInt(pivot.value(QLatin1String("default_quantity")));
    return a;
}

QJsonObject AddonItem::toJson() const {
    // Writes the quantity rules under "pivot", where fromJson reads them, with an unset override
    // written as null.
    const QJsonObject pivot{{QStringLiteral("price_override"), json_values::orNull(priceOverride)},
                            {QStringLiteral("min_quantity"), minQuantity},
                            {QStringLiteral("max_quantity"), maxQuantity},
                            {QStringLiteral("is_required"), isRequired},
                            {QStringLiteral("default_quantity"), defaultQuantity}};
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("price"), price},
                       {QStringLiteral("is_available"), isAvailable},
                       {QStringLiteral("pivot"), pivot}};
}

MenuItem MenuItem::fromJson(const QJsonObject& json) {
    using namespace json_read;
    // Reads one key of the item's object, so each field below names its key once.
    auto field = [&json](const char* key) { return json.value(QLatin1String(key)); };
    MenuItem item;
    item.id = AppParser::toInt(field("id"));
    item.name = requireText(field("name"), QStringLiteral("name"));
    item.slug = optionalText(field("slug"), QStringLiteral("slug"));
    item.description = textOrEmpty(field("description"), QStringLiteral("description"));
    item.price = AppParser::toDouble(field("price"));
    item.imagePath = optionalText(field("image_path"), QStringLiteral("image_path"));
    item.categoryId = AppParser::toInt(field("category_id"));
    item.isAvailable = AppParser::toBool(field("is_available"), true);
    item.isAddon = AppParser::toBool(field("is_addon"), false);
    item.hasVariations = AppParser::toBool(field("has_variations"), false);
    // The variation type and the preparation time stay unset when their keys are absent, rather
    // than reading as 0.
    if (!json_values::isAbsent(field("variation_type_id"))) {
        item.variationTypeId = AppParser::toInt(field("variation_type_id"));
    }
    if (!json_values::isAbsent(field("prep_time_minutes"))) {
        item.prepTimeMinutes = lenientInt(field("prep_time_minutes"));
    }
    // Variations and add-ons keep the answer's list order; the first entry that fails its reader
    // throws, and no item is made.
    for (const QJsonObject& v : objectList(field("variations"), QStringLiteral("variations"))) {
        item.variations.append(MenuItemVariation::fromJson(v));
    }
    for (const QJsonObject& a : objectList(field("addons"), QStringLiteral("addons"))) {
        item.addons.append(AddonItem::fromJson(a));
    }
    return item;
}

QJsonObject MenuItem::toJson() const {
    // Writes the nested lists in their stored order, so fromJson rebuilds them in the same order.
    QJsonArray variationList;
    for (const MenuItemVariation& v : variations) {
        variationList.append(v.toJson());
    }
    QJsonArray addonList;
    for (const AddonItem& a : addons) {
        addonList.append(a.toJson());
    }
    // Unset optionals are written as null rather than left out, so every key is present in the
    // written form.
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("slug"), json_values::orNull(slug)},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("price"), price},
                       {QStringLiteral("image_path"), json_values::orNull(imagePath)},
                       {QStringLiteral("category_id"), categoryId},
                       {QStringLiteral("is_available"), isAvailable},
                       {QStringLiteral("is_addon"), isAddon},
                       {QStringLiteral("has_variations"), hasVariations},
                       {QStringLiteral("variation_type_id"), json_values::orNull(variationTypeId)},
                       {QStringLiteral("prep_time_minutes"), json_values::orNull(prepTimeMinutes)},
                       {QStringLiteral("variations"), variationList},
                       {QStringLiteral("addons"), addonList}};
}

MenuItem MenuItem::copyWith(double newPrice, const QList<MenuItemVariation>& newVariations,
                            const QList<AddonItem>& newAddons) const {
    // Everything but the price and the two lists is kept; the lists are replaced whole, not
    // merged.
    MenuItem item = *this;
    item.price = newPrice;
    item.variations = newVariations;
    item.addons = newAddons;
    return item;
}
