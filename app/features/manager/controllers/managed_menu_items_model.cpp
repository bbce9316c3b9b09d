#include "features/manager/controllers/managed_menu_items_model.h"

#include "core/utils/app_parser.h"
#include "features/manager/controllers/catalogue_rules.h"

void ManagedMenuItemsModel::setRows(const QList<QJsonObject>& rows) {
    if (rows.constData() == _rows.constData() && sourceCount() == rows.size()) {
        return;
    }
    _rows = rows;
    QList<Key> keys;
    keys.reserve(rows.size());
    for (const QJsonObject& entry : rows) {
        const QJsonValue category = entry.value(QLatin1String("category_id"));
        keys << Key{jsonText(entry.value(QLatin1String("name"))).toLower(),
                    category.isDouble() ? std::optional<qint64>(AppParser::toInt(category))
                                        : std::nullopt};
    }
    setKeys(std::move(keys));
}

QList<QJsonObject> ManagedMenuItemsModel::shownRows() const {
    QList<QJsonObject> shown;
    shown.reserve(rowCount());
    for (int i = 0; i < rowCount(); ++i) {
        shown << row(i);
    }
    return shown;
}

QString ManagedMenuItemsModel::nameOf(int sourceRow) const {
    return jsonText(_rows.at(sourceRow).value(QLatin1String("name")));
}
