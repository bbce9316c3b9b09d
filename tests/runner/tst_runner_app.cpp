#include "core/local_db/offline_desktop_database.h"
#include "core/storage/offline_order_store.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/offline_desktop/views/offline_desktop_app.h"
#include "features/pos/controllers/order_cart_controller.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "local_db/local_db_fixture.h"
#include "main_offline_desktop.h"
#include "platform/channel/method_channel.h"
#include "platform/sql/accepted_writes.h"
#include "runner/desktop_printer/desktop_printer_plugin.h"
#include "runner/main_window.h"
#include "runner/runner_app.h"
#include "support/background_pool_gate.h"
#include "support/fake_printer_system.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>

using namespace std::chrono_literals;

class TestRunnerApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printerChannelAnswersFromTheStart() {
        FakeCupsTools tools;
        auto queues = FakeQueues::holding({QStringLiteral("Kitchen")});
        RunnerApp runner(tools.system(queues));
        // Through the default messenger, as the application reaches it.
        QCOMPARE(MethodMessenger::defaultMessenger(), &runner.messenger());
        QVERIFY(runner.messenger().hasMethodCallHandler(DesktopPrinterPlugin::channelName));
        const MethodChannel channel(DesktopPrinterPlugin::channelName);
        QCOMPARE(runTask(channel.invokeMethod(QStringLiteral("connect"),
                                              QVariantMap{{"printerName", "Kitchen"}})),
                 QVariant(true));
        QVERIFY(QApplication::quitOnLastWindowClosed());
    }

    void endingTheProgramAnswersTheCallsStillOnTheirWay() {
        FakeCupsTools tools;
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watch = held;
        std::optional<QString> outcome;
        {
            RunnerApp runner(tools.system(std::make_shared<FakeQueues>()));
            // As the printer service's status poll waits for its answer.
            waitForAnswer(std::move(held), &outcome);
        }
        QCOMPARE(outcome, std::optional<QString>(MethodResult::unansweredCode));
        QVERIFY(watch.expired());
    }

    void closingTheLastWindowEndsTheProgramAndItsJobs() {
        FakeCupsTools tools;
        auto queues = FakeQueues::holding({QStringLiteral("Kitchen")});
        DesktopPrinterSystem system = tools.system(queues);
        // How long the end waits for a job; long enough for the fake tool to start on a loaded
        // machine, far below its 30 s sleep.
        system.printTimeLimit = 3000ms;
        RunnerApp runner(std::move(system));
        runner.window().show();
        const MethodChannel channel(DesktopPrinterPlugin::channelName);
        QCOMPARE(runTask(channel.invokeMethod(QStringLiteral("connect"),
                                              QVariantMap{{"printerName", "Kitchen"}})),
                 QVariant(true));
        tools.write(QStringLiteral("lp.sleep"), "30");
        auto reply = std::make_shared<std::optional<MethodReply>>();
        runner.messenger().send(
            DesktopPrinterPlugin::channelName,
            MethodCall{QStringLiteral("printBytes"), QVariantMap{{"data", QByteArray("KOT")}}},
            [reply](MethodReply answer) { *reply = std::move(answer); });
        QTRY_VERIFY(QFile::exists(tools.path(QStringLiteral("lp.child"))));

        // The application's event loop ends when the window closes, and the job with it.
        QTimer::singleShot(0, &runner.window(), [&runner] { runner.window().close(); });
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(timer.elapsed() < 10000);
        QVERIFY(tools.leftoverPrintFiles().isEmpty());
        QVERIFY(!runner.messenger().hasMethodCallHandler(DesktopPrinterPlugin::channelName));
        QTRY_VERIFY(reply->has_value());
        QCOMPARE((*reply)->value, QVariant(false));
    }

    // The program's own start-up opens a file whose search texts were never judged and whose
    // large order has none: both are made and judged right after, as the program runs.
    void startUpJudgesAnOlderFilesSearchTexts() {
        qint64 banquet = 0;
        {
            auto holder = std::make_shared<OfflineDesktopDatabase>();
            OfflineDesktopLocalRepository repository(holder);
            banquet =
                runTask(repository.createOrderFromCart(banquetLines(1000), "Dine-in", "T1")).id;
            for (int i = 0; i < 3; ++i) {
                runTask(
                    repository.createOrderFromCart({testLine(1, "Chai", 1, 20)}, "Takeaway", {}));
            }
            const auto db = runTask(holder->database());
            runTask(db->execute(QStringLiteral("DELETE FROM local_order_search")));
            runTask(holder->close());
        }
        FakeCupsTools tools;
        RunnerApp runner(tools.system(std::make_shared<FakeQueues>()));
        runner.window().show();
        const auto db = runTask(
            runner.application().container().read(offlineDesktopDatabaseProvider)->database());
        const auto scalar = [&db](const QString& sql, const QVariantList& args = {}) {
            return runTask(db->rawQuery(sql, args)).first().first();
        };
        QTRY_COMPARE_WITH_TIMEOUT(
            scalar(QStringLiteral("SELECT COUNT(*) FROM local_order_search WHERE exact = 1")),
            scalar(QStringLiteral("SELECT COUNT(*) FROM local_orders")), 30000);
        QCOMPARE(scalar(QStringLiteral("SELECT search_text LIKE '%banquet dish 1000%' FROM "
                                       "local_order_search WHERE order_id = ?"),
                        {banquet}),
                 QVariant(1));
    }

    // A large order's write is still being worked out when the window closes and the event loop
    // ends: the program stores it before it ends.
    void aWriteUnderWayWhenTheWindowClosesIsStored() {
        std::optional<BackgroundPoolGate> gate(std::in_place);
        // Opened once the event loop has ended, before the program's own end runs.
        QObject::connect(
            qApp, &QCoreApplication::aboutToQuit, qApp, [&gate] { gate.reset(); },
            Qt::SingleShotConnection);
        FakeCupsTools tools;
        RunnerApp runner(tools.system(std::make_shared<FakeQueues>()));
        runner.window().show();
        QTRY_VERIFY_WITH_TIMEOUT(runner.application().app()->isReady(), 30000);
        auto& container = runner.application().container();
        const auto repository = container.read(offlineDesktopLocalRepositoryProvider);
        const auto db = runTask(container.read(offlineDesktopDatabaseProvider)->database());
        const qint64 before =
            runTask(db->rawQuery(QStringLiteral("SELECT COUNT(*) FROM local_orders")))
                .first()
                .first()
                .toLongLong();
        auto placing = repository->createOrderFromCart(banquetLines(1000), "Takeaway", {});
        runTask(db->rawQuery(QStringLiteral("SELECT 1"))); // the order's first read is done
        QCOMPARE(AcceptedWrites::count(), 1);

        QTimer::singleShot(0, &runner.window(), [&runner] { runner.window().close(); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!gate);
        QCOMPARE(AcceptedWrites::count(), 0);
        const SqlRows stored = runTask(db->rawQuery(
            QStringLiteral("SELECT COUNT(*) AS orders, MAX(json_array_length(payload_json, "
                           "'$.items')) AS lines FROM local_orders")));
        QCOMPARE(stored.first().value("orders").toLongLong(), before + 1);
        QCOMPARE(stored.first().value("lines").toLongLong(), 1000);
    }

    // A table's saved cart and the order placed from it are kept in two files. Whichever of the
    // two another program holds while the order is placed, the table's cart is still stored when
    // the program ends; after a restart the table offers it again exactly when its order was not
    // stored.
    void aSavedCartOutlivesNoOrderPlacedFromIt_data() {
        QTest::addColumn<QString>("held"); // the file held while the order is placed
        QTest::addColumn<bool>("orderStored");
        QTest::newRow("carts file held: the order is stored") << "carts" << true;
        QTest::newRow("orders file held: the order is not stored") << "orders" << false;
    }
    void aSavedCartOutlivesNoOrderPlacedFromIt() {
        QFETCH(QString, held);
        QFETCH(bool, orderStored);
        const QString number = QStringLiteral("Cart-") + held; // the rows share a data folder
        FakeCupsTools tools;
        RestaurantTable table;
        QString cartsFile;
        // Held until the program has ended: no later write lands in the held file.
        std::optional<FileWriteHold> hold;
        const auto ordersOfTable = [&number](ProviderContainer& container) {
            const auto db = runTask(container.read(offlineDesktopDatabaseProvider)->database());
            return runTask(db->rawQuery(QStringLiteral("SELECT COUNT(*) FROM local_orders WHERE "
                                                       "table_number = ?"),
                                        {number}))
                .first()
                .first()
                .toLongLong();
        };
        {
            RunnerApp runner(tools.system(std::make_shared<FakeQueues>()));
            runner.window().show();
            QTRY_VERIFY_WITH_TIMEOUT(runner.application().app()->isReady(), 30000);
            ProviderContainer& container = runner.application().container();
            const auto repository = container.read(offlineDesktopLocalRepositoryProvider);
            runTask(
                repository->createTable(QJsonObject{{"table_number", number}, {"capacity", 2}}));
            for (const RestaurantTable& t : runTask(repository->getTables())) {
                if (t.tableNumber == number) {
                    table = t;
                }
            }
            selectedTableProvider.set(container, table);
            container.read(cartProvider)->replaceCart({testLine(1, QStringLiteral("Chai"), 2, 20)});
            cartsFile = container.read(offlineOrderStoreProvider)->path();
            QTRY_COMPARE(storedCarts(cartsFile, table.id), 1);

            hold.emplace(held == u"carts"
                             ? cartsFile
                             : container.read(offlineDesktopDatabaseProvider)->filePath());
            const std::optional<OrderCartController::Outcome> placed =
                runTask(container.read(orderCartControllerProvider)->placeOrder(), 30s);
            QVERIFY(placed);
            QCOMPARE(placed->succeeded, orderStored);
            // The saves of the cart still on their way are over (one SQL worker, in turn).
            runTask(runTask(container.read(offlineOrderStoreProvider)->database())
                        ->rawQuery(QStringLiteral("SELECT 1")),
                    30s);
            QTimer::singleShot(0, &runner.window(), [&runner] { runner.window().close(); });
            QCOMPARE(QApplication::exec(), 0);
        }
        hold.reset();
        // Either way the cart is still in its file when the program starts again.
        QCOMPARE(storedCarts(cartsFile, table.id), 1);

        RunnerApp restarted(tools.system(std::make_shared<FakeQueues>()));
        restarted.window().show();
        QTRY_VERIFY_WITH_TIMEOUT(restarted.application().app()->isReady(), 30000);
        ProviderContainer& container = restarted.application().container();
        QCOMPARE(ordersOfTable(container), qint64(orderStored ? 1 : 0));
        const TableCartDrafts drafts = container.read(tableCartDraftsProvider);
        QCOMPARE(drafts.contains(table.id), !orderStored);
        if (!orderStored) {
            QCOMPARE(drafts.value(table.id).lines.size(), 1);
            QCOMPARE(drafts.value(table.id).lines.first().quantity, 2);
        }
    }

private:
    // Another program's write lock on a database file, held for the object's life.
    class FileWriteHold final {
    public:
        explicit FileWriteHold(const QString& path)
            : _name(QStringLiteral("hold-") + QUuid::createUuid().toString()) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _name);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")));
        }
        ~FileWriteHold() {
            {
                QSqlDatabase db = QSqlDatabase::database(_name);
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
            QSqlDatabase::removeDatabase(_name);
        }
        FileWriteHold(const FileWriteHold&) = delete;
        FileWriteHold& operator=(const FileWriteHold&) = delete;

    private:
        QString _name;
    };

    // The stored carts of the table, read as another program would.
    static qint64 storedCarts(const QString& path, qint64 tableId) {
        const QString name = QStringLiteral("read-") + QUuid::createUuid().toString();
        qint64 count = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery query(db);
                query.prepare(QStringLiteral(
                    "SELECT COUNT(*) FROM offline_table_cart_drafts WHERE table_id = ?"));
                query.addBindValue(tableId);
                if (query.exec() && query.next()) {
                    count = query.value(0).toLongLong();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return count;
    }

    static QCoro::Task<> waitForAnswer(std::shared_ptr<int> held, std::optional<QString>* outcome) {
        const MethodChannel channel(DesktopPrinterPlugin::channelName);
        try {
            co_await channel.invokeMethod(QStringLiteral("isConnected"));
            *outcome = QStringLiteral("answered");
        } catch (const PlatformException& e) {
            *outcome = e.code();
        }
        held.reset();
    }
};

VANDRELL_TEST_MAIN(TestRunnerApp)
#include "tst_runner_app.moc"
