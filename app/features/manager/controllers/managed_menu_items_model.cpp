#include "features/manager/controllers/managed_menu_items_model.h"

#include "core/utils/app_parser.h"
#include "features/manager/controllers/catalogue_rules.h"

NameFilterModel::Key ManagedMenuItemsModel::keyOf(int sourceRow) const {
    const QJsonObject& entry = rowAt(sourceRow);
    const QJsonValue category = entry.value(QLatin1String("category_id"));
    return {jsonText(entry.value(QLatin1String("name"))).toLower(),
            category.isDouble() ? std::optional<qint64>(AppParser::toInt(category)) : std::nullopt};
}

QString ManagedMenuItemsModel::nameOf(int sourceRow) const {
    return jsonText(rowAt(sourceRow).value(QLatin1String("name")));
}
