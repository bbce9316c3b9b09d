#include "features/offline_desktop/data/local_order_listing.h"

#include <algorithm>

#include <QRegularExpression>
#include <QSet>

#include "core/local_db/offline_desktop_database.h"
#include "core/utils/detached_task.h"
#include "core/utils/iso_date_time.h"
#include "features/offline_desktop/data/local_order_rows.h"
#include "features/offline_desktop/data/local_value_readers.h"
#include "platform/sql/prepared_transaction.h"
#include "platform/sql/sql_exception.h"
#include "platform/sql/sql_executor.h"

namespace offline_local {
namespace {

constexpr int kPageSize = OfflineDesktopLocalRepository::kOrdersPageSize;

// The parts of a comma-separated filter as _matchesCsvFilter compares them; none means "any".
QStringList filterParts(const std::optional<QString>& filter) {
    QStringList parts;
    if (!filter) {
        return parts;
    }
    for (const QString& part : filter->split(u',')) {
        const QString normalized = part.trimmed().toLower();
        if (!normalized.isEmpty()) {
            parts << normalized;
        }
    }
    return parts;
}

QString placeholders(qsizetype count) {
    QStringList marks;
    marks.fill(QStringLiteral("?"), count);
    return marks.join(QStringLiteral(", "));
}

// A local day's first moment as the history key writes it: UTC, to the second.
QString historyKeyOfDay(const QDate& day) {
    return day.startOfDay().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The plain stretches of a search: runs of printable ASCII without spaces. An order's searched
// text that holds the search holds each run, in ASCII letters of either case but for the two
// letters that lower-case into ASCII ones (the dotted capital I and the Kelvin sign), so a
// case-insensitive LIKE finds it in the text as stored.
QStringList plainRuns(const QString& search) {
    QStringList runs;
    QString run;
    for (const QChar c : search) {
        const char16_t u = c.unicode();
        if (u > u' ' && u < 0x7F) {
            run += c;
        } else if (!run.isEmpty()) {
            runs << run;
            run.clear();
        }
    }
    if (!run.isEmpty()) {
        runs << run;
    }
    return runs;
}

// A search of any length is asked in a bounded part: the plain stretches its conditions name
// one by one, and the characters of it the trigram index is asked for as one phrase. Each part
// is a superset of what the whole search finds; the whole search decides on the texts.
constexpr qsizetype kRunsAsked = 8;
constexpr qsizetype kIndexedLength = 64;

// The plain stretches a search's conditions name: the longest different ones, at most
// kRunsAsked (a thousand words would make SQLite's expression too deep to run).
QStringList askedRuns(const QString& search) {
    QStringList runs = plainRuns(search);
    runs.removeDuplicates();
    std::stable_sort(runs.begin(), runs.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return runs.mid(0, kRunsAsked);
}

QString likeEscaped(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'%', QStringLiteral("\\%"));
    text.replace(u'_', QStringLiteral("\\_"));
    return text;
}

// A phrase of the trigram index's query: the text as it stands, quotes doubled.
QString trigramPhrase(QString text) {
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// Printable ASCII throughout, as a plain search text is.
bool isPlainAscii(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= u' ' && c.unicode() < 0x7F; });
}

// Whether the trigram index can be asked for the search as a whole: plain and three characters
// or more.
bool indexedWhole(const QString& search) {
    return search.size() >= 3 && isPlainAscii(search);
}

// What the trigram index is asked for a search: a superset of the texts the search condition
// keeps. A plain text holding the search holds `whole` (the index's terms for the search or a
// part of it, empty where it cannot be asked so); another carries the mark of a text that is not
// plain, and holds each plain stretch of three characters or more, or the mark of a folding letter
// where the stretch has an i or a k. Empty when the index cannot narrow the search: nothing in it
// is three characters long.
QString trigramQuery(const QString& whole, const QStringList& runs) {
    QStringList notPlain{trigramPhrase(QString(3, QChar(1)))};
    for (const QString& run : runs) {
        if (run.size() < 3) {
            continue;
        }
        notPlain << (run.contains(u'i') || run.contains(u'k')
                         ? QStringLiteral("(%1 OR %2)")
                               .arg(trigramPhrase(run), trigramPhrase(QString(3, QChar(2))))
                         : trigramPhrase(run));
    }
    if (whole.isEmpty() && notPlain.size() == 1) {
        return {};
    }
    const QString others = u'(' + notPlain.join(QStringLiteral(" AND ")) + u')';
    return whole.isEmpty() ? others : whole + QStringLiteral(" OR ") + others;
}

// The latest orders whose texts tell which of a search's trigrams are rare, and the share of them
// under which a trigram counts as rare.
constexpr int kTrigramSample = 1000;
constexpr int kRareInSample = kTrigramSample / 20;
constexpr qsizetype kTrigramsCounted = 24;

const QString kLike = QStringLiteral(" LIKE ? ESCAPE '\\'");

// Ids are read back in groups of this many: few statements, and one payload held at a time.
constexpr qsizetype kIdsPerRead = 500;

std::optional<QString> textOf(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

} // namespace

std::optional<QDate> _parseDateOnly(const std::optional<QString>& text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const auto parsed = parseIsoDateTime(trimmed);
    if (!parsed) {
        return std::nullopt;
    }
    return parsed->date();
}

QString orderSearchText(const OrderData& order) {
    QStringList parts{_normalizeText(order.displayId()), _normalizeText(orNull(order.tableNumber)),
                      _normalizeText(orNull(order.guestName)),
                      _normalizeText(orNull(order.guestPhone))};
    for (const OrderItemData& item : order.items) {
        parts << _normalizeText(item.name);
    }
    return parts.join(u' ');
}

bool matchesOrderSearch(const OrderData& order, const QString& search) {
    return orderSearchText(order).contains(search);
}

void judgeOrderSearchTexts(SqlExecutor& executor) {
    QList<std::pair<qint64, QByteArray>> texts;
    executor.forEachRow(
        QStringLiteral("SELECT %1 FROM %2 AS t INDEXED BY idx_local_order_search_unjudged JOIN "
                       "local_orders ON local_orders.id = t.order_id WHERE t.exact IS NULL AND "
                       "t.head_length >= 0")
            .arg(kWholeOrderRow, OfflineDesktopDatabase::kOrderSearchTable),
        {}, [&texts](const SqlRow& row) {
            if (!hasLargePayload(row)) {
                texts.emplaceBack(row.value(QStringLiteral("id")).toLongLong(),
                                  orderSearchText(readStoredOrder(row).order).toUtf8());
            }
        });
    for (const auto& [id, text] : texts) {
        judgeOrderSearchText(executor, id, text);
    }
}

void judgeOrderSearchText(SqlExecutor& executor, qint64 orderId, const QByteArray& programText) {
    executor.rawUpdate(QStringLiteral("UPDATE %1 SET exact = (CAST(search_text AS BLOB) = ?) "
                                      "WHERE order_id = ? AND head_length >= 0 AND exact IS NULL")
                           .arg(OfflineDesktopDatabase::kOrderSearchTable),
                       {programText, orderId});
}

namespace {

// What the program makes of an order for its search row: its text, whether that text is plain
// (printable ASCII), and the length of the part from the order's own fields (a text the program
// makes is exact, so no search reads that length).
struct ProgramSearchText {
    QByteArray text; // UTF-8; empty for an order that is gone
    bool plain = false;
    qsizetype headLength = 0;
};

ProgramSearchText programSearchText(const std::optional<SqlRow>& row) {
    if (!row) {
        return {};
    }
    OrderData order = readStoredOrder(*row).order;
    const QString text = orderSearchText(order);
    order.items.clear();
    return {text.toUtf8(), isPlainAscii(text), orderSearchText(order).size()};
}

// The order `id` and whether it has a search row now.
struct PendingOrder {
    std::optional<SqlRow> row;
    bool hasText = false;
    bool operator==(const PendingOrder&) const = default;
};

// Makes the texts the open left to the program, then judges the texts still without a verdict,
// each order read on the worker and worked on off it.
QCoro::Task<> finishTexts(std::shared_ptr<SqlDatabase> db) {
    const QString texts = OfflineDesktopDatabase::kOrderSearchTable;
    const QString pendingTable = OfflineDesktopDatabase::kPendingOrderSearchTable;
    const SqlRows pending =
        co_await db->rawQuery(QStringLiteral("SELECT order_id FROM %1").arg(pendingTable));
    for (const SqlRow& entry : pending) {
        const qint64 id = entry.value(QStringLiteral("order_id")).toLongLong();
        if (!db->isOpen()) {
            co_return;
        }
        auto making = preparedTransaction(
            db,
            [id, texts](SqlExecutor& executor) {
                return PendingOrder{readOrderRow(executor, id),
                                    !executor
                                         .rawQuery(QStringLiteral("SELECT 1 FROM %1 WHERE "
                                                                  "order_id = ?")
                                                       .arg(texts),
                                                   {id})
                                         .isEmpty()};
            },
            [](const PendingOrder&) { return true; },
            [](const PendingOrder& order) {
                return order.hasText ? ProgramSearchText{} : programSearchText(order.row);
            },
            [id, texts, pendingTable](SqlExecutor& executor, const ProgramSearchText& made) {
                if (!made.text.isEmpty()) {
                    executor.rawInsert(
                        QStringLiteral("INSERT INTO %1 (order_id, listed_at, plain, "
                                       "head_length, search_text, exact) SELECT id, %2, ?, ?, "
                                       "?, 1 FROM local_orders WHERE id = ?")
                            .arg(texts, OfflineDesktopDatabase::kOrderHistoryKey),
                        {made.plain ? 1 : 0, made.headLength, QString::fromUtf8(made.text), id});
                }
                executor.rawDelete(
                    QStringLiteral("DELETE FROM %1 WHERE order_id = ?").arg(pendingTable), {id});
                return true;
            });
        co_await making;
    }
    const SqlRows unjudged = co_await db->rawQuery(
        QStringLiteral("SELECT order_id FROM %1 INDEXED BY idx_local_order_search_unjudged WHERE "
                       "exact IS NULL AND head_length >= 0")
            .arg(texts));
    for (const SqlRow& text : unjudged) {
        const qint64 id = text.value(QStringLiteral("order_id")).toLongLong();
        if (!db->isOpen()) {
            co_return;
        }
        auto judging = preparedTransaction(
            db, [id](SqlExecutor& executor) { return readOrderRow(executor, id); },
            [](const std::optional<SqlRow>&) { return true; },
            [](const std::optional<SqlRow>& row) { return programSearchText(row).text; },
            [id](SqlExecutor& executor, const QByteArray& programText) {
                if (!programText.isEmpty()) {
                    judgeOrderSearchText(executor, id, programText);
                }
                return true;
            });
        co_await judging;
    }
}

// A file closed meanwhile has the work taken up again at its next open.
QCoro::Task<> finishAside(std::shared_ptr<SqlDatabase> db) {
    try {
        co_await finishTexts(db);
    } catch (const SqlException&) {
        if (db->isOpen()) {
            throw;
        }
    }
}

} // namespace

void finishSearchTextsAside(std::shared_ptr<SqlDatabase> database) {
    runDetached(finishAside(std::move(database)), "Order search texts");
}

void judgeUnjudgedOrderSearchTexts(SqlExecutor& executor) {
    executor.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        judgeOrderSearchTexts(executor);
        executor.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        executor.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// Where an order stands in the history: newest first (a time SQLite cannot read last), then
// the higher id.
struct LocalOrderListing::ListedKey {
    std::optional<QString> listedAt;
    qint64 id = 0;

    bool operator<(const ListedKey& other) const {
        if (listedAt != other.listedAt) {
            if (!listedAt || !other.listedAt) {
                return listedAt.has_value();
            }
            return *listedAt > *other.listedAt;
        }
        return id > other.id;
    }
};

// An irregular row: whether SQL's filters take it and whether the columns, read as every order
// is read, do.
struct LocalOrderListing::JudgedRow {
    SqlRow row;
    ListedKey key;
    bool takenBySql = false;
    bool matches = false;
};

LocalOrderListing::LocalOrderListing(const LocalOrderQuery& query)
    : _query(query)
    , _range{_parseDateOnly(query.dateFrom), _parseDateOnly(query.dateTo)}
    , _search(_normalizeText(orNull(query.search)))
    , _from(QStringLiteral("local_orders")) {
    _addColumnFilters();
    _addSearchCondition();
}

void LocalOrderListing::_addColumnFilters() {
    const QStringList statuses = filterParts(_query.status);
    if (!statuses.isEmpty()) {
        static const QStringList active{QStringLiteral("pending"), QStringLiteral("preparing"),
                                        QStringLiteral("served")};
        // Open orders are few whatever the history's size: their partial index holds them all.
        if (std::all_of(statuses.cbegin(), statuses.cend(),
                        [](const QString& status) { return active.contains(status); })) {
            _from += QStringLiteral(" INDEXED BY ") + OfflineDesktopDatabase::kActiveOrderIndex;
            _where << OfflineDesktopDatabase::kActiveOrderCondition;
        }
        _where << QStringLiteral("LOWER(status) IN (%1)").arg(placeholders(statuses.size()));
        for (const QString& status : statuses) {
            _whereArgs << status;
        }
    }
    const QStringList payments = filterParts(_query.paymentStatus);
    if (!payments.isEmpty()) {
        _where << QStringLiteral("LOWER(COALESCE(payment_status, '')) IN (%1)")
                      .arg(placeholders(payments.size()));
        for (const QString& payment : payments) {
            _whereArgs << payment;
        }
    }
    // A local day is the stretch between two local midnights, whole seconds in UTC.
    const QString key = OfflineDesktopDatabase::kOrderHistoryKey;
    if (_range.from) {
        _where << key + QStringLiteral(" >= ?");
        _searchDates << QStringLiteral("t.listed_at >= ?");
        _whereArgs << historyKeyOfDay(*_range.from);
    }
    if (_range.to) {
        _where << key + QStringLiteral(" < ?");
        _searchDates << QStringLiteral("t.listed_at < ?");
        _whereArgs << historyKeyOfDay(_range.to->addDays(1));
    }
}

void LocalOrderListing::_addSearchCondition() {
    if (_search.isEmpty()) {
        return;
    }
    // A plain text is the order's searched text itself. Another holds each plain stretch of the
    // search in ASCII letters of either case, but for the two letters that fold into them.
    QStringList stretches;
    QVariantList stretchArgs;
    const QStringList runs = askedRuns(_search);
    _trigramQuery = trigramQuery(
        indexedWhole(_search) ? trigramPhrase(_search.left(kIndexedLength)) : QString(), runs);
    for (const QString& run : runs) {
        QString stretch = QStringLiteral("t.search_text") + kLike;
        stretchArgs << u'%' + likeEscaped(run) + u'%';
        if (run.contains(u'i') || run.contains(u'k')) {
            stretch = u'(' + stretch +
                      QStringLiteral(" OR instr(t.search_text, char(304)) > 0 OR "
                                     "instr(t.search_text, char(8490)) > 0)");
        }
        stretches << stretch;
    }
    _searchWhere = QStringLiteral("CASE WHEN t.plain OR t.exact IS 1 THEN instr(t.search_text, "
                                  "?) > 0 ELSE %1 END")
                       .arg(stretches.isEmpty() ? QStringLiteral("1")
                                                : stretches.join(QStringLiteral(" AND ")));
    _searchArgs = QVariantList{_search} + stretchArgs;
    // Held within the order's own columns, a match whatever its lines; held in a text the program
    // makes exactly, a match.
    _searchColumns = QStringLiteral("t.exact IS 1 OR (t.plain AND instr(t.search_text, ?) BETWEEN "
                                    "1 AND t.head_length - ? + 1)");
}

QString LocalOrderListing::_whereClause(const QStringList& extra) const {
    const QStringList conditions = _where + extra;
    return conditions.isEmpty()
               ? QString()
               : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

qsizetype LocalOrderListing::_pageStart() const {
    return qsizetype(std::max(_query.page, 1) - 1) * kPageSize;
}

SqlStatement LocalOrderListing::selectionStatement() const {
    return _selection(_trigramQuery);
}

bool LocalOrderListing::_asksTheIndex(const QString& trigramQuery) const {
    return _where.size() == _searchDates.size() && !trigramQuery.isEmpty() &&
           !(_range.from && _range.to);
}

SqlStatement LocalOrderListing::_selection(const QString& trigramQuery) const {
    if (!_search.isEmpty()) {
        const QString columns =
            QStringLiteral("SELECT t.order_id AS id, t.listed_at AS listed_at, (%1) AS decided "
                           "FROM ")
                .arg(_searchColumns);
        const QVariantList columnArgs{_search, qint64(_search.size())};
        // Without a status, the texts are read on their own, their dates with them (the only
        // conditions then): those the trigram index names, unless the range is bounded on both
        // sides (its days' texts are read then); a status's index names the orders whose texts
        // are read.
        if (_asksTheIndex(trigramQuery)) {
            return {columns + OfflineDesktopDatabase::kOrderTrigramTable +
                        QStringLiteral("(?) AS s CROSS JOIN ") +
                        OfflineDesktopDatabase::kOrderSearchTable +
                        QStringLiteral(" AS t ON t.order_id = s.rowid WHERE ") +
                        (_searchDates + QStringList{_searchWhere}).join(QStringLiteral(" AND ")),
                    columnArgs + QVariantList{trigramQuery} + _whereArgs + _searchArgs};
        }
        if (_where.size() == _searchDates.size()) {
            return {columns + OfflineDesktopDatabase::kOrderSearchTable +
                        QStringLiteral(" AS t WHERE ") +
                        (_searchDates + QStringList{_searchWhere}).join(QStringLiteral(" AND ")),
                    columnArgs + _whereArgs + _searchArgs};
        }
        return {columns + _from + QStringLiteral(" CROSS JOIN ") +
                    OfflineDesktopDatabase::kOrderSearchTable +
                    QStringLiteral(" AS t ON t.order_id = local_orders.id") +
                    _whereClause({_searchWhere}),
                columnArgs + _whereArgs + _searchArgs};
    }
    return {QStringLiteral("SELECT id FROM ") + _from + _whereClause() +
                QStringLiteral(" ORDER BY %1 DESC, id DESC LIMIT %2 OFFSET ?")
                    .arg(OfflineDesktopDatabase::kOrderHistoryKey)
                    .arg(kPageSize),
            _whereArgs + QVariantList{_pageStart()}};
}

// Asked for a whole search, the index walks the orders of every trigram in it, and a trigram of a
// word on the menu is in nearly every order. Each trigram is counted among the latest orders, and
// the index is asked for the rare ones alone: what it names holds them, and the search condition
// keeps what holds the whole search. A search without a rare trigram is asked whole.
QString LocalOrderListing::_narrowedTrigramQuery(SqlExecutor& executor) const {
    if (!indexedWhole(_search) || !_asksTheIndex(_trigramQuery)) {
        return _trigramQuery;
    }
    QStringList trigrams; // a long search's first ones: any of them narrows it
    for (qsizetype i = 0; i + 3 <= _search.size() && trigrams.size() < kTrigramsCounted; ++i) {
        const QString trigram = _search.mid(i, 3);
        if (!trigrams.contains(trigram)) {
            trigrams << trigram;
        }
    }
    if (trigrams.size() <= 2) {
        return _trigramQuery;
    }
    const QString table = OfflineDesktopDatabase::kOrderTrigramTable;
    // The index's row ids are the orders' ids.
    const qint64 latest = _firstIntFromRow(
        executor.rawQuery(QStringLiteral("SELECT COALESCE(MAX(order_id), 0) AS latest FROM ") +
                          OfflineDesktopDatabase::kOrderSearchTable),
        QStringLiteral("latest"));
    QStringList counts;
    QVariantList args;
    for (const QString& trigram : trigrams) {
        // Counted no further than rare: a common trigram's orders are not walked.
        counts << QStringLiteral(
                      "(SELECT COUNT(*) FROM (SELECT 1 FROM %1(?) WHERE rowid > ? LIMIT ?)) AS c%2")
                      .arg(table)
                      .arg(counts.size());
        args << trigramPhrase(trigram) << latest - kTrigramSample << kRareInSample + 1;
    }
    const SqlRows rows =
        executor.rawQuery(QStringLiteral("SELECT ") + counts.join(QStringLiteral(", ")), args);
    if (rows.isEmpty()) {
        return _trigramQuery;
    }
    QList<std::pair<qint64, QString>> rare;
    for (qsizetype i = 0; i < trigrams.size(); ++i) {
        const qint64 count = rows.first().value(QStringLiteral("c%1").arg(i)).toLongLong();
        if (count <= kRareInSample) {
            rare.append({count, trigrams.at(i)});
        }
    }
    if (rare.isEmpty()) {
        return _trigramQuery;
    }
    std::stable_sort(rare.begin(), rare.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList terms;
    for (qsizetype i = 0; i < rare.size() && i < 2; ++i) {
        terms << trigramPhrase(rare.at(i).second);
    }
    return trigramQuery(u'(' + terms.join(QStringLiteral(" AND ")) + u')', askedRuns(_search));
}

LocalOrderPage LocalOrderListing::run(SqlExecutor& executor) const {
    const QList<JudgedRow> irregular = _readIrregularRows(executor);
    return _search.isEmpty() ? _readPage(executor, irregular) : _readSearch(executor, irregular);
}

QList<LocalOrderListing::JudgedRow>
LocalOrderListing::_readIrregularRows(SqlExecutor& executor) const {
    // Judged on the columns as the order reads them, its creation time included: a time that
    // cannot be read is the current one, as the order's detail shows it, so such an order is
    // today's.
    const QString taken =
        _where.isEmpty() ? QStringLiteral("1") : u'(' + _where.join(QStringLiteral(" AND ")) + u')';
    const QString sql =
        QStringLiteral("SELECT *, %1 AS listed_at, %2 AS taken FROM local_orders WHERE %3")
            .arg(OfflineDesktopDatabase::kOrderHistoryKey, taken,
                 OfflineDesktopDatabase::kIrregularOrderCondition);
    QList<JudgedRow> judged;
    executor.forEachRow(sql, _whereArgs, [&](const SqlRow& row) {
        const OrderData columns = OfflineDesktopLocalRepository::_orderFromColumns(row);
        JudgedRow entry;
        entry.row = row;
        entry.key = {textOf(row.value(QStringLiteral("listed_at"))),
                     row.value(QStringLiteral("id")).toLongLong()};
        entry.takenBySql = row.value(QStringLiteral("taken")).toLongLong() != 0;
        entry.matches =
            _range.contains(columns.createdAt.date()) &&
            _matchesCsvFilter(columns.status, _query.status) &&
            _matchesCsvFilter(columns.paymentStatus.value_or(QString()), _query.paymentStatus);
        judged << entry;
    });
    return judged;
}

LocalOrderPage LocalOrderListing::_readPage(SqlExecutor& executor,
                                            const QList<JudgedRow>& irregular) const {
    QSet<qint64> dropped;
    QList<ListedKey> added;
    for (const JudgedRow& entry : irregular) {
        if (entry.takenBySql && !entry.matches) {
            dropped.insert(entry.key.id);
        } else if (entry.matches && !entry.takenBySql) {
            added << entry.key;
        }
    }
    const int counted = int(_firstIntFromRow(
        executor.rawQuery(QStringLiteral("SELECT COUNT(*) AS total FROM ") + _from + _whereClause(),
                          _whereArgs),
        QStringLiteral("total")));
    const int total = counted - int(dropped.size()) + int(added.size());

    QList<qint64> ids;
    if (dropped.isEmpty() && added.isEmpty()) {
        const SqlStatement selection = selectionStatement();
        for (const SqlRow& row : executor.rawQuery(selection.sql, selection.args)) {
            ids << row.value(QStringLiteral("id")).toLongLong();
        }
        return _pageOf(executor, total, ids);
    }
    // SQL and the columns disagree on a few rows: the history's order of every match decides.
    QList<ListedKey> keys = added;
    executor.forEachRow(
        QStringLiteral("SELECT id, %1 AS listed_at FROM ")
                .arg(OfflineDesktopDatabase::kOrderHistoryKey) +
            _from + _whereClause(),
        _whereArgs, [&](const SqlRow& row) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            if (!dropped.contains(id)) {
                keys << ListedKey{textOf(row.value(QStringLiteral("listed_at"))), id};
            }
        });
    std::sort(keys.begin(), keys.end());
    for (qsizetype i = _pageStart(); i < keys.size() && i < _pageStart() + kPageSize; ++i) {
        ids << keys.at(i).id;
    }
    return _pageOf(executor, total, ids);
}

// An order a search may find: decided by its columns, or to be read whole. Gathered only while
// some are to be read whole; once every text is judged, SQL counts and pages the search.
// Kept small: a search of one letter may have every order of the history for candidates.
struct LocalOrderListing::Candidate {
    ListedKey key;
    bool decided = false;
};

LocalOrderPage LocalOrderListing::_readSearch(SqlExecutor& executor,
                                              const QList<JudgedRow>& irregular) const {
    const SqlStatement selection = _selection(_narrowedTrigramQuery(executor));
    if (std::optional<LocalOrderPage> page = _readDecidedSearch(executor, irregular, selection)) {
        return *page;
    }
    QSet<qint64> judged;
    QList<Candidate> candidates;
    QHash<qint64, OrderData> readAlready;
    for (const JudgedRow& entry : irregular) {
        judged.insert(entry.key.id);
        if (entry.matches) {
            std::optional<OrderData> order =
                OfflineDesktopLocalRepository::_orderFromRow(entry.row);
            if (order && matchesOrderSearch(*order, _search)) {
                candidates << Candidate{entry.key, true};
                readAlready.insert(entry.key.id, std::move(*order));
            }
        }
    }
    executor.forEachRow(selection.sql, selection.args, [&](const SqlRow& row) {
        const ListedKey key{textOf(row.value(QStringLiteral("listed_at"))),
                            row.value(QStringLiteral("id")).toLongLong()};
        if (!judged.contains(key.id)) {
            candidates << Candidate{key, row.value(QStringLiteral("decided")).toLongLong() != 0};
        }
    });
    // Orders still waiting for their text since the file opened are read whole.
    executor.forEachRow(
        QStringLiteral("SELECT id, %1 AS listed_at FROM local_orders WHERE id IN (SELECT order_id "
                       "FROM %2 WHERE order_id NOT IN (SELECT order_id FROM %3))")
                .arg(OfflineDesktopDatabase::kOrderHistoryKey,
                     OfflineDesktopDatabase::kPendingOrderSearchTable,
                     OfflineDesktopDatabase::kOrderSearchTable) +
            QString(_where.isEmpty()
                        ? QString()
                        : QStringLiteral(" AND ") + _where.join(QStringLiteral(" AND "))),
        _whereArgs, [&](const SqlRow& row) {
            const ListedKey key{textOf(row.value(QStringLiteral("listed_at"))),
                                row.value(QStringLiteral("id")).toLongLong()};
            if (!judged.contains(key.id)) {
                candidates << Candidate{key, false};
            }
        });
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.key < b.key; });

    // In the history's order, a stretch at a time: the undecided orders of a stretch are read in
    // one statement, and only the page's orders are kept.
    const qsizetype pageStart = _pageStart();
    int total = 0;
    QList<qint64> page;
    QHash<qint64, OrderData> pageRead;
    for (qsizetype first = 0; first < candidates.size();) {
        qsizetype end = first;
        QVariantList unread;
        for (; end < candidates.size() && unread.size() < kIdsPerRead; ++end) {
            if (!candidates.at(end).decided) {
                unread << candidates.at(end).key.id;
            }
        }
        QHash<qint64, OrderData> read;
        if (!unread.isEmpty()) {
            executor.forEachRow(QStringLiteral("SELECT %1 FROM local_orders WHERE id IN (%2)")
                                    .arg(kWholeOrderRow, placeholders(unread.size())),
                                unread, [&](const SqlRow& row) {
                                    std::optional<OrderData> order =
                                        OfflineDesktopLocalRepository::_orderFromRow(row);
                                    if (order && matchesOrderSearch(*order, _search)) {
                                        read.insert(row.value(QStringLiteral("id")).toLongLong(),
                                                    std::move(*order));
                                    }
                                });
        }
        for (; first < end; ++first) {
            const Candidate& candidate = candidates[first];
            const qint64 id = candidate.key.id;
            if (!candidate.decided && !read.contains(id)) {
                continue;
            }
            if (total >= pageStart && total < pageStart + kPageSize) {
                page << id;
                if (readAlready.contains(id)) {
                    pageRead.insert(id, readAlready.take(id));
                } else if (read.contains(id)) {
                    pageRead.insert(id, read.take(id));
                }
            }
            ++total;
        }
    }
    return _pageOf(executor, total, page, pageRead);
}

std::optional<LocalOrderPage>
LocalOrderListing::_readDecidedSearch(SqlExecutor& executor, const QList<JudgedRow>& irregular,
                                      const SqlStatement& selection) const {
    if (!irregular.isEmpty()) {
        return std::nullopt;
    }
    const SqlRows waiting = executor.rawQuery(
        QStringLiteral("SELECT 1 FROM %1 WHERE order_id NOT IN (SELECT order_id FROM %2) LIMIT 1")
            .arg(OfflineDesktopDatabase::kPendingOrderSearchTable,
                 OfflineDesktopDatabase::kOrderSearchTable));
    if (!waiting.isEmpty()) {
        return std::nullopt;
    }
    const SqlRows counted = executor.rawQuery(
        QStringLiteral("SELECT COUNT(*) AS total, COALESCE(SUM(NOT decided), 0) AS undecided "
                       "FROM (%1)")
            .arg(selection.sql),
        selection.args);
    if (counted.isEmpty() || _firstIntFromRow(counted, QStringLiteral("undecided")) != 0) {
        return std::nullopt;
    }
    const int total = int(_firstIntFromRow(counted, QStringLiteral("total")));
    QList<qint64> ids;
    if (_pageStart() >= total) {
        return _pageOf(executor, total, ids);
    }
    // The history's order: newest first, a time SQLite cannot read last, then the higher id.
    executor.forEachRow(QStringLiteral("SELECT id FROM (%1) ORDER BY listed_at IS NULL, listed_at "
                                       "DESC, id DESC LIMIT %2 OFFSET ?")
                            .arg(selection.sql)
                            .arg(kPageSize),
                        selection.args + QVariantList{_pageStart()}, [&ids](const SqlRow& row) {
                            ids << row.value(QStringLiteral("id")).toLongLong();
                        });
    return _pageOf(executor, total, ids);
}

LocalOrderPage LocalOrderListing::_pageOf(SqlExecutor& executor, int total,
                                          const QList<qint64>& ids,
                                          const QHash<qint64, OrderData>& read) const {
    LocalOrderPage page;
    page.total = total;
    page.lastPage = total == 0 ? 1 : (total - 1) / kPageSize + 1;
    QVariantList args;
    for (const qint64 id : ids) {
        if (!read.contains(id)) {
            args << id;
        }
    }
    QHash<qint64, SqlRow> rows;
    if (!args.isEmpty()) {
        executor.forEachRow(QStringLiteral("SELECT %1 FROM local_orders WHERE id IN (%2)")
                                .arg(kWholeOrderRow, placeholders(args.size())),
                            args, [&rows](const SqlRow& row) {
                                rows.insert(row.value(QStringLiteral("id")).toLongLong(), row);
                            });
    }
    for (const qint64 id : ids) {
        if (const auto kept = read.constFind(id); kept != read.constEnd()) {
            page.orders << *kept;
            continue;
        }
        const auto row = rows.constFind(id);
        if (row == rows.constEnd()) {
            continue;
        }
        if (std::optional<OrderData> order = OfflineDesktopLocalRepository::_orderFromRow(*row)) {
            page.orders << std::move(*order);
        }
    }
    return page;
}

} // namespace offline_local
