// Floor plan, taxes and stock items of the local repository.
#include "features/offline_desktop/data/offline_desktop_local_repository.h"

#include <algorithm>

#include <QDateTime>
#include <QJsonArray>

#include "features/manager/providers/managed_catalogue_service.h"
#include "features/offline_desktop/data/local_value_readers.h"
#include "platform/sql/sql_database.h"

using namespace offline_local;

namespace {

// Returns the field's text as given, untrimmed, or the fallback when _textOf yields no value for
// it.
QString textOr(const QJsonObject& values, const char* key, const QString& fallback) {
    return _textOf(fieldValue(values, key)).value_or(fallback);
}

// An absent field becomes an empty string before trimming, so callers always get a QString and
// never a missing value.
QString trimmedText(const QJsonObject& values, const char* key) {
    return _textOf(fieldValue(values, key)).value_or(QString()).trimmed();
}

// A table row as a map; `active` holds the active orders that carry its number.
QJsonObject
_tableRowToMap(const SqlRow& row,
               const std::optional<OfflineDesktopLocalRepository::_ActiveOrders>& active) {
    // Reads one column of the joined row by name; every output key below is read through it.
    auto value = [&row](const char* column) { return row.value(QLatin1String(column)); };
    // The stored columns are copied as they are, except pricing_zone_id, which goes through
    // _asNullableInt and orNull so that a missing zone comes out as JSON null.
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
    // `active` is set only when this table's key was found among the open orders, so tables
    // without orders carry neither extra key.
    if (active) {
        table.insert(QStringLiteral("active_order_total"), active->total);
        // Which orders make the total, so that a screen can name them.
        QJsonArray ids;
        for (const qint64 id : active->ids) {
            ids.append(id);
        }
        table.insert(QStringLiteral("active_order_ids"), ids);
    }
    // pricing_zone_snapshot_id is the joined zone's own id. It is null when the LEFT JOIN found no
    // zone row, so the nested pricing_zone object appears only for a zone that still exists.
    // is_active is read with true as the fallback.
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

// Turns a form payload into a column map with defaults: capacity 4, status "Available", shape
// "square", and width and height 80.
QVariantMap tableValues(const QJsonObject& values) {
    // Capacity is defaulted first and then checked against the table-capacity field, so an omitted
    // capacity is checked as 4.
    const qint64 capacity = _asNullableInt(fieldValue(values, "capacity")).value_or(4);
    requireInField(number_fields::tableCapacity(), double(capacity));
    return {
        {QStringLiteral("table_number"), trimmedText(values, "table_number")},
        {QStringLiteral("capacity"), capacity},
        {QStringLiteral("status"), textOr(values, "status", QStringLiteral("Available"))},
        {QStringLiteral("shape"), textOr(values, "shape", QStringLiteral("square"))},
        {QStringLiteral("zone"), orNull(_trimmedOrNone(fieldValue(values, "zone")))},
        {QStringLiteral("pricing_zone_id"),
         orNull(_asNullableInt(fieldValue(values, "pricing_zone_id")))},
        {QStringLiteral("position_x"), _asDouble(fieldValue(values, "position_x"))},
        {QStringLiteral("position_y"), _asDouble(fieldValue(values, "position_y"))},
        {QStringLiteral("width"), _asDouble(fieldValue(values, "width"), 80)},
        {QStringLiteral("height"), _asDouble(fieldValue(values, "height"), 80)},
    };
}

// The ids of the active orders that carry the table number, oldest first.
QList<qint64> activeOrderIds(SqlExecutor& executor, const QString& tableNumber) {
    // Builds the whole hash of open orders and takes one key. A number that no open order carries
    // yields a default _ActiveOrders with an empty id list.
    return OfflineDesktopLocalRepository::_activeOrdersByTable(executor)
        .value(tableNumberKey(tableNumber))
        .ids;
}

// Formats ids for an operator message, for example {3, 12} becomes "OFF-3, OFF-12".
QString orderNumbers(const QList<qint64>& ids) {
    QStringList numbers;
    for (const qint64 id : ids) {
        numbers << QStringLiteral("OFF-%1").arg(id);
    }
    return numbers.join(QStringLiteral(", "));
}

// The refusals the database would give, worded for the operator and checked first.
void checkTableValues(SqlExecutor& executor, const QVariantMap& row, std::optional<qint64> ownId) {
    // Operators do not tell "T1" from "t1", and orders find their table by the same key.
    const QString number = tableNumberKey(row.value(QStringLiteral("table_number")).toString());
    // A new table has no id, so 0 is bound and compared against every row. The match is made here
    // with tableNumberKey rather than in SQL, and the message quotes the other table's stored
    // spelling.
    const SqlRows others = executor.rawQuery(
        QStringLiteral("SELECT table_number FROM restaurant_tables WHERE id != ?"),
        {QVariant::fromValue(ownId.value_or(0))});
    for (const SqlRow& other : others) {
        const QString taken = other.value(QStringLiteral("table_number")).toString();
        if (tableNumberKey(taken) == number) {
            throw CatalogueRequestError(
                QStringLiteral("A table numbered \"%1\" already exists.").arg(taken));
        }
    }
    // A null zone means "no zone" and passes. Any other value must still name a row in
    // pricing_zones.
    const QVariant zone = row.value(QStringLiteral("pricing_zone_id"));
    if (!zone.isNull() &&
        executor.rawQuery(QStringLiteral("SELECT id FROM pricing_zones WHERE id = ?"), {zone})
            .isEmpty()) {
        throw CatalogueRequestError(QStringLiteral("The chosen pricing zone no longer exists."));
    }
}

// A table that active orders carry stays "Occupied", whatever status the form chose.
void keepOccupiedWhileActive(SqlExecutor& executor, QVariantMap& row) {
    // Only the status is overwritten; the other values from the form stay as they are.
    if (!activeOrderIds(executor, row.value(QStringLiteral("table_number")).toString()).isEmpty()) {
        row.insert(QStringLiteral("status"), QStringLiteral("Occupied"));
    }
}

QVariantMap taxValues(const QJsonObject& values) {
    // The type defaults to "percentage" and is stored as given. It is compared only in lower case
    // to choose the rate's range, so "Percentage" also selects the percentage range.
    const QString type = textOr(values, "type", QStringLiteral("percentage"));
    // Pricing reads the type in lower case.
    const NumberField rate = number_fields::taxRate(type.toLower() == u"percentage");
    // The rate is read with values.value rather than fieldValue and defaults to 0. The two flags
    // are stored as 1 or 0.
    return {
        {QStringLiteral("name"), trimmedText(values, "name")},
        {QStringLiteral("rate"), _fieldNumber(values.value(QLatin1String("rate")), rate, 0)},
        {QStringLiteral("type"), type},
        {QStringLiteral("is_active"), _isTrueOrOne(fieldValue(values, "is_active")) ? 1 : 0},
        {QStringLiteral("is_inclusive"), _isTrueOrOne(fieldValue(values, "is_inclusive")) ? 1 : 0},
        {QStringLiteral("description"), orNull(_trimmedOrNone(fieldValue(values, "description")))},
    };
}

// Builds ingredient columns. Stock and threshold default to 0 and are range-checked by
// _fieldNumber.
QVariantMap ingredientValues(const QJsonObject& values) {
    // The cost is kept apart because an absent or JSON-null cost is stored as SQL NULL rather than
    // defaulting to 0.
    const QJsonValue cost = values.value(QLatin1String("cost_per_unit"));
    return {
        {QStringLiteral("name"), trimmedText(values, "name")},
        {QStringLiteral("sku"), orNull(_trimmedOrNone(fieldValue(values, "sku")))},
        {QStringLiteral("unit"), textOr(values, "unit", QStringLiteral("pcs"))},
        {QStringLiteral("stock_quantity"),
         _fieldNumber(values.value(QLatin1String("stock_quantity")), number_fields::stockQuantity(),
                      0)},
        {QStringLiteral("low_stock_threshold"),
         _fieldNumber(values.value(QLatin1String("low_stock_threshold")),
                      number_fields::lowStockThreshold(), 0)},
        {QStringLiteral("cost_per_unit"),
         cost.isUndefined() || cost.isNull()
             ? QVariant()
             : QVariant(_fieldNumber(cost, number_fields::costPerUnit(), 0))},
    };
}

} // namespace

// ---- Tables ----

QHash<QString, OfflineDesktopLocalRepository::_ActiveOrders>
OfflineDesktopLocalRepository::_activeOrdersByTable(SqlExecutor& executor) {
    // The hash is keyed by tableNumberKey, the same key used for uniqueness and for order lookups.
    QHash<QString, _ActiveOrders> tables;
    // SQL groups by the raw table_number, so spellings such as "T1" and "t1" arrive as separate
    // rows. They merge into one key below, which is why the total is added to and the ids appended
    // rather than assigned.
    executor.forEachRow(
        QStringLiteral("SELECT table_number, SUM(total_price) AS total, GROUP_CONCAT(id) AS ids "
                       "FROM local_orders INDEXED BY %1 WHERE %2 GROUP BY table_number")
            .arg(OfflineDesktopDatabase::kActiveOrderIndex,
                 OfflineDesktopDatabase::kActiveOrderCondition),
        {}, [&tables](const SqlRow& row) {
            const QString key = tableNumberKey(
                _textOf(row.value(QStringLiteral("table_number"))).value_or(QString()));
            // Orders whose table number gives an empty key belong to no table and are skipped.
            if (key.isEmpty()) {
                return;
            }
            _ActiveOrders& orders = tables[key];
            orders.total += _asDouble(row.value(QStringLiteral("total")));
            // GROUP_CONCAT gives a comma-joined list. Each part is parsed on its own, and parts
            // that do not parse are dropped.
            for (const QString& id : row.value(QStringLiteral("ids")).toString().split(u',')) {
                if (const auto parsed = _asNullableInt(id.trimmed())) {
                    orders.ids << *parsed;
                }
            }
        });
    // Sorting after all groups are merged gives each key ascending ids, for example groups "7,2"
    // and "5" under one key become [2, 5, 7].
    for (_ActiveOrders& orders : tables) {
        std::sort(orders.ids.begin(), orders.ids.end());
    }
    return tables;
}

bool OfflineDesktopLocalRepository::_hasActiveOrder(SqlExecutor& executor,
                                                    const QString& tableNumber) {
    // An empty key can match no table, so there is nothing to ask the database.
    const QString key = tableNumberKey(tableNumber);
    if (key.isEmpty()) {
        return false;
    }
    // The number as written first: one look into the index of open orders.
    const QString exists =
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM local_orders INDEXED BY %1 WHERE "
                       "table_number = ? AND %2) AS active")
            .arg(OfflineDesktopDatabase::kActiveOrderIndex,
                 OfflineDesktopDatabase::kActiveOrderCondition);
    // The exact trimmed number is tried first. This covers the common case with a single indexed
    // lookup.
    if (_firstIntFromRow(executor.rawQuery(exists, {tableNumber.trimmed()}),
                         QStringLiteral("active")) > 0) {
        return true;
    }
    // Else any other way of writing it, among the few numbers open orders carry.
    bool found = false;
    // The fallback compares the key of each distinct open number. Once found is true it stays
    // true, and tableNumberKey is no longer called for later rows.
    executor.forEachRow(
        QStringLiteral("SELECT DISTINCT table_number FROM local_orders "
                       "INDEXED BY %1 WHERE %2")
            .arg(OfflineDesktopDatabase::kActiveOrderIndex,
                 OfflineDesktopDatabase::kActiveOrderCondition),
        {}, [&](const SqlRow& row) {
            found =
                found ||
                tableNumberKey(
                    _textOf(row.value(QStringLiteral("table_number"))).value_or(QString())) == key;
        });
    return found;
}

QCoro::Task<QList<QJsonObject>> OfflineDesktopLocalRepository::_loadTableRows() {
    // The open-order hash and the table rows are read inside one read call, so both come from the
    // same database state.
    auto db = co_await _db();
    auto reading = db->read([](SqlExecutor& executor) {
        // The orders are matched to their tables here, by the key that also keeps numbers unique.
        const QHash<QString, _ActiveOrders> active = _activeOrdersByTable(executor);
        QList<QJsonObject> tables;
        executor.forEachRow(
            QStringLiteral(
                "SELECT t.id, t.table_number, t.capacity, t.status, t.shape, t.zone, "
                "t.pricing_zone_id, t.position_x, t.position_y, t.width, t.height, "
                "p.id AS pricing_zone_snapshot_id, p.name AS pricing_zone_name, "
                "p.is_active AS pricing_zone_is_active, "
                "p.default_adjustment_type AS pricing_zone_default_adjustment_type, "
                "p.default_adjustment_value AS pricing_zone_default_adjustment_value "
                "FROM restaurant_tables t LEFT JOIN pricing_zones p ON p.id = t.pricing_zone_id "
                "ORDER BY t.table_number COLLATE NOCASE ASC"),
            {}, [&](const SqlRow& row) {
                const QString key = tableNumberKey(
                    _textOf(row.value(QStringLiteral("table_number"))).value_or(QString()));
                const auto orders = active.constFind(key);
                // A table whose key is absent from the hash gets nullopt, and _tableRowToMap then
                // leaves out the order keys.
                tables << _tableRowToMap(row, orders == active.cend()
                                                  ? std::nullopt
                                                  : std::optional<_ActiveOrders>(*orders));
            });
        return tables;
    });
    co_return co_await reading;
}

QCoro::Task<void> OfflineDesktopLocalRepository::createTable(QJsonObject values) {
    auto db = co_await _db();
    // The payload is converted and the capacity checked before the transaction begins.
    QVariantMap row = tableValues(values);
    // The row is captured by copy and the lambda is mutable so keepOccupiedWhileActive can change
    // that copy. The duplicate check, the status override and the insert all run in the same
    // transaction.
    auto inserting = db->transaction([row](SqlExecutor& executor) mutable {
        checkTableValues(executor, row, std::nullopt);
        keepOccupiedWhileActive(executor, row);
        executor.insert(QStringLiteral("restaurant_tables"), row);
    });
    co_await inserting;
}

QCoro::Task<void> OfflineDesktopLocalRepository::updateTable(qint64 id, QJsonObject values) {
    auto db = co_await _db();
    // Every other field is rebuilt with its defaults even when absent; for example, an omitted
    // status becomes "Available", or "Occupied" if orders are open.
    QVariantMap row = tableValues(values);
    // The floor plan's place and size are not part of the form: a payload without them keeps
    // the stored ones.
    for (const char* key : {"position_x", "position_y", "width", "height"}) {
        // Removing the key leaves that column out of the update map, so the stored value stays.
        if (!values.contains(QLatin1String(key))) {
            row.remove(QLatin1String(key));
        }
    }
    auto updating = db->transaction([id, row](SqlExecutor& executor) mutable {
        const SqlRows current = executor.rawQuery(
            QStringLiteral("SELECT table_number FROM restaurant_tables WHERE id = ?"),
            idArgument(id));
        // An id with no row ends the transaction quietly, without an error.
        if (current.isEmpty()) {
            return;
        }
        const QString oldNumber = current.first().value(QStringLiteral("table_number")).toString();
        const QString newNumber = row.value(QStringLiteral("table_number")).toString();
        // The check runs only when the key changes. A rename the key does not see, such as a
        // change of case, keeps the orders attached and is allowed.
        if (tableNumberKey(newNumber) != tableNumberKey(oldNumber)) {
            // Orders find their table by its number: renamed, the table would lose them.
            const QList<qint64> active = activeOrderIds(executor, oldNumber);
            if (!active.isEmpty()) {
                throw CatalogueRequestError(
                    QStringLiteral("Table %1 cannot be renamed while it has active orders (%2). "
                                   "Complete or move them first.")
                        .arg(oldNumber, orderNumbers(active)));
            }
        }
        // Passing the id leaves the table's own row out of the duplicate check.
        checkTableValues(executor, row, id);
        keepOccupiedWhileActive(executor, row);
        executor.update(QStringLiteral("restaurant_tables"), row, QStringLiteral("id = ?"),
                        idArgument(id));
    });
    co_await updating;
}

QCoro::Task<void> OfflineDesktopLocalRepository::deleteTable(qint64 id) {
    auto db = co_await _db();
    // Removes the row by id, with no check here on open orders.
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
    // The columns come from taxValues, which applies the defaults and the rate check.
    co_await db->insert(QStringLiteral("taxes"), taxValues(values));
}

QCoro::Task<void> OfflineDesktopLocalRepository::updateTax(qint64 id, QJsonObject values) {
    auto db = co_await _db();
    // The update writes every column taxValues builds, so fields absent from the payload are reset
    // to their defaults, such as type "percentage".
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
    // Listed by name, ignoring case, so the order matches how names read on screen.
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
    // created_at is added only on create, as a UTC ISO timestamp with milliseconds. The row is
    // built before the database is awaited, so a bad number fails first.
    QVariantMap row = ingredientValues(values);
    row.insert(QStringLiteral("created_at"),
               QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    auto db = co_await _db();
    co_await db->insert(QStringLiteral("ingredients"), row);
}

QCoro::Task<void> OfflineDesktopLocalRepository::updateIngredient(qint64 id, QJsonObject values) {
    auto db = co_await _db();
    // ingredientValues has no created_at, so the stored one is kept, while an absent cost is
    // written as NULL.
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
    // What no stock allows is refused at once; a quantity too large is refused below, with the
    // room the stock leaves.
    if (!(quantity >= 0)) {
        requireInField(number_fields::restockQuantity(), quantity);
    }
    if (unitCost) {
        // A cost is checked only when one is given; without it the stored cost is left alone.
        requireInField(number_fields::restockUnitCost(), *unitCost);
    }
    auto db = co_await _db();
    // Read and written in one transaction, so two restocks at once both count.
    auto restocking = db->transaction([id, unitCost, quantity](SqlExecutor& executor) {
        const SqlRows rows = executor.rawQuery(
            QStringLiteral("SELECT stock_quantity FROM ingredients WHERE id = ? LIMIT 1"),
            idArgument(id));
        // An unknown id does nothing and raises no error.
        if (rows.isEmpty()) {
            return;
        }
        // The stock it would give must be one the ingredient's form can save; the refusal
        // names the Restock dialog's own field.
        const double stock = _asDouble(rows.first().value(QStringLiteral("stock_quantity")));
        // The allowed room is built from the current stock, so the same quantity can pass or fail
        // depending on what is already in stock.
        requireInField(number_fields::restockRoom(stock), quantity);
        // The SQL and its arguments are built in step. For example, stock 5, quantity 3 and a
        // given cost bind [8, cost, id] to "SET stock_quantity = ?, cost_per_unit = ? WHERE id =
        // ?".
        QString sql = QStringLiteral("UPDATE ingredients SET stock_quantity = ?");
        QVariantList args{stock + quantity};
        if (unitCost) {
            sql += QStringLiteral(", cost_per_unit = ?");
            args << *unitCost;
        }
        sql += QStringLiteral(" WHERE id = ?");
        // The id is bound last, matching the WHERE placeholder that is always appended last.
        args << QVariant::fromValue(id);
        executor.rawUpdate(sql, args);
    });
    co_await restocking;
}
