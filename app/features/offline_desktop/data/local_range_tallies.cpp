#include "features/offline_desktop/data/local_range_tallies.h"

#include <QRandomGenerator>

#include "core/local_db/offline_desktop_database.h"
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
const QString kSale = QStringLiteral("(LOWER(o.status) = 'completed' OR "
                                     "LOWER(COALESCE(o.payment_status, '')) = 'paid')");
// Day numbers are shifted so that SQL's division, which truncates, never meets a negative number
// (regular rows start in the year 1000).
constexpr qint64 kDayShift = 1000000;

bool salesNeedPayload(const OrderData& columns) {
    return offline_insights::_isFinalizedSale(columns);
}

QString textOrEmpty(const QVariant& value) {
    return _textOf(value).value_or(QString());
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
// statement then runs again with every payload checked first.
void forEachPayloadRow(SqlExecutor& executor, const QString& sql, const QVariantList& args,
                       const std::function<void(const SqlRow&)>& onRow) {
    SqlRows rows;
    try {
        rows = executor.rawQuery(sql.arg(QStringLiteral("o.payload_json")), args);
    } catch (const SqlException&) {
        rows = executor.rawQuery(
            sql.arg(
                QStringLiteral("(CASE WHEN json_valid(o.payload_json) THEN o.payload_json END)")),
            args);
    }
    for (const SqlRow& row : rows) {
        onRow(row);
    }
}

} // namespace

std::optional<_Tallies> RangeTallyCache::find(const QString& key, const QString& stamp) const {
    std::lock_guard lock(_mutex);
    const auto kept = _tallies.constFind(key);
    if (stamp != _stamp || kept == _tallies.cend()) {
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
    std::optional<_Tallies> kept = cache ? cache->find(_cacheKey(), stamp) : std::nullopt;
    const int missing = _query.parts & ~(kept ? kept->parts : 0);
    if (kept && missing == 0) {
        return *kept;
    }
    _Tallies read;
    read.parts = missing;
    _readIrregular(executor, read);
    if (!kept) {
        _readCounts(executor, read);
    }
    if (missing & _Tallies::PaymentMethods) {
        _readPaymentMethods(executor, read);
    }
    if (missing & _Tallies::Lines) {
        _readLines(executor, read);
    }
    if (missing & _Tallies::Times) {
        _readTimes(executor, read);
    }
    if (!kept) {
        if (cache) {
            cache->keep(_cacheKey(), stamp, read);
        }
        return read;
    }
    // The counts are the same on the same state; only the parts missing were read.
    kept->parts |= missing;
    if (missing & _Tallies::OrderTypes) {
        kept->orderTypes = read.orderTypes;
    }
    if (missing & _Tallies::PaymentMethods) {
        kept->paymentMethods = read.paymentMethods;
    }
    if (missing & _Tallies::Lines) {
        kept->lines = read.lines;
    }
    if (missing & _Tallies::Times) {
        kept->times = read.times;
    }
    if (cache) {
        cache->keep(_cacheKey(), stamp, *kept);
    }
    return *kept;
}

LocalRangeTallies::Filter LocalRangeTallies::_regularFilter(bool sales) const {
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
    // The few irregular rows are found on their partial index and filed one by one.
    conditions << QStringLiteral("o.id NOT IN (SELECT id FROM local_orders WHERE %1)")
                      .arg(OfflineDesktopDatabase::kIrregularOrderCondition);
    if (sales) {
        conditions << kSale;
    }
    filter.where = conditions.join(QStringLiteral(" AND "));
    return filter;
}

void LocalRangeTallies::_readIrregular(SqlExecutor& executor, _Tallies& tallies) const {
    // As the order list read them: the stored text a day wider than the range on each side,
    // then the time each row reads as (an unreadable one as now). The unary plus keeps SQLite
    // from walking the whole range on the created_at index: the few rows come from their own.
    QStringList earlier;
    QVariantList args;
    if (_query.range.from) {
        earlier << QStringLiteral("+o.created_at >= ?");
        args << _query.range.from->addDays(-1).toString(Qt::ISODate);
    }
    if (_query.range.to) {
        earlier << QStringLiteral("+o.created_at < ?");
        args << _query.range.to->addDays(2).toString(Qt::ISODate);
    }
    earlier << u'(' + OfflineDesktopDatabase::kIrregularOrderCondition + u')';
    const OrderDetailFilter needsPayload =
        _query.wholeSales ? OrderDetailFilter(salesNeedPayload)
                          : OrderDetailFilter([](const OrderData&) { return false; });
    executor.forEachRow(
        QStringLiteral("SELECT *, %1 AS history_key FROM local_orders AS o WHERE %2")
            .arg(kAnyKey, earlier.join(QStringLiteral(" AND "))),
        args, [&](const SqlRow& row) {
            if (const std::optional<OrderData> order =
                    _orderInRange(row, _query.range, needsPayload)) {
                tallies.addOrder(*order, textOrEmpty(row.value(QStringLiteral("history_key"))));
            }
        });
}

void LocalRangeTallies::_readCounts(SqlExecutor& executor, _Tallies& tallies) const {
    const Filter filter = _regularFilter(false);
    const bool types = tallies.parts & _Tallies::OrderTypes;
    const QString sql =
        types ? QStringLiteral("SELECT o.order_type AS text, %1 AS sale, "
                               "SUM(LOWER(o.status) = 'cancelled') AS cancelled, COUNT(*) AS n, "
                               "SUM(o.total_price) AS amount, MAX(%2) AS first_key "
                               "FROM local_orders AS o WHERE %3 GROUP BY o.order_type, sale")
                    .arg(kSale, kRegularKey, filter.where)
              : QStringLiteral("SELECT %1 AS sale, SUM(LOWER(o.status) = 'cancelled') AS "
                               "cancelled, COUNT(*) AS n, SUM(o.total_price) AS amount "
                               "FROM local_orders AS o WHERE %2 GROUP BY sale")
                    .arg(kSale, filter.where);
    executor.forEachRow(sql, filter.args, [&](const SqlRow& row) {
        const int count = int(row.value(QStringLiteral("n")).toLongLong());
        const double amount = _asDouble(row.value(QStringLiteral("amount")));
        tallies.orders += count;
        tallies.cancelled += int(row.value(QStringLiteral("cancelled")).toLongLong());
        if (row.value(QStringLiteral("sale")).toLongLong() == 0) {
            return;
        }
        tallies.sales += count;
        tallies.revenue += amount;
        if (types) {
            tallies.orderTypes << _Tallies::TextGroup{
                _textOf(row.value(QStringLiteral("text"))), count, amount,
                textOrEmpty(row.value(QStringLiteral("first_key")))};
        }
    });
}

void LocalRangeTallies::_readPaymentMethods(SqlExecutor& executor, _Tallies& tallies) const {
    const Filter filter = _regularFilter(true);
    // %1 is the payload (see forEachPayloadRow).
    const QString sql = QStringLiteral("SELECT %1 ->> '$.offline_payment_method' AS text, "
                                       "COUNT(*) AS n, SUM(o.total_price) AS amount, "
                                       "MAX(%2) AS first_key FROM local_orders AS o "
                                       "WHERE %3 GROUP BY text")
                            .arg(QStringLiteral("%1"), kRegularKey, filter.where);
    forEachPayloadRow(executor, sql, filter.args, [&](const SqlRow& row) {
        tallies.paymentMethods << _Tallies::TextGroup{
            _textOf(row.value(QStringLiteral("text"))),
            int(row.value(QStringLiteral("n")).toLongLong()),
            _asDouble(row.value(QStringLiteral("amount"))),
            textOrEmpty(row.value(QStringLiteral("first_key")))};
    });
}

void LocalRangeTallies::_readLines(SqlExecutor& executor, _Tallies& tallies) const {
    const Filter filter = _regularFilter(true);
    // The name and the kept category are those of the line first seen (SQLite gives the bare
    // columns of the row that holds the MAX).
    const QString sql =
        QStringLiteral(
            "SELECT j.value ->> '$.menu_item_id' AS item, "
            "j.value ->> '$.menu_item.category_id' AS nested, "
            "j.value ->> '$.menu_item.name' AS name, SUM(j.value ->> '$.quantity') AS quantity, "
            "SUM(j.value ->> '$.line_subtotal') AS revenue, "
            "MAX(%2 || (%3 - j.key)) AS first_key "
            "FROM local_orders AS o, json_each(%1, '$.items') AS j WHERE %4 "
            "GROUP BY item, nested")
            .arg(QStringLiteral("%1"), kRegularKey, QString::number(offline_insights::kLineKeyBase),
                 filter.where);
    forEachPayloadRow(executor, sql, filter.args, [&](const SqlRow& row) {
        tallies.lines << _Tallies::LineGroup{
            _asNullableInt(row.value(QStringLiteral("item"))).value_or(0),
            _asNullableInt(row.value(QStringLiteral("nested"))).value_or(0),
            textOrEmpty(row.value(QStringLiteral("name"))),
            qint64(_asDouble(row.value(QStringLiteral("quantity")))),
            _asDouble(row.value(QStringLiteral("revenue"))),
            textOrEmpty(row.value(QStringLiteral("first_key")))};
    });
}

void LocalRangeTallies::_readTimes(SqlExecutor& executor, _Tallies& tallies) const {
    const Filter filter = _regularFilter(true);
    // The zone's offsets over the span the rows can lie in, each from the instant it starts.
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
    const QString sql =
        QStringLiteral("SELECT (t + %1) / 86400 - %2 AS day, ((t + %1) % 86400) / 3600 AS hour, "
                       "COUNT(*) AS n, SUM(total) AS amount FROM "
                       "(SELECT unixepoch(o.created_at) + %3 AS t, o.total_price AS total "
                       "FROM local_orders AS o WHERE %4) GROUP BY day, hour")
            .arg(QString::number(kDayShift * 86400), QString::number(kDayShift), offset,
                 filter.where);
    const QDate epoch(1970, 1, 1);
    executor.forEachRow(sql, args + filter.args, [&](const SqlRow& row) {
        tallies.times << _Tallies::TimeGroup{
            epoch.addDays(row.value(QStringLiteral("day")).toLongLong()),
            int(row.value(QStringLiteral("hour")).toLongLong()),
            int(row.value(QStringLiteral("n")).toLongLong()),
            _asDouble(row.value(QStringLiteral("amount")))};
    });
}

} // namespace offline_local
