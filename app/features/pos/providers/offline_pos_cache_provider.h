#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "features/pos/models/category.h"
#include "features/pos/models/menu_item.h"
#include "features/pos/models/restaurant_table.h"
#include "platform/providers/provider_container.h"

// The last good copy of what the point of sale needs to sell without a network: categories,
// tables and each table's priced menu, kept in the connected-mode store's resource cache
// under "categories", "tables" and "menu_items:<table id>" of the current branch (1 when none
// is set). Without a signed-in user writes are skipped and reads answer none. Use from the UI
// thread.
class OfflinePosCacheService {
public:
    explicit OfflinePosCacheService(Ref ref) : _ref(ref) {}
    virtual ~OfflinePosCacheService() = default;

    // Reads throw JsonParseError when the stored text is not a list of readable objects.
    QCoro::Task<std::optional<QList<Category>>> getCachedCategories();
    QCoro::Task<void> cacheCategories(QList<Category> categories);
    QCoro::Task<std::optional<QList<RestaurantTable>>> getCachedTables();
    QCoro::Task<void> cacheTables(QList<RestaurantTable> tables);
    // No table reads and writes the whole menu, "menu_items:0".
    QCoro::Task<std::optional<QList<MenuItem>>> getCachedMenuItems(std::optional<qint64> tableId);
    QCoro::Task<std::optional<QList<MenuItem>>> getFallbackCachedMenuItems();
    QCoro::Task<void> cacheMenuItems(QList<MenuItem> items, std::optional<qint64> tableId);

    // Fetches every distinct web picture of the items into the download cache at once, keyed
    // by its address; finishes when each has been fetched or has failed (logged, never thrown).
    // Local file paths are never fetched.
    QCoro::Task<void> cacheMenuImages(QList<MenuItem> items);

    static QString _menuItemsKey(std::optional<qint64> tableId);
    static QJsonObject _menuItemToJson(const MenuItem& item);
    static QJsonObject _tableToJson(const RestaurantTable& table);
    static bool _isRemoteImageUrl(const QString& path);

private:
    // The branch of every read and write, or none without a signed-in user.
    std::optional<qint64> _offlineBranch() const;
    QCoro::Task<void> _write(QString key, QJsonArray list);
    QCoro::Task<std::optional<QList<QJsonObject>>> _read(QString key);
    QCoro::Task<void> _cacheMenuImage(QString url);

    Ref _ref;
};

extern const ServiceProvider<OfflinePosCacheService> offlinePosCacheServiceProvider;
