#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>

#include "features/pos/models/menu_item.h"

// The menu item form's value, handed to saveMenuItem when the operator saves.
struct ManagedMenuItemDraft {
    std::optional<qint64> id; // none for a new item; negative for one created offline
    QString name;
    QString slug;
    qint64 categoryId = 0;
    std::optional<QString> categoryName; // none when the form did not find the category
    double price = 0;
    QString description;
    bool isAvailable = true;
    bool isAddon = false;
    bool hasVariations = false;
    std::optional<qint64> variationTypeId;
    int prepTimeMinutes = 0;
    QList<MenuItemVariation> variations;  // in display order
    QList<QJsonObject> addons;            // the item's add-ons as its list row gave them
    std::optional<QString> imageFilePath; // an image file picked in the form
    std::optional<QString> imagePath;     // the item's current image location

    // The price stored for the item: the first variation's when the item is sold in
    // variations and has some, else `price`.
    double effectivePrice() const;
    // The row that stands for the draft in a cached menu item list (the menu item JSON form
    // plus a "category" object, and "_offline_local_uuid" when a local id is given).
    QJsonObject toOptimisticMap(qint64 id,
                                const std::optional<QString>& localUuid = std::nullopt) const;
    bool operator==(const ManagedMenuItemDraft&) const = default;
};
