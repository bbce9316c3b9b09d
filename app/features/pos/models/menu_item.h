#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>

// The catalogue as the point of sale sees it. Readers take numbers and flags leniently and text
// strictly: a text field holding another kind, a list that is not a list of objects, throws
// JsonParseError and yields no record.

// A size or variant of a menu item with its own price.
struct MenuItemVariation {
    std::optional<qint64> id;
    QString name;
    double price = 0;
    bool isAvailable = true;
    int sortOrder = 0;

    static MenuItemVariation fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // A copy in which each given value replaces the old one.
    MenuItemVariation copyWith(const std::optional<QString>& name,
                               std::optional<double> price) const;
    bool operator==(const MenuItemVariation&) const = default;
};

// An add-on of a menu item; the quantity rules come from the item's "pivot".
struct AddonItem {
    qint64 id = 0;
    QString name;
    double price = 0;
    bool isAvailable = true;
    std::optional<double> priceOverride;
    int minQuantity = 0;
    int maxQuantity = 5;
    bool isRequired = false;
    int defaultQuantity = 0;

    static AddonItem fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // What one unit of the add-on adds to a line: the override when set, else the price.
    double effectivePrice() const { return priceOverride.value_or(price); }
    bool operator==(const AddonItem&) const = default;
};

// A sellable item, priced for the selected table's zone.
struct MenuItem {
    qint64 id = 0;
    QString name;
    std::optional<QString> slug;
    QString description;
    double price = 0;
    std::optional<QString> imagePath; // a local file path or a web address
    qint64 categoryId = 0;
    bool isAvailable = true;
    bool isAddon = false;
    bool hasVariations = false;
    std::optional<qint64> variationTypeId;
    std::optional<int> prepTimeMinutes;
    QList<MenuItemVariation> variations;
    QList<AddonItem> addons;

    static MenuItem fromJson(const QJsonObject& json);
    // The one menu item JSON form, written by the point-of-sale cache, the per-table drafts and
    // order lines alike; fromJson reads it back to the same values.
    QJsonObject toJson() const;
    MenuItem copyWith(double price, const QList<MenuItemVariation>& variations,
                      const QList<AddonItem>& addons) const;
    bool operator==(const MenuItem&) const = default;
};
