// The menu import's write: categories, variation types and menu items in one transaction.
#include "features/offline_desktop/data/offline_desktop_local_repository.h"

#include <chrono>
#include <exception>
#include <map>
#include <set>
#include <utility>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QHash>
#include <QJsonDocument>
#include <QPromise>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include "features/offline_desktop/data/local_value_readers.h"
#include "features/offline_desktop/data/offline_menu_import.h"
#include "platform/memory/free_memory.h"
#include "platform/sql/sql_database.h"
#include "platform/sql/sql_executor.h"
#include "platform/threads/background_pool.h"
#include "platform/threads/off_thread_release.h"

using namespace offline_local;
using offline_menu_import::_ImportedOfflineMenuItem;

namespace {

// The sellable rows an imported item may update, kept in step with the import's own writes so
// that each item looks them up in memory. "First" is the lowest id, as a table scan finds it.
// Keys are lower-cased with Unicode rules, so "CRÈME" and "crème" are one name.
class ExistingMenuItems {
public:
    struct Row {
        QVariant imagePath;
        qint64 sortOrder = 0;
        QString slugKey;
        QString nameKey;
        qint64 categoryId = 0;
    };

    explicit ExistingMenuItems(SqlExecutor& executor) {
        const SqlRows rows = executor.rawQuery(
            QStringLiteral("SELECT id, slug, name, category_id, image_path, sort_order "
                           "FROM menu_items WHERE is_addon = 0"));
        for (const SqlRow& row : rows) {
            const qint64 id = _asNullableInt(row.value(QStringLiteral("id"))).value_or(0);
            put(id, Row{row.value(QStringLiteral("image_path")),
                        _asNullableInt(row.value(QStringLiteral("sort_order"))).value_or(0),
                        _textOf(row.value(QStringLiteral("slug"))).value_or(QString()).toLower(),
                        _textOf(row.value(QStringLiteral("name"))).value_or(QString()).toLower(),
                        _asNullableInt(row.value(QStringLiteral("category_id"))).value_or(0)});
        }
    }

    std::optional<qint64> bySlug(const QString& slugKey) const { return first(_bySlug, slugKey); }
    std::optional<qint64> byNameAndCategory(const QString& nameKey, qint64 categoryId) const {
        return first(_byName, std::make_pair(nameKey, categoryId));
    }
    const Row& row(qint64 id) const { return _rows.at(id); }

    void put(qint64 id, Row row) {
        if (auto old = _rows.find(id); old != _rows.end()) {
            _bySlug[old->second.slugKey].erase(id);
            _byName[{old->second.nameKey, old->second.categoryId}].erase(id);
        }
        _bySlug[row.slugKey].insert(id);
        _byName[{row.nameKey, row.categoryId}].insert(id);
        _rows[id] = std::move(row);
    }

private:
    template <typename Index, typename Key>
    static std::optional<qint64> first(const Index& index, const Key& key) {
        const auto it = index.find(key);
        if (it == index.end() || it->second.empty()) {
            return std::nullopt;
        }
        return *it->second.begin();
    }

    std::map<qint64, Row> _rows;
    std::map<QString, std::set<qint64>> _bySlug;
    std::map<std::pair<QString, qint64>, std::set<qint64>> _byName;
};

QHash<QString, qint64> idsByName(SqlExecutor& executor, const QString& table) {
    QHash<QString, qint64> ids;
    const SqlRows rows =
        executor.rawQuery(QStringLiteral("SELECT id, name FROM ") +
                          SqlExecutor::quoteIdentifier(table) + QStringLiteral(" ORDER BY id ASC"));
    for (const SqlRow& row : rows) {
        ids.insert(_normalizeText(row.value(QStringLiteral("name"))),
                   _asNullableInt(row.value(QStringLiteral("id"))).value_or(0));
    }
    return ids;
}

qint64 nextImportSortOrder(SqlExecutor& executor, const QString& table) {
    return _firstIntFromRow(executor.rawQuery(QStringLiteral("SELECT COALESCE(MAX(sort_order), "
                                                             "0) AS largest FROM ") +
                                              SqlExecutor::quoteIdentifier(table)),
                            QStringLiteral("largest")) +
           1;
}

QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

int OfflineDesktopLocalRepository::_writeImportedMenuItems(
    SqlExecutor& executor, const QList<_ImportedOfflineMenuItem>& items) {
    QHash<QString, qint64> categoryIds = idsByName(executor, QStringLiteral("categories"));
    qint64 nextCategorySort = nextImportSortOrder(executor, QStringLiteral("categories"));
    QHash<QString, qint64> variationTypeIds =
        idsByName(executor, QStringLiteral("variation_types"));
    qint64 nextItemSort = nextImportSortOrder(executor, QStringLiteral("menu_items"));
    ExistingMenuItems existing(executor);

    for (const _ImportedOfflineMenuItem& item : items) {
        const QString categoryKey = _normalizeText(item.categoryName);
        const bool categoryKnown = categoryIds.contains(categoryKey);

        qint64 categoryId = categoryIds.value(categoryKey, 0);
        if (categoryId <= 0) {
            const QString name = item.categoryName.trimmed();
            categoryId =
                executor.insert(QStringLiteral("categories"),
                                {{QStringLiteral("name"), name},
                                 {QStringLiteral("slug"),
                                  textOrNull(offline_menu_import::_slugifyImportedText(name))},
                                 {QStringLiteral("sort_order"), nextCategorySort}});
            categoryIds.insert(categoryKey, categoryId);
        }

        std::optional<qint64> variationTypeId;
        const QString typeKey = _normalizeText(orNull(item.variationTypeName));
        if (!typeKey.isEmpty()) {
            const qint64 mapped = variationTypeIds.value(typeKey, 0);
            if (mapped > 0) {
                variationTypeId = mapped;
            } else {
                variationTypeId =
                    executor.insert(QStringLiteral("variation_types"),
                                    {{QStringLiteral("name"), item.variationTypeName->trimmed()}});
                variationTypeIds.insert(typeKey, *variationTypeId);
            }
        }

        // A slug matches only when the file gave one: a slug made from the name would tie
        // unrelated items of other categories together.
        std::optional<qint64> existingId;
        if (item.slugGiven && !item.slug.trimmed().isEmpty()) {
            existingId = existing.bySlug(item.slug.trimmed().toLower());
        }
        if (!existingId) {
            existingId = existing.byNameAndCategory(item.name.trimmed().toLower(), categoryId);
        }

        const bool hasVariations = item.hasVariations;
        QVariantMap values{
            {QStringLiteral("name"), item.name},
            {QStringLiteral("slug"), textOrNull(item.slug)},
            {QStringLiteral("description"), item.description},
            {QStringLiteral("base_price"), item.price},
            {QStringLiteral("image_path"),
             existingId ? existing.row(*existingId).imagePath : QVariant()},
            {QStringLiteral("category_id"), categoryId},
            {QStringLiteral("is_available"), item.isAvailable ? 1 : 0},
            {QStringLiteral("is_addon"), 0},
            {QStringLiteral("has_variations"), hasVariations ? 1 : 0},
            {QStringLiteral("variation_type_id"),
             hasVariations ? orNull(variationTypeId) : QVariant()},
            {QStringLiteral("prep_time_minutes"), orNull(item.prepTimeMinutes)},
            {QStringLiteral("variations_json"), QString::fromUtf8(item.variations)},
            {QStringLiteral("addons_json"), QString::fromUtf8(item.addons)},
            {QStringLiteral("sort_order"),
             existingId ? existing.row(*existingId).sortOrder : nextItemSort},
        };

        ExistingMenuItems::Row written{values.value(QStringLiteral("image_path")),
                                       values.value(QStringLiteral("sort_order")).toLongLong(),
                                       item.slug.toLower(), item.name.toLower(), categoryId};
        if (existingId) {
            executor.update(QStringLiteral("menu_items"), values, QStringLiteral("id = ?"),
                            {QVariant::fromValue(*existingId)});
            existing.put(*existingId, std::move(written));
        } else {
            const qint64 id = executor.insert(QStringLiteral("menu_items"), values);
            ++nextItemSort;
            existing.put(id, std::move(written));
        }
        if (!categoryKnown) {
            ++nextCategorySort;
        }
    }
    return int(items.size());
}

QCoro::Task<MenuImportResult> OfflineDesktopLocalRepository::importMenuItemsFromJson(QString text) {
    using namespace offline_menu_import;
    QPromise<void> importing;
    importing.start();
    _menuImport = importing.future();
    const auto done = qScopeGuard([&importing] { importing.finish(); });
    // The file is read from the next turn of the event loop on: the caller lets go of the old
    // menu first, whatever the load. Started at once, a quick import could be written before.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Reading a large or malformed file takes a while: it runs in the background pool, so the
    // window keeps answering; only the write goes to the database worker. What was read is freed
    // off the window's thread too, whoever lets go of it last, and its memory goes back to the
    // system before the lists are read again.
    struct Reading {
        std::shared_ptr<const NormalizedMenuImport> menu;
        std::exception_ptr error;
    };
    QFuture<Reading> reading =
        QtConcurrent::run(backgroundPool(), [text = std::move(text)]() mutable {
            Reading read;
            try {
                read.menu = shareReleasedOffThread(_readMenuImport(std::move(text)),
                                                   &returnFreedMemoryToSystem);
            } catch (...) {
                read.error = std::current_exception();
            }
            // The parsed file, several times the size of what is kept, goes back to the system
            // before the write and the lists read after it.
            returnFreedMemoryToSystem();
            return read;
        });
    const Reading read = co_await reading;
    if (read.error) {
        std::rethrow_exception(read.error);
    }
    auto db = co_await _db();
    const std::shared_ptr<const NormalizedMenuImport> menu = read.menu;
    auto writing = db->transaction(
        [menu](SqlExecutor& executor) { return _writeImportedMenuItems(executor, menu->items); });
    const int count = co_await writing;
    co_return MenuImportResult{count, menu->changes};
}

QCoro::Task<void> OfflineDesktopLocalRepository::_afterMenuImport() {
    // Another import may have started while one was awaited.
    while (!_menuImport.isFinished()) {
        const QFuture<void> running = _menuImport;
        co_await running;
    }
}
