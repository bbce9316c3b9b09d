#pragma once

#include <exception>
#include <memory>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "platform/providers/provider_container.h"

class SqlDatabase;
class SqlExecutor;

// The edition's own SQLite file: catalogue, floor plan, taxes, stock items and orders.
//
// Holds the one connection, opened on first use and shared by every caller. Call from the UI
// thread; the statements themselves run on the file's SQL lane (see SqlWorker). An opening under
// way keeps its holder alive (when a shared_ptr owns it) until it has told every waiting caller.
class OfflineDesktopDatabase final : public std::enable_shared_from_this<OfflineDesktopDatabase> {
public:
    static constexpr int kVersion = 4;
    static inline const QString kFileName = QStringLiteral("vandrell_offline_desktop.db");
    // Shown at start-up for a file whose user_version is above kVersion; nothing is written to it.
    static inline const QString kNewerVersionMessage =
        QStringLiteral("This data was written by a newer version of Vandrell.");

    // The orders that hold a table: pending, preparing or served, in any case. Queries that
    // count or sum them use this exact text, which a partial index declares too.
    static inline const QString kActiveOrderCondition =
        QStringLiteral("LOWER(status) IN ('pending', 'preparing', 'served')");
    static inline const QString kActiveOrderIndex = QStringLiteral("idx_local_orders_active_table");
    // The order of the history, newest first; its key is indexed.
    static inline const QString kOrderHistoryKey = QStringLiteral("datetime(created_at)");
    // Orders whose status, payment status or creation time SQL cannot compare as the program
    // does: anything but plain printable ASCII, a space at either end, a time not in the form
    // every write stores (UTC with milliseconds, years 1000 to 9999, a real date). Listings
    // judge these few rows by their columns; a partial index finds them.
    static inline const QString kIrregularOrderCondition = QStringLiteral(
        "typeof(status) <> 'text' OR status GLOB '*[^ -~]*' OR status GLOB ' *' "
        "OR status GLOB '* ' OR (payment_status IS NOT NULL AND (typeof(payment_status) <> "
        "'text' OR payment_status GLOB '*[^ -~]*' OR payment_status GLOB ' *' "
        "OR payment_status GLOB '* ')) OR typeof(created_at) <> 'text' "
        "OR created_at NOT GLOB '[1-9]*' "
        "OR created_at IS NOT strftime('%Y-%m-%dT%H:%M:%fZ', julianday(created_at))");
    // The texts an order history search looks in, one narrow row per order, so that a search
    // through years of orders reads neither their payloads nor their pages. Triggers keep each
    // row in step with every write, whoever makes it; a file that had none gets them on its next
    // open (the rows of large orders just after it: see kPendingOrderSearchTable). A row holds the
    // order's display id, table, guest name and guest phone from its columns, then the name of each
    // line of its payload, each trimmed, joined by spaces and in lower case, as an order search
    // reads them (search_text); the length of the part from the columns (head_length); the history
    // key (listed_at); and whether the text is exactly the one the program reads (plain: printable
    // ASCII from values of the plain kinds, where SQL's lower case and trimming are the program's).
    // Last, whether the program, reading the order, makes exactly this text (exact: 1 or 0; none
    // until it has read the order since its last write).
    static inline const QString kOrderSearchTable = QStringLiteral("local_order_search");
    // A trigram index (FTS5, folding case) over those texts, keyed by order id, so that a search
    // of three characters or more reads only the texts that may hold it. Besides each text it
    // holds a mark of three char(1) for a text that is not plain, and one of three char(2) for a
    // text holding a dotted capital I or a Kelvin sign.
    static inline const QString kOrderTrigramTable = QStringLiteral("local_order_search_trigrams");
    // A payload of this size takes some 20 ms to read, parse and write out, a banquet's order of
    // many thousand lines a good part of a second: the program works on such an order away from
    // the file's SQL lane, which every other read and write of this file waits for.
    static constexpr qsizetype kLargeOrderPayload = 256 * 1024;
    // The orders of a large payload left without a search text when the file opened (a file
    // written before the texts existed, or while their triggers were gone): a TEMP table, held
    // while the program makes their texts after the open. Searches read these orders whole.
    static inline const QString kPendingOrderSearchTable =
        QStringLiteral("temp.local_order_search_pending");

    // `databasesPath` replaces the "databases" folder of the application data directory (tests
    // and benchmarks); empty means that folder.
    explicit OfflineDesktopDatabase(QString databasesPath = {});
    ~OfflineDesktopDatabase();
    OfflineDesktopDatabase(const OfflineDesktopDatabase&) = delete;
    OfflineDesktopDatabase& operator=(const OfflineDesktopDatabase&) = delete;

    // The held connection, or a new one: folder created, pragmas applied, tables created or
    // upgraded. A failure leaves nothing held, so the next call starts again. Calls made while an
    // opening runs wait for it and share its outcome.
    QCoro::Task<std::shared_ptr<SqlDatabase>> open();
    // What every repository call uses: the held connection, opened when none is held.
    QCoro::Task<std::shared_ptr<SqlDatabase>> database();
    // Drops the held connection and closes it; a later database() opens the file again.
    QCoro::Task<void> close();
    // Drops the held connection without waiting; it closes once its last user lets go (the
    // provider's disposal).
    void release();

    // Judges the order search texts that have no verdict yet (see kOrderSearchTable) each time
    // the file opens: `onOpen` on the worker once its tables and indexes are made, then
    // `afterOpen` once it is open, on the calling thread, for the texts `onOpen` left to be
    // judged away from the worker. Set by the order repository, which knows how the program
    // reads an order. A file already open (or opening) when the judge is set is judged as soon
    // as it is open, in the same two steps, so the order in which the program makes the holder,
    // opens it and makes the repository does not matter.
    struct SearchTextJudge {
        void (*onOpen)(SqlExecutor& executor) = nullptr;
        void (*afterOpen)(std::shared_ptr<SqlDatabase> database) = nullptr;
    };
    void setSearchTextJudge(SearchTextJudge judge);

    bool isOpen() const { return _database != nullptr; }
    QString filePath() const;

    // The "databases" folder of the application data directory, created with its parents.
    static QString _resolveDatabasesPath();

    // Schema steps, public for the upgrade tests.
    static void _createBaseTables(SqlExecutor& executor);
    static void _createVariationTypeTables(SqlExecutor& executor);
    static void _createOrderTables(SqlExecutor& executor);
    static void _createInventoryTables(SqlExecutor& executor);
    static void _createTaxTables(SqlExecutor& executor);
    static void _upgrade(SqlExecutor& executor, int oldVersion);

private:
    QCoro::Task<std::shared_ptr<SqlDatabase>> _openNew();
    std::shared_ptr<SqlDatabase> held() const;
    // Judges the held connection's texts with the judge set now, off the opening.
    void _judgeHeld();

    QString _databasesPath;
    SearchTextJudge _searchTextJudge;
    std::shared_ptr<SqlDatabase> _database;
    bool _judged = false; // the held connection's texts were judged (or are being judged)
    // Bumped by close() and release(), so an opening that finishes afterwards is not kept.
    int _generation = 0;
    bool _opening = false;
    std::exception_ptr _openingError;
    // The signal of the opening under way, emitted once when it ends. Each opening has its own,
    // which its waiters keep until they have resumed, so no waiter hears an emission twice.
    std::shared_ptr<QObject> _openingSignals;
};

extern const ServiceProvider<OfflineDesktopDatabase> offlineDesktopDatabaseProvider;
