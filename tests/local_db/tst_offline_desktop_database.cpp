#include "core/local_db/offline_desktop_database.h"
#include "core/local_db/order_payload_text.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "local_db/local_db_fixture.h"
#include "platform/sql/sql_database.h"
#include "platform/sql/sql_exception.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using Db = std::shared_ptr<SqlDatabase>;

QString describeColumns(const Db& db, const QString& table) {
    QStringList columns;
    const SqlRows rows = runTask(db->rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table)));
    for (const SqlRow& row : rows) {
        QString column = row.value(QStringLiteral("name")).toString() + u' ' +
                         row.value(QStringLiteral("type")).toString();
        // table_info reports pk as the column's 1-based position in the primary key and 0
        // otherwise, so any positive value marks a key column.
        if (row.value(QStringLiteral("pk")).toInt() > 0) {
            column += QStringLiteral(" pk");
        }
        if (row.value(QStringLiteral("notnull")).toInt() == 1) {
            column += QStringLiteral(" notnull");
        }
        const QVariant defaultValue = row.value(QStringLiteral("dflt_value"));
        // The expected strings show columns without a DEFAULT with no " =" part, so such a column
        // must arrive here as an invalid variant.
        if (defaultValue.isValid()) {
            column += QStringLiteral(" =") + defaultValue.toString();
        }
        columns << column;
    }
    return columns.join(QStringLiteral(", "));
}

// Builds one entry per foreign key as "from->table.to ON_DELETE", for example
// "category_id->categories.id CASCADE". It returns an empty string for a table with no keys, which
// is what the data rows expect for most tables.
QString describeForeignKeys(const Db& db, const QString& table) {
    QStringList keys;
    const SqlRows rows =
        runTask(db->rawQuery(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(table)));
    for (const SqlRow& row : rows) {
        keys << row.value(QStringLiteral("from")).toString() + QStringLiteral("->") +
                    row.value(QStringLiteral("table")).toString() + u'.' +
                    row.value(QStringLiteral("to")).toString() + u' ' +
                    row.value(QStringLiteral("on_delete")).toString();
    }
    // SQLite lists a table's keys in an order of its own choosing, so sorting makes a table with
    // two keys (pricing_zone_item_prices) compare the same every run.
    keys.sort();
    return keys.join(QStringLiteral(", "));
}

// Lists every table in sqlite_master alphabetically, leaving out SQLite's internal tables such as
// sqlite_sequence, which AUTOINCREMENT creates. In LIKE, '_' matches any one character, so the
// filter skips any name that starts with "sqlite" followed by at least one more character.
QStringList tableNames(const Db& db) {
    QStringList names;
    const SqlRows rows = runTask(db->rawQuery(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                       "'sqlite_%' ORDER BY name")));
    for (const SqlRow& row : rows) {
        names << row.value(QStringLiteral("name")).toString();
    }
    return names;
}

int userVersion(const Db& db) {
    return runTask(db->rawQuery(QStringLiteral("PRAGMA user_version")))
        .first()
        .value(QStringLiteral("user_version"))
        .toInt();
}

// Writes a file as an older release left it: the tables of `version` and one category.
void writeOldFile(const QString& path, int version) {
    // Opens the file directly with SqlDatabase rather than through the holder, so no upgrade runs
    // while the old layout is being written.
    SqlOpenOptions options;
    options.path = path;
    Db db = runTask(SqlDatabase::open(options));
    // Everything happens in one transaction: create today's base tables, then drop the ones a file
    // at `version` did not yet have. For version 1 that drops local_orders, variation_types,
    // ingredients and taxes. Version 2 drops ingredients and taxes, and version 3 drops only
    // taxes.
    auto creating = db->transaction([version](SqlExecutor& executor) {
        OfflineDesktopDatabase::_createBaseTables(executor);
        QStringList newer;
        if (version < 2) {
            newer << QStringLiteral("local_orders") << QStringLiteral("variation_types");
        }
        if (version < 3) {
            newer << QStringLiteral("ingredients");
        }
        newer << QStringLiteral("taxes");
        for (const QString& table : newer) {
            executor.execute(QStringLiteral("DROP TABLE ") + table);
        }
        // Category 7 is the row that the upgrade test expects to find unchanged afterwards.
        executor.execute(QStringLiteral("INSERT INTO categories (id, name) VALUES (7, 'Old')"));
        // Setting user_version inside the same transaction means the file never claims a version
        // whose tables it lacks.
        executor.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
    });
    runTask(std::move(creating));
    // The file is closed before the holder under test opens it, so that test sees the file as a
    // cold start would.
    runTask(db->close());
}

// Returns the SHA-256 of the whole file, or an empty array when the file cannot be opened. A
// refused open is shown to have written nothing when the hash before and after is the same.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// Qt Test runs each private slot as a test case. A slot ending in _data supplies rows that QFETCH
// reads in the slot of the same name, which runs once per row.
class TestOfflineDesktopDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A default-constructed holder places its file under AppDataLocation in a "databases" folder.
    void firstStartCreatesTheSchemaInTheDatabasesFolder() {
        OfflineDesktopDatabase holder;
        const QString expectedFolder =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
            QStringLiteral("/databases");
        // The folder must be absent beforehand, so the test proves that open() creates the folder
        // as well as the file.
        QVERIFY(!QFile::exists(expectedFolder));
        Db db = runTask(holder.open());
        QCOMPARE(db->path(), expectedFolder + QStringLiteral("/vandrell_offline_desktop.db"));
        QVERIFY(QFile::exists(db->path()));
        // user_version 4 is the current schema. A new file is created straight at that version,
        // and the upgrade rows below must reach the same number.
        QCOMPARE(userVersion(db), 4);
        // journal_mode reads back "wal" once WAL is on. synchronous 1 is NORMAL, and foreign_keys
        // is a per-connection setting, so the open must switch it on for the cascades to work.
        QCOMPARE(runTask(db->rawQuery(QStringLiteral("PRAGMA journal_mode"))).first().first(),
                 QVariant(QStringLiteral("wal")));
        QCOMPARE(
            runTask(db->rawQuery(QStringLiteral("PRAGMA synchronous"))).first().first().toInt(), 1);
        QCOMPARE(
            runTask(db->rawQuery(QStringLiteral("PRAGMA foreign_keys"))).first().first().toInt(),
            1);

        // The search texts' trigram index is a virtual table with four tables of its own.
        const QString trigrams = OfflineDesktopDatabase::kOrderTrigramTable;
        // tableNames sorts by name, and '_' sorts before 's'. So every local_order_search… name,
        // including the trigram table and its four companions, comes before local_orders in this
        // list.
        QCOMPARE(tableNames(db),
                 QStringList({"categories", "ingredients", "local_order_search", trigrams,
                              trigrams + "_config", trigrams + "_data", trigrams + "_docsize",
                              trigrams + "_idx", "local_orders", "menu_items",
                              "pricing_zone_item_prices", "pricing_zones", "restaurant_tables",
                              "taxes", "variation_types"}));
        // Every ordinary table must start empty. The trigram index's companion tables keep
        // bookkeeping rows even when nothing is indexed, so they are skipped.
        for (const QString& table : tableNames(db)) {
            if (table.startsWith(trigrams + u'_')) {
                continue; // the index's own bookkeeping
            }
            QCOMPARE(runTask(db->rawQuery(QStringLiteral("SELECT COUNT(*) FROM ") + table))
                         .first()
                         .first()
                         .toInt(),
                     0);
        }
        // The holder is closed explicitly so the file is released before the next test.
        runTask(holder.close());
    }

    // Each row names a table and the exact strings that describeColumns and describeForeignKeys
    // must produce. Any added, removed, reordered or retyped column, or any changed default or ON
    // DELETE action, fails its row.
    void schemaIsExactlyAsSpecified_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("foreignKeys");
        QTest::newRow("categories")
            << "categories"
            << "id INTEGER pk, name TEXT notnull, slug TEXT, sort_order INTEGER notnull =0"
            << "";
        QTest::newRow("menu_items")
            << "menu_items"
            << "id INTEGER pk, name TEXT notnull, slug TEXT, description TEXT notnull ='', "
               "base_price REAL notnull, image_path TEXT, category_id INTEGER notnull, "
               "is_available INTEGER notnull =1, is_addon INTEGER notnull =0, "
               "has_variations INTEGER notnull =0, variation_type_id INTEGER, "
               "prep_time_minutes INTEGER, variations_json TEXT notnull ='[]', "
               "addons_json TEXT notnull ='[]', sort_order INTEGER notnull =0"
            << "category_id->categories.id CASCADE";
        QTest::newRow("pricing_zones")
            << "pricing_zones"
            << "id INTEGER pk, name TEXT notnull, description TEXT, "
               "default_adjustment_type TEXT notnull ='none', "
               "default_adjustment_value REAL notnull =0, is_active INTEGER notnull =1"
            << "";
        QTest::newRow("pricing_zone_item_prices")
            << "pricing_zone_item_prices"
            << "id INTEGER pk, pricing_zone_id INTEGER notnull, menu_item_id INTEGER notnull, "
               "adjustment_type TEXT notnull, adjustment_value REAL notnull"
            << "menu_item_id->menu_items.id CASCADE, pricing_zone_id->pricing_zones.id CASCADE";
        // Unlike the menu item links, which CASCADE, a table's pricing zone link is SET NULL.
        // deletesCascadeAsTheCatalogueNeeds checks both behaviours.
        QTest::newRow("restaurant_tables")
            << "restaurant_tables"
            << "id INTEGER pk, table_number TEXT notnull, capacity INTEGER notnull =4, "
               "status TEXT notnull ='Available', shape TEXT notnull ='square', zone TEXT, "
               "pricing_zone_id INTEGER, position_x REAL notnull =0, position_y REAL notnull =0, "
               "width REAL notnull =80, height REAL notnull =80"
            << "pricing_zone_id->pricing_zones.id SET NULL";
        QTest::newRow("variation_types") << "variation_types"
                                         << "id INTEGER pk, name TEXT notnull"
                                         << "";
        // local_orders has no foreign keys. table_info does not report its UNIQUE local_uuid or
        // AUTOINCREMENT, so the next test checks those from the stored CREATE text.
        QTest::newRow("local_orders")
            << "local_orders"
            << "id INTEGER pk, local_uuid TEXT notnull, table_number TEXT, status TEXT notnull, "
               "payment_status TEXT, total_price REAL notnull =0, paid_amount REAL notnull =0, "
               "subtotal REAL notnull =0, tax_amount REAL notnull =0, "
               "discount_total REAL notnull =0, order_type TEXT, guest_name TEXT, "
               "guest_phone TEXT, created_at TEXT notnull, is_offline INTEGER notnull =1, "
               "payload_json TEXT notnull"
            << "";
        QTest::newRow("ingredients")
            << "ingredients"
            << "id INTEGER pk, name TEXT notnull, sku TEXT, unit TEXT notnull ='pcs', "
               "stock_quantity REAL notnull =0, low_stock_threshold REAL notnull =0, "
               "cost_per_unit REAL, created_at TEXT"
            << "";
        QTest::newRow("taxes") << "taxes"
                               << "id INTEGER pk, name TEXT notnull, rate REAL notnull =0, "
                                  "type TEXT notnull ='percentage', is_active INTEGER notnull =1, "
                                  "is_inclusive INTEGER notnull =0, description TEXT"
                               << "";
    }
    // Each data row gets a fresh fixture, so no row can see tables or rows left over from another.
    void schemaIsExactlyAsSpecified() {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        QFETCH(QString, foreignKeys);
        LocalDbFixture fixture;
        QCOMPARE(describeColumns(fixture.db(), table), columns);
        QCOMPARE(describeForeignKeys(fixture.db(), table), foreignKeys);
    }

    void autoincrementAndUniqueConstraintsHold() {
        LocalDbFixture fixture;
        const QString sql =
            fixture
                .scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'local_orders'"))
                .toString();
        QVERIFY(sql.contains(QStringLiteral("AUTOINCREMENT")));
        // This is a plain substring match, so it depends on the exact spelling and spacing of the
        // column in the CREATE statement.
        QVERIFY(sql.contains(QStringLiteral("local_uuid TEXT NOT NULL UNIQUE")));
        QVERIFY(fixture.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'taxes'"))
                    .toString()
                    .contains(QStringLiteral("AUTOINCREMENT")));

        // Only table_number is given here; every other column takes its default, so a second
        // identical insert can only clash on table_number.
        fixture.insert(QStringLiteral("restaurant_tables"), {{"table_number", "T1"}});
        try {
            // The second insert must throw. Reaching QFAIL means the duplicate table number was
            // accepted.
            fixture.insert(QStringLiteral("restaurant_tables"), {{"table_number", "T1"}});
            QFAIL("a second table T1 was stored");
        } catch (const SqlException& e) {
            // The message must name the UNIQUE constraint, so a failure caused by anything else
            // still fails the test.
            QVERIFY2(e.message().contains(QStringLiteral("UNIQUE")), qPrintable(e.message()));
        }
        // Variation type names are unique as well, so the second "Size" must throw.
        fixture.insert(QStringLiteral("variation_types"), {{"name", "Size"}});
        QVERIFY_THROWS_EXCEPTION(
            SqlException, fixture.insert(QStringLiteral("variation_types"), {{"name", "Size"}}));
        // A menu item whose category does not exist breaks the foreign key.
        QVERIFY_THROWS_EXCEPTION(
            SqlException,
            fixture.insert(QStringLiteral("menu_items"),
                           {{"name", "Tea"}, {"base_price", 10}, {"category_id", 99}}));
    }

    // Builds categories 1 and 2, items 10 (in category 1) and 20 (in category 2), and zones 5 and
    // 6. It adds prices for zone/item pairs (5,10), (5,20) and (6,20), and tables T1 in zone 5 and
    // T2 in zone 6. The two deletes below then follow the cascades one step at a time.
    void deletesCascadeAsTheCatalogueNeeds() {
        LocalDbFixture fixture;
        fixture.insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Drinks"}});
        fixture.insert(QStringLiteral("categories"), {{"id", 2}, {"name", "Food"}});
        fixture.insert(QStringLiteral("menu_items"),
                       {{"id", 10}, {"name", "Tea"}, {"base_price", 20}, {"category_id", 1}});
        fixture.insert(QStringLiteral("menu_items"),
                       {{"id", 20}, {"name", "Rice"}, {"base_price", 90}, {"category_id", 2}});
        fixture.insert(QStringLiteral("pricing_zones"), {{"id", 5}, {"name", "Patio"}});
        fixture.insert(QStringLiteral("pricing_zones"), {{"id", 6}, {"name", "Roof"}});
        for (const auto& [zone, item] : {std::pair{5, 10}, std::pair{5, 20}, std::pair{6, 20}}) {
            fixture.insert(QStringLiteral("pricing_zone_item_prices"),
                           {{"pricing_zone_id", zone},
                            {"menu_item_id", item},
                            {"adjustment_type", "manual_price"},
                            {"adjustment_value", 1}});
        }
        fixture.insert(QStringLiteral("restaurant_tables"),
                       {{"table_number", "T1"}, {"pricing_zone_id", 5}});
        fixture.insert(QStringLiteral("restaurant_tables"),
                       {{"table_number", "T2"}, {"pricing_zone_id", 6}});

        // Deleting category 1 removes item 10 through its CASCADE, and that delete removes the
        // (5,10) price in turn: two levels from one statement.
        runTask(fixture.db()->execute(QStringLiteral("DELETE FROM categories WHERE id = 1")));
        QCOMPARE(fixture.scalar(QStringLiteral("SELECT GROUP_CONCAT(id) FROM menu_items")),
                 QVariant(QStringLiteral("20")));
        QCOMPARE(fixture
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM pricing_zone_item_prices "
                                            "WHERE menu_item_id = 10"))
                     .toInt(),
                 0);

        // Deleting zone 5 removes the (5,20) price by CASCADE and sets T1's zone to NULL, while T2
        // keeps zone 6. SQLite integers arrive as qlonglong, so the expected row uses that type.
        runTask(fixture.db()->execute(QStringLiteral("DELETE FROM pricing_zones WHERE id = 5")));
        QCOMPARE(fixture.rows(
                     QStringLiteral("SELECT table_number, pricing_zone_id FROM restaurant_tables "
                                    "ORDER BY table_number")),
                 SqlRows({{{"table_number", "T1"}, {"pricing_zone_id", QVariant()}},
                          {{"table_number", "T2"}, {"pricing_zone_id", qlonglong(6)}}}));
        // Only the (6,20) price is left, so GROUP_CONCAT over one row gives the text "6".
        QCOMPARE(fixture
                     .scalar(QStringLiteral(
                         "SELECT GROUP_CONCAT(pricing_zone_id) FROM pricing_zone_item_prices"))
                     .toString(),
                 QStringLiteral("6"));
    }

    // Each row writes a file at that user_version and expects the open to bring it to 4.
    void olderFilesGainOnlyWhatTheyLack_data() {
        QTest::addColumn<int>("version");
        QTest::newRow("v1") << 1;
        QTest::newRow("v2") << 2;
        QTest::newRow("v3") << 3;
    }
    void olderFilesGainOnlyWhatTheyLack() {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = dir.filePath(OfflineDesktopDatabase::kFileName);
        writeOldFile(path, version);

        // Given a folder, the holder opens kFileName inside it, which is the same path
        // writeOldFile just wrote.
        OfflineDesktopDatabase holder(dir.path());
        Db db = runTask(holder.open());
        QCOMPARE(userVersion(db), 4);
        // 15 is the table count of a fresh file (listed in the first test), so an upgraded file
        // must end up with exactly the same set.
        QCOMPARE(tableNames(db).size(), 15); // with the orders' search texts and their index
        // The row the old release wrote is still there.
        QCOMPARE(runTask(db->rawQuery(QStringLiteral("SELECT id, name FROM categories"))),
                 SqlRows({{{"id", qlonglong(7)}, {"name", "Old"}}}));
        // The created tables work: an order can be stored, with the new indexes.
        runTask(db->execute(QStringLiteral(
            "INSERT INTO local_orders (local_uuid, status, created_at, payload_json) "
            "VALUES ('u', 'Pending', '2024-01-01T00:00:00.000Z', '{}')")));
        // After the upgrade there must be six idx_local_orders_% indexes. This holds whether
        // local_orders was created by the upgrade (v1) or already existed (v2, v3).
        QCOMPARE(runTask(db->rawQuery(QStringLiteral(
                             "SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'index' AND "
                             "name LIKE 'idx_local_orders_%'")))
                     .first()
                     .value(QStringLiteral("n"))
                     .toInt(),
                 6);
        runTask(holder.close());
    }

    // A file whose user_version is above 4 must make open() throw and leave the file byte for byte
    // as it was.
    void aFileOfANewerVersionIsRefusedAndLeftUntouched() {
        QTemporaryDir dir;
        const QString path = dir.filePath(OfflineDesktopDatabase::kFileName);
        {
            SqlOpenOptions options;
            options.path = path;
            Db db = runTask(SqlDatabase::open(options));
            // A table the holder does not know, so the file is clearly not one the holder created.
            runTask(db->execute(QStringLiteral("CREATE TABLE future (x)")));
            runTask(db->execute(QStringLiteral("PRAGMA user_version = 5")));
            runTask(db->close());
        }
        // The hash is taken after the writer has closed the file, so it covers the file exactly as
        // it sits on disk.
        const QByteArray before = fileHash(path);

        OfflineDesktopDatabase holder(dir.path());
        try {
            // open() must throw; reaching QFAIL means the newer file was accepted.
            runTask(holder.open());
            QFAIL("a newer file was opened");
        } catch (const SqlException& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("This data was written by a newer version of Vandrell."));
        }
        // After the refusal the holder must hold no connection, so a later call starts from the
        // beginning.
        QVERIFY(!holder.isOpen());
        QCOMPARE(fileHash(path), before);
        // No "-wal" companion file may be left next to the refused file.
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }

    // A plain file sits where the database folder should be, so creating the folder and the first
    // open both fail.
    void aFailedOpenHoldsNothingAndTheNextCallStartsAgain() {
        QTemporaryDir dir;
        // A plain file where the folder should be: the folder cannot be created.
        const QString folder = dir.filePath(QStringLiteral("databases"));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        // The holder is pointed at the blocked path itself as its folder.
        OfflineDesktopDatabase holder(folder);
        // Any std::exception is accepted, since which layer reports the blocked folder is not what
        // this test checks.
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(holder.open()));
        QVERIFY(!holder.isOpen());

        // Once the blocker is removed, database() must start a fresh open and not replay the
        // earlier failure.
        QVERIFY(QFile::remove(folder));
        Db db = runTask(holder.database());
        QVERIFY(holder.isOpen());
        QCOMPARE(userVersion(db), 4);
        runTask(holder.close());
    }

    // Calling open() a second time on an open holder returns the same SqlDatabase, as the pointer
    // comparison shows.
    void closeThenARepositoryCallOpensTheFileAgain() {
        LocalDbFixture fixture;
        Db first = runTask(fixture.holder->open());
        QCOMPARE(runTask(fixture.holder->open()).get(), first.get());
        // The repository writes through the same holder that the fixture owns.
        runTask(fixture.repository.createTax(QJsonObject{{"name", "GST"}, {"rate", 5}}));

        // close() closes the SqlDatabase object itself: `first` is still held here but reports not
        // open.
        runTask(fixture.holder->close());
        QVERIFY(!fixture.holder->isOpen());
        QVERIFY(!first->isOpen());

        // A repository call after close() reopens the file on demand; the one tax written before
        // must still be there.
        QCOMPARE(runTask(fixture.repository.getTaxes()).size(), 1);
        QVERIFY(fixture.holder->isOpen());
        Db again = fixture.db();
        QVERIFY(again.get() != first.get());
        QCOMPARE(
            runTask(again->rawQuery(QStringLiteral("PRAGMA foreign_keys"))).first().first().toInt(),
            1);
    }

    // Both calls are made before either task is run. Both must resolve to the same SqlDatabase, so
    // only one opening of the file happens.
    void concurrentFirstCallsShareOneOpening() {
        QTemporaryDir dir;
        OfflineDesktopDatabase holder(dir.path());
        auto first = holder.open();
        auto second = holder.database();
        Db a = runTask(std::move(first));
        Db b = runTask(std::move(second));
        QCOMPARE(a.get(), b.get());
        runTask(holder.close());
    }

    // The holder comes from a ProviderContainer. The shared_ptr kept outside the block outlives
    // the container, so its isOpen() can still be asked after the container is destroyed.
    void theProviderClosesTheFileWhenTheContainerEnds() {
        std::shared_ptr<OfflineDesktopDatabase> holder;
        {
            ProviderContainer container;
            holder = container.read(offlineDesktopDatabaseProvider);
            auto repository = container.read(offlineDesktopLocalRepositoryProvider);
            // The repository provider must be given the very holder instance that the database
            // provider returned.
            QCOMPARE(repository->holder().get(), holder.get());
            runTask(repository->getTaxes());
            QVERIFY(holder->isOpen());
        }
        // Destroying the container at the end of the block must close the file, even though this
        // test still holds the object.
        QVERIFY(!holder->isOpen());
    }

    // SQLite uses a partial index only when the query's WHERE clause implies the index's WHERE
    // clause. So the listing must use the same kActiveOrderCondition text that the index was built
    // with.
    void openOrdersAreCountedThroughThePartialIndex() {
        LocalDbFixture fixture;
        const SqlRows plan =
            fixture.rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT EXISTS (SELECT 1 FROM "
                                        "local_orders WHERE table_number = ? AND ") +
                             OfflineDesktopDatabase::kActiveOrderCondition + QStringLiteral(")"),
                         {QStringLiteral("T1")});
        QString details;
        for (const SqlRow& row : plan) {
            details += row.value(QStringLiteral("detail")).toString();
        }
        QVERIFY2(details.contains(QStringLiteral("idx_local_orders_active_table")),
                 qPrintable(details));
    }

    // The program and SQL take the same JSON text from a stored order payload.
    void anOrderPayloadsJsonIsTakenAlikeByTheProgramAndSql_data() {
        // Each row pairs the bytes as stored with the JSON text expected from them. Leading
        // whitespace and marks are skipped in any mix, and a mark alone gives an empty result. A
        // trailing or inner mark, an incomplete mark, and the character named in the "another
        // kind" row are all kept as they are.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("json");
        const QByteArray bom("\xEF\xBB\xBF");
        QTest::newRow("as written") << QByteArray("{\"a\": 1}") << QByteArray("{\"a\": 1}");
        QTest::newRow("a mark") << bom + "{}" << QByteArray("{}");
        QTest::newRow("spaces and marks")
            << " \t" + bom + "\n" + bom + "\v\f\r{} \n\v" << QByteArray("{}");
        QTest::newRow("a mark alone") << bom << QByteArray();
        QTest::newRow("a mark after") << "{}" + bom << "{}" + bom;
        QTest::newRow("a mark inside") << "{\"a\": \"" + bom + "\"}"
                                       << "{\"a\": \"" + bom + "\"}";
        QTest::newRow("half a mark") << QByteArray("\xEF\xBB{}") << QByteArray("\xEF\xBB{}");
        QTest::newRow("a space of another kind")
            << QByteArray("\xC2\xA0{}") << QByteArray("\xC2\xA0{}");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    // The same stored bytes go through the C++ function orderPayloadJson and through the SQL
    // expression that orderPayloadJsonSql builds, and both must give the same JSON.
    void anOrderPayloadsJsonIsTakenAlikeByTheProgramAndSql() {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, json);
        QCOMPARE(orderPayloadJson(stored), json);
        LocalDbFixture fixture;
        // The SQL expression reads its input from the bound value cast to TEXT. Its result is cast
        // to BLOB so the comparison is on bytes, not on a decoded string.
        QCOMPARE(fixture
                     .scalar(QStringLiteral("SELECT CAST(%1 AS BLOB)")
                                 .arg(orderPayloadJsonSql(QStringLiteral("CAST(? AS TEXT)"))),
                             {stored})
                     .toByteArray(),
                 json);
    }
};

VANDRELL_TEST_MAIN(TestOfflineDesktopDatabase)
#include "tst_offline_desktop_database.moc"
