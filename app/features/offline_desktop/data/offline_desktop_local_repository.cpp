/*
 * Builds the repository over the database holder and holds its tax reads and tax arithmetic, plus
 * the provider that makes the one repository. Tax rows are read either through the database's
 * asynchronous queries or through an executor inside a running transaction; the static helpers
 * turn those rows into rules, totals or the first out-of-range rate.
 */
#include "features/offline_desktop/data/offline_desktop_local_repository.h"

#include "features/offline_desktop/data/local_order_listing.h"
#include "features/offline_desktop/data/local_value_readers.h"
#include "features/offline_desktop/data/offline_menu_import.h"
#include "platform/sql/sql_database.h"
#include "platform/sql/sql_executor.h"

using namespace offline_local;

OfflineDesktopLocalRepository::OfflineDesktopLocalRepository(
    std::shared_ptr<OfflineDesktopDatabase> database)
    : _database(std::move(database)) {
    // Registered at construction, before any call can run, so the database has the order
    // search-text functions from its first use.
    _database->setSearchTextJudge({&offline_local::judgeUnjudgedOrderSearchTexts,
                                   &offline_local::finishSearchTextsAside});
}

// Each call awaits the holder's database; the repository keeps no handle of its own.
QCoro::Task<std::shared_ptr<SqlDatabase>> OfflineDesktopLocalRepository::_db() {
    co_return co_await _database->database();
}

QList<QJsonObject> OfflineDesktopLocalRepository::_getActiveTaxes(SqlExecutor& executor) {
    QList<QJsonObject> taxes;
    for (const SqlRow& row : executor.rawQuery(
             QStringLiteral("SELECT * FROM taxes WHERE is_active = 1 ORDER BY id ASC"))) {
        taxes << rowToJson(row);
    }
    return taxes;
}

TaxRule OfflineDesktopLocalRepository::taxRuleFromRow(const QJsonObject& row) {
    TaxRule rule;
    rule.isActive = _isTrueOrOne(fromJson(row.value(QLatin1String("is_active"))));
    rule.rate = _asDouble(fromJson(row.value(QLatin1String("rate"))));
    rule.isInclusive = _isTrueOrOne(fromJson(row.value(QLatin1String("is_inclusive"))));
    // A missing type reads as "percentage"; any other type text makes the rule non-percentage.
    const QString type = _textOf(fromJson(row.value(QLatin1String("type"))))
                             .value_or(QStringLiteral("percentage"))
                             .toLower();
    rule.isPercentage = type == u"percentage";
    return rule;
}

std::optional<OfflineDesktopLocalRepository::TaxOutOfRange>
OfflineDesktopLocalRepository::taxOutOfRange(const QList<QJsonObject>& taxRows) {
    // Rows are checked in order and the first out-of-range one is answered; an empty list gives
    // none.
    for (const QJsonObject& row : taxRows) {
        const TaxRule rule = taxRuleFromRow(row);
        if (rateOutOfRange(rule)) {
            return TaxOutOfRange{
                _textOf(fromJson(row.value(QLatin1String("name")))).value_or(QString()), rule};
        }
    }
    return std::nullopt;
}

TaxTotals OfflineDesktopLocalRepository::cartTaxTotals(double subtotal,
                                                       const QList<QJsonObject>& taxRows) {
    // Written as a negation so that a NaN subtotal, for which every comparison fails, also gets
    // empty totals.
    if (!(subtotal > 0)) {
        return TaxTotals{};
    }
    return calculateTaxes(subtotal, taxRulesFromRows(taxRows));
}

QList<TaxRule> OfflineDesktopLocalRepository::taxRulesFromRows(const QList<QJsonObject>& taxRows) {
    QList<TaxRule> rules;
    rules.reserve(taxRows.size());
    for (const QJsonObject& row : taxRows) {
        rules << taxRuleFromRow(row);
    }
    return rules;
}

QCoro::Task<QList<QJsonObject>> OfflineDesktopLocalRepository::getActiveTaxes() {
    auto db = co_await _db();
    // The same query as _getActiveTaxes, run through the asynchronous database instead of an
    // executor.
    const SqlRows rows = co_await db->rawQuery(
        QStringLiteral("SELECT * FROM taxes WHERE is_active = 1 ORDER BY id ASC"));
    QList<QJsonObject> taxes;
    for (const SqlRow& row : rows) {
        taxes << rowToJson(row);
    }
    co_return taxes;
}

const ServiceProvider<OfflineDesktopLocalRepository> offlineDesktopLocalRepositoryProvider{
    "offlineDesktopLocalRepositoryProvider", [](Ref ref) {
        return std::make_shared<OfflineDesktopLocalRepository>(
            ref.watch(offlineDesktopDatabaseProvider));
    }};
