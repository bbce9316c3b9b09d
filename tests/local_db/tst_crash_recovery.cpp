/*
 * Runs the burst helper as a child process three times on one database folder and kills it without
 * warning each time, after at least 7, 40 and then 120 reported placements. After each kill the
 * database is reopened in this process and checked: SQLite's integrity check must pass, and every
 * order and payment the child reported must be stored whole. Each table's status must also match
 * the pending orders stored. What the children reported is merged across rounds, so later rounds
 * check the earlier rounds' orders too.
 */
#include "core/local_db/offline_desktop_database.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "local_db/local_db_fixture.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

namespace {

// What the child confirmed on stdout: each placed order's table, and the ids whose payment
// returned.
struct Reported {
    QMap<qint64, QString> placed; // order id -> table
    QSet<qint64> paid;
};

// Only lines of the exact shapes "placed <id> <table>" and "paid <id>" count; any other text, such
// as an empty trailing line, is ignored. A repeated id overwrites its table.
Reported parse(const QByteArray& output) {
    Reported reported;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 3 && parts.at(0) == "placed") {
            reported.placed.insert(parts.at(1).toLongLong(), QString::fromUtf8(parts.at(2)));
        } else if (parts.size() == 2 && parts.at(0) == "paid") {
            reported.paid.insert(parts.at(1).toLongLong());
        }
    }
    return reported;
}

} // namespace

class TestCrashRecovery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Creates tables T1 to T5 and closes the database before any child opens the folder, so each
    // child finds the tables it books.
    void ordersSurviveAKillInTheMiddleOfABurst() {
        QTemporaryDir dir;
        {
            auto holder = std::make_shared<OfflineDesktopDatabase>(dir.path());
            OfflineDesktopLocalRepository repository(holder);
            for (int table = 1; table <= 5; ++table) {
                runTask(repository.createTable(
                    QJsonObject{{"table_number", QStringLiteral("T%1").arg(table)}}));
            }
            runTask(holder->close());
        }
        const QString helper = QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral("helper_order_burst"));
        QVERIFY2(QFile::exists(helper), qPrintable(helper));

        Reported all;
        // Three children, killed after different amounts of work, each continuing the file the
        // previous one left.
        for (const int killAfter : {7, 40, 120}) {
            QProcess child;
            child.start(helper, {dir.path()});
            QVERIFY(child.waitForStarted());
            QByteArray output;
            QElapsedTimer timer;
            timer.start();
            // Polls in steps of up to 100 ms until enough placements are printed, giving up after
            // 30 s so a stuck child fails the check below instead of hanging the test.
            while (output.count("placed") < killAfter && timer.elapsed() < 30000) {
                child.waitForReadyRead(100);
                output += child.readAllStandardOutput();
            }
            QVERIFY2(output.count("placed") >= killAfter, child.readAllStandardError().constData());
            child.kill(); // SIGKILL: no clean-up of any kind
            QVERIFY(child.waitForFinished());
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            // Lines the child flushed just before the kill may still be in the pipe; they are
            // reported writes too.
            output += child.readAllStandardOutput();
            const Reported round = parse(output);
            // QMap::insert of another map merges, so ids from every round so far are checked after
            // each kill.
            all.placed.insert(round.placed);
            all.paid.unite(round.paid);

            auto holder = std::make_shared<OfflineDesktopDatabase>(dir.path());
            OfflineDesktopLocalRepository repository(holder);
            // The reopen is itself part of the test: it must succeed on a file left mid-write.
            auto db = runTask(holder->open());
            QCOMPARE(
                runTask(db->rawQuery(QStringLiteral("PRAGMA integrity_check"))).first().first(),
                QVariant(QStringLiteral("ok")));

            // Every order whose placement returned is there, whole, and every returned payment.
            for (auto it = all.placed.cbegin(); it != all.placed.cend(); ++it) {
                const std::optional<OrderData> order = runTask(repository.getOrderDetail(it.key()));
                QVERIFY2(order, qPrintable(QStringLiteral("order %1 lost").arg(it.key())));
                QCOMPARE(order->tableNumber, std::optional<QString>(it.value()));
                QCOMPARE(order->items.size(), 2);
                // The helper's cart is two Thali at 180 and one Lassi at 60: 2 × 180 + 60 = 420.
                // No tax is created in this folder.
                QCOMPARE(order->totalPrice, 420.0);
                // Only reported payments are required; a payment that committed but was killed
                // before printing may show either status.
                if (all.paid.contains(it.key())) {
                    QCOMPARE(order->paymentStatus, std::optional<QString>(QStringLiteral("Paid")));
                }
            }
            // Each table's status agrees with the orders stored, whatever the kill interrupted.
            QSet<QString> occupied;
            // Tables with a Pending order are the ones that must show Occupied; every other table
            // must show Available.
            for (const OrderData& order : runTask(repository.getAllOrders())) {
                if (order.status == u"Pending") {
                    occupied.insert(order.tableNumber.value_or(QString()));
                }
            }
            for (const RestaurantTable& table : runTask(repository.getTables())) {
                QCOMPARE(table.status, occupied.contains(table.tableNumber)
                                           ? QStringLiteral("Occupied")
                                           : QStringLiteral("Available"));
            }
            runTask(holder->close());
        }
        // 167 = 7 + 40 + 120, the placements the three rounds waited for, assuming each round's
        // ids are new.
        QVERIFY(all.placed.size() >= 167);
    }
};

VANDRELL_TEST_MAIN(TestCrashRecovery)
#include "tst_crash_recovery.moc"
