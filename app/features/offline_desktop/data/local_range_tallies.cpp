#include "features/offline_desktop/data/local_range_tallies.h"

#include <QRandomGenerator>

#include "core/local_db/offline_desktop_database.h"
#include "core/local_db/order_payload_text.h"
#include "core/utils/bounded_number.h"
#include "core/utils/iso_date_time.h"
#include "features/offline_desktop/data/local_value_readers.h"
#include "platform/sql/sql_exception.h"
#include "platform/sql/sql_executor.h"

using offline_insights::_Tallies;

namespace offline_local {
namespace {

// The history's order of a row that every write stored (see kOrderHistoryKey): its time to the
// second, then its id. Ids are written wide enough to compare as text.
const QString kRegularKey =
    QStringLiteral("('1' || substr(o.created_at, 1, 19) || (1000000000000000 + o.id))");
// The same for any row; a time SQL cannot read sorts before every other.
const QString kAnyKey =
    QStringLiteral("(CASE WHEN datetime(o.created_at) IS NULL THEN '0' ELSE '1' || "
                   "replace(datetime(o.created_at), ' ', 'T') END || (1000000000000000 + o.id))");
// The unary plus keeps SQLite from reading the sales through the status and payment indexes,
// which would walk every sale of the history and then drop those outside the range.
const QString kSale = QStringLiteral("(LOWER(+o.status) = 'completed' OR "
                                     "LOWER(COALESCE(+o.payment_status, '')) = 'paid')");
// Written where a statement reads the payload (see forEachPayloadRow).
const QString kPayload = QStringLiteral("{payload}");
// The payment method of a sale, when it is text.
const QString kMethod =
    QStringLiteral("CASE WHEN json_type({payload}, '$.offline_payment_method') = 'text' THEN "
                   "{payload} ->> '$.offline_payment_method' END");
// Day numbers are shifted so that SQL's division, which truncates, never meets a negative number
// (regular rows start in the year 1000).
constexpr qint64 kDayShift = 1000000;

bool salesNeedPayload(const OrderData& columns) {
    return offline_insights::_isFinalizedSale(columns);
}

QString textOrEmpty(const QVariant& value) {
    return _textOf(value).value_or(QString());
}

// The ids as a JSON array, bound as one value and read back with json_each.
QString idArray(const QList<qint64>& ids) {
    QStringList texts;
    texts.reserve(ids.size());
    for (const qint64 id : ids) {
        texts << QString::number(id);
    }
    return u'[' + texts.join(u',') + u']';
}

QString stampOf(SqlExecutor& executor) {
    // The temp schema's version lives as long as the connection: a token that tells a reopened
    // connection, whose change count starts again, from the one the tallies were read on.
    qint64 token = _firstIntFromRow(executor.rawQuery(QStringLiteral("PRAGMA temp.user_version")),
                                    QStringLiteral("user_version"));
    if (token == 0) {
        token = 1 + QRandomGenerator::global()->bounded(0x7ffffffe);
        executor.execute(QStringLiteral("PRAGMA temp.user_version = %1").arg(token));
    }
    const qint64 changes =
        _firstIntFromRow(executor.rawQuery(QStringLiteral("SELECT total_changes() AS changes")),
                         QStringLiteral("changes"));
    const qint64 version = _firstIntFromRow(
        executor.rawQuery(QStringLiteral("PRAGMA data_version")), QStringLiteral("data_version"));
    return QStringLiteral("%1/%2/%3").arg(token).arg(changes).arg(version);
}

// Runs a statement over payloads; a payload that is no JSON stops SQLite's JSON functions, and the
// statement then runs again with every payload checked first. Checking them always would parse
// each payload twice.
void forEachPayloadRow(SqlExecutor& executor, const SqlStatement& statement,
                       const std::function<void(const SqlRow&)>& onRow) {
    const QString payload = orderPayloadJsonSql(QStringLiteral("o.payload_json"));
    SqlRows rows;
    try {
        rows = executor.rawQuery(QString(statement.sql).replace(kPayload, payload), statement.args);
    } catch (const SqlException&) {
        rows = executor.rawQuery(
            QString(statement.sql)
                .replace(kPayload,
                         QStringLiteral("(CASE WHEN json_valid(%1) THEN %1 END)").arg(payload)),
            statement.args);
    }
    for (const SqlRow& row : rows) {
        onRow(row);
    }
}

} // namespace

std::optional<_Tallies> RangeTallyCache::find(const QString& key, const QString& stamp,
                                              int parts) const {
    std::lock_guard lock(_mutex);
    const auto kept = _tallies.constFind(key);
    if (stamp != _stamp || kept == _tallies.cend() || (kept->parts & parts) != parts) {
        return std::nullopt;
    }
    return *kept;
}

void RangeTallyCache::keep(const QString& key, const QString& stamp, const _Tallies& tallies) {
    std::lock_guard lock(_mutex);
    if (stamp != _stamp || (_tallies.size() >= kRanges && !_tallies.contains(key))) {
        _tallies.clear();
        _stamp = stamp;
    }
    _tallies.insert(key, tallies);
}

struct LocalRangeTallies::Filter {
    QString where;
    QVariantList args;
};

// A sale SQL cannot judge, judged in C++; its lines and payment method are read by id.
struct LocalRangeTallies::IrregularSale {
    qint64 id = 0;
    double amount = 0;
    QString key;
};

LocalRangeTallies::LocalRangeTallies(RangeTallyQuery query, QTimeZone zone)
    : _query(std::move(query)), _zone(std::move(zone)) {
    if (_query.range.from) {
        _fromUtc = toIsoUtcString(_query.range.from->startOfDay(_zone));
    }
    if (_query.range.to) {
        _toUtc = toIsoUtcString(_query.range.to->addDays(1).startOfDay(_zone));
    }
}

QString LocalRangeTallies::_cacheKey() const {
    return _fromUtc.value_or(QString()) + u'/' + _toUtc.value_or(QString()) + u'/' +
           (_query.wholeSales ? u'w' : u'c');
}

_Tallies LocalRangeTallies::read(SqlExecutor& executor, RangeTallyCache* cache) const {
    const QString stamp = cache ? stampOf(executor) : QString();
    if (cache) {
        if (std::optional<_Tallies> kept = cache->find(_cacheKey(), stamp, _query.parts)) {
            return *kept;
        }
    }
    _Tallies tallies;
    tallies.parts = _query.parts;
    QList<qint64> irregularIds;
    const QList<IrregularSale> irregular = _readIrregular(executor, tallies, irregularIds);
    if (_query.parts & (_Tallies::Counts | _Tallies::OrderTypes | _Tallies::PaymentMethods)) {
        _readOrders(executor, _rangeFilter(irregularIds, false), tallies);
    }
    if (_query.parts & _Tallies::Lines) {
        _readLines(executor, _lineStatement(_rangeFilter(irregularIds, true), kRegularKey),
                   tallies);
    }
    if (_query.parts & _Tallies::Times) {
        _readTimes(executor, _rangeFilter(irregularIds, true), tallies);
    }
    _readIrregularDetails(executor, irregular, tallies);
    if (cache) {
        cache->keep(_cacheKey(), stamp, tallies);
    }
    return tallies;
}

QList<SqlStatement> LocalRangeTallies::rangeStatements() const {
    const QList<qint64> someIrregular{1, 2};
    const QDateTime first(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    return {_orderStatement(_rangeFilter(someIrregular, false)),
            _lineStatement(_rangeFilter(someIrregular, true), kRegularKey),
            _timeStatement(first, first.addDays(1), _rangeFilter(someIrregular, true))};
}

LocalRangeTallies::Filter LocalRangeTallies::_rangeFilter(const QList<qint64>& irregular,
                                                          bool sales) const {
    Filter filter;
    QStringList conditions;
    if (_fromUtc) {
        conditions << QStringLiteral("o.created_at >= ?");
        filter.args << *_fromUtc;
    }
    if (_toUtc) {
        conditions << QStringLiteral("o.created_at < ?");
        filter.args << *_toUtc;
    }
    // The rows judged one by one are left out by their ids, read once before.
    if (!irregular.isEmpty()) {
        conditions << QStringLiteral("o.id NOT IN (SELECT value FROM json_each(?))");
        filter.args << idArray(irregular);
    }
    if (sales) {
        conditions << kSale;
    }
    filter.where = conditions.isEmpty() ? QStringLiteral("1") : conditions.join(u" AND ");
    return filter;
}

QList<LocalRangeTallies::IrregularSale>
LocalRangeTallies::_readIrregular(SqlExecutor& executor, _Tallies& tallies,
                                  QList<qint64>& ids) const {
    // Every irregular row, judged by the time it reads as (an unreadable one as now), as the
    // order list judges them.
    const OrderDetailFilter needsPayload =
        _query.wholeSales ? OrderDetailFilter(salesNeedPayload)
                          : OrderDetailFilter([](const OrderData&) { return false; });
    QList<IrregularSale> sales;
    executor.forEachRow(
        QStringLiteral("SELECT *, %1 AS history_key FROM local_orders AS o WHERE %2")
            .arg(kAnyKey, OfflineDesktopDatabase::kIrregularOrderCondition),
        {}, [&](const SqlRow& row) {
            ids << row.value(QStringLiteral("id")).toLongLong();
            const std::optional<OrderData> order = _orderInRange(row, _query.range, needsPayload);
            if (!order) {
                return;
            }
            const QString key = textOrEmpty(row.value(QStringLiteral("history_key")));
            tallies.addOrderFigures(*order, key);
            if (offline_insights::_isFinalizedSale(*order)) {
                sales << IrregularSale{ids.last(), order->totalPrice, key};
            }
        });
    return sales;
}

SqlStatement LocalRangeTallies::_orderStatement(const Filter& filter) const {
    const bool methods = _query.parts & _Tallies::PaymentMethods;
    return {QStringLiteral("SELECT o.order_type AS type, %1 AS sale, %2 AS method, "
                           "SUM(LOWER(o.status) = 'cancelled') AS cancelled, COUNT(*) AS n, "
                           "TOTAL(o.total_price) AS amount, MAX(%3) AS first_key "
                           "FROM local_orders AS o WHERE %4 GROUP BY type, sale, method")
                .arg(kSale,
                     methods ? QStringLiteral("CASE WHEN %1 THEN %2 END").arg(kSale, kMethod)
                             : QStringLiteral("NULL"),
                     kRegularKey, filter.where),
            filter.args};
}

void LocalRangeTallies::_readOrders(SqlExecutor& executor, const Filter& filter,
                                    _Tallies& tallies) const {
    forEachPayloadRow(executor, _orderStatement(filter), [&](const SqlRow& row) {
        const int count = int(row.value(QStringLiteral("n")).toLongLong());
        const double amount = _asDouble(row.value(QStringLiteral("amount")));
        tallies.orders += count;
        tallies.cancelled += int(row.value(QStringLiteral("cancelled")).toLongLong());
        if (row.value(QStringLiteral("sale")).toLongLong() == 0) {
            return;
        }
        tallies.sales += count;
        tallies.revenue += amount;
        const QString key = textOrEmpty(row.value(QStringLiteral("first_key")));
        tallies.orderTypes << _Tallies::TextGroup{_textOf(row.value(QStringLiteral("type"))), count,
                                                  amount, key};
        if (tallies.parts & _Tallies::PaymentMethods) {
            tallies.paymentMethods << _Tallies::TextGroup{
                _textOf(row.value(QStringLiteral("method"))), count, amount, key};
        }
    });
}

SqlStatement LocalRangeTallies::_lineStatement(const Filter& filter, const QString& key) const {
    // The fields of each line are read at once from the line itself (json_each's value, the
    // object's own text), into a small array: looked up by their paths in the whole payload, each
    // line would parse the payload again, and an order's figures would cost the square of its
    // lines. The LIMIT keeps SQLite from copying that lookup into every use of its fields.
    const QString fields =
        QStringLiteral("json_extract(j.value, '$.menu_item_id', '$.menu_item.category_id', "
                       "'$.menu_item.name', '$.quantity', '$.line_subtotal')");
    // A line counts as the order store writes one: an object in the list of items, naming its
    // menu item by a whole id and keeping it as an object, with a whole quantity and a subtotal
    // within their bounds.
    const QString readable =
        QStringLiteral("typeof(v ->> 0) = 'integer' AND kept = 'object' "
                       "AND typeof(v ->> 3) IN ('integer', 'real') AND v ->> 3 BETWEEN 0 AND %1 "
                       "AND v ->> 3 = CAST(v ->> 3 AS INTEGER) "
                       "AND typeof(v ->> 4) IN ('integer', 'real') AND v ->> 4 BETWEEN %2 AND %3")
            .arg(QString::number(number_bounds::quantity.maximum, 'f', 0),
                 QString::number(number_bounds::signedAmount.minimum, 'f', 2),
                 QString::number(number_bounds::signedAmount.maximum, 'f', 2));
    // The name and the kept category are those of the line first seen (SQLite gives the bare
    // columns of the row that holds the MAX).
    return {QStringLiteral("SELECT v ->> 0 AS item, v ->> 1 AS nested, v ->> 2 AS name, "
                           "TOTAL(v ->> 3) AS quantity, TOTAL(v ->> 4) AS revenue, "
                           "MAX(line_key) AS first_key FROM "
                           "(SELECT %1 AS v, json_type(j.value, '$.menu_item') AS kept, "
                           "%2 || (%3 - j.key) AS line_key "
                           "FROM local_orders AS o, json_each({payload}, '$.items') AS j "
                           "WHERE %4 AND j.type = 'object' AND typeof(j.key) = 'integer' LIMIT -1) "
                           "WHERE %5 GROUP BY item, nested")
                .arg(fields, key, QString::number(offline_insights::kLineKeyBase), filter.where,
                     readable),
            filter.args};
}

void LocalRangeTallies::_readLines(SqlExecutor& executor, const SqlStatement& statement,
                                   _Tallies& tallies) const {
    forEachPayloadRow(executor, statement, [&](const SqlRow& row) {
        tallies.lines << _Tallies::LineGroup{
            _asNullableInt(row.value(QStringLiteral("item"))).value_or(0),
            _asNullableInt(row.value(QStringLiteral("nested"))).value_or(0),
            textOrEmpty(row.value(QStringLiteral("name"))),
            qint64(_asDouble(row.value(QStringLiteral("quantity")))),
            _asDouble(row.value(QStringLiteral("revenue"))),
            textOrEmpty(row.value(QStringLiteral("first_key")))};
    });
}

SqlStatement LocalRangeTallies::_timeStatement(const QDateTime& first, const QDateTime& last,
                                               const Filter& filter) const {
    // The zone's offsets over the span the rows can lie in, each from the instant it starts.
    QString offset = QStringLiteral("?");
    QVariantList args{_zone.offsetFromUtc(first)};
    const QTimeZone::OffsetDataList transitions =
        _zone.hasTransitions() ? _zone.transitions(first, last) : QTimeZone::OffsetDataList();
    if (!transitions.isEmpty()) {
        offset = QStringLiteral("CASE");
        QVariantList cases;
        int current = args.first().toInt();
        for (const QTimeZone::OffsetData& transition : transitions) {
            offset += QStringLiteral(" WHEN o.created_at < ? THEN ?");
            cases << toIsoUtcString(transition.atUtc) << current;
            current = transition.offsetFromUtc;
        }
        offset += QStringLiteral(" ELSE ? END");
        args = cases << current;
    }
    return {
        QStringLiteral("SELECT (t + %1) / 86400 - %2 AS day, ((t + %1) % 86400) / 3600 AS hour, "
                       "COUNT(*) AS n, SUM(total) AS amount FROM "
                       "(SELECT unixepoch(o.created_at) + %3 AS t, o.total_price AS total "
                       "FROM local_orders AS o WHERE %4) GROUP BY day, hour")
            .arg(QString::number(kDayShift * 86400), QString::number(kDayShift), offset,
                 filter.where),
        args + filter.args};
}

void LocalRangeTallies::_readTimes(SqlExecutor& executor, const Filter& filter,
                                   _Tallies& tallies) const {
    QDateTime first;
    QDateTime last;
    if (_fromUtc && _toUtc) {
        first = *parseIsoDateTime(*_fromUtc);
        last = *parseIsoDateTime(*_toUtc);
    } else {
        const auto year = [&](const char* order) {
            const SqlRows rows = executor.rawQuery(
                QStringLiteral("SELECT substr(created_at, 1, 4) AS year FROM local_orders "
                               "WHERE created_at >= '1000' AND created_at < '9999:' "
                               "ORDER BY created_at %1 LIMIT 1")
                    .arg(QLatin1String(order)));
            return rows.isEmpty() ? 0 : textOrEmpty(rows.first().value("year")).toInt();
        };
        const int firstYear = year("ASC");
        const int lastYear = year("DESC");
        if (firstYear == 0 || lastYear == 0) {
            return; // no regular row
        }
        first = _fromUtc ? *parseIsoDateTime(*_fromUtc)
                         : QDateTime(QDate(firstYear, 1, 1), QTime(0, 0), Qt::UTC).addDays(-1);
        last = _toUtc ? *parseIsoDateTime(*_toUtc)
                      : QDateTime(QDate(lastYear + 1, 1, 1), QTime(0, 0), Qt::UTC).addDays(1);
    }
    const SqlStatement statement = _timeStatement(first, last, filter);
    const QDate epoch(1970, 1, 1);
    executor.forEachRow(statement.sql, statement.args, [&](const SqlRow& row) {
        tallies.times << _Tallies::TimeGroup{
            epoch.addDays(row.value(QStringLiteral("day")).toLongLong()),
            int(row.value(QStringLiteral("hour")).toLongLong()),
            int(row.value(QStringLiteral("n")).toLongLong()),
            _asDouble(row.value(QStringLiteral("amount")))};
    });
}

void LocalRangeTallies::_readIrregularDetails(SqlExecutor& executor,
                                              const QList<IrregularSale>& sales,
                                              _Tallies& tallies) const {
    const bool methods = tallies.parts & _Tallies::PaymentMethods;
    const bool lines = tallies.parts & _Tallies::Lines;
    if (sales.isEmpty() || (!methods && !lines)) {
        return;
    }
    QList<qint64> ids;
    QHash<qint64, IrregularSale> byId;
    for (const IrregularSale& sale : sales) {
        ids << sale.id;
        byId.insert(sale.id, sale);
    }
    const Filter filter{QStringLiteral("o.id IN (SELECT value FROM json_each(?))"), {idArray(ids)}};
    if (methods) {
        forEachPayloadRow(
            executor,
            {QStringLiteral("SELECT o.id AS id, %1 AS method FROM local_orders AS o WHERE %2")
                 .arg(kMethod, filter.where),
             filter.args},
            [&](const SqlRow& row) {
                const IrregularSale sale = byId.value(row.value(QStringLiteral("id")).toLongLong());
                tallies.paymentMethods << _Tallies::TextGroup{
                    _textOf(row.value(QStringLiteral("method"))), 1, sale.amount, sale.key};
            });
    }
    if (lines) {
        _readLines(executor, _lineStatement(filter, kAnyKey), tallies);
    }
}

} // namespace offline_local
