/*
 * Stores and reads back the point of sale's offline copies of categories, tables and per-table
 * menus, and fetches menu pictures ahead of time. Each cache call turns its models into JSON
 * objects, and _write stores the array as one text under a key for the branch that _offlineBranch
 * picks. Reads go through _read, which parses and checks that text before the public getters turn
 * the objects back into models. Picture downloads go to the download cache and never touch the
 * store.
 */
#include "features/pos/providers/offline_pos_cache_provider.h"

#include <QDebug>
#include <QJsonArray>
#include <QSet>

#include "core/network/download_cache_provider.h"
#include "core/storage/offline_keys.h"
#include "core/storage/offline_order_store.h"
#include "core/utils/json_parse_error.h"
#include "core/utils/json_text.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"

namespace {

// A missing text becomes JSON null, so the cached object keeps the key with a null value instead
// of dropping it.
QJsonValue nullable(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Any numeric T is cast to double so that one QJsonValue constructor covers them all; for example,
// a total of 12.5 is stored as 12.5 and none is stored as null.
template <typename T> QJsonValue nullable(const std::optional<T>& number) {
    return number ? QJsonValue(static_cast<double>(*number)) : QJsonValue(QJsonValue::Null);
}

// Ids use the qint64 constructor rather than the double path of the number helper.
QJsonValue nullableId(const std::optional<qint64>& id) {
    return id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null);
}

} // namespace

// The signed-in check comes first, and it makes both reads and writes stop early. With a user but
// no current branch, branch 1 is used, so the data is filed under a fixed branch rather than
// dropped.
std::optional<qint64> OfflinePosCacheService::_offlineBranch() const {
    if (!_ref.read(authStateProvider)) {
        return std::nullopt;
    }
    const std::optional<Branch> branch = _ref.read(currentBranchProvider);
    return branch ? branch->id : 1;
}

// Both getCachedMenuItems(nullopt) and cacheMenuItems with no table resolve to table 0's key;
// table 7 resolves to menuItems(7).
QString OfflinePosCacheService::_menuItemsKey(std::optional<qint64> tableId) {
    return OfflineResourceKeys::menuItems(tableId.value_or(0));
}

QJsonObject OfflinePosCacheService::_menuItemToJson(const MenuItem& item) {
    return item.toJson();
}

QJsonObject OfflinePosCacheService::_tableToJson(const RestaurantTable& table) {
    // Optional fields go through the helpers above, so each key is always present, holding either
    // a value or null.
    QJsonObject json{
        {QStringLiteral("id"), table.id},
        {QStringLiteral("table_number"), table.tableNumber},
        {QStringLiteral("capacity"), table.capacity},
        {QStringLiteral("status"), table.status},
        {QStringLiteral("position_x"), table.positionX},
        {QStringLiteral("position_y"), table.positionY},
        {QStringLiteral("width"), table.width},
        {QStringLiteral("height"), table.height},
        {QStringLiteral("shape"), table.shape},
        {QStringLiteral("zone"), nullable(table.zone)},
        {QStringLiteral("pricing_zone_id"), nullableId(table.pricingZoneId)},
        {QStringLiteral("active_order_total"), nullable(table.activeOrderTotal)},
    };
    // The pricing zone object is added only when it is set; without one the key is absent, unlike
    // the null-valued fields above.
    if (const auto& zone = table.pricingZone) {
        json.insert(
            QStringLiteral("pricing_zone"),
            QJsonObject{
                {QStringLiteral("id"), zone->id},
                {QStringLiteral("name"), nullable(zone->name)},
                {QStringLiteral("is_active"), zone->isActive},
                {QStringLiteral("default_adjustment_type"), zone->defaultAdjustmentType},
                {QStringLiteral("default_adjustment_value"), zone->defaultAdjustmentValue}});
    }
    return json;
}

bool OfflinePosCacheService::_isRemoteImageUrl(const QString& path) {
    return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Without a branch nothing is written. Otherwise the whole array is stored as a single JSON text
// under the key for that branch.
QCoro::Task<void> OfflinePosCacheService::_write(QString key, QJsonArray list) {
    const std::optional<qint64> branch = _offlineBranch();
    if (!branch) {
        co_return;
    }
    std::shared_ptr<OfflineOrderStore> store = _ref.read(offlineOrderStoreProvider);
    auto storing = store->cacheBranchResource(*branch, json_text::writeString(list), key);
    co_await storing;
}

// None means there is no user or no row for the key. Text that is not a JSON array, or an array
// holding a non-object, throws JsonParseError instead of returning part of the list. A stored
// empty array gives an empty list, not none.
QCoro::Task<std::optional<QList<QJsonObject>>> OfflinePosCacheService::_read(QString key) {
    const std::optional<qint64> branch = _offlineBranch();
    if (!branch) {
        co_return std::nullopt;
    }
    std::shared_ptr<OfflineOrderStore> store = _ref.read(offlineOrderStoreProvider);
    auto reading = store->getCachedBranchResource(*branch, key);
    const std::optional<OfflineCachedResource> row = co_await reading;
    if (!row) {
        co_return std::nullopt;
    }
    const std::optional<QJsonValue> value = json_text::parse(row->payloadJson);
    if (!value || !value->isArray()) {
        throw JsonParseError(QStringLiteral("the cached %1 is not a list").arg(key));
    }
    QList<QJsonObject> objects;
    const QJsonArray array = value->toArray();
    for (const QJsonValue& element : array) {
        if (!element.isObject()) {
            throw JsonParseError(QStringLiteral("the cached %1 holds a non-object").arg(key));
        }
        objects << element.toObject();
    }
    co_return objects;
}

QCoro::Task<std::optional<QList<Category>>> OfflinePosCacheService::getCachedCategories() {
    auto reading = _read(OfflineResourceKeys::categories);
    const std::optional<QList<QJsonObject>> objects = co_await reading;
    if (!objects) {
        co_return std::nullopt;
    }
    QList<Category> categories;
    for (const QJsonObject& object : *objects) {
        categories << Category::fromJson(object);
    }
    co_return categories;
}

// Only id, name and slug are written, so any other Category field is not kept in the cache.
QCoro::Task<void> OfflinePosCacheService::cacheCategories(QList<Category> categories) {
    QJsonArray list;
    for (const Category& category : categories) {
        list.append(QJsonObject{{QStringLiteral("id"), category.id},
                                {QStringLiteral("name"), category.name},
                                {QStringLiteral("slug"), nullable(category.slug)}});
    }
    co_await _write(OfflineResourceKeys::categories, list);
}

QCoro::Task<std::optional<QList<RestaurantTable>>> OfflinePosCacheService::getCachedTables() {
    auto reading = _read(OfflineResourceKeys::tables);
    const std::optional<QList<QJsonObject>> objects = co_await reading;
    if (!objects) {
        co_return std::nullopt;
    }
    QList<RestaurantTable> tables;
    for (const QJsonObject& object : *objects) {
        tables << RestaurantTable::fromJson(object);
    }
    co_return tables;
}

QCoro::Task<void> OfflinePosCacheService::cacheTables(QList<RestaurantTable> tables) {
    QJsonArray list;
    for (const RestaurantTable& table : tables) {
        list.append(_tableToJson(table));
    }
    co_await _write(OfflineResourceKeys::tables, list);
}

QCoro::Task<std::optional<QList<MenuItem>>>
OfflinePosCacheService::getCachedMenuItems(std::optional<qint64> tableId) {
    auto reading = _read(_menuItemsKey(tableId));
    const std::optional<QList<QJsonObject>> objects = co_await reading;
    if (!objects) {
        co_return std::nullopt;
    }
    QList<MenuItem> items;
    for (const QJsonObject& object : *objects) {
        items << MenuItem::fromJson(object);
    }
    co_return items;
}

// This reads the same key as table 0, the menu stored with no table.
QCoro::Task<std::optional<QList<MenuItem>>> OfflinePosCacheService::getFallbackCachedMenuItems() {
    co_return co_await getCachedMenuItems(std::nullopt);
}

QCoro::Task<void> OfflinePosCacheService::cacheMenuItems(QList<MenuItem> items,
                                                         std::optional<qint64> tableId) {
    QJsonArray list;
    for (const MenuItem& item : items) {
        list.append(_menuItemToJson(item));
    }
    co_await _write(_menuItemsKey(tableId), list);
}

QCoro::Task<void> OfflinePosCacheService::cacheMenuImages(QList<MenuItem> items) {
    QStringList urls;
    QSet<QString> seen;
    for (const MenuItem& item : items) {
        const QString path = item.imagePath.value_or(QString()).trimmed();
        if (_isRemoteImageUrl(path) && !seen.contains(path)) {
            seen.insert(path);
            urls << path;
        }
    }
    // Started together; each one finishes on its own and never throws.
    std::vector<QCoro::Task<void>> downloads;
    downloads.reserve(urls.size());
    for (const QString& url : urls) {
        downloads.push_back(_cacheMenuImage(url));
    }
    // Awaiting the tasks in turn ends only after the slowest one has finished. Because
    // _cacheMenuImage catches its own errors, one failed picture never cuts the loop short.
    for (auto& download : downloads) {
        co_await download;
    }
}

// The URL serves as both the download source and its cache key. Any std::exception, including a
// failure to get the cache, is logged with qDebug and swallowed.
QCoro::Task<void> OfflinePosCacheService::_cacheMenuImage(QString url) {
    try {
        std::shared_ptr<DownloadCache> cache = _ref.read(downloadCacheProvider);
        auto downloading = cache->download(url, url);
        co_await downloading;
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Menu image cache failed for ") + url +
                                  QStringLiteral(": ") + QString::fromUtf8(error.what());
    }
}

// The service is built with the provider's Ref, which it uses to read the auth state, the current
// branch, the store and the download cache.
const ServiceProvider<OfflinePosCacheService> offlinePosCacheServiceProvider{
    "offlinePosCacheServiceProvider",
    [](Ref ref) { return std::make_shared<OfflinePosCacheService>(ref); }};
