#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "features/pos/models/menu_item.h"

// One order line. Money and flags are read leniently, identifiers strictly: fromJson throws
// JsonParseError for a missing or mistyped "id", "menu_item_id" or "quantity", and for a
// "menu_item", "variation" or add-on entry that is not an object. fromJsonInPart never throws.
struct OrderItemData {
    qint64 id = 0;
    qint64 menuItemId = 0;
    QString name = QStringLiteral("Unknown Item"); // written only inside "menu_item"
    int quantity = 0;
    double price = 0;        // unit price, add-ons included
    double lineSubtotal = 0; // the line's total
    std::optional<MenuItem> menuItem;
    std::optional<qint64> menuItemVariationId;
    std::optional<QString> variationName;
    // Add-on entries as objects; on reading, "id", "price" and "quantity_per_unit" are filled
    // from "menu_item_id", "unit_price" and "quantity" when absent or null.
    QList<QJsonObject> addons;
    int round = 1; // the kitchen round in which the line was added
    std::optional<QString> lineId;
    std::optional<qint64> sourceOrderItemId; // the backend order line this one came from
    bool isLocked = false;
    // The keys of the stored line that could not be read, or "line" for an entry that is no
    // object: such a line is shown with what was read, each field not read at its default. An
    // amount not stored beside a price that could not be read is not known either. Empty for a
    // line read whole; not part of the JSON form.
    QStringList unreadable;

    static OrderItemData fromJson(const QJsonObject& json);
    // Reads each field on its own, naming in `unreadable` those that cannot be read (an add-on
    // list keeps the entries that are objects).
    static OrderItemData fromJsonInPart(const QJsonValue& entry);
    // Whether the stored quantity was read (an entry that is no object has none).
    bool quantityRead() const;
    // Whether the stored unit price, and the line's total, were read.
    bool priceRead() const;
    bool subtotalRead() const;
    QJsonObject toJson() const;
    bool operator==(const OrderItemData&) const = default;

private:
    bool _fieldRead(const char* key) const;
};
