#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "core/local_db/offline_desktop_database.h"
#include "features/admin/models/ingredient.h"
#include "platform/providers/provider_container.h"

class SqlDatabase;
class SqlExecutor;

namespace offline_menu_import {
struct _ImportedOfflineMenuItem;
}

// What a menu import did: the number of items inserted or updated, and the prices below 0 that
// were imported as 0.
struct MenuImportResult {
    int count = 0;
    int negativePriceCount = 0;
    // "" when nothing needs saying; else a sentence for the operator.
    QString warning() const;
};

// The one object through which the edition reads and writes its local database. Keeps no cache:
// every call reads the database. Call from the UI thread; database errors (SqlException) reach
// the caller unchanged. Maps handed in are read leniently (see local_value_readers.h); maps
// handed out carry the column names as keys.
class OfflineDesktopLocalRepository final {
public:
    explicit OfflineDesktopLocalRepository(std::shared_ptr<OfflineDesktopDatabase> database);
    OfflineDesktopLocalRepository(const OfflineDesktopLocalRepository&) = delete;
    OfflineDesktopLocalRepository& operator=(const OfflineDesktopLocalRepository&) = delete;

    const std::shared_ptr<OfflineDesktopDatabase>& holder() const { return _database; }

    // ---- Taxes ----
    // Rows of "taxes" with is_active = 1, by id.
    QCoro::Task<QList<QJsonObject>> getActiveTaxes();
    // The same read inside a running transaction (worker thread).
    static QList<QJsonObject> _getActiveTaxes(SqlExecutor& executor);
    QCoro::Task<QList<QJsonObject>> getTaxes();
    QCoro::Task<void> createTax(QJsonObject values);
    QCoro::Task<void> updateTax(qint64 id, QJsonObject values);
    QCoro::Task<void> deleteTax(qint64 id);

    // ---- Tables ----
    // The floor plan with each table's zone and the running total of its active orders.
    QCoro::Task<QList<QJsonObject>> _loadTableRows();
    QCoro::Task<void> createTable(QJsonObject values);
    QCoro::Task<void> updateTable(qint64 id, QJsonObject values);
    QCoro::Task<void> deleteTable(qint64 id);

    // ---- Ingredients ----
    QCoro::Task<QList<Ingredient>> getIngredients();
    QCoro::Task<void> createIngredient(QJsonObject values);
    QCoro::Task<void> updateIngredient(qint64 id, QJsonObject values);
    QCoro::Task<void> deleteIngredient(qint64 id);
    // Adds `quantity` to the stored stock in one statement; the cost only when given.
    QCoro::Task<void> restockIngredient(qint64 id, std::optional<double> unitCost, double quantity);

    // ---- Menu import ----
    // Throws offline_menu_import::MenuImportFormatError for a file that holds no menu; the whole
    // write is one transaction.
    QCoro::Task<MenuImportResult> importMenuItemsFromJson(QString text);
    static int
    _writeImportedMenuItems(SqlExecutor& executor,
                            const QList<offline_menu_import::_ImportedOfflineMenuItem>& items);

private:
    QCoro::Task<std::shared_ptr<SqlDatabase>> _db();

    std::shared_ptr<OfflineDesktopDatabase> _database;
};

inline const ServiceProvider<OfflineDesktopLocalRepository> offlineDesktopLocalRepositoryProvider{
    "offlineDesktopLocalRepositoryProvider", [](Ref ref) {
        return std::make_shared<OfflineDesktopLocalRepository>(
            ref.watch(offlineDesktopDatabaseProvider));
    }};
