#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include <QString>
#include <QTimeZone>

#include "features/offline_desktop/data/local_order_listing.h"
#include "features/offline_desktop/data/offline_desktop_insights.h"

class SqlExecutor;

namespace offline_local {

// What one computation of figures reads: the local days, the parts of the tallies, and whether
// a sale that SQL cannot judge is read whole (its payload's time, status and figures) or as its
// columns, as each report read its orders before.
struct RangeTallyQuery {
    DateRange range;
    int parts = offline_insights::_Tallies::Counts;
    bool wholeSales = true;
};

// The tallies of the last few ranges read, kept while the database has not changed, so that the
// tabs of one range share one read. A kept read answers only a query of the same range and kind
// whose parts it holds all of. Worker thread only (a mutex guards it all the same).
class RangeTallyCache final {
public:
    std::optional<offline_insights::_Tallies> find(const QString& key, const QString& stamp,
                                                   int parts) const;
    void keep(const QString& key, const QString& stamp, const offline_insights::_Tallies& tallies);

private:
    static constexpr int kRanges = 4;

    mutable std::mutex _mutex;
    QString _stamp;
    QHash<QString, offline_insights::_Tallies> _tallies;
};

// The figures of a range of local days, grouped by SQL: order-level figures from the columns,
// lines and payment methods from the stored payload with SQLite's JSON functions. No order is held
// in memory. Local days and hours come from the zone's offsets, worked out once per range. Every
// statement over the range starts from the creation-time index.
//
// Rows whose columns SQL cannot compare as the program reads them (see
// OfflineDesktopDatabase::kIrregularOrderCondition) are few; they are read one at a time and
// judged as the order list reads them, unreadable times included; their lines and payment
// methods are read from their payloads as every other sale's.
//
// A payload of any shape is read without failing: a line counts when it is written as the order
// store writes one (an object with a whole quantity and a subtotal within bounds), a payment
// method when it is text; an order whose lines cannot be read counts by its columns alone.
class LocalRangeTallies final {
public:
    explicit LocalRangeTallies(RangeTallyQuery query, QTimeZone zone = QTimeZone::systemTimeZone());

    // SQL worker thread only; database errors (SqlException) pass through. With a cache, a read of
    // the same range, kind and database state that holds the parts asked answers instead.
    offline_insights::_Tallies read(SqlExecutor& executor, RangeTallyCache* cache = nullptr) const;

    // The statements that read the range's regular rows, for a check of their plans.
    QList<SqlStatement> rangeStatements() const;

private:
    struct Filter;
    struct IrregularSale;

    Filter _rangeFilter(const QList<qint64>& irregular, bool sales) const;
    QList<IrregularSale> _readIrregular(SqlExecutor& executor, offline_insights::_Tallies& tallies,
                                        QList<qint64>& ids) const;
    SqlStatement _orderStatement(const Filter& filter) const;
    SqlStatement _lineStatement(const Filter& filter, const QString& key) const;
    SqlStatement _timeStatement(const QDateTime& first, const QDateTime& last,
                                const Filter& filter) const;
    void _readOrders(SqlExecutor& executor, const Filter& filter,
                     offline_insights::_Tallies& tallies) const;
    void _readLines(SqlExecutor& executor, const SqlStatement& statement,
                    offline_insights::_Tallies& tallies) const;
    void _readTimes(SqlExecutor& executor, const Filter& filter,
                    offline_insights::_Tallies& tallies) const;
    void _readIrregularDetails(SqlExecutor& executor, const QList<IrregularSale>& sales,
                               offline_insights::_Tallies& tallies) const;
    QString _cacheKey() const;

    RangeTallyQuery _query;
    QTimeZone _zone;
    std::optional<QString> _fromUtc; // the first instant of the first day, as stored
    std::optional<QString> _toUtc;   // the first instant after the last day
};

} // namespace offline_local
