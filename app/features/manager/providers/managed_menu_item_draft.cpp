/*
 * Builds the optimistic cache row for a menu item from its draft. The row holds the form's
 * variations and addons, a price taken from variations when they are used, and the local UUID when
 * the item came from a queued write.
 */
#include "features/manager/providers/managed_menu_item_draft.h"
#include "core/utils/json_values.h"

#include <QJsonArray>

// With variations on and at least one listed, the first one's price stands for the item;
// variations priced 12.0 and 15.0 give 12.0. With variations on but none listed, the base price is
// used.
double ManagedMenuItemDraft::effectivePrice() const {
    if (hasVariations && !variations.isEmpty()) {
        return variations.first().price;
    }
    return price;
}

QJsonObject ManagedMenuItemDraft::toOptimisticMap(qint64 rowId,
                                                  const std::optional<QString>& localUuid) const {
    QJsonArray variationRows;
    for (qsizetype i = 0; i < variations.size(); ++i) {
        const MenuItemVariation& v = variations.at(i);
        // The row's sort order is the position in the form, not the variation's own.
        variationRows.append(QJsonObject{{QStringLiteral("id"), json_values::orNull(v.id)},
                                         {QStringLiteral("name"), v.name},
                                         {QStringLiteral("price"), v.price},
                                         {QStringLiteral("is_available"), v.isAvailable},
                                         {QStringLiteral("sort_order"), qint64(i)}});
    }
    QJsonArray addonRows;
    // Addons are copied into the row as they are.
    for (const QJsonObject& addon : addons) {
        addonRows.append(addon);
    }
    QJsonObject row{{QStringLiteral("id"), rowId},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("slug"), slug},
                    {QStringLiteral("description"), description},
                    {QStringLiteral("price"), effectivePrice()},
                    {QStringLiteral("image_path"),
                     json_values::orNull(imageFilePath ? imageFilePath : imagePath)},
                    {QStringLiteral("category_id"), categoryId},
                    {QStringLiteral("category"),
                     QJsonObject{{QStringLiteral("id"), categoryId},
                                 {QStringLiteral("name"),
                                  categoryName.value_or(QStringLiteral("Uncategorized"))}}},
                    {QStringLiteral("is_available"), isAvailable},
                    {QStringLiteral("is_addon"), isAddon},
                    {QStringLiteral("has_variations"), hasVariations},
                    {QStringLiteral("variation_type_id"), json_values::orNull(variationTypeId)},
                    {QStringLiteral("prep_time_minutes"), prepTimeMinutes},
                    {QStringLiteral("variations"), variationRows},
                    {QStringLiteral("addons"), addonRows}};
    // The UUID is added only for rows that mirror a queued write, so later edits can fold into
    // that write.
    if (localUuid) {
        row.insert(QStringLiteral("_offline_local_uuid"), *localUuid);
    }
    return row;
}
