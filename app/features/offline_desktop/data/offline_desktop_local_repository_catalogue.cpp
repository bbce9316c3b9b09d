// Catalogue of the local repository: menu items priced for a table's zone, categories,
// variation types and pricing zones.
#include "features/offline_desktop/data/offline_desktop_local_repository.h"

#include <stdexcept>
#include <vector>

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

#include "core/utils/json_parse_error.h"
#include "features/manager/providers/managed_catalogue_service.h"
#include "features/offline_desktop/data/local_value_readers.h"
#include "features/offline_desktop/data/offline_local_files.h"
#include "platform/sql/sql_database.h"
#include "platform/sql/sql_exception.h"
#include "platform/sql/sql_executor.h"
#include "platform/threads/background_pool.h"

using namespace offline_local;

namespace {

// Message thrown by saveMenuItem when the item being edited no longer has a row.
const QString kMenuItemNotFound = QStringLiteral("Menu item not found.");

// Collects the image_path column of each row, in row order; a null path becomes an empty string,
// which the cleanup step then judges like any other path.
QStringList imagePathsOf(const SqlRows& rows) {
    QStringList paths;
    for (const SqlRow& row : rows) {
        paths << row.value(QStringLiteral("image_path")).toString();
    }
    return paths;
}

QJsonArray toArray(const QList<QJsonObject>& objects) {
    QJsonArray array;
    for (const QJsonObject& object : objects) {
        array.append(object);
    }
    return array;
}

// The JSON lists of a menu row; a list that does not decode is read as empty (and logged), so
// one damaged row never hides the whole menu.
QJsonArray jsonListColumn(const SqlRow& row, const char* column) {
    // The decoder throws on text that is not JSON at all. That case is caught here, so a row such
    // as variations_json = "[{" still yields an item, just with no variations.
    try {
        return toArray(
            OfflineDesktopLocalRepository::_decodeJsonMapList(row.value(QLatin1String(column))));
    } catch (const std::exception& e) {
        qDebug() << "Menu item" << row.value(QStringLiteral("id")).toLongLong() << column
                 << "unreadable:" << e.what();
        return {};
    }
}

// Maps a menu_items row to the field names MenuItem::fromJson reads. base_price is published as
// "price", and a null description becomes an empty string. is_available is read as true when the
// column gives no answer, while is_addon and has_variations use _asBool's own default.
QJsonObject menuItemJson(const SqlRow& row) {
    auto value = [&row](const char* column) {
        return toJsonValue(row.value(QLatin1String(column)));
    };
    return QJsonObject{
        {QStringLiteral("id"), value("id")},
        {QStringLiteral("name"), value("name")},
        {QStringLiteral("slug"), value("slug")},
        {QStringLiteral("description"),
         _textOf(row.value(QStringLiteral("description"))).value_or(QString())},
        {QStringLiteral("price"), value("base_price")},
        {QStringLiteral("image_path"), value("image_path")},
        {QStringLiteral("category_id"), value("category_id")},
        {QStringLiteral("variation_type_id"), value("variation_type_id")},
        {QStringLiteral("prep_time_minutes"), value("prep_time_minutes")},
        {QStringLiteral("is_available"), _asBool(row.value(QStringLiteral("is_available")), true)},
        {QStringLiteral("is_addon"), _asBool(row.value(QStringLiteral("is_addon")))},
        {QStringLiteral("has_variations"), _asBool(row.value(QStringLiteral("has_variations")))},
        {QStringLiteral("variations"), jsonListColumn(row, "variations_json")},
        {QStringLiteral("addons"), jsonListColumn(row, "addons_json")},
    };
}

// Shapes a category form for the categories table. The name is trimmed, with a missing one
// becoming an empty string. A slug that trims to nothing is stored as NULL rather than "".
QVariantMap categoryValues(const QJsonObject& values) {
    return {
        {QStringLiteral("name"), _textOf(fieldValue(values, "name")).value_or(QString()).trimmed()},
        {QStringLiteral("slug"), orNull(_trimmedOrNone(fieldValue(values, "slug")))}};
}

QVariantMap zoneValues(const QJsonObject& values) {
    // A missing adjustment type is stored as "none", so the column always holds a type.
    const QString type =
        _textOf(fieldValue(values, "default_adjustment_type")).value_or(QStringLiteral("none"));
    // Pricing adjusts by percent for this exact type only.
    const NumberField adjustment = number_fields::zoneAdjustment(type == u"percentage");
    // The value is checked against the field picked above, so one number can be valid as a
    // percentage but not as a fixed amount, or the other way round.
    return {
        {QStringLiteral("name"), _textOf(fieldValue(values, "name")).value_or(QString()).trimmed()},
        {QStringLiteral("description"), orNull(_trimmedOrNone(fieldValue(values, "description")))},
        {QStringLiteral("default_adjustment_type"), type},
        {QStringLiteral("default_adjustment_value"),
         _fieldNumber(values.value(QLatin1String("default_adjustment_value")), adjustment, 0)},
    };
}

// The figures of a draft are the ones its form accepts, whoever saves it.
void checkDraftFigures(const ManagedMenuItemDraft& draft) {
    // Runs before any database work: a figure outside its field throws, and nothing is written.
    requireInField(number_fields::menuItemPrice(), draft.price);
    for (qsizetype i = 0; i < draft.variations.size(); ++i) {
        // Options are numbered from 1 for the field's wording, so the third variation is checked
        // as option 3.
        requireInField(number_fields::optionPrice(int(i) + 1), draft.variations.at(i).price);
    }
    requireInField(number_fields::prepTime(), draft.prepTimeMinutes);
}

// Runs inside the caller's transaction, so reading the maximum and the insert that uses it happen
// together. On an empty table, COALESCE(NULL, 0) + 1 gives 1.
qint64 nextSortOrder(SqlExecutor& executor, const QString& table) {
    const qint64 next = _firstIntFromRow(
        executor.rawQuery(QStringLiteral("SELECT COALESCE(MAX(sort_order), 0) + 1 AS "
                                         "next_sort_order FROM ") +
                          SqlExecutor::quoteIdentifier(table)),
        QStringLiteral("next_sort_order"));
    // A result of 0 is raised to 1, so every stored sort order is at least 1.
    return next == 0 ? 1 : next;
}

// Writes the draft's variations as the compact JSON kept in variations_json. Each entry's
// sort_order is its position in the draft, so the first variation gets 0. New variations with no
// id are written with "id": null.
QString variationsJson(const QList<MenuItemVariation>& variations) {
    QJsonArray list;
    for (int i = 0; i < variations.size(); ++i) {
        const MenuItemVariation& variation = variations.at(i);
        list.append(QJsonObject{
            {QStringLiteral("id"),
             variation.id ? QJsonValue(*variation.id) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("name"), variation.name},
            {QStringLiteral("price"), variation.price},
            {QStringLiteral("is_available"), variation.isAvailable},
            {QStringLiteral("sort_order"), i},
        });
    }
    // Compact output keeps the stored column short, and _decodeJsonMapList reads it back.
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Reads the rows of `sql` and turns each into a value with `convert` (none: the row is left
// out), in the rows' order. The database worker reads while the background pool converts, a
// batch at a time, so tens of thousands of menu rows are ready in a fraction of the time one
// thread takes, and never on the window's thread. Database worker only.
template <typename T, typename Convert>
QList<T> readRowsInParallel(SqlExecutor& executor, const QString& sql, Convert convert) {
    // With 2500 rows, batches of 1000, 1000 and 500 are sent. The last one is sent after the loop.
    constexpr qsizetype kBatch = 1000;
    std::vector<QFuture<QList<T>>> batches;
    QList<SqlRow> batch;
    // Moves the filled batch into a pool task, which gets its own copy of convert. After the move,
    // batch is given a fresh empty list, because its moved-from state must not be appended to.
    const auto send = [&batches, &batch, &convert] {
        batches.push_back(QtConcurrent::run(backgroundPool(), [rows = std::move(batch), convert] {
            QList<T> values;
            values.reserve(rows.size());
            for (const SqlRow& row : rows) {
                // An empty optional from convert drops that row without failing the batch.
                if (std::optional<T> value = convert(row)) {
                    values << std::move(*value);
                }
            }
            return values;
        }));
        batch = QList<SqlRow>();
        batch.reserve(kBatch);
    };
    batch.reserve(kBatch);
    // Rows are handed over one by one as the executor reads them, so conversion of early batches
    // overlaps with reading later ones.
    executor.forEachRow(sql, {}, [&batch, &send](const SqlRow& row) {
        batch << row;
        if (batch.size() == kBatch) {
            send();
        }
    });
    if (!batch.isEmpty()) {
        send();
    }
    QList<T> values;
    // The reserve is an upper bound: 3 batches reserve 3000 slots even if the last batch held 500
    // rows.
    values.reserve(qsizetype(batches.size()) * kBatch);
    // Results are collected in the order the batches were sent, which keeps the SQL ORDER BY.
    // takeResult waits for each batch in turn, so this thread blocks until every batch has been
    // converted.
    for (QFuture<QList<T>>& converting : batches) {
        values.append(converting.takeResult());
    }
    return values;
}

} // namespace

// ---- Rows ----

QList<QJsonObject> OfflineDesktopLocalRepository::_decodeJsonMapList(const QVariant& value) {
    // A value that arrives as a QJsonValue is turned into a plain variant first, so that a JSON
    // string is seen as a QString below.
    const QVariant plain =
        value.metaType().id() == QMetaType::QJsonValue ? value.toJsonValue().toVariant() : value;
    // Anything other than non-blank text, such as NULL, a number or "  ", reads as an empty list
    // without parsing.
    if (plain.metaType().id() != QMetaType::QString || plain.toString().trimmed().isEmpty()) {
        return {};
    }
    QJsonParseError error{};
    const QByteArray text = plain.toString().toUtf8();
    QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Anything that is not a JSON array or object lands here, for example the text 42.
    if (error.error != QJsonParseError::NoError) {
        // A bare JSON value that is no list: parsed to be sure it is JSON at all.
        const QJsonDocument wrapped = QJsonDocument::fromJson("[" + text + "]", &error);
        // Wrapping 42 gives [42], which has one element, so the list is simply empty. Text such as
        // 1,2 becomes [1,2], with two elements, and throws. Text that is not JSON still fails and
        // throws, with the wrapped parse's error.
        if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1) {
            throw JsonParseError(QStringLiteral("Invalid JSON list: %1").arg(error.errorString()));
        }
        return {};
    }
    // A top-level object such as {"a":1} is valid JSON but not a list, so it gives an empty list.
    // Inside an array, entries that are not objects are skipped: [{"a":1}, 3] gives one map.
    QList<QJsonObject> maps;
    if (document.isArray()) {
        for (const QJsonValue& entry : document.array()) {
            if (entry.isObject()) {
                maps << entry.toObject();
            }
        }
    }
    return maps;
}

// Converts a row for readRowsInParallel. A nullopt result leaves the item out of the menu.
std::optional<MenuItem> OfflineDesktopLocalRepository::_menuItemFromRow(const SqlRow& row) {
    QJsonObject json = menuItemJson(row);
    // First attempt: the full item, with its variations and add-ons.
    try {
        return MenuItem::fromJson(json);
    } catch (const std::exception& e) {
        qDebug() << "Menu item" << row.value(QStringLiteral("id")).toLongLong()
                 << "read without variations and add-ons:" << e.what();
    }
    // Second attempt: the same row with both lists emptied. A damaged variation or add-on then
    // costs only those lists, not the item.
    json.insert(QStringLiteral("variations"), QJsonArray());
    json.insert(QStringLiteral("addons"), QJsonArray());
    try {
        return MenuItem::fromJson(json);
    } catch (const std::exception& e) {
        qDebug() << "Menu item" << row.value(QStringLiteral("id")).toLongLong()
                 << "unreadable:" << e.what();
        return std::nullopt;
    }
}

// Like menuItemJson, but for the management screen. It also carries a nested category object built
// from the joined row. Add-on items are included here, since this query does not filter on
// is_addon.
QJsonObject OfflineDesktopLocalRepository::_managedMenuItemFromRow(const SqlRow& row) {
    auto value = [&row](const char* column) {
        return toJsonValue(row.value(QLatin1String(column)));
    };
    // Empty when the LEFT JOIN finds no category, for example when category_id is NULL. The nested
    // category's name then falls back to "Uncategorized".
    const std::optional<QString> categoryName = _textOf(row.value(QStringLiteral("category_name")));
    return QJsonObject{
        {QStringLiteral("id"), value("id")},
        {QStringLiteral("name"), value("name")},
        {QStringLiteral("slug"), value("slug")},
        {QStringLiteral("description"),
         _textOf(row.value(QStringLiteral("description"))).value_or(QString())},
        {QStringLiteral("price"), value("base_price")},
        {QStringLiteral("image_path"), value("image_path")},
        {QStringLiteral("category_id"), value("category_id")},
        {QStringLiteral("category"),
         QJsonObject{
             {QStringLiteral("id"), value("category_id")},
             {QStringLiteral("name"), categoryName.value_or(QStringLiteral("Uncategorized"))}}},
        {QStringLiteral("is_available"), _asBool(row.value(QStringLiteral("is_available")), true)},
        {QStringLiteral("is_addon"), _asBool(row.value(QStringLiteral("is_addon")))},
        {QStringLiteral("has_variations"), _asBool(row.value(QStringLiteral("has_variations")))},
        {QStringLiteral("variation_type_id"), value("variation_type_id")},
        {QStringLiteral("prep_time_minutes"), value("prep_time_minutes")},
        {QStringLiteral("variations"), jsonListColumn(row, "variations_json")},
        {QStringLiteral("addons"), jsonListColumn(row, "addons_json")},
    };
}

// Returns a copy of the item with every price passed through the zone: the item's own price, each
// variation and each add-on. The item passed in is left unchanged.
MenuItem OfflineDesktopLocalRepository::_applyPricingZoneToMenuItem(
    const MenuItem& item, const std::optional<PricingZoneItemPrice>& itemOverride,
    const PricingZoneSnapshot& zone) {
    QList<MenuItemVariation> variations;
    variations.reserve(item.variations.size());
    for (const MenuItemVariation& variation : item.variations) {
        // Variations share the item's override. A variation of 10.00 under a zone with its own
        // price for this item is priced by that override, not by the zone default.
        variations << variation.copyWith(std::nullopt,
                                         applyZonePrice(zone, variation.price, itemOverride));
    }
    // Add-ons take the zone's default only: an item's override is about the item.
    QList<AddonItem> addons = item.addons;
    for (AddonItem& addon : addons) {
        addon.price = applyZonePrice(zone, addon.price);
    }
    // The item price takes the override when one exists, otherwise the zone default, through
    // applyZonePrice.
    return item.copyWith(applyZonePrice(zone, item.price, itemOverride), variations, addons);
}

// ---- Menu ----

QCoro::Task<QList<MenuItem>>
OfflineDesktopLocalRepository::getMenuItems(std::optional<RestaurantTable> table) {
    // Waits until any running menu import has finished, so a half-imported menu is never returned.
    co_await _afterMenuImport();
    auto db = co_await _db();
    // A menu may hold tens of thousands of items: read into records and priced for a zone off
    // the window's thread.
    auto reading = db->read([](SqlExecutor& executor) {
        // Add-on items are left out; they reach customers only through their parent item's add-on
        // list.
        return readRowsInParallel<MenuItem>(
            executor,
            QStringLiteral("SELECT * FROM menu_items WHERE is_addon = 0 "
                           "ORDER BY sort_order ASC, name COLLATE NOCASE ASC"),
            [](const SqlRow& row) { return _menuItemFromRow(row); });
    });
    QList<MenuItem> items = co_await reading;
    // With no table, or with a zone id of 0 or below, the menu is returned at base prices.
    if (!table || !table->pricingZoneId || *table->pricingZoneId <= 0) {
        co_return items;
    }
    // A snapshot already carried by the table is used as is. Only a table without one costs an
    // extra query.
    std::optional<PricingZoneSnapshot> zone = table->pricingZone;
    if (!zone) {
        zone = co_await getPricingZoneSnapshot(*table->pricingZoneId);
    }
    // A zone that no longer exists, or that is switched off, also leaves the base prices.
    if (!zone || !zone->isActive) {
        co_return items;
    }
    const QMap<qint64, PricingZoneItemPrice> overrides =
        co_await getPricingZoneItemPrices(*table->pricingZoneId);
    // The pricing loop runs on the background pool, after all reads are done. items is moved in,
    // so it must not be used after this point; the zone is copied.
    QFuture<QList<MenuItem>> pricing = QtConcurrent::run(
        backgroundPool(), [items = std::move(items), overrides, zone = *zone]() mutable {
            for (MenuItem& item : items) {
                // Overrides are keyed by menu item id, so each lookup costs one map search.
                const auto found = overrides.constFind(item.id);
                item = _applyPricingZoneToMenuItem(
                    item,
                    found == overrides.cend() ? std::nullopt
                                              : std::optional<PricingZoneItemPrice>(*found),
                    zone);
            }
            return items;
        });
    co_return co_await pricing;
}

QCoro::Task<QList<QJsonObject>> OfflineDesktopLocalRepository::getManagedMenuItems() {
    co_await _afterMenuImport();
    auto db = co_await _db();
    // Off the window's thread, as getMenuItems.
    auto reading = db->read([](SqlExecutor& executor) {
        // Every row converts successfully here, since _managedMenuItemFromRow has no failure path,
        // so no row is dropped.
        return readRowsInParallel<QJsonObject>(
            executor,
            QStringLiteral("SELECT m.*, c.name AS category_name FROM menu_items m "
                           "LEFT JOIN categories c ON c.id = m.category_id "
                           "ORDER BY m.sort_order ASC, m.name COLLATE NOCASE ASC"),
            [](const SqlRow& row) { return std::optional(_managedMenuItemFromRow(row)); });
    });
    co_return co_await reading;
}

QCoro::Task<void> OfflineDesktopLocalRepository::saveMenuItem(ManagedMenuItemDraft draft) {
    // Figures are checked before anything is read or copied, so an invalid draft changes no row
    // and leaves no picture behind.
    checkDraftFigures(draft);
    auto db = co_await _db();
    std::optional<SqlRow> existing;
    // A draft with an id is an edit. Its current row is loaded, both to confirm the row still
    // exists and to keep the columns the form does not edit.
    if (draft.id) {
        const QVariantList args = idArgument(*draft.id);
        const SqlRows rows = co_await db->rawQuery(
            QStringLiteral("SELECT * FROM menu_items WHERE id = ? LIMIT 1"), args);
        // Deleted meanwhile (by another window or an import): saving would change nothing, and
        // the operator must not be told it was saved.
        if (rows.isEmpty()) {
            throw std::runtime_error(kMenuItemNotFound.toStdString());
        }
        existing = rows.first();
    }
    // Only used when inserting a new item; an edit keeps its stored sort_order, below.
    const SqlRows sortRows = co_await db->rawQuery(QStringLiteral(
        "SELECT COALESCE(MAX(sort_order), 0) + 1 AS next_sort_order FROM menu_items"));
    const qint64 sortOrder = _firstIntFromRow(sortRows, QStringLiteral("next_sort_order"));
    // A 0 here becomes 1, as in nextSortOrder.
    const qint64 nextSort = sortOrder == 0 ? 1 : sortOrder;
    // A newly chosen file takes precedence over the path already on the draft. The resolved path
    // may point to a fresh copy, which the failure branch below cleans up.
    const std::optional<QString> imagePath = co_await _resolveMenuItemImagePath(
        draft.imageFilePath ? draft.imageFilePath : draft.imagePath);

    // A slug that trims to nothing is stored as NULL.
    const QString slug = draft.slug.trimmed();
    // effectivePrice supplies base_price, so the stored price is whatever the draft computes from
    // its variations and figures, not necessarily draft.price.
    QVariantMap values{
        {QStringLiteral("name"), draft.name.trimmed()},
        {QStringLiteral("slug"), slug.isEmpty() ? QVariant() : QVariant(slug)},
        {QStringLiteral("description"), draft.description.trimmed()},
        {QStringLiteral("base_price"), draft.effectivePrice()},
        {QStringLiteral("image_path"), orNull(imagePath)},
        {QStringLiteral("category_id"), draft.categoryId},
        {QStringLiteral("is_available"), draft.isAvailable ? 1 : 0},
        {QStringLiteral("is_addon"), draft.isAddon ? 1 : 0},
        {QStringLiteral("has_variations"), draft.hasVariations ? 1 : 0},
        {QStringLiteral("variation_type_id"),
         draft.hasVariations ? orNull(draft.variationTypeId) : QVariant()},
        {QStringLiteral("prep_time_minutes"), draft.prepTimeMinutes},
        {QStringLiteral("variations_json"), variationsJson(draft.variations)},
        // Add-ons come only from the menu import and survive every edit.
        {QStringLiteral("addons_json"), existing ? existing->value(QStringLiteral("addons_json"))
                                                 : QVariant(QStringLiteral("[]"))},
        {QStringLiteral("sort_order"),
         existing ? existing->value(QStringLiteral("sort_order")) : QVariant(nextSort)},
    };
    // The failure is held rather than thrown, so that picture cleanup runs in both outcomes before
    // the error reaches the caller.
    std::exception_ptr failure;
    try {
        if (draft.id) {
            co_await db->update(QStringLiteral("menu_items"), values, QStringLiteral("id = ?"),
                                idArgument(*draft.id));
        } else {
            co_await db->insert(QStringLiteral("menu_items"), values);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Failed, a copy just made is nobody's; saved, the picture replaced may be nobody's.
    QStringList released;
    // Cleanup keeps any path still named by a row. When an edit keeps the same picture, the old
    // path is still in use and survives, and only a real replacement is deleted.
    if (failure) {
        released << imagePath.value_or(QString());
    } else if (existing) {
        released << existing->value(QStringLiteral("image_path")).toString();
    }
    // Only files that _isOwnMenuImageCopy accepts, and that no row still mentions, are deleted.
    co_await _removeUnusedMenuImages(released);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> OfflineDesktopLocalRepository::deleteMenuItem(qint64 id) {
    auto db = co_await _db();
    // The picture path must be read before the row is removed, since afterwards nothing records
    // it.
    const SqlRows pictures = co_await db->rawQuery(
        QStringLiteral("SELECT image_path FROM menu_items WHERE id = ?"), idArgument(id));
    co_await db->remove(QStringLiteral("menu_items"), QStringLiteral("id = ?"), idArgument(id));
    co_await _removeUnusedMenuImages(imagePathsOf(pictures));
}

// Deletes picture files that no menu item still refers to. Paths not recognised as the
// repository's own copies are dropped first and never touched.
QCoro::Task<void> OfflineDesktopLocalRepository::_removeUnusedMenuImages(QStringList paths) {
    paths.removeIf([](const QString& path) { return !_isOwnMenuImageCopy(path); });
    if (paths.isEmpty()) {
        co_return;
    }
    auto db = co_await _db();
    // Each remaining path costs one query, run on the database worker.
    auto checking = db->read([paths](SqlExecutor& executor) {
        QStringList unused;
        for (const QString& path : paths) {
            // Any mention of the copy's unique name keeps it, however the path was written.
            const SqlRows users = executor.rawQuery(
                QStringLiteral("SELECT 1 FROM menu_items WHERE instr(image_path, ?) > 0 LIMIT 1"),
                {QFileInfo(path).fileName()});
            if (users.isEmpty()) {
                unused << path;
            }
        }
        return unused;
    });
    const QStringList unused = co_await checking;
    for (const QString& path : unused) {
        QFile file(path);
        // A file already gone is not an error. A removal that fails is only logged, so the save or
        // delete that triggered it still succeeds.
        if (file.exists() && !file.remove()) {
            qDebug().noquote() << QStringLiteral("Cannot remove the unused menu picture %1: %2")
                                      .arg(path, file.errorString());
        }
    }
}

// Maps each non-add-on item's id to its category id, using 0 for a NULL id or category. Should two
// rows give the same id, the later row replaces the earlier entry.
QCoro::Task<QHash<qint64, qint64>> OfflineDesktopLocalRepository::getMenuItemCategoryIds() {
    auto db = co_await _db();
    // One entry per item of the menu: built on the database worker (see getMenuItems).
    auto reading = db->read([](SqlExecutor& executor) {
        QHash<qint64, qint64> categories;
        executor.forEachRow(
            QStringLiteral("SELECT id, category_id FROM menu_items WHERE is_addon = 0"), {},
            [&categories](const SqlRow& row) {
                categories.insert(
                    _asNullableInt(row.value(QStringLiteral("id"))).value_or(0),
                    _asNullableInt(row.value(QStringLiteral("category_id"))).value_or(0));
            });
        return categories;
    });
    co_return co_await reading;
}

// ---- Categories ----

QCoro::Task<QList<Category>> OfflineDesktopLocalRepository::getCategories() {
    // Reads the same rows as the management list and turns each into a Category, in the same
    // order.
    const QList<QJsonObject> rows = co_await getManagedCategories();
    QList<Category> categories;
    categories.reserve(rows.size());
    for (const QJsonObject& row : rows) {
        categories << Category::fromJson(row);
    }
    co_return categories;
}

QCoro::Task<QList<QJsonObject>> OfflineDesktopLocalRepository::getManagedCategories() {
    auto db = co_await _db();
    const SqlRows rows = co_await db->rawQuery(QStringLiteral(
        "SELECT id, name, slug FROM categories ORDER BY sort_order ASC, name COLLATE NOCASE ASC"));
    QList<QJsonObject> categories;
    categories.reserve(rows.size());
    for (const SqlRow& row : rows) {
        categories << rowToJson(row);
    }
    co_return categories;
}

QCoro::Task<void> OfflineDesktopLocalRepository::createCategory(QJsonObject values) {
    auto db = co_await _db();
    QVariantMap row = categoryValues(values);
    // The sort order is computed inside the same transaction as the insert, so it is taken from
    // the table as it stands at insert time.
    auto inserting = db->transaction([row](SqlExecutor& executor) mutable {
        row.insert(QStringLiteral("sort_order"),
                   nextSortOrder(executor, QStringLiteral("categories")));
        executor.insert(QStringLiteral("categories"), row);
    });
    co_await inserting;
}

QCoro::Task<void> OfflineDesktopLocalRepository::updateCategory(qint64 id, QJsonObject values) {
    auto db = co_await _db();
    // The stored sort_order is left as it was; categoryValues carries only name and slug.
    co_await db->update(QStringLiteral("categories"), categoryValues(values),
                        QStringLiteral("id = ?"), idArgument(id));
}

QCoro::Task<void> OfflineDesktopLocalRepository::deleteCategory(qint64 id) {
    auto db = co_await _db();
    // Its items go with it.
    const SqlRows pictures = co_await db->rawQuery(
        QStringLiteral("SELECT image_path FROM menu_items WHERE category_id = ?"), idArgument(id));
    co_await db->remove(QStringLiteral("categories"), QStringLiteral("id = ?"), idArgument(id));
    co_await _removeUnusedMenuImages(imagePathsOf(pictures));
}

// ---- Variation types ----

QCoro::Task<QList<QJsonObject>> OfflineDesktopLocalRepository::getVariationTypes() {
    auto db = co_await _db();
    const SqlRows rows = co_await db->rawQuery(
        QStringLiteral("SELECT id, name FROM variation_types ORDER BY name COLLATE NOCASE ASC"));
    QList<QJsonObject> types;
    types.reserve(rows.size());
    for (const SqlRow& row : rows) {
        types << rowToJson(row);
    }
    co_return types;
}

QCoro::Task<void> OfflineDesktopLocalRepository::createVariationType(QString name) {
    auto db = co_await _db();
    const QVariantMap row{{QStringLiteral("name"), name.trimmed()}};
    try {
        co_await db->insert(QStringLiteral("variation_types"), row);
    } catch (const SqlException& e) {
        // Any other SQL failure is rethrown unchanged.
        if (e.nativeCode() != u"2067") { // not a UNIQUE violation
            throw;
        }
        // A duplicate name becomes a readable message, quoting the trimmed name that was
        // attempted.
        throw CatalogueRequestError(
            QStringLiteral("A variation type named \"%1\" already exists.").arg(name.trimmed()));
    }
}

// ---- Pricing zones ----

QCoro::Task<QList<PricingZone>> OfflineDesktopLocalRepository::getPricingZones() {
    auto db = co_await _db();
    const SqlRows rows = co_await db->rawQuery(QStringLiteral(
        "SELECT id, name, description, default_adjustment_type, default_adjustment_value, "
        "is_active FROM pricing_zones ORDER BY name COLLATE NOCASE ASC"));
    QList<PricingZone> zones;
    zones.reserve(rows.size());
    for (const SqlRow& row : rows) {
        QJsonObject json = rowToJson(row);
        // A NULL is_active is read as active, matching getPricingZoneSnapshot.
        json.insert(QStringLiteral("is_active"),
                    _asBool(row.value(QStringLiteral("is_active")), true));
        zones << PricingZone::fromJson(json);
    }
    co_return zones;
}

QCoro::Task<void> OfflineDesktopLocalRepository::createPricingZone(QJsonObject values) {
    auto db = co_await _db();
    QVariantMap row = zoneValues(values);
    // A new zone always starts active, whatever the form sent.
    row.insert(QStringLiteral("is_active"), 1);
    co_await db->insert(QStringLiteral("pricing_zones"), row);
}

QCoro::Task<void> OfflineDesktopLocalRepository::updatePricingZone(qint64 id, QJsonObject values) {
    auto db = co_await _db();
    // Only name, description and the default adjustment change. The zone's active flag and its
    // item prices are kept.
    co_await db->update(QStringLiteral("pricing_zones"), zoneValues(values),
                        QStringLiteral("id = ?"), idArgument(id));
}

QCoro::Task<void> OfflineDesktopLocalRepository::deletePricingZone(qint64 id) {
    auto db = co_await _db();
    // The zone's item prices are removed first, in the same transaction as the zone. Either both
    // go, or neither does.
    auto deleting = db->transaction([id](SqlExecutor& executor) {
        executor.remove(QStringLiteral("pricing_zone_item_prices"),
                        QStringLiteral("pricing_zone_id = ?"), idArgument(id));
        executor.remove(QStringLiteral("pricing_zones"), QStringLiteral("id = ?"), idArgument(id));
    });
    co_await deleting;
}

QCoro::Task<QMap<qint64, PricingZoneItemPrice>>
OfflineDesktopLocalRepository::getPricingZoneItemPrices(qint64 zoneId) {
    auto db = co_await _db();
    const QVariantList args = idArgument(zoneId);
    const SqlRows rows = co_await db->rawQuery(
        QStringLiteral("SELECT id, menu_item_id, pricing_zone_id, adjustment_type, "
                       "adjustment_value FROM pricing_zone_item_prices WHERE pricing_zone_id = ? "
                       "ORDER BY menu_item_id ASC"),
        args);
    // Keyed by menu item. If two rows name the same item, the one read last replaces the earlier.
    QMap<qint64, PricingZoneItemPrice> prices;
    for (const SqlRow& row : rows) {
        const PricingZoneItemPrice price = PricingZoneItemPrice::fromJson(rowToJson(row));
        prices.insert(price.menuItemId, price);
    }
    co_return prices;
}

QCoro::Task<std::optional<PricingZoneSnapshot>>
OfflineDesktopLocalRepository::getPricingZoneSnapshot(qint64 zoneId) {
    auto db = co_await _db();
    const QVariantList args = idArgument(zoneId);
    const SqlRows rows = co_await db->rawQuery(
        QStringLiteral("SELECT * FROM pricing_zones WHERE id = ? LIMIT 1"), args);
    // A missing zone gives nullopt. getMenuItems then returns base prices.
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    const SqlRow& row = rows.first();
    co_return PricingZoneSnapshot::fromJson(QJsonObject{
        {QStringLiteral("id"), toJsonValue(row.value(QStringLiteral("id")))},
        {QStringLiteral("name"), toJsonValue(row.value(QStringLiteral("name")))},
        {QStringLiteral("is_active"), _asBool(row.value(QStringLiteral("is_active")), true)},
        {QStringLiteral("default_adjustment_type"),
         toJsonValue(row.value(QStringLiteral("default_adjustment_type")))},
        {QStringLiteral("default_adjustment_value"),
         toJsonValue(row.value(QStringLiteral("default_adjustment_value")))},
    });
}

QCoro::Task<QList<RestaurantTable>> OfflineDesktopLocalRepository::getTables() {
    // Tables come with whatever zone data _loadTableRows puts in their rows. Each is converted in
    // the order given.
    const QList<QJsonObject> rows = co_await _loadTableRows();
    QList<RestaurantTable> tables;
    tables.reserve(rows.size());
    for (const QJsonObject& row : rows) {
        tables << RestaurantTable::fromJson(row);
    }
    co_return tables;
}
