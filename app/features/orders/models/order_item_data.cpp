/*
 * Reads and writes one order line. readLine does the work for both modes. fromJson passes it no
 * unreadable list, so the first bad field throws. fromJsonInPart passes one and stores the named
 * keys on the line, where quantityRead, priceRead and subtotalRead consult them. Add-ons are
 * normalised so that older key names are copied under the current ones, and the menu item and
 * variation come from nested objects. toJson writes a menu_item object even without a parsed one,
 * built from the id and name.
 */
#include "features/orders/models/order_item_data.h"

#include <QJsonArray>

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"
#include "core/utils/json_values.h"
#include "features/orders/models/json_field_reader.h"

namespace {

// Entries written by other versions name the add-on and its price differently.
QJsonObject normaliseAddon(QJsonObject addon) {
    // Each pair is (current key, older key): e.g. an entry with only "unit_price": 4.5 gains
    // "price": 4.5, and one with neither gains "price": null.
    static const std::pair<const char*, const char*> aliases[] = {
        {"id", "menu_item_id"}, {"price", "unit_price"}, {"quantity_per_unit", "quantity"}};
    for (const auto& [key, source] : aliases) {
        const QString k = QLatin1String(key);
        // A current key that is present wins; the older key is left in the entry as well.
        if (json_values::isAbsent(addon.value(k))) {
            const QJsonValue value = addon.value(QLatin1String(source));
            addon.insert(k, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
        }
    }
    return addon;
}

// The add-on entries; an entry that is no object makes the list unreadable, and in part the
// entries that are objects are kept.
QList<QJsonObject> readAddons(const JsonFieldReader& reader) {
    const QJsonValue value = reader.value("addons");
    QList<QJsonObject> addons;
    try {
        // The strict pass runs first and throws on the first entry that objectList rejects.
        for (const QJsonObject& addon : json_read::objectList(value, QStringLiteral("addons"))) {
            addons.append(normaliseAddon(addon));
        }
    } catch (const JsonParseError&) {
        if (!reader.inPart()) {
            throw;
        }
        reader.markUnreadable("addons");
        // Cleared because the strict pass may have appended entries before throwing, and the
        // rebuild would add them again.
        addons.clear();
        const QJsonArray entries = value.toArray();
        for (const QJsonValue& entry : entries) {
            // In part, entries that are no object are dropped and the rest kept.
            if (entry.isObject()) {
                addons.append(normaliseAddon(entry.toObject()));
            }
        }
    }
    return addons;
}

std::optional<MenuItem> readMenuItem(const QJsonValue& value, const QString& key) {
    if (const auto menuItem = json_read::optionalObject(value, key)) {
        // A JsonParseError from MenuItem::fromJson reaches reader.read, which rethrows or names
        // "menu_item".
        return MenuItem::fromJson(*menuItem);
    }
    return std::nullopt;
}

std::optional<QString> readVariationName(const QJsonValue& value, const QString& key) {
    if (const auto variation = json_read::optionalObject(value, key)) {
        // Only the nested name is kept; a failure here is named under "variation", the key
        // reader.read was given.
        return json_read::optionalText(variation->value(QLatin1String("name")),
                                       QStringLiteral("variation.name"));
    }
    return std::nullopt;
}

OrderItemData readLine(const QJsonObject& json, QStringList* unreadable) {
    using namespace json_read;
    const JsonFieldReader reader(json, unreadable);
    OrderItemData line;
    reader.read(line.id, "id", requireInteger);
    reader.read(line.menuItemId, "menu_item_id", requireInteger);
    // Quantity must be a whole number here, unlike a bill split item's fractional share.
    reader.read(line.quantity, "quantity", requireInt);
    reader.readFigure(line.price, "price");
    reader.readFigure(line.lineSubtotal, "line_subtotal");
    // A line that stores no amount is worth 0 only beside a price that was read: beside one
    // that was not, its amount is not known either.
    if (unreadable && unreadable->contains(QLatin1String("price")) &&
        reader.value("line_subtotal").isUndefined()) {
        // E.g. price "abc" with no line_subtotal key: price is named, and now line_subtotal too,
        // so subtotalRead reports false instead of a trusted 0.
        reader.markUnreadable("line_subtotal");
    }
    reader.read(line.menuItem, "menu_item", readMenuItem);
    // name comes only from menu_item; in strict mode a line without one keeps an empty name.
    if (line.menuItem) {
        line.name = line.menuItem->name;
    } else if (const QJsonValue name =
                   reader.value("menu_item").toObject().value(QLatin1String("name"));
               reader.inPart() && name.isString()) {
        line.name = name.toString(); // a record that cannot be read may still name its item
    }
    reader.read(line.menuItemVariationId, "menu_item_variation_id", optionalInteger);
    reader.read(line.variationName, "variation", readVariationName);
    line.addons = readAddons(reader);
    const QJsonValue round = reader.value("round");
    // A missing or null round counts as round 1; any other value is read leniently and never
    // throws.
    line.round = json_values::isAbsent(round) ? 1 : lenientInt(round);
    reader.read(line.lineId, "line_id", optionalText);
    const QJsonValue source = reader.value("source_order_item_id");
    // An absent key points the line at itself (id 17 gives 17); an explicit null keeps the
    // default; anything else is read leniently with AppParser::toInt.
    if (source.isUndefined()) {
        line.sourceOrderItemId = line.id;
    } else if (!source.isNull()) {
        line.sourceOrderItemId = AppParser::toInt(source);
    }
    // Falls back to false when the key is missing or unreadable as a boolean.
    line.isLocked = AppParser::toBool(reader.value("is_locked"), false);
    return line;
}

} // namespace

OrderItemData OrderItemData::fromJson(const QJsonObject& json) {
    return readLine(json, nullptr);
}

OrderItemData OrderItemData::fromJsonInPart(const QJsonValue& entry) {
    QStringList unreadable;
    OrderItemData line;
    // An entry that is no object still yields a default line marked "line", so the order keeps one
    // line per stored entry.
    if (entry.isObject()) {
        line = readLine(entry.toObject(), &unreadable);
    } else {
        unreadable << QStringLiteral("line");
    }
    line.unreadable = unreadable;
    return line;
}

bool OrderItemData::quantityRead() const {
    return _fieldRead("quantity");
}

bool OrderItemData::priceRead() const {
    return _fieldRead("price");
}

bool OrderItemData::subtotalRead() const {
    return _fieldRead("line_subtotal");
}

bool OrderItemData::_fieldRead(const char* key) const {
    // "line" marks the whole entry as unread, so every field then reports as not read.
    return !unreadable.contains(QLatin1String("line")) && !unreadable.contains(QLatin1String(key));
}

QJsonObject OrderItemData::toJson() const {
    QJsonArray addonList;
    for (const QJsonObject& addon : addons) {
        addonList.append(addon);
    }
    // Without a parsed menu item, a minimal object carries the id and name so the name stays in
    // the stored form.
    const QJsonObject menuItemJson =
        menuItem ? menuItem->toJson()
                 : QJsonObject{{QStringLiteral("id"), menuItemId}, {QStringLiteral("name"), name}};
    // unreadable is not written, so a line read in part loses its record of unread fields when it
    // is stored again.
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
