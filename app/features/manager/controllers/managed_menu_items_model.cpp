#include "features/manager/controllers/managed_menu_items_model.h"

#include <utility>

#include "core/utils/app_parser.h"
#include "features/manager/controllers/catalogue_rules.h"
#include "platform/threads/off_thread_release.h"

void ManagedMenuItemsModel::setRows(const QList<QJsonObject>& rows) {
    if (rows.constData() == _rows.constData() && sourceCount() == rows.size()) {
        return;
    }
    beginResetModel();
    releaseOffThread(std::exchange(_rows, rows));
    rowsReplaced(int(_rows.size()));
    endResetModel();
}

QList<QJsonObject> ManagedMenuItemsModel::shownRows() const {
    QList<QJsonObject> shown;
    shown.reserve(rowCount());
    for (int i = 0; i < rowCount(); ++i) {
        shown << row(i);
    }
    return shown;
}

NameFilterModel::Key ManagedMenuItemsModel::keyOf(int sourceRow) const {
    const QJsonObject& entry = _rows.at(sourceRow);
    const QJsonValue category = entry.value(QLatin1String("category_id"));
    return {jsonText(entry.value(QLatin1String("name"))).toLower(),
            category.isDouble() ? std::optional<qint64>(AppParser::toInt(category)) : std::nullopt};
}

QString ManagedMenuItemsModel::nameOf(int sourceRow) const {
    return jsonText(_rows.at(sourceRow).value(QLatin1String("name")));
}
