// Floor plan, taxes and stock items of the local repository.
#include "features/offline_desktop/data/offline_desktop_local_repository.h"

#include <QDateTime>

#include "features/offline_desktop/data/local_value_readers.h"
#include "platform/sql/sql_database.h"

using namespace offline_local;

namespace {

QVariant field(const QJsonObject& values, const char* key) {
    return fromJson(values.value(QLatin1String(key)));
}

QString textOr(const QJsonObject& values, const char* key, const QString& fallback) {
    return _textOf(field(values, key)).value_or(fallback);
}

QString trimmedText(const QJsonObject& values, const char* key) {
    return _textOf(field(values, key)).value_or(QString()).trimmed();
}

QJsonObject _tableRowToMap(const SqlRow& row) {
    auto value = [&row](const char* column) { return row.value(QLatin1String(column)); };
    QJsonObject table{
        {QStringLiteral("id"), toJsonValue(value("id"))},
        {QStringLiteral("table_number"), toJsonValue(value("table_number"))},
        {QStringLiteral("capacity"), toJsonValue(value("capacity"))},
        {QStringLiteral("status"), toJsonValue(value("status"))},
        {QStringLiteral("shape"), toJsonValue(value("shape"))},
        {QStringLiteral("zone"), toJsonValue(value("zone"))},
        {QStringLiteral("pricing_zone_id"),
         toJsonValue(orNull(_asNullableInt(value("pricing_zone_id"))))},
        {QStringLiteral("position_x"), toJsonValue(value("position_x"))},
        {QStringLiteral("position_y"), toJsonValue(value("position_y"))},
        {QStringLiteral("width"), toJsonValue(value("width"))},
        {QStringLiteral("height"), toJsonValue(value("height"))},
    };
    const QVariant total = value("active_order_total");
    if (total.isValid() && !total.isNull()) {
        table.insert(QStringLiteral("active_order_total"), toJsonValue(total));
    }
    if (const auto zoneId = _asNullableInt(value("pricing_zone_snapshot_id"))) {
        table.insert(
            QStringLiteral("pricing_zone"),
            QJsonObject{
                {QStringLiteral("id"), *zoneId},
                {QStringLiteral("name"), toJsonValue(value("pricing_zone_name"))},
                {QStringLiteral("is_active"), _asBool(value("pricing_zone_is_active"), true)},
                {QStringLiteral("default_adjustment_type"),
                 toJsonValue(value("pricing_zone_default_adjustment_type"))},
                {QStringLiteral("default_adjustment_value"),
                 toJsonValue(value("pricing_zone_default_adjustment_value"))},
            });
    }
    return table;
}

QVariantMap tableValues(const QJsonObject& values) {
    return {
        {QStringLiteral("table_number"), trimmedText(values, "table_number")},
        {QStringLiteral("capacity"), _asNullableInt(field(values, "capacity")).value_or(4)},
        {QStringLiteral("status"), textOr(values, "status", QStringLiteral("Available"))},
        {QStringLiteral("shape"), textOr(values, "shape", QStringLiteral("square"))},
        {QStringLiteral("zone"), orNull(_trimmedOrNone(field(values, "zone")))},
        {QStringLiteral("pricing_zone_id"),
         orNull(_asNullableInt(field(values, "pricing_zone_id")))},
        {QStringLiteral("position_x"), _asDouble(field(values, "position_x"))},
        {QStringLiteral("position_y"), _asDouble(field(values, "position_y"))},
        {QStringLiteral("width"), _asDouble(field(values, "width"), 80)},
        {QStringLiteral("height"), _asDouble(field(values, "height"), 80)},
    };
}

QVariantMap taxValues(const QJsonObject& values) {
    return {
        {QStringLiteral("name"), trimmedText(values, "name")},
        {QStringLiteral("rate"), _asDouble(field(values, "rate"))},
        {QStringLiteral("type"), textOr(values, "type", QStringLiteral("percentage"))},
        {QStringLiteral("is_active"), _isTrueOrOne(field(values, "is_active")) ? 1 : 0},
        {QStringLiteral("is_inclusive"), _isTrueOrOne(field(values, "is_inclusive")) ? 1 : 0},
        {QStringLiteral("description"), orNull(_trimmedOrNone(field(values, "description")))},
    };
}

QVariantMap ingredientValues(const QJsonObject& values) {
    const QJsonValue cost = values.value(QLatin1String("cost_per_unit"));
    return {
        {QStringLiteral("name"), trimmedText(values, "name")},
        {QStringLiteral("sku"), orNull(_trimmedOrNone(field(values, "sku")))},
        {QStringLiteral("unit"), textOr(values, "unit", QStringLiteral("pcs"))},
        {QStringLiteral("stock_quantity"), _asDouble(field(values, "stock_quantity"))},
        {QStringLiteral("low_stock_threshold"), _asDouble(field(values, "low_stock_threshold"))},
        {QStringLiteral("cost_per_unit"),
         cost.isUndefined() || cost.isNull() ? QVariant() : QVariant(_asDouble(fromJson(cost)))},
    };
}

QVariantList idArgument(qint64 id) {
    return {QVariant::fromValue(id)};
}

} // namespace

// ---- Tables ----

QCoro::Task<QList<QJsonObject>> OfflineDesktopLocalRepository::_loadTableRows() {
    auto db = co_await _db();
    // The active-orders filter is written exactly as the partial index on local_orders declares
    // it, so the totals read only the open orders.
    const QString sql =
        QStringLiteral("SELECT t.id, t.table_number, t.capacity, t.status, t.shape, t.zone, "
                       "t.pricing_zone_id, t.position_x, t.position_y, t.width, t.height, "
                       "p.id AS pricing_zone_snapshot_id, p.name AS pricing_zone_name, "
                       "p.is_active AS pricing_zone_is_active, "
                       "p.default_adjustment_type AS pricing_zone_default_adjustment_type, "
                       "p.default_adjustment_value AS pricing_zone_default_adjustment_value, "
                       "active_orders.active_order_total AS active_order_total "
                       "FROM restaurant_tables t "
                       "LEFT JOIN pricing_zones p ON p.id = t.pricing_zone_id "
                       "LEFT JOIN (SELECT table_number, SUM(total_price) AS active_order_total "
                       "FROM local_orders WHERE ") +
        OfflineDesktopDatabase::kActiveOrderCondition +
        QStringLiteral(" GROUP BY table_number) active_orders "
                       "ON active_orders.table_number = t.table_number "
                       "ORDER BY t.table_number COLLATE NOCASE ASC");
    const SqlRows rows = co_await db->rawQuery(sql);
    QList<QJsonObject> tables;
    tables.reserve(rows.size());
    for (const SqlRow& row : rows) {
        tables << _tableRowToMap(row);
    }
    co_return tables;
}

QCoro::Task<void> OfflineDesktopLocalRepository::createTable(QJsonObject values) {
    auto db = co_await _db();
    co_await db->insert(QStringLiteral("restaurant_tables"), tableValues(values));
}

QCoro::Task<void> OfflineDesktopLocalRepository::updateTable(qint64 id, QJsonObject values) {
    auto db = co_await _db();
    co_await db->update(QStringLiteral("restaurant_tables"), tableValues(values),
                        QStringLiteral("id = ?"), idArgument(id));
}

QCoro::Task<void> OfflineDesktopLocalRepository::deleteTable(qint64 id) {
    auto db = co_await _db();
    co_await db->remove(QStringLiteral("restaurant_tables"), QStringLiteral("id = ?"),
                        idArgument(id));
}

// ---- Taxes ----

QCoro::Task<QList<QJsonObject>> OfflineDesktopLocalRepository::getTaxes() {
    auto db = co_await _db();
    const SqlRows rows =
        co_await db->rawQuery(QStringLiteral("SELECT * FROM taxes ORDER BY id ASC"));
    QList<QJsonObject> taxes;
    taxes.reserve(rows.size());
    for (const SqlRow& row : rows) {
        taxes << rowToJson(row);
    }
    co_return taxes;
}

QCoro::Task<void> OfflineDesktopLocalRepository::createTax(QJsonObject values) {
    auto db = co_await _db();
    co_await db->insert(QStringLiteral("taxes"), taxValues(values));
}

QCoro::Task<void> OfflineDesktopLocalRepository::updateTax(qint64 id, QJsonObject values) {
    auto db = co_await _db();
    co_await db->update(QStringLiteral("taxes"), taxValues(values), QStringLiteral("id = ?"),
                        idArgument(id));
}

QCoro::Task<void> OfflineDesktopLocalRepository::deleteTax(qint64 id) {
    auto db = co_await _db();
    co_await db->remove(QStringLiteral("taxes"), QStringLiteral("id = ?"), idArgument(id));
}

// ---- Ingredients ----

QCoro::Task<QList<Ingredient>> OfflineDesktopLocalRepository::getIngredients() {
    auto db = co_await _db();
    const SqlRows rows = co_await db->rawQuery(QStringLiteral(
        "SELECT id, name, sku, unit, stock_quantity, low_stock_threshold, cost_per_unit, "
        "created_at FROM ingredients ORDER BY name COLLATE NOCASE ASC"));
    QList<Ingredient> ingredients;
    ingredients.reserve(rows.size());
    for (const SqlRow& row : rows) {
        ingredients << Ingredient::fromJson(rowToJson(row));
    }
    co_return ingredients;
}

QCoro::Task<void> OfflineDesktopLocalRepository::createIngredient(QJsonObject values) {
    QVariantMap row = ingredientValues(values);
    row.insert(QStringLiteral("created_at"),
               QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    auto db = co_await _db();
    co_await db->insert(QStringLiteral("ingredients"), row);
}

QCoro::Task<void> OfflineDesktopLocalRepository::updateIngredient(qint64 id, QJsonObject values) {
    auto db = co_await _db();
    co_await db->update(QStringLiteral("ingredients"), ingredientValues(values),
                        QStringLiteral("id = ?"), idArgument(id));
}

QCoro::Task<void> OfflineDesktopLocalRepository::deleteIngredient(qint64 id) {
    auto db = co_await _db();
    co_await db->remove(QStringLiteral("ingredients"), QStringLiteral("id = ?"), idArgument(id));
}

QCoro::Task<void> OfflineDesktopLocalRepository::restockIngredient(qint64 id,
                                                                   std::optional<double> unitCost,
                                                                   double quantity) {
    auto db = co_await _db();
    // One statement, so two restocks at once both count.
    QString sql = QStringLiteral("UPDATE ingredients SET stock_quantity = stock_quantity + ?");
    QVariantList args{quantity};
    if (unitCost) {
        sql += QStringLiteral(", cost_per_unit = ?");
        args << *unitCost;
    }
    sql += QStringLiteral(" WHERE id = ?");
    args << QVariant::fromValue(id);
    co_await db->rawUpdate(sql, args);
}
