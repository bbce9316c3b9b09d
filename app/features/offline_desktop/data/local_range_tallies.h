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
// a sale is read whole (its lines and payment details) or as its columns, as each report read
// its orders before.
struct RangeTallyQuery {
    DateRange range;
    int parts = offline_insights::_Tallies::Counts;
    bool wholeSales = true;
};

// The tallies of the last few ranges read, kept while the database has not changed, so that the
// tabs of one range share one read. Worker thread only (a mutex guards it all the same).
class RangeTallyCache final {
public:
    // The tallies kept for the key on the same database state, with whatever parts they hold.
    std::optional<offline_insights::_Tallies> find(const QString& key, const QString& stamp) const;
    void keep(const QString& key, const QString& stamp, const offline_insights::_Tallies& tallies);

private:
    static constexpr int kRanges = 4;

    mutable std::mutex _mutex;
    QString _stamp;
    QHash<QString, offline_insights::_Tallies> _tallies;
};

// The figures of a range of local days, grouped by SQL: order-level figures from the columns,
// lines and payment methods from the stored payload with SQLite's JSON functions. No order is held
// in memory. Local days and hours come from the zone's offsets, worked out once per range.
//
// Rows whose columns SQL cannot compare as the program reads them (see
// OfflineDesktopDatabase::kIrregularOrderCondition) are few; they are read one at a time and
// filed as the order list reads them, unreadable times included.
class LocalRangeTallies final {
public:
    explicit LocalRangeTallies(RangeTallyQuery query, QTimeZone zone = QTimeZone::systemTimeZone());

    // SQL worker thread only; database errors (SqlException) pass through. With a cache, the
    // parts it holds for the same range and the same database state are not read again.
    offline_insights::_Tallies read(SqlExecutor& executor, RangeTallyCache* cache = nullptr) const;

private:
    struct Filter;

    Filter _regularFilter(bool sales) const;
    void _readIrregular(SqlExecutor& executor, offline_insights::_Tallies& tallies) const;
    void _readCounts(SqlExecutor& executor, offline_insights::_Tallies& tallies) const;
    void _readPaymentMethods(SqlExecutor& executor, offline_insights::_Tallies& tallies) const;
    void _readLines(SqlExecutor& executor, offline_insights::_Tallies& tallies) const;
    void _readTimes(SqlExecutor& executor, offline_insights::_Tallies& tallies) const;
    QString _cacheKey() const;

    RangeTallyQuery _query;
    QTimeZone _zone;
    std::optional<QString> _fromUtc; // the first instant of the first day, as stored
    std::optional<QString> _toUtc;   // the first instant after the last day
};

} // namespace offline_local
