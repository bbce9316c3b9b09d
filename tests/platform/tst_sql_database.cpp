#include "platform/sql/prepared_transaction.h"
#include "platform/sql/sql_database.h"
#include "platform/sql/sql_exception.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Db = std::shared_ptr<SqlDatabase>;

// Any SqlException raised while opening escapes runTask and fails the calling test.
Db openDb(SqlOpenOptions options) {
    return runTask(SqlDatabase::open(std::move(options)));
}

// Sets only the path and leaves every other option at its default.
Db openDb(const QString& path) {
    SqlOpenOptions options;
    options.path = path;
    return openDb(std::move(options));
}

// The SqlException text of a task that must fail; fails the test when it succeeds.
template <typename T> QString failureOf(QCoro::Task<T> task) {
    // Only SqlException is caught. Other exception types, such as a closure's own
    // std::logic_error, pass through to the test.
    try {
        runTask(std::move(task));
    } catch (const SqlException& e) {
        return e.message();
    }
    // This sentinel makes the callers' startsWith and contains checks fail when the task succeeds.
    // The statement-reuse test also compares against it directly.
    return QStringLiteral("<no error>");
}

qlonglong count(const Db& db, const QString& table) {
    // COUNT(*) is aliased as n so the single row can be read by name. The table name is appended
    // to the SQL text, not bound as a value.
    return runTask(db->rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table))
        .first()
        .value(QStringLiteral("n"))
        .toLongLong();
}

// Reads every value as qlonglong. A row without the column yields an invalid QVariant, which
// converts to 0.
QList<qlonglong> column(const SqlRows& rows, const QString& name) {
    QList<qlonglong> values;
    for (const SqlRow& row : rows) {
        values << row.value(name).toLongLong();
    }
    return values;
}

// Opens its own connection and closes it before returning, so reading the version leaves no
// connection to the file behind.
int userVersion(const QString& path) {
    Db db = openDb(path);
    const int version = runTask(db->rawQuery(QStringLiteral("PRAGMA user_version")))
                            .first()
                            .value(QStringLiteral("user_version"))
                            .toInt();
    runTask(db->close());
    return version;
}

} // namespace

class TestSqlDatabase : public QObject {
    Q_OBJECT

private:
    // The directory lives as long as the test object and holds the file of every slot.
    QTemporaryDir _dir;
    QString file(const QString& name) const { return _dir.filePath(name); }

private Q_SLOTS:
    // Column v has no declared type, so typeof(v) shows the storage class each bound value
    // received.
    void valuesAreBoundAndReadBackTyped() {
        Db db = openDb(file(QStringLiteral("values.db")));
        runTask(db->execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v)")));
        // This text is bound as a value. It is read back unchanged at the end, and the table still
        // exists, so the text never ran as SQL.
        const QString injection = QStringLiteral("x'); DROP TABLE t; --");
        // The values are: a null QVariant, an empty QString, plain text, the injection text, an
        // int, 2^53 = 9007199254740992 as qlonglong, a double, a bool, and two bytes including a
        // zero byte.
        const QList<QVariant> values = {QVariant(),
                                        QVariant(QString()),
                                        QVariant(QStringLiteral("₹ 1,5")),
                                        QVariant(injection),
                                        QVariant(7),
                                        QVariant::fromValue<qlonglong>(Q_INT64_C(1) << 53),
                                        QVariant(2.5),
                                        QVariant(true),
                                        QVariant(QByteArray("\0\1", 2))};
        for (const QVariant& value : values) {
            runTask(db->insert(QStringLiteral("t"), {{QStringLiteral("v"), value}}));
        }
        const SqlRows rows =
            runTask(db->rawQuery(QStringLiteral("SELECT v, typeof(v) AS kind FROM t ORDER BY id")));
        QCOMPARE(rows.size(), values.size());
        // The expected storage classes follow the same order. An empty string is text, not null,
        // and a bool is stored as an integer.
        const QStringList kinds = {
            QStringLiteral("null"), QStringLiteral("text"),    QStringLiteral("text"),
            QStringLiteral("text"), QStringLiteral("integer"), QStringLiteral("integer"),
            QStringLiteral("real"), QStringLiteral("integer"), QStringLiteral("blob")};
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].value(QStringLiteral("kind")).toString(), kinds[i]);
        }
        // A SQL NULL comes back as an invalid QVariant, not as an empty string.
        QVERIFY(!rows[0].value(QStringLiteral("v")).isValid());
        QCOMPARE(rows[1].value(QStringLiteral("v")), QVariant(QStringLiteral("")));
        QCOMPARE(rows[3].value(QStringLiteral("v")), QVariant(injection));
        // An int that went in comes back as qlonglong, so integers are read as 64-bit values.
        QCOMPARE(rows[4].value(QStringLiteral("v")), QVariant::fromValue<qlonglong>(7));
        QCOMPARE(rows[5].value(QStringLiteral("v")),
                 QVariant::fromValue<qlonglong>(Q_INT64_C(1) << 53));
        QCOMPARE(rows[6].value(QStringLiteral("v")), QVariant(2.5));
        // true is read back as the integer 1, not as a bool.
        QCOMPARE(rows[7].value(QStringLiteral("v")), QVariant::fromValue<qlonglong>(1));
        QCOMPARE(rows[8].value(QStringLiteral("v")), QVariant(QByteArray("\0\1", 2)));

        // Values that would be stored in a lossy form are refused, not guessed.
        QVERIFY(failureOf(db->insert(QStringLiteral("t"),
                                     {{QStringLiteral("v"), QDateTime::currentDateTime()}}))
                    .startsWith(QStringLiteral("Cannot bind")));
        // The refused QDateTime insert added no row, so the count is still the nine values above.
        QCOMPARE(count(db, QStringLiteral("t")), values.size());
    }

    void helpersBuildTheirStatements() {
        Db db = openDb(file(QStringLiteral("helpers.db")));
        runTask(db->execute(
            QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, k TEXT UNIQUE, n INTEGER)")));
        // The table starts empty, so each INTEGER PRIMARY KEY row gets ids 1 to 5 in order, and
        // insert returns the new rowid.
        for (int i = 1; i <= 5; ++i) {
            const qint64 id = runTask(db->insert(
                QStringLiteral("t"), {{QStringLiteral("k"), QStringLiteral("k%1").arg(i)},
                                      {QStringLiteral("n"), i * 10}}));
            QCOMPARE(id, qint64(i));
        }
        // n >= 20 matches 20, 30, 40 and 50. DESC orders them 50, 40, 30, 20. Offset 1 with limit
        // 2 then leaves 40 and 30.
        const SqlRows page = runTask(
            db->query(QStringLiteral("t"), {.columns = {QStringLiteral("id"), QStringLiteral("n")},
                                            .where = QStringLiteral("n >= ?"),
                                            .whereArgs = {20},
                                            .orderBy = QStringLiteral("n DESC"),
                                            .limit = 2,
                                            .offset = 1}));
        QCOMPARE(column(page, QStringLiteral("n")), (QList<qlonglong>{40, 30}));
        // Only the requested columns come back, and they keep the order in which they were
        // requested.
        QCOMPARE(page.first().keys(), (QStringList{QStringLiteral("id"), QStringLiteral("n")}));
        // SQLite accepts OFFSET only after LIMIT, so this checks that an offset given alone still
        // skips ids 1 to 3.
        const SqlRows skipped = runTask(db->query(QStringLiteral("t"), {.offset = 3}));
        QCOMPARE(column(skipped, QStringLiteral("id")), (QList<qlonglong>{4, 5}));

        // Replace swaps the row holding the same unique key; a plain insert must fail.
        const qint64 replaced = runTask(
            db->insert(QStringLiteral("t"),
                       {{QStringLiteral("k"), QStringLiteral("k2")}, {QStringLiteral("n"), 99}},
                       SqlConflict::Replace));
        // Replace deletes row 2, which holds k2, and inserts a new row. The highest rowid was 5,
        // so the new row gets 6 and the count stays 5.
        QCOMPARE(replaced, qint64(6));
        QCOMPARE(count(db, QStringLiteral("t")), 5);
        QVERIFY(failureOf(
                    db->insert(QStringLiteral("t"), {{QStringLiteral("k"), QStringLiteral("k2")}}))
                    .contains(QStringLiteral("UNIQUE constraint failed")));
        // Ignore skips the conflicting row and reports 0 as the id.
        QCOMPARE(
            runTask(db->insert(QStringLiteral("t"), {{QStringLiteral("k"), QStringLiteral("k2")}},
                               SqlConflict::Ignore)),
            qint64(0));

        // After the replace, n holds 10, 30, 40, 50 and 99. The rows below 35 are 10 and 30, so
        // two rows change.
        QCOMPARE(runTask(db->update(QStringLiteral("t"), {{QStringLiteral("n"), 0}},
                                    QStringLiteral("n < ?"), {35})),
                 2);
        // The two rows just set to 0 are removed. The raw delete then removes the remaining 40, 50
        // and 99.
        QCOMPARE(runTask(db->remove(QStringLiteral("t"), QStringLiteral("n = ?"), {0})), 2);
        QCOMPARE(runTask(db->rawDelete(QStringLiteral("DELETE FROM t"))), 3);
    }

    // Each row gives a table name and a column name; in every row, one of the two is not a plain
    // identifier.
    void namesThatAreNotPlainIdentifiersAreRefused_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("name");
        QTest::newRow("expression as column") << "t"
                                              << "COUNT(*)";
        QTest::newRow("unknown quoted column") << "t"
                                               << "nosuch\" FROM t --";
        QTest::newRow("statement in table") << "t; DROP TABLE t"
                                            << "v";
        QTest::newRow("empty column") << "t"
                                      << "";
        QTest::newRow("leading digit") << "t"
                                       << "1v";
    }
    // The file is shared by every data row, so the table is created only if missing, and the
    // connection is closed at the end of each row.
    void namesThatAreNotPlainIdentifiersAreRefused() {
        QFETCH(QString, table);
        QFETCH(QString, name);
        Db db = openDb(file(QStringLiteral("names.db")));
        runTask(db->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS t (v)")));
        // Both the query and the insert helper must reject the name before any statement runs. The
        // count of 0 confirms that the insert wrote nothing.
        QVERIFY(failureOf(db->query(table, {.columns = {name}}))
                    .startsWith(QStringLiteral("Invalid SQL identifier")));
        QVERIFY(failureOf(db->insert(table, {{name, 1}}))
                    .startsWith(QStringLiteral("Invalid SQL identifier")));
        QCOMPARE(count(db, QStringLiteral("t")), 0);
        runTask(db->close());
    }

    // Several callers issue work without waiting for each other. The first is a slow
    // transaction on the first file that must finish whole before anything issued after it on
    // that file, and that lasts until a call on the second file, issued later, has ended.
    void callsRunInTheOrderIssuedOnEachFile() {
        Db first = openDb(file(QStringLiteral("fifo1.db")));
        Db second = openDb(file(QStringLiteral("fifo2.db")));
        runTask(first->execute(QStringLiteral("CREATE TABLE log (step INTEGER)")));
        runTask(second->execute(QStringLiteral("CREATE TABLE log (step INTEGER)")));

        QList<int> resumed;
        // Appends the caller's number once its work has finished, so resumed records the order of
        // completion.
        auto caller = [&](int order, QCoro::Task<void> work) -> QCoro::Task<void> {
            co_await std::move(work);
            resumed << order;
        };
        auto otherFileDone = std::make_shared<QSemaphore>();
        // The closure runs on the first file's lane. It waits up to 5000 ms for a permit that is
        // released only after the second file's insert ends, and it returns whether the permit
        // arrived.
        auto slowTransaction = first->transaction([otherFileDone](SqlExecutor& tx) {
            for (int step = 1; step <= 3; ++step) {
                tx.insert(QStringLiteral("log"), {{QStringLiteral("step"), step}});
            }
            // One lane for both files would hold the second file's call behind this one.
            return otherFileDone->tryAcquire(1, 5000);
        });
        bool sawOtherFile = false;
        auto slow = [&]() -> QCoro::Task<void> { sawOtherFile = co_await slowTransaction; };
        std::vector<QCoro::Task<void>> callers;
        // QCoro tasks start running when created, so each push issues its work at once and in this
        // order.
        callers.push_back(caller(1, slow()));
        SqlRows seenAfterTransaction;
        auto read = [&](Db db) -> QCoro::Task<void> {
            seenAfterTransaction = co_await db->rawQuery(QStringLiteral("SELECT step FROM log"));
        };
        // Issued after the transaction and before insert 4. Seeing exactly steps 1 to 3 shows that
        // the read ran after the commit and before the later insert.
        callers.push_back(caller(2, read(first)));
        callers.push_back(caller(3, first->execute(QStringLiteral("INSERT INTO log VALUES (4)"))));
        auto otherFile = [&]() -> QCoro::Task<void> {
            co_await second->execute(QStringLiteral("INSERT INTO log VALUES (1)"));
            otherFileDone->release();
        };
        // Issued fourth, but on another file. The transaction is waiting for this call, so it
        // finishes first.
        callers.push_back(caller(4, otherFile()));
        callers.push_back(caller(5, first->execute(QStringLiteral("INSERT INTO log VALUES (5)"))));
        // All the work is already under way; this loop only waits for each task to end.
        for (QCoro::Task<void>& task : callers) {
            runTask(std::move(task));
        }

        QVERIFY(sawOtherFile);
        // 4 ends first, which releases the transaction (1). The calls on the first file then
        // finish in the order they were issued.
        QCOMPARE(resumed, (QList<int>{4, 1, 2, 3, 5}));
        QCOMPARE(column(seenAfterTransaction, QStringLiteral("step")), (QList<qlonglong>{1, 2, 3}));
        const SqlRows all =
            runTask(first->rawQuery(QStringLiteral("SELECT step FROM log ORDER BY rowid")));
        // Rowid order 1 to 5 shows that both plain inserts ran in the order they were issued,
        // after the transaction's rows.
        QCOMPARE(column(all, QStringLiteral("step")), (QList<qlonglong>{1, 2, 3, 4, 5}));
    }

    void transactionCommitsOrRollsBackWhole() {
        Db db = openDb(file(QStringLiteral("tx.db")));
        runTask(db->execute(QStringLiteral("CREATE TABLE t (k TEXT UNIQUE)")));

        // The closure's return value becomes the task's result. Inside the transaction, the count
        // already includes both uncommitted rows.
        const qlonglong inserted = runTask(db->transaction([](SqlExecutor& tx) {
            tx.insert(QStringLiteral("t"), {{QStringLiteral("k"), QStringLiteral("a")}});
            tx.insert(QStringLiteral("t"), {{QStringLiteral("k"), QStringLiteral("b")}});
            return tx.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM t"))
                .first()
                .value(QStringLiteral("n"))
                .toLongLong();
        }));
        QCOMPARE(inserted, 2);

        // The closure's own exception reaches the caller unchanged.
        bool caught = false;
        try {
            // Row c is inserted before the throw. The final count shows that it was rolled back.
            runTask(db->transaction([](SqlExecutor& tx) {
                tx.insert(QStringLiteral("t"), {{QStringLiteral("k"), QStringLiteral("c")}});
                throw std::logic_error("stop here");
            }));
        } catch (const std::logic_error& e) {
            caught = QByteArray(e.what()) == "stop here";
        }
        QVERIFY(caught);

        // A statement failing half-way undoes the earlier ones.
        const QString failure = failureOf(db->transaction([](SqlExecutor& tx) {
            tx.insert(QStringLiteral("t"), {{QStringLiteral("k"), QStringLiteral("d")}});
            tx.insert(QStringLiteral("t"), {{QStringLiteral("k"), QStringLiteral("a")}});
        }));
        QVERIFY(failure.contains(QStringLiteral("UNIQUE constraint failed")));

        const SqlRows rows =
            runTask(db->query(QStringLiteral("t"), {.orderBy = QStringLiteral("k")}));
        // Only a and b remain, ordered by k, so b is second.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].value(QStringLiteral("k")).toString(), QStringLiteral("b"));
        // And the connection is usable again: no transaction was left open.
        runTask(db->transaction([](SqlExecutor& tx) {
            tx.insert(QStringLiteral("t"), {{QStringLiteral("k"), QStringLiteral("e")}});
        }));
        // a, b and e: the rows of the two committed transactions.
        QCOMPARE(count(db, QStringLiteral("t")), 3);
    }

    // A prepared write gives what one transaction doing it all would: prepared on the pool from
    // what was read, prepared again from the row as it is when something wrote it in between, a
    // refusal thrown with nothing written, and a light write done whole on the worker.
    void preparedWritesActOnTheRowAsItIsWhenWritten_data() {
        // Column meanings: heavy is what the predicate returns for the value read;
        // changedMeanwhile means the test rewrites v during the first preparation; written is the
        // value expected in v at the end; prepared is the number of preparation calls;
        // lastOnThePool tells whether the last preparation ran off the lane's worker thread.
        QTest::addColumn<bool>("heavy");
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::addColumn<bool>("refusesOne"); // a stored 1 is refused
        QTest::addColumn<qlonglong>("written");
        QTest::addColumn<int>("prepared");
        QTest::addColumn<bool>("lastOnThePool");
        QTest::newRow("heavy") << true << false << false << 10LL << 1 << true;
        // The first preparation read 1. The test then writes 7, so the write side prepares again
        // from 7 and writes 70. The second preparation runs on the worker.
        QTest::newRow("heavy, changed meanwhile") << true << true << false << 70LL << 2 << false;
        QTest::newRow("heavy, refused") << true << false << true << 1LL << 1 << true;
        // The first preparation refuses the stored 1, but the row changed meanwhile. That refusal
        // is not delivered, and the second preparation from 7 writes 70.
        QTest::newRow("heavy, refused, changed meanwhile")
            << true << true << true << 70LL << 2 << false;
        // When the value is not heavy, the single preparation runs on the worker.
        QTest::newRow("light") << false << false << false << 10LL << 1 << false;
        QTest::newRow("light, refused") << false << false << true << 1LL << 1 << false;
    }
    void preparedWritesActOnTheRowAsItIsWhenWritten() {
        QFETCH(bool, heavy);
        QFETCH(bool, changedMeanwhile);
        QFETCH(bool, refusesOne);
        QFETCH(qlonglong, written);
        QFETCH(int, prepared);
        QFETCH(bool, lastOnThePool);
        // The file is shared by every data row, so the table is rebuilt with v = 1 each time.
        Db db = openDb(file(QStringLiteral("prepared.db")));
        runTask(db->execute(QStringLiteral("DROP TABLE IF EXISTS t")));
        runTask(db->execute(QStringLiteral("CREATE TABLE t (v INTEGER)")));
        runTask(db->execute(QStringLiteral("INSERT INTO t VALUES (1)")));

        // The first preparation waits until the test lets it go: whatever the test writes
        // meanwhile lies between the read and the write.
        struct Gate {
            QSemaphore entered; // released once the first preparation is under way
            // The first preparation blocks on this until the test releases it.
            QSemaphore release;
            // Counts the preparation calls, which the test compares with the prepared column.
            std::atomic<int> calls{0};
            // Records whether the most recent preparation ran on a thread other than the lane's
            // worker.
            std::atomic<bool> lastOffWorker{false};
        };
        auto gate = std::make_shared<Gate>();
        // Asks the lane itself which thread it uses, so the comparison is against the thread that
        // runs this file's statements.
        const QThread* worker =
            runTask(SqlWorker::call<QThread*>(db->lane(), [] { return QThread::currentThread(); }));
        // The four closures are: the read, the predicate on what was read, the preparation that
        // turns the value into a result, and the write that stores the result.
        auto writing = preparedTransaction(
            db,
            [](SqlExecutor& tx) {
                return tx.rawQuery(QStringLiteral("SELECT v FROM t")).first().value("v").toInt();
            },
            [heavy](int) { return heavy; },
            [gate, refusesOne, worker](int stored) {
                gate->lastOffWorker = QThread::currentThread() != worker;
                // Only the first call blocks, so a second preparation proceeds without waiting.
                if (gate->calls++ == 0) {
                    gate->entered.release();
                    gate->release.acquire();
                }
                if (stored == 1 && refusesOne) {
                    throw std::invalid_argument("refused");
                }
                return stored * 10;
            },
            [](SqlExecutor& tx, int result) {
                tx.rawUpdate(QStringLiteral("UPDATE t SET v = ?"), {result});
                return qlonglong(result);
            });
        // Waiting for entered applies only to the heavy path. In the light case the preparation
        // runs on the worker, and the permit released below lets it through.
        if (heavy) {
            // QTRY_VERIFY keeps the event loop running until the preparation has started, so the
            // update below falls between the read and the write.
            QTRY_VERIFY(gate->entered.available() > 0);
            if (changedMeanwhile) {
                // This update completes while the first preparation is still blocked, so a heavy
                // preparation does not hold the file's lane.
                runTask(db->execute(QStringLiteral("UPDATE t SET v = 7")));
            }
        }
        gate->release.release();
        try {
            // A refusal reaches the caller as the closure's own std::invalid_argument. The catch
            // accepts it only for the refused, unchanged rows, where v stays 1.
            QCOMPARE(runTask(std::move(writing)), written);
        } catch (const std::invalid_argument&) {
            QVERIFY(refusesOne && !changedMeanwhile);
        }
        // For a refusal, written is 1: the row still holds the value that was there before.
        QCOMPARE(runTask(db->rawQuery(QStringLiteral("SELECT v FROM t"))).first().value("v"),
                 QVariant(written));
        QCOMPARE(gate->calls.load(), prepared);
        QCOMPARE(gate->lastOffWorker.load(), lastOnThePool);
        runTask(db->close());
    }

    void errorsReachTheAwaiter_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("expected");
        // Each row runs one statement with its arguments and expects a fragment of the error text.
        QTest::newRow("syntax") << "SELEC 1" << QVariantList{} << "syntax error";
        QTest::newRow("missing table")
            << "SELECT * FROM nosuch" << QVariantList{} << "no such table: nosuch";
        QTest::newRow("not null") << "INSERT INTO t (k) VALUES (?)" << QVariantList{QVariant()}
                                  << "NOT NULL constraint failed: t.k";
        // Two placeholders are given one value.
        QTest::newRow("too few arguments")
            << "SELECT ? + ?" << QVariantList{1} << "Parameter count mismatch";
        // A statement of whitespace alone is reported as empty.
        QTest::newRow("empty") << "  " << QVariantList{} << "Empty SQL statement";
    }
    void errorsReachTheAwaiter() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, args);
        QFETCH(QString, expected);
        Db db = openDb(file(QStringLiteral("errors.db")));
        runTask(db->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS t (k TEXT NOT NULL)")));
        const QString message = failureOf(db->rawQuery(sql, args));
        QVERIFY2(message.contains(expected), qPrintable(message));
        // After the failure, the same connection still answers. The count of 0 also shows that the
        // NOT NULL insert stored nothing.
        QCOMPARE(count(db, QStringLiteral("t")), 0); // still usable
        runTask(db->close());
    }

    // Each file has a thread of its own, which every connection to it shares.
    void eachFileHasItsLaneAndCallersResumeAtHome() {
        Db first = openDb(file(QStringLiteral("thread1.db")));
        Db second = openDb(file(QStringLiteral("thread2.db")));
        // The path differs in text by "./" but names the same file, and the check below shows it
        // gets the same lane.
        Db firstAgain = openDb(QDir(_dir.path()).filePath(QStringLiteral("./thread1.db")));
        auto workerOf = [](Db db) {
            // A transaction closure reports the thread it runs on, which is the thread of that
            // file's lane.
            return runTask(db->transaction([](SqlExecutor&) { return QThread::currentThread(); }));
        };
        QThread* const worker = workerOf(first);
        QVERIFY(worker != QThread::currentThread());
        QVERIFY(workerOf(second) != worker);
        QVERIFY(workerOf(second) != QThread::currentThread());
        QCOMPARE(workerOf(firstAgain), worker);

        QThread* resumedOn = nullptr;
        // Awaits work on two different lanes, then records where the coroutine resumed.
        auto caller = [&]() -> QCoro::Task<void> {
            co_await first->rawQuery(QStringLiteral("SELECT 1"));
            co_await second->rawQuery(QStringLiteral("SELECT 1"));
            resumedOn = QThread::currentThread();
        };
        runTask(caller());
        // The coroutine resumed on the test's own thread, not on either worker.
        QCOMPARE(resumedOn, QThread::currentThread());
    }

    void pragmasAreApplied() {
        SqlOpenOptions options;
        options.path = file(QStringLiteral("pragmas.db"));
        options.pragmas = {QStringLiteral("PRAGMA journal_mode = WAL"),
                           QStringLiteral("PRAGMA synchronous = NORMAL"),
                           QStringLiteral("PRAGMA foreign_keys = ON")};
        options.version = 1;
        // The file is new and a version is set, so onCreate runs and creates both tables.
        options.onCreate = [](SqlExecutor& tx, int) {
            tx.execute(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
            tx.execute(QStringLiteral(
                "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) ON DELETE CASCADE)"));
        };
        Db db = openDb(options);
        auto pragma = [&](const QString& name) {
            return runTask(db->rawQuery(QStringLiteral("PRAGMA ") + name)).first().value(name);
        };
        QCOMPARE(pragma(QStringLiteral("journal_mode")).toString(), QStringLiteral("wal"));
        // synchronous = NORMAL is reported as 1.
        QCOMPARE(pragma(QStringLiteral("synchronous")).toInt(), 1);
        QCOMPARE(pragma(QStringLiteral("foreign_keys")).toInt(), 1);
        // Parent 9 does not exist, so the insert fails. This shows foreign_keys is on for this
        // connection, since SQLite sets it per connection.
        QVERIFY(failureOf(db->insert(QStringLiteral("child"), {{QStringLiteral("parent_id"), 9}}))
                    .contains(QStringLiteral("FOREIGN KEY constraint failed")));
        runTask(db->insert(QStringLiteral("parent"), {{QStringLiteral("id"), 1}}));
        runTask(db->insert(QStringLiteral("child"), {{QStringLiteral("parent_id"), 1}}));
        // remove with no condition deletes every parent, and ON DELETE CASCADE empties child.
        runTask(db->remove(QStringLiteral("parent")));
        QCOMPARE(count(db, QStringLiteral("child")), 0);
    }

    void versionSteps_data() {
        QTest::addColumn<int>("storedVersion"); // -1: no file yet
        QTest::addColumn<QString>("expectedCalls");
        QTest::addColumn<int>("versionAfter");
        // A new file gets one create call with the target version.
        QTest::newRow("new file") << -1 << "create 4" << 4;
        // An older file gets one upgrade call spanning from its version to 4, not one call per
        // step.
        QTest::newRow("version 1") << 1 << "upgrade 1 4" << 4;
        QTest::newRow("version 3") << 3 << "upgrade 3 4" << 4;
        QTest::newRow("current") << 4 << "" << 4;
        // No newerVersionMessage is set here; the open succeeds, runs no step, and keeps version
        // 5.
        QTest::newRow("newer, not refused") << 5 << "" << 5;
    }
    void versionSteps() {
        QFETCH(int, storedVersion);
        QFETCH(QString, expectedCalls);
        QFETCH(int, versionAfter);
        // The file name comes from the data tag, with spaces turned into underscores, so every row
        // starts from a file of its own.
        const QString path =
            file(QStringLiteral("version_%1.db").arg(QTest::currentDataTag()).replace(u' ', u'_'));
        if (storedVersion >= 0) {
            Db db = openDb(path);
            runTask(db->execute(QStringLiteral("CREATE TABLE kept (v)")));
            runTask(db->execute(QStringLiteral("INSERT INTO kept VALUES (1)")));
            runTask(db->execute(QStringLiteral("PRAGMA user_version = %1").arg(storedVersion)));
            runTask(db->close());
        }
        QStringList calls;
        SqlOpenOptions options;
        options.path = path;
        options.version = 4;
        // Every callback appends to calls, so the test checks both which callbacks ran and their
        // order.
        options.onConfigure = [&](SqlExecutor&) { calls << QStringLiteral("configure"); };
        options.onCreate = [&](SqlExecutor& tx, int version) {
            tx.execute(QStringLiteral("CREATE TABLE added (v)"));
            calls << QStringLiteral("create %1").arg(version);
        };
        options.onUpgrade = [&](SqlExecutor& tx, int oldVersion, int newVersion) {
            tx.execute(QStringLiteral("CREATE TABLE added (v)"));
            calls << QStringLiteral("upgrade %1 %2").arg(oldVersion).arg(newVersion);
        };
        options.onOpen = [&](SqlExecutor&) { calls << QStringLiteral("open"); };
        Db db = openDb(options);
        runTask(db->close());

        // Expected order: configure first, then the create or upgrade step if one applies, then
        // open.
        QStringList expected{QStringLiteral("configure")};
        if (!expectedCalls.isEmpty()) {
            expected << expectedCalls;
        }
        expected << QStringLiteral("open");
        QCOMPARE(calls, expected);
        QCOMPARE(userVersion(path), versionAfter);
        if (storedVersion >= 0) {
            Db check = openDb(path);
            // The kept table written before the version change still has its single row.
            QCOMPARE(count(check, QStringLiteral("kept")), 1); // existing rows untouched
            runTask(check->close());
        }
    }

    void failedUpgradeLeavesTheFileAsItWas() {
        const QString path = file(QStringLiteral("failed_upgrade.db"));
        {
            Db db = openDb(path);
            runTask(db->execute(QStringLiteral("PRAGMA user_version = 1")));
            runTask(db->close());
        }
        SqlOpenOptions options;
        options.path = path;
        options.version = 2;
        // The second CREATE TABLE fails with "already exists", so the upgrade stops half-way.
        options.onUpgrade = [](SqlExecutor& tx, int, int) {
            tx.execute(QStringLiteral("CREATE TABLE added (v)"));
            tx.execute(QStringLiteral("CREATE TABLE added (v)"));
        };
        const QString failure = failureOf(SqlDatabase::open(options));
        QVERIFY2(failure.contains(QStringLiteral("already exists")), qPrintable(failure));
        // The version is still 1 and the table added is absent, so the step and the version change
        // were undone together.
        QCOMPARE(userVersion(path), 1);
        Db check = openDb(path);
        QVERIFY(runTask(check->rawQuery(
                            QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'added'")))
                    .isEmpty());
        runTask(check->close());

        // The next open starts again from the beginning.
        options.onUpgrade = [](SqlExecutor& tx, int, int) {
            tx.execute(QStringLiteral("CREATE TABLE added (v)"));
        };
        // The corrected upgrade runs again from version 1 and leaves the file at version 2.
        runTask(openDb(options)->close());
        QCOMPARE(userVersion(path), 2);
    }

    void newerFileIsRefusedWithoutWriting() {
        const QString path = file(QStringLiteral("newer.db"));
        {
            Db db = openDb(path);
            runTask(db->execute(QStringLiteral("CREATE TABLE t (v)")));
            runTask(db->execute(QStringLiteral("PRAGMA user_version = 5")));
            runTask(db->close());
        }
        // The bytes of the file are kept before the open, so any write can be detected by
        // comparison.
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();

        bool stepRan = false;
        SqlOpenOptions options;
        options.path = path;
        options.pragmas = {QStringLiteral("PRAGMA journal_mode = WAL")};
        options.version = 4;
        options.onConfigure = [&](SqlExecutor&) { stepRan = true; };
        options.onUpgrade = [&](SqlExecutor&, int, int) { stepRan = true; };
        options.newerVersionMessage =
            QStringLiteral("This data was written by a newer version of Vandrell.");
        // Lets the test check that the refused open left no connection registered with Qt.
        const QStringList connectionsBefore = QSqlDatabase::connectionNames();
        // The refusal text is exactly the configured message, with nothing added to it.
        QCOMPARE(failureOf(SqlDatabase::open(options)),
                 QStringLiteral("This data was written by a newer version of Vandrell."));
        // Neither onConfigure nor onUpgrade ran, so the version was checked before any step.
        QVERIFY(!stepRan);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), before); // not even the journal mode changed
        QCOMPARE(QSqlDatabase::connectionNames(), connectionsBefore);
    }

    void openCreatesFoldersAndReportsBadFiles() {
        // None of the folders a, b or c exist beforehand; the open creates them along with the
        // file.
        const QString nested = file(QStringLiteral("a/b/c/nested.db"));
        runTask(openDb(nested)->close());
        QVERIFY(QFile::exists(nested));

        const QString garbage = file(QStringLiteral("garbage.db"));
        QFile out(garbage);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' do not form a valid database header.
        out.write(QByteArray(4096, 'x'));
        out.close();
        SqlOpenOptions options;
        options.path = garbage;
        options.version = 1;
        QVERIFY(failureOf(SqlDatabase::open(options)).contains(QStringLiteral("not a database")));

        // The parent garbage.db is a regular file, so no folder can be created there.
        const QString underFile = file(QStringLiteral("garbage.db/inside.db"));
        QVERIFY(failureOf(SqlDatabase::open({.path = underFile}))
                    .startsWith(QStringLiteral("Cannot create the folder")));
    }

    void statementsRunAgainAreReusedSafely() {
        const QString path = file(QStringLiteral("reuse.db"));
        Db reader = openDb(path);
        // The journal mode is set through the reader only. WAL mode persists in the file, so the
        // writer opened afterwards also uses it.
        runTask(reader->execute(QStringLiteral("PRAGMA journal_mode = WAL")));
        runTask(reader->execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v)")));
        Db writer = openDb(path);
        const QString select = QStringLiteral("SELECT v FROM t WHERE id = ?");
        for (int i = 1; i <= 3; ++i) {
            // Explicit ids are used, so each insert returns its own id as the rowid.
            QCOMPARE(runTask(writer->rawInsert(
                         QStringLiteral("INSERT INTO t (id, v) VALUES (?, ?)"), {i, i * 10})),
                     qint64(i));
            // The same statement with new values reads the new row.
            QCOMPARE(runTask(reader->rawQuery(select, {i})), SqlRows({{{"v", qlonglong(i * 10)}}}));
        }
        // A statement run earlier holds no snapshot: another connection's write is seen by the
        // next read, and the table it read can be dropped.
        QCOMPARE(count(reader, QStringLiteral("t")), 3);
        // The writer adds a row after the reader's earlier statements. The next read counts all
        // four rows.
        runTask(writer->execute(QStringLiteral("INSERT INTO t (id, v) VALUES (4, 40)")));
        QCOMPARE(
            runTask(reader->rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM t WHERE v > 0"))),
            SqlRows({{{"n", qlonglong(4)}}}));
        // Too few values is an error, never a value left bound by an earlier run.
        QVERIFY(failureOf(reader->rawQuery(select)) != QStringLiteral("<no error>"));
        runTask(reader->execute(QStringLiteral("DROP TABLE t")));
        // The writer runs the same SQL after the reader dropped the table, and the error reports
        // the missing table.
        QVERIFY(failureOf(writer->rawQuery(select, {1})).contains(QStringLiteral("no such table")));
        runTask(writer->close());
        runTask(reader->close());
    }

    void closeEndsTheConnection() {
        // The number of connections registered with QSqlDatabase before this test opens anything.
        const int connectionsBefore = int(QSqlDatabase::connectionNames().size());
        Db db = openDb(file(QStringLiteral("close.db")));
        runTask(db->execute(QStringLiteral("CREATE TABLE t (v)")));
        QVERIFY(db->isOpen());
        // Issued before close: still runs. Issued after: fails.
        auto pending = db->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        auto closing = db->close();
        // isOpen turns false as soon as close is issued, before the closing task has finished.
        QVERIFY(!db->isOpen());
        auto late = db->execute(QStringLiteral("INSERT INTO t VALUES (2)"));
        runTask(std::move(pending));
        runTask(std::move(closing));
        QVERIFY(failureOf(std::move(late)).startsWith(QStringLiteral("The database is closed")));
        // A second close on a closed database completes without error.
        runTask(db->close()); // twice is harmless
        QCOMPARE(int(QSqlDatabase::connectionNames().size()), connectionsBefore);
        // A new connection sees only the row from the insert issued before close; the late insert
        // stored nothing.
        QCOMPARE(count(openDb(file(QStringLiteral("close.db"))), QStringLiteral("t")), 1);

        // A close nobody waits for (a provider's dispose) and dropping the last reference
        // close the connection too, on the file's lane after what was posted there.
        const auto afterPostedCloses = [this](const QStringList& names) {
            for (const QString& name : names) {
                runTask(SqlWorker::run(SqlWorker::laneOf(file(name)), []() {}));
            }
        };
        // The close task is dropped without being awaited, yet the check below shows the
        // connection still closes.
        openDb(file(QStringLiteral("unawaited.db")))->close();
        afterPostedCloses({QStringLiteral("close.db"), QStringLiteral("unawaited.db")});
        QCOMPARE(int(QSqlDatabase::connectionNames().size()), connectionsBefore);
        {
            Db dropped = openDb(file(QStringLiteral("dropped.db")));
            // One more registered connection exists while dropped is in scope.
            QCOMPARE(int(QSqlDatabase::connectionNames().size()), connectionsBefore + 1);
        }
        afterPostedCloses({QStringLiteral("dropped.db")});
        QCOMPARE(int(QSqlDatabase::connectionNames().size()), connectionsBefore);
    }

    void workerShutdownClosesEverything() {
        Db db = openDb(file(QStringLiteral("shutdown.db")));
        Db other = openDb(file(QStringLiteral("shutdown-other.db")));
        runTask(db->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS t (v)")));
        // Posted, not awaited: shutdown finishes it first.
        auto pending = other->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS t (v)"));
        // Shutdown finishes the posted CREATE TABLE before it stops.
        SqlWorker::shutdown();
        runTask(std::move(pending));
        // Every registered connection is gone, including any left from earlier tests.
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
        for (const Db& closed : {db, other}) {
            QVERIFY(failureOf(closed->rawQuery(QStringLiteral("SELECT 1")))
                        .startsWith(QStringLiteral("The database is closed")));
        }
        // postIfRunning returns false because the lane's worker has stopped.
        QVERIFY(!SqlWorker::postIfRunning(db->lane(), []() {}));
        db.reset(); // nothing left to close, no lane to start
        other.reset();

        // The next call starts a fresh worker.
        Db again = openDb(file(QStringLiteral("shutdown.db")));
        // The table survived in the file with no rows, and the count shows that opening after
        // shutdown works again.
        QCOMPARE(count(again, QStringLiteral("t")), 0);
    }
};

VANDRELL_TEST_MAIN(TestSqlDatabase)
#include "tst_sql_database.moc"
