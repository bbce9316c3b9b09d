#include "core/local_db/offline_desktop_database.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QStandardPaths>

#include "core/local_db/order_payload_text.h"
#include "core/utils/detached_task.h"
#include "platform/sql/sql_database.h"
#include "platform/sql/sql_exception.h"
#include "platform/sql/sql_executor.h"

namespace {

// Tells callers that arrived during an opening that it has finished.
class OpeningSignals final : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void settled();
};

// The two steps of a judge, for a file that opened without it.
QCoro::Task<> judgeOpenFile(std::shared_ptr<SqlDatabase> database,
                            OfflineDesktopDatabase::SearchTextJudge judge) {
    if (judge.onOpen) {
        // Outside a transaction, as at the open: the judge makes its own.
        auto judging =
            database->read([onOpen = judge.onOpen](SqlExecutor& executor) { onOpen(executor); });
        co_await judging;
    }
    if (judge.afterOpen) {
        judge.afterOpen(std::move(database));
    }
}

// The statements that write the search rows of the order rows named `row` in `from` (empty in
// a trigger, whose row is "new"), and finish those rows. Every value the columns and payloads
// may hold is read without failing: the payload's lines only when it is JSON with a list of
// items, each line's name read from the line itself (json_each's value, an object's own text).
// Looked up by its path in the whole payload instead, each line would parse the payload again:
// an order's write would grow with the square of its lines.
QStringList searchRowStatements(const QString& row, const QString& from, const QString& finished) {
    const QString payload = orderPayloadJsonSql(row + QStringLiteral(".payload_json"));
    const QString head =
        QStringLiteral("(CASE WHEN %1.is_offline = 1 THEN 'OFF-' ELSE '' END || %1.id || ' ' || "
                       "COALESCE(trim(%1.table_number), '') || ' ' || "
                       "COALESCE(trim(%1.guest_name), '') || ' ' || "
                       "COALESCE(trim(%1.guest_phone), ''))")
            .arg(row);
    // A line that is no object, or a name that is no text, is read by the program in another
    // form: a control character in front of the names marks the text as not plain.
    // Only an object's value is JSON text: a text line's value is the bare text.
    const QString line = QStringLiteral("(CASE WHEN j.type = 'object' THEN j.value END)");
    const QString names =
        QStringLiteral(
            "COALESCE((SELECT CASE WHEN max(j.type <> 'object' OR COALESCE(json_type(%2, "
            "'$.menu_item.name'), 'null') NOT IN ('text', 'null')) THEN char(1) "
            "ELSE '' END || group_concat(' ' || COALESCE(trim(%2 ->> '$.menu_item.name'), ''), "
            "'') FROM json_each(CASE WHEN json_valid(%1) AND json_type(%1, '$.items') = 'array' "
            "THEN %1 END, '$.items') AS j), '')")
            .arg(payload, line);
    const QString plainColumns =
        QStringLiteral("typeof(%1.is_offline) = 'integer' "
                       "AND typeof(COALESCE(%1.table_number, '')) = 'text' "
                       "AND typeof(COALESCE(%1.guest_name, '')) = 'text' "
                       "AND typeof(COALESCE(%1.guest_phone, '')) = 'text'")
            .arg(row);
    // A negative length marks a row written but not finished.
    return {
        QStringLiteral("INSERT INTO %1 (order_id, listed_at, plain, head_length, search_text) "
                       "SELECT %2.id, datetime(%2.created_at), %3, -1 - length(%4), %4 || %5 "
                       "%6")
            .arg(OfflineDesktopDatabase::kOrderSearchTable, row, plainColumns, head, names, from),
        QStringLiteral("UPDATE %1 SET plain = plain AND NOT (search_text GLOB '*[^ -~]*'), "
                       "head_length = -1 - head_length, search_text = lower(search_text) "
                       "WHERE head_length < 0%2")
            .arg(OfflineDesktopDatabase::kOrderSearchTable, finished)};
}

// Runs `steps` between BEGIN IMMEDIATE and COMMIT; when they throw, nothing of them is kept.
template <typename Steps> void inTransaction(SqlExecutor& executor, Steps steps) {
    executor.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        steps();
        executor.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        executor.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// Makes the trigger `name` as `definition` (what follows its name) says, inside a transaction.
// A trigger of that name with another text, as an earlier release made it, is made again:
// created only where missing, it would go on doing what that release did (writing an order's
// search text by a lookup of each line in the whole payload, for one). True when it was made.
bool createTrigger(SqlExecutor& executor, const QString& name, const QString& definition) {
    const QString sql = QStringLiteral("CREATE TRIGGER %1 %2").arg(name, definition);
    const SqlRows stored = executor.rawQuery(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?"),
        {name});
    if (!stored.isEmpty() && stored.first().value(QStringLiteral("sql")).toString() == sql) {
        return false;
    }
    executor.execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
    executor.execute(sql);
    return true;
}

bool tableExists(SqlExecutor& executor, const QString& name) {
    return !executor
                .rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                         "name = ?"),
                          {name})
                .isEmpty();
}

// The text the trigram index holds for a finished search row named `row`: its search text, with
// a mark after it where the row is not plain and another where it holds one of the two letters
// that fold into ASCII ones, so that a search can ask for those rows too. Tokenizing stops at a
// NUL, which is therefore read as a space.
QString trigramText(const QString& row) {
    return QStringLiteral("replace(%1.search_text, char(0), ' ') || CASE WHEN %1.plain THEN '' "
                          "ELSE ' ' || char(1, 1, 1) END || CASE WHEN instr(%1.search_text, "
                          "char(304)) > 0 OR instr(%1.search_text, char(8490)) > 0 THEN ' ' || "
                          "char(2, 2, 2) ELSE '' END")
        .arg(row);
}

// The trigram index over the finished search rows, kept by triggers on them. It is made again
// from the search rows when it is missing, when they were made anew, or when it holds another
// number of rows than they do (or cannot be read): a search never misses an order for it.
void createOrderTrigramIndex(SqlExecutor& executor, bool textsMadeAnew) {
    const QString texts = OfflineDesktopDatabase::kOrderSearchTable;
    const QString index = OfflineDesktopDatabase::kOrderTrigramTable;
    inTransaction(executor, [&] {
        bool rebuild = textsMadeAnew || !tableExists(executor, index);
        if (!rebuild) {
            try {
                const SqlRows counts = executor.rawQuery(
                    QStringLiteral("SELECT (SELECT COUNT(*) FROM %1) = (SELECT COUNT(*) FROM %2 "
                                   "WHERE head_length >= 0) AS same")
                        .arg(index, texts));
                rebuild = counts.isEmpty() ||
                          counts.first().value(QStringLiteral("same")).toLongLong() != 1;
            } catch (const SqlException&) {
                rebuild = true;
            }
        }
        if (rebuild) {
            executor.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(index));
            executor.execute(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(search_text, "
                                            "content='', tokenize='trigram case_sensitive 0')")
                                 .arg(index));
            executor.execute(QStringLiteral("INSERT INTO %1 (rowid, search_text) SELECT "
                                            "t.order_id, %2 FROM %3 AS t WHERE t.head_length >= 0")
                                 .arg(index, trigramText(QStringLiteral("t")), texts));
            executor.execute(QStringLiteral("INSERT INTO %1 (%1) VALUES ('optimize')").arg(index));
        }
        // A row enters the index once finished, and leaves it with the very text it entered with.
        const QString leave =
            QStringLiteral("INSERT INTO %1 (%1, rowid, search_text) SELECT 'delete', "
                           "old.order_id, %2 WHERE old.head_length >= 0")
                .arg(index, trigramText(QStringLiteral("old")));
        const QString enter = QStringLiteral("INSERT INTO %1 (rowid, search_text) SELECT "
                                             "new.order_id, %2 WHERE new.head_length >= 0")
                                  .arg(index, trigramText(QStringLiteral("new")));
        createTrigger(executor, texts + QStringLiteral("_trigram_insert"),
                      QStringLiteral("AFTER INSERT ON %1 BEGIN %2; END").arg(texts, enter));
        createTrigger(executor, texts + QStringLiteral("_trigram_update"),
                      QStringLiteral("AFTER UPDATE OF search_text, plain, head_length ON %1 "
                                     "BEGIN %2; %3; END")
                          .arg(texts, leave, enter));
        createTrigger(executor, texts + QStringLiteral("_trigram_delete"),
                      QStringLiteral("AFTER DELETE ON %1 BEGIN %2; END").arg(texts, leave));
    });
}

void createOrderSearchTexts(SqlExecutor& executor) {
    const QString table = OfflineDesktopDatabase::kOrderSearchTable;
    const bool textsMadeAnew = !tableExists(executor, table);
    executor.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ("
                                    "order_id INTEGER PRIMARY KEY, "
                                    "listed_at TEXT, "
                                    "plain INTEGER NOT NULL, "
                                    "head_length INTEGER NOT NULL, "
                                    "search_text TEXT NOT NULL, "
                                    "exact INTEGER)")
                         .arg(table));
    // Texts made before the verdicts existed are judged like new ones.
    bool judged = false;
    for (const SqlRow& column :
         executor.rawQuery(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table})) {
        judged = judged || column.value(QStringLiteral("name")).toString() == u"exact";
    }
    if (!judged) {
        executor.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN exact INTEGER").arg(table));
    }
    // The texts no one has judged yet: every text a write makes, until the program reads it.
    executor.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_local_order_search_unjudged "
                                    "ON %1(order_id) WHERE exact IS NULL")
                         .arg(table));
    // A search of a few days reads only their texts.
    executor.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_local_order_search_listed ON "
                                    "%1(listed_at)")
                         .arg(table));
    createOrderTrigramIndex(executor, textsMadeAnew);
    const QString fresh = searchRowStatements(QStringLiteral("new"), QString(),
                                              QStringLiteral(" AND order_id = new.id"))
                              .join(QStringLiteral("; "));
    // The texts an earlier release's triggers wrote are the same, but where they read a payload
    // with a byte-order mark or spaces around it as no JSON and left its lines out: those texts,
    // which the program's reading of the order never matched, are made again below.
    inTransaction(executor, [&] {
        bool madeAnew =
            createTrigger(executor, QStringLiteral("local_orders_search_insert"),
                          QStringLiteral("AFTER INSERT ON local_orders BEGIN DELETE FROM %1 WHERE "
                                         "order_id = new.id; %2; END")
                              .arg(table, fresh));
        madeAnew = createTrigger(executor, QStringLiteral("local_orders_search_update"),
                                 QStringLiteral("AFTER UPDATE ON local_orders BEGIN DELETE FROM "
                                                "%1 WHERE order_id IN (old.id, new.id); %2; END")
                                     .arg(table, fresh)) ||
                   madeAnew;
        createTrigger(executor, QStringLiteral("local_orders_search_delete"),
                      QStringLiteral("AFTER DELETE ON local_orders BEGIN DELETE FROM %1 WHERE "
                                     "order_id = old.id; END")
                          .arg(table));
        if (madeAnew) {
            executor.execute(
                QStringLiteral("DELETE FROM %1 WHERE exact IS NOT 1 AND EXISTS (SELECT 1 FROM "
                               "local_orders AS o WHERE o.id = %1.order_id AND "
                               "CAST(o.payload_json AS BLOB) IS NOT CAST(%2 AS BLOB))")
                    .arg(table, orderPayloadJsonSql(QStringLiteral("o.payload_json"))));
        }
    });
    executor.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (order_id INTEGER PRIMARY KEY)")
                         .arg(OfflineDesktopDatabase::kPendingOrderSearchTable));
    // Orders written before the triggers existed, or while they were gone: both counts read
    // small indexes, so a file in step costs little to check.
    const auto inStep = [&] {
        const SqlRows counts = executor.rawQuery(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM local_orders) = (SELECT COUNT(*) FROM "
                           "%1) AS same")
                .arg(table));
        return !counts.isEmpty() && counts.first().value(QStringLiteral("same")).toLongLong() == 1;
    };
    if (inStep()) {
        return;
    }
    inTransaction(executor, [&] {
        executor.execute(
            QStringLiteral("DELETE FROM %1 WHERE order_id NOT IN (SELECT id FROM local_orders)")
                .arg(table));
        // A large order's text would hold the open up (SQLite reads each of its lines twice):
        // the program makes it once the file is open.
        const QString missing = QStringLiteral("FROM local_orders AS o WHERE o.id NOT IN (SELECT "
                                               "order_id FROM %1)")
                                    .arg(table);
        for (const QString& statement : searchRowStatements(
                 QStringLiteral("o"),
                 missing + QStringLiteral(" AND length(CAST(o.payload_json AS BLOB)) < %1")
                               .arg(OfflineDesktopDatabase::kLargeOrderPayload),
                 QString())) {
            executor.execute(statement);
        }
        // Many texts written at once leave the index in many pieces; a search reads one.
        const SqlRows added = executor.rawQuery(QStringLiteral("SELECT changes() AS added"));
        if (!added.isEmpty() && added.first().value(QStringLiteral("added")).toLongLong() > 1000) {
            executor.execute(QStringLiteral("INSERT INTO %1 (%1) VALUES ('optimize')")
                                 .arg(OfflineDesktopDatabase::kOrderTrigramTable));
        }
        if (!inStep()) {
            executor.execute(QStringLiteral("INSERT OR IGNORE INTO %1 (order_id) SELECT o.id %2")
                                 .arg(OfflineDesktopDatabase::kPendingOrderSearchTable, missing));
        }
    });
}

// Indexes, and the search texts beside the orders, change no table the program reads; files
// written without them get them on their next open.
void createOrderIndexes(SqlExecutor& executor) {
    // Date-range reads (history, dashboard, reports) prefilter on created_at; without this
    // index they would read every order ever placed.
    executor.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_local_orders_created_at "
                                    "ON local_orders(created_at)"));
    // The open orders of a table: every order write counts them, the table list sums them and
    // the table screen looks a table's order up among them.
    executor.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ") +
                     OfflineDesktopDatabase::kActiveOrderIndex +
                     QStringLiteral(" ON local_orders(table_number) WHERE ") +
                     OfflineDesktopDatabase::kActiveOrderCondition);
    // The order history: a page, a status or a payment status and a date range are read in
    // the history's order, and counted, without touching the other orders.
    const QString key = OfflineDesktopDatabase::kOrderHistoryKey;
    executor.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_local_orders_history ON "
                                    "local_orders(%1)")
                         .arg(key));
    executor.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_local_orders_status ON "
                                    "local_orders(LOWER(status), %1)")
                         .arg(key));
    executor.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_local_orders_payment ON "
                                    "local_orders(LOWER(COALESCE(payment_status, '')), %1)")
                         .arg(key));
    executor.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_local_orders_irregular ON "
                                    "local_orders(id) WHERE ") +
                     OfflineDesktopDatabase::kIrregularOrderCondition);
    // A search through the whole history reads its narrow texts instead of the payloads; the
    // index earlier files kept for it serves no read any more.
    executor.execute(QStringLiteral("DROP INDEX IF EXISTS idx_local_orders_case_folding"));
    createOrderSearchTexts(executor);
}

} // namespace

OfflineDesktopDatabase::OfflineDesktopDatabase(QString databasesPath)
    : _databasesPath(std::move(databasesPath)) {}

OfflineDesktopDatabase::~OfflineDesktopDatabase() = default;

QString OfflineDesktopDatabase::filePath() const {
    const QString folder = _databasesPath.isEmpty() ? _resolveDatabasesPath() : _databasesPath;
    return QDir(folder).filePath(kFileName);
}

QString OfflineDesktopDatabase::_resolveDatabasesPath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) {
        throw std::runtime_error("The application data folder is unknown.");
    }
    const QString folder = QDir(base).filePath(QStringLiteral("databases"));
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error(
            QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());
    }
    return folder;
}

std::shared_ptr<SqlDatabase> OfflineDesktopDatabase::held() const {
    // Returned through a copy: GCC 12 moves from a member named in a co_return statement.
    return _database;
}

void OfflineDesktopDatabase::setSearchTextJudge(SearchTextJudge judge) {
    _searchTextJudge = judge;
    if (_database && !_judged) {
        _judgeHeld();
    }
}

void OfflineDesktopDatabase::_judgeHeld() {
    if (!_searchTextJudge.onOpen && !_searchTextJudge.afterOpen) {
        return;
    }
    _judged = true;
    runDetached(judgeOpenFile(_database, _searchTextJudge), "Order search texts");
}

QCoro::Task<std::shared_ptr<SqlDatabase>> OfflineDesktopDatabase::database() {
    if (_database) {
        co_return held();
    }
    co_return co_await open();
}

QCoro::Task<std::shared_ptr<SqlDatabase>> OfflineDesktopDatabase::open() {
    if (_database) {
        co_return held();
    }
    // The provider that owns this holder may be disposed while the file opens on the worker;
    // the opening still finishes here and announces itself to the callers that wait.
    const std::shared_ptr<OfflineDesktopDatabase> keepAlive = weak_from_this().lock();
    if (_opening) {
        const std::shared_ptr<QObject> announcer = _openingSignals;
        auto settled =
            qCoro(static_cast<OpeningSignals*>(announcer.get()), &OpeningSignals::settled);
        co_await std::move(settled);
        if (_database) {
            co_return held();
        }
        if (_openingError) {
            std::rethrow_exception(_openingError);
        }
        // The opening finished but a close() came in between: open anew.
        co_return co_await open();
    }

    _opening = true;
    _openingError = nullptr;
    // Deleted later: the last waiter lets go of it while its announcement is being delivered.
    const std::shared_ptr<QObject> announcer(new OpeningSignals, [](QObject* object) {
        if (QCoreApplication::closingDown() || !QCoreApplication::instance()) {
            delete object; // no event loop is left to deliver anything
        } else {
            object->deleteLater();
        }
    });
    _openingSignals = announcer;
    const int generation = _generation;
    const bool judgedOnOpen = _searchTextJudge.onOpen != nullptr; // as _openNew() takes it
    std::shared_ptr<SqlDatabase> opened;
    try {
        auto opening = _openNew();
        opened = co_await opening;
    } catch (...) {
        _openingError = std::current_exception();
    }
    _opening = false;
    if (opened && generation == _generation) {
        _database = opened;
        if (judgedOnOpen) {
            _judged = true;
            if (_searchTextJudge.afterOpen) {
                _searchTextJudge.afterOpen(opened);
            }
        } else {
            _judgeHeld();
        }
    }
    Q_EMIT static_cast<OpeningSignals*>(announcer.get())->settled();
    if (_openingError) {
        std::rethrow_exception(_openingError);
    }
    co_return opened;
}

QCoro::Task<std::shared_ptr<SqlDatabase>> OfflineDesktopDatabase::_openNew() {
    const QString folder = _databasesPath.isEmpty() ? _resolveDatabasesPath() : _databasesPath;
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error(
            QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());
    }
    SqlOpenOptions options;
    options.path = QDir(folder).filePath(kFileName);
    // The page cache holds the order indexes of years of trade (about 12 MB for 100,000
    // orders), so counting a history does not read them from the file each time.
    options.pragmas = {
        QStringLiteral("PRAGMA journal_mode = WAL"), QStringLiteral("PRAGMA synchronous = NORMAL"),
        QStringLiteral("PRAGMA foreign_keys = ON"), QStringLiteral("PRAGMA cache_size = -16384")};
    options.version = kVersion;
    options.newerVersionMessage = kNewerVersionMessage;
    options.onCreate = [](SqlExecutor& executor, int) { _createBaseTables(executor); };
    options.onUpgrade = [](SqlExecutor& executor, int oldVersion, int) {
        _upgrade(executor, oldVersion);
    };
    options.onOpen = [judge = _searchTextJudge.onOpen](SqlExecutor& executor) {
        createOrderIndexes(executor);
        if (judge) {
            judge(executor);
        }
    };
    auto opening = SqlDatabase::open(std::move(options));
    co_return co_await opening;
}

QCoro::Task<void> OfflineDesktopDatabase::close() {
    std::shared_ptr<SqlDatabase> held = std::move(_database);
    _database.reset();
    _judged = false;
    ++_generation;
    if (held) {
        co_await held->close();
    }
}

void OfflineDesktopDatabase::release() {
    _database.reset();
    _judged = false;
    ++_generation;
}

void OfflineDesktopDatabase::_createBaseTables(SqlExecutor& executor) {
    executor.execute(QStringLiteral("CREATE TABLE categories ("
                                    "id INTEGER PRIMARY KEY, "
                                    "name TEXT NOT NULL, "
                                    "slug TEXT, "
                                    "sort_order INTEGER NOT NULL DEFAULT 0)"));
    executor.execute(
        QStringLiteral("CREATE TABLE menu_items ("
                       "id INTEGER PRIMARY KEY, "
                       "name TEXT NOT NULL, "
                       "slug TEXT, "
                       "description TEXT NOT NULL DEFAULT '', "
                       "base_price REAL NOT NULL, "
                       "image_path TEXT, "
                       "category_id INTEGER NOT NULL, "
                       "is_available INTEGER NOT NULL DEFAULT 1, "
                       "is_addon INTEGER NOT NULL DEFAULT 0, "
                       "has_variations INTEGER NOT NULL DEFAULT 0, "
                       "variation_type_id INTEGER, "
                       "prep_time_minutes INTEGER, "
                       "variations_json TEXT NOT NULL DEFAULT '[]', "
                       "addons_json TEXT NOT NULL DEFAULT '[]', "
                       "sort_order INTEGER NOT NULL DEFAULT 0, "
                       "FOREIGN KEY (category_id) REFERENCES categories(id) ON DELETE CASCADE)"));
    executor.execute(QStringLiteral("CREATE TABLE pricing_zones ("
                                    "id INTEGER PRIMARY KEY, "
                                    "name TEXT NOT NULL, "
                                    "description TEXT, "
                                    "default_adjustment_type TEXT NOT NULL DEFAULT 'none', "
                                    "default_adjustment_value REAL NOT NULL DEFAULT 0, "
                                    "is_active INTEGER NOT NULL DEFAULT 1)"));
    executor.execute(QStringLiteral(
        "CREATE TABLE pricing_zone_item_prices ("
        "id INTEGER PRIMARY KEY, "
        "pricing_zone_id INTEGER NOT NULL, "
        "menu_item_id INTEGER NOT NULL, "
        "adjustment_type TEXT NOT NULL, "
        "adjustment_value REAL NOT NULL, "
        "FOREIGN KEY (pricing_zone_id) REFERENCES pricing_zones(id) ON DELETE CASCADE, "
        "FOREIGN KEY (menu_item_id) REFERENCES menu_items(id) ON DELETE CASCADE)"));
    executor.execute(QStringLiteral("CREATE TABLE restaurant_tables ("
                                    "id INTEGER PRIMARY KEY, "
                                    "table_number TEXT NOT NULL UNIQUE, "
                                    "capacity INTEGER NOT NULL DEFAULT 4, "
                                    "status TEXT NOT NULL DEFAULT 'Available', "
                                    "shape TEXT NOT NULL DEFAULT 'square', "
                                    "zone TEXT, "
                                    "pricing_zone_id INTEGER, "
                                    "position_x REAL NOT NULL DEFAULT 0, "
                                    "position_y REAL NOT NULL DEFAULT 0, "
                                    "width REAL NOT NULL DEFAULT 80, "
                                    "height REAL NOT NULL DEFAULT 80, "
                                    "FOREIGN KEY (pricing_zone_id) REFERENCES pricing_zones(id) "
                                    "ON DELETE SET NULL)"));
    _createVariationTypeTables(executor);
    _createOrderTables(executor);
    _createInventoryTables(executor);
    _createTaxTables(executor);
}

void OfflineDesktopDatabase::_createVariationTypeTables(SqlExecutor& executor) {
    executor.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS variation_types ("
                                    "id INTEGER PRIMARY KEY, "
                                    "name TEXT NOT NULL UNIQUE)"));
}

void OfflineDesktopDatabase::_createOrderTables(SqlExecutor& executor) {
    executor.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS local_orders ("
                                    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "local_uuid TEXT NOT NULL UNIQUE, "
                                    "table_number TEXT, "
                                    "status TEXT NOT NULL, "
                                    "payment_status TEXT, "
                                    "total_price REAL NOT NULL DEFAULT 0, "
                                    "paid_amount REAL NOT NULL DEFAULT 0, "
                                    "subtotal REAL NOT NULL DEFAULT 0, "
                                    "tax_amount REAL NOT NULL DEFAULT 0, "
                                    "discount_total REAL NOT NULL DEFAULT 0, "
                                    "order_type TEXT, "
                                    "guest_name TEXT, "
                                    "guest_phone TEXT, "
                                    "created_at TEXT NOT NULL, "
                                    "is_offline INTEGER NOT NULL DEFAULT 1, "
                                    "payload_json TEXT NOT NULL)"));
}

void OfflineDesktopDatabase::_createInventoryTables(SqlExecutor& executor) {
    executor.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ingredients ("
                                    "id INTEGER PRIMARY KEY, "
                                    "name TEXT NOT NULL, "
                                    "sku TEXT, "
                                    "unit TEXT NOT NULL DEFAULT 'pcs', "
                                    "stock_quantity REAL NOT NULL DEFAULT 0, "
                                    "low_stock_threshold REAL NOT NULL DEFAULT 0, "
                                    "cost_per_unit REAL, "
                                    "created_at TEXT)"));
}

void OfflineDesktopDatabase::_createTaxTables(SqlExecutor& executor) {
    executor.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS taxes ("
                                    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "name TEXT NOT NULL, "
                                    "rate REAL NOT NULL DEFAULT 0, "
                                    "type TEXT NOT NULL DEFAULT 'percentage', "
                                    "is_active INTEGER NOT NULL DEFAULT 1, "
                                    "is_inclusive INTEGER NOT NULL DEFAULT 0, "
                                    "description TEXT)"));
}

void OfflineDesktopDatabase::_upgrade(SqlExecutor& executor, int oldVersion) {
    // Each step only creates what the old version lacked; existing tables stay as they are.
    if (oldVersion < 2) {
        _createOrderTables(executor);
        _createVariationTypeTables(executor);
    }
    if (oldVersion < 3) {
        _createInventoryTables(executor);
    }
    if (oldVersion < 4) {
        _createTaxTables(executor);
    }
}

#include "offline_desktop_database.moc"

const ServiceProvider<OfflineDesktopDatabase> offlineDesktopDatabaseProvider{
    "offlineDesktopDatabaseProvider", [](Ref ref) {
        auto database = std::make_shared<OfflineDesktopDatabase>();
        ref.onDispose([database] { database->release(); });
        return database;
    }};
