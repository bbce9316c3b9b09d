#pragma once

#include <memory>
#include <optional>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "features/offline_desktop/data/offline_desktop_local_repository.h"

class SqlDatabase;
class SqlExecutor;

namespace offline_local {

// A local date range; an absent end leaves that side open.
struct DateRange {
    std::optional<QDate> from;
    std::optional<QDate> to;

    bool contains(const QDate& date) const {
        return (!from || date >= *from) && (!to || date <= *to);
    }
};

// The order of a row as a read of the range gives it: judged by its columns (an unreadable time
// reads as now), then read whole where `needsPayload` says so (or without a filter) and judged
// again by the payload's time; none when it falls outside the range.
std::optional<OrderData> _orderInRange(const SqlRow& row, const DateRange& range,
                                       const OrderDetailFilter& needsPayload);

// The local date of a date or time text; none for none, blank text or text that is no date.
std::optional<QDate> _parseDateOnly(const std::optional<QString>& text);

// The text an order search looks in: the order's display id, table, guest name, guest phone and
// line names, each trimmed and in lower case, joined by spaces.
QString orderSearchText(const OrderData& order);

// Whether the order holds `search` (trimmed, lower case) within its search text.
bool matchesOrderSearch(const OrderData& order, const QString& search);

// Gives the order search texts that have no verdict theirs: whether the order, read as the
// program reads it, makes exactly that text (see OfflineDesktopDatabase::kOrderSearchTable).
// Orders of a large payload (kLargePayload) are left to finishSearchTextsAside.
void judgeOrderSearchTexts(SqlExecutor& executor);
// The verdict on the text of `orderId` when the program makes `programText` (UTF-8) of the order
// as stored: after a write of the order, in its transaction.
void judgeOrderSearchText(SqlExecutor& executor, qint64 orderId, const QByteArray& programText);
// judgeOrderSearchTexts in a transaction of its own: run on the worker when the file opens.
void judgeUnjudgedOrderSearchTexts(SqlExecutor& executor);
// Makes the search texts of the orders the open left without one (kPendingOrderSearchTable),
// then judges the texts still without a verdict: one order at a time, each read on the worker
// and worked on off it. Runs on after the call returns (on the thread with the event loop).
void finishSearchTextsAside(std::shared_ptr<SqlDatabase> database);

struct SqlStatement {
    QString sql;
    QVariantList args;
};

// One page of the order history, read so that its cost follows what it returns.
//
// Statuses, payment statuses and dates are compared in SQL, on indexes, exactly as the columns
// read in C++ would compare them; the few rows where SQL could differ (see
// OfflineDesktopDatabase::kIrregularOrderCondition) are read and judged by their columns. The
// total is counted in SQL and only the page's payloads are read.
//
// A search looks in the orders' narrow search texts (OfflineDesktopDatabase::kOrderSearchTable);
// through every date, in those their trigram index names. SQL keeps the orders whose text may
// hold the search, and decides those that hold it in their own columns or in a text the program
// makes exactly. Only the others are read whole, once, to apply the search rule to their lines; a
// page is read in one pass over the matches.
class LocalOrderListing final {
public:
    explicit LocalOrderListing(const LocalOrderQuery& query);

    // Reads the page; SQL worker thread only. Database errors (SqlException) pass through.
    LocalOrderPage run(SqlExecutor& executor) const;

    // The statement that selects the orders: every candidate of a search (its id, its place and
    // whether its columns decide it), else the page's ids.
    SqlStatement selectionStatement() const;

private:
    struct ListedKey;
    struct JudgedRow;
    struct Candidate;

    void _addColumnFilters();
    void _addSearchCondition();
    bool _asksTheIndex(const QString& trigramQuery) const;
    SqlStatement _selection(const QString& trigramQuery) const;
    QString _narrowedTrigramQuery(SqlExecutor& executor) const;
    QList<JudgedRow> _readIrregularRows(SqlExecutor& executor) const;
    LocalOrderPage _readPage(SqlExecutor& executor, const QList<JudgedRow>& irregular) const;
    // The search's page when SQL decides every candidate (no irregular row, no text to be made
    // or judged among them); none otherwise.
    std::optional<LocalOrderPage> _readDecidedSearch(SqlExecutor& executor,
                                                     const QList<JudgedRow>& irregular,
                                                     const SqlStatement& selection) const;
    LocalOrderPage _readSearch(SqlExecutor& executor, const QList<JudgedRow>& irregular) const;
    LocalOrderPage _pageOf(SqlExecutor& executor, int total, const QList<qint64>& ids,
                           const QHash<qint64, OrderData>& read = {}) const;
    qsizetype _pageStart() const;
    QString _whereClause(const QStringList& extra = {}) const;

    LocalOrderQuery _query;
    DateRange _range;
    QString _search;
    QString _from;            // the table, with the index a filter of open orders must use
    QStringList _where;       // the column filters, each exact for every regular row
    QStringList _searchDates; // the date filters on the search texts
    QVariantList _whereArgs;
    QString _searchColumns; // whether a search text may hold the search, and whether it decides
    QString _searchWhere;
    QString _trigramQuery; // what the trigram index is asked; empty where it cannot narrow
    QVariantList _searchArgs;
};

} // namespace offline_local
