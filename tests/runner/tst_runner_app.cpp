#include "core/local_db/offline_desktop_database.h"
#include "core/storage/offline_order_store.h"
#include "features/manager/providers/managed_categories_provider.h"
#include "features/manager/providers/managed_menu_items_provider.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/offline_desktop/views/offline_desktop_app.h"
#include "features/pos/controllers/cart_place.h"
#include "features/pos/controllers/order_cart_controller.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "local_db/local_db_fixture.h"
#include "main_offline_desktop.h"
#include "platform/channel/method_channel.h"
#include "platform/sql/accepted_writes.h"
#include "pos_views/pos_views_fixture.h"
#include "runner/desktop_printer/desktop_printer_plugin.h"
#include "runner/finishing_window.h"
#include "runner/main_window.h"
#include "runner/profile_lock.h"
#include "runner/runner_app.h"
#include "support/another_program.h"
#include "support/background_pool_gate.h"
#include "support/fake_printer_system.h"
#include "support/task_runner.h"
#include "support/test_environment.h"
#include "support/width_theme_rows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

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

    // A write is still being worked out on the background pool when the main window closes: a
    // window of the program says it is finishing until the write is stored, then closes, and the
    // program ends with the write stored.
    void aWriteUnderWayWhenTheWindowClosesIsFinishedInView_data() {
        QTest::addColumn<QString>("write");
        QTest::newRow("large order") << QStringLiteral("order");
        QTest::newRow("menu item with a large picture") << QStringLiteral("menu item");
    }
    void aWriteUnderWayWhenTheWindowClosesIsFinishedInView() {
        QFETCH(QString, write);
        std::optional<BackgroundPoolGate> gate(std::in_place);
        FakeCupsTools tools;
        RunnerApp runner(tools.system(std::make_shared<FakeQueues>()));
        showReady(runner);
        auto& container = runner.application().container();
        const auto db = runTask(container.read(offlineDesktopDatabaseProvider)->database());
        const auto count = [&db](const QString& table) {
            return runTask(db->rawQuery(QStringLiteral("SELECT COUNT(*) FROM ") + table))
                .first()
                .first()
                .toLongLong();
        };
        const qint64 ordersBefore = count(QStringLiteral("local_orders"));
        const QTemporaryDir pictures;
        std::optional<QCoro::Task<OrderPlacementResult>> placing;
        std::optional<QCoro::Task<void>> saving;
        if (write == QStringLiteral("order")) {
            placing.emplace(placeLargeOrder(runner));
        } else {
            QImage photo(4000, 3000, QImage::Format_RGB32);
            photo.fill(QColor(0x33, 0x66, 0x99));
            const QString path = pictures.filePath(QStringLiteral("photo.png"));
            QVERIFY(photo.save(path));
            runTask(container.read(managedCategoriesServiceProvider)
                        ->createCategory(QJsonObject{{"name", "Mains"}}));
            ManagedMenuItemDraft draft;
            draft.name = QStringLiteral("Dal");
            draft.categoryId = 1;
            draft.price = 120;
            draft.imageFilePath = path;
            saving.emplace(container.read(managedMenuItemsServiceProvider)->saveMenuItem(draft));
        }
        QVERIFY(AcceptedWrites::count() > 0);

        Seen seen;
        closeMainWindowThen(runner, [&] {
            seen = Seen::of(runner);
            gate.reset();
        });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!gate);
        QVERIFY(!seen.mainWindowShown);
        QVERIFY(seen.finishing);
        QCOMPARE(seen.title, QStringLiteral("Finishing up"));
        QVERIFY(seen.message.contains(QStringLiteral("closes by itself")));
        QVERIFY(!runner.finishingWindow());
        QCOMPARE(AcceptedWrites::count(), 0);
        if (write == QStringLiteral("order")) {
            QCOMPARE(count(QStringLiteral("local_orders")), ordersBefore + 1);
        } else {
            const SqlRows items =
                runTask(db->rawQuery(QStringLiteral("SELECT name, image_path FROM menu_items")));
            QCOMPARE(items.size(), 1);
            QCOMPARE(QImageReader(items.first().value("image_path").toString()).size(),
                     QSize(1200, 900));
        }
    }

    // The database is held by another program while a payment is confirmed and the window
    // closed: the failure is shown in the finishing window, which stays until it is closed.
    // Saves screenshots of the window finishing and of the failure, light and dark.
    void aWriteThatFailsWhileFinishingIsShown_data() { addThemeRows(); }
    void aWriteThatFailsWhileFinishingIsShown() {
        QFETCH(ThemeMode, mode);
        FakeCupsTools tools;
        RunnerApp runner(tools.system(std::make_shared<FakeQueues>()));
        showReady(runner);
        applyPosTheme(mode);
        const auto light = qScopeGuard([] { applyPosTheme(ThemeMode::light); });
        auto& container = runner.application().container();
        const auto orders = container.read(orderServiceProvider);
        const OrderData order = OrderData::fromJson(
            runTask(orders->placeOrder({testLine(1, "Chai", 2, 20)}, "Takeaway", {}, {}))
                .order.value());
        const auto db = runTask(container.read(offlineDesktopDatabaseProvider)->database());
        const QString tag = QString::fromLatin1(QTest::currentDataTag());

        // Another program takes the file for writing.
        {
            const FileWriteHold hold(db->path());

            auto paying = orders->completePayment(order.id, "Cash", 40, {}, {}, {}, 40);
            Q_UNUSED(paying);
            Seen working;
            Seen failed;
            bool active = false;
            bool closedByEnter = false;
            closeMainWindowThen(runner, [&] {
                working = Seen::of(runner);
                if (working.finishing) {
                    QVERIFY(savePosScreenshot(*runner.finishingWindow(),
                                              QStringLiteral("finishing-working-") + tag));
                }
            });
            const auto lookThenClose = [&] {
                if (failed.finishing) {
                    return; // each of the write's holds ended
                }
                failed = Seen::of(runner);
                QVERIFY(failed.finishing);
                FinishingWindow& window = *runner.finishingWindow();
                active = QTest::qWaitForWindowActive(&window);
                auto* close =
                    window.findChild<QPushButton*>(QStringLiteral("finishingCloseButton"));
                QVERIFY(close && close->isVisible());
                QVERIFY(savePosScreenshot(window, QStringLiteral("finishing-failed-") + tag));
                // Close has the keyboard: Enter presses it at once.
                QTest::keyClick(window.windowHandle(), Qt::Key_Return);
                closedByEnter = !window.isVisible();
                if (!closedByEnter) {
                    close->click(); // the run ends all the same
                }
            };
            // Once the payment has ended, on a later turn than the window hears of it: look, then
            // close the window, which waits for that.
            QObject::connect(&AcceptedWrites::instance(), &AcceptedWrites::countChanged, qApp, [&] {
                if (AcceptedWrites::count() == 0 && runner.finishingWindow()) {
                    QTimer::singleShot(0, qApp, lookThenClose);
                }
            });
            QCOMPARE(QApplication::exec(), 0);
            QObject::disconnect(&AcceptedWrites::instance(), nullptr, qApp, nullptr);
            QVERIFY(working.finishing);
            QVERIFY(!working.mainWindowShown);
            QVERIFY(failed.finishing);
            QVERIFY(active);
            QVERIFY(closedByEnter);
            QCOMPARE(failed.title, QStringLiteral("Not everything was stored"));
            QCOMPARE(failed.failures, QStringLiteral("Could not save the payment: the database is "
                                                     "busy. Please try again."));
        }
        QCOMPARE(runTask(db->rawQuery(QStringLiteral("SELECT payment_status FROM local_orders "
                                                     "WHERE id = ?"),
                                      {order.id}))
                     .first()
                     .first()
                     .toString(),
                 QStringLiteral("Unpaid"));
    }

    // Past the time limit the window says the writes are late and may be closed; it still
    // closes by itself once they are stored.
    void lateWritesAreSaidSoAndStillFinish() {
        std::optional<BackgroundPoolGate> gate(std::in_place);
        FakeCupsTools tools;
        RunnerApp runner(tools.system(std::make_shared<FakeQueues>()), 300ms);
        showReady(runner);
        auto placing = placeLargeOrder(runner);
        Seen early;
        Seen late;
        closeMainWindowThen(runner, [&] {
            early = Seen::of(runner);
            // The limit passes with the write still held; closing is refused until then.
            if (FinishingWindow* window = runner.finishingWindow()) {
                window->close();
            }
            QTimer::singleShot(600, qApp, [&] {
                late = Seen::of(runner);
                gate.reset();
            });
        });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(early.finishing);
        QVERIFY(!early.closeAnyway);
        QVERIFY(late.finishing);
        QVERIFY(late.closeAnyway);
        QVERIFY(late.message.contains(QStringLiteral("longer than it should")));
        QCOMPARE(AcceptedWrites::count(), 0);
    }

    // An order's update and its status change answer false, storing nothing, when the order is
    // no longer there. Confirmed before the main window closed and refused after, they are listed
    // as not stored, and the window stays.
    void refusedOrderWritesAreListedWhileFinishing() {
        FakeCupsTools tools;
        RunnerApp runner(tools.system(std::make_shared<FakeQueues>()));
        showReady(runner);
        auto& container = runner.application().container();
        const auto orders = container.read(orderServiceProvider);
        const auto db = runTask(container.read(offlineDesktopDatabaseProvider)->database());
        constexpr qint64 kGone = 987654;

        // Held by another program until the main window has closed, so that both are refused
        // only then.
        std::optional<FileWriteHold> hold(std::in_place, db->path());
        auto changing = orders->updateOrderStatus(kGone, QStringLiteral("Served"));
        auto updating = orders->updateOrder(std::nullopt, {testLine(1, "Chai", 2, 20)}, kGone, {});
        Seen failed;
        closeMainWindowThen(runner, [&] { hold.reset(); });
        const auto lookThenClose = [&] {
            if (failed.finishing || !runner.finishingWindow()) {
                return;
            }
            failed = Seen::of(runner);
            runner.finishingWindow()->close();
        };
        QObject::connect(&AcceptedWrites::instance(), &AcceptedWrites::countChanged, qApp, [&] {
            if (AcceptedWrites::count() == 0) {
                QTimer::singleShot(0, qApp, lookThenClose);
            }
        });
        QCOMPARE(QApplication::exec(), 0);
        QObject::disconnect(&AcceptedWrites::instance(), nullptr, qApp, nullptr);
        QVERIFY(failed.finishing);
        QCOMPARE(failed.title, QStringLiteral("Not everything was stored"));
        QStringList listed = failed.failures.split(u'\n');
        listed.sort();
        QCOMPARE(listed, QStringList({QStringLiteral("Could not change the order's status: Order "
                                                     "not found."),
                                      QStringLiteral("Could not update the order: Order not "
                                                     "found.")}));
    }

    // The last write ends, and as the window is about to close by itself another begins and
    // fails at once: the failure is listed and the window stays; Close has the keyboard, so
    // Enter or Space closes it.
    void aWriteFailingAsTheWindowClosesKeepsItOpen_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Return") << Qt::Key_Return;
        QTest::newRow("Enter") << Qt::Key_Enter;
        QTest::newRow("Space") << Qt::Key_Space;
    }
    void aWriteFailingAsTheWindowClosesKeepsItOpen() {
        QFETCH(Qt::Key, key);
        std::optional<AcceptedWrites::Hold> write(std::in_place);
        FinishingWindow window(60s);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCoreApplication::sendPostedEvents(); // the start of the write has been heard
        int heard = 0;
        // After the window's own, which plans its close.
        QObject::connect(&AcceptedWrites::instance(), &AcceptedWrites::countChanged, &window, [&] {
            if (++heard == 1) {
                const AcceptedWrites::Hold next;
                next.fail(QStringLiteral("Could not save the table: the database is busy. Please "
                                         "try again."));
            }
        });
        write.reset();
        // The end of the first write, then the start and the end of the next: the planned close
        // came before the last of them.
        QTRY_COMPARE(heard, 3);
        QVERIFY(window.isVisible());
        auto* failures = window.findChild<QLabel*>(QStringLiteral("finishingFailures"));
        QVERIFY(failures && failures->isVisible());
        QVERIFY(failures->text().contains(QStringLiteral("Could not save the table")));

        auto* close = window.findChild<QPushButton*>(QStringLiteral("finishingCloseButton"));
        QVERIFY(close && close->isVisible());
        QCOMPARE(QApplication::focusWidget(), close);
        QTest::keyClick(window.windowHandle(), key);
        QVERIFY(!window.isVisible());
    }

    // A second start while the program finishes brings the finishing window forward, as its
    // message says, and never the closed main window.
    void aSecondStartWhileFinishingBringsThatWindowForward() {
        std::optional<BackgroundPoolGate> gate(std::in_place);
        FakeCupsTools tools;
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        ProfileLock profile(folder);
        QCOMPARE(profile.acquire(), ProfileLock::Outcome::acquired);
        RunnerApp runner(tools.system(std::make_shared<FakeQueues>()));
        runner.answerSecondStarts(profile);
        showReady(runner);
        auto placing = placeLargeOrder(runner);

        QProcess second;
        Seen seen;
        closeMainWindowThen(runner, [&] {
            second.start(QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("helper_profile_holder")),
                         {folder});
        });
        QObject::connect(&second, &QProcess::finished, qApp, [&] {
            seen = Seen::of(runner);
            gate.reset();
        });
        QCOMPARE(QApplication::exec(), 0);
        // (After "waiting for an answer" when the answer took long.)
        QVERIFY(second.readAllStandardOutput().endsWith("held elsewhere\n"));
        QVERIFY(seen.finishing);
        QVERIFY(!seen.mainWindowShown);
    }

    // A table's saved cart and the order placed from it are kept in two files. Whichever of the
    // two another program holds while the order is placed, the program's end waits for the
    // saved cart to reach its file (the finishing window says so while the file is held), and
    // the file then holds what the screen showed: nothing once the order was stored, the cart
    // whole when it was not, which the table offers again after a restart.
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
        Seen closing;
        {
            RunnerApp runner(tools.system(std::make_shared<FakeQueues>()));
            showReady(runner);
            ProviderContainer& container = runner.application().container();
            const auto repository = container.read(offlineDesktopLocalRepositoryProvider);
            runTask(
                repository->createTable(QJsonObject{{"table_number", number}, {"capacity", 2}}));
            for (const RestaurantTable& t : runTask(repository->getTables())) {
                if (t.tableNumber == number) {
                    table = t;
                }
            }
            cart_place::serveTable(container, table, {testLine(1, QStringLiteral("Chai"), 2, 20)});
            cartsFile = container.read(offlineOrderStoreProvider)->path();
            QTRY_COMPARE(storedCarts(cartsFile, table.id), 1);

            hold.emplace(held == u"carts"
                             ? cartsFile
                             : container.read(offlineDesktopDatabaseProvider)->filePath());
            const std::optional<OrderCartController::Outcome> placed =
                runTask(container.read(orderCartControllerProvider)->placeOrder(), 30s);
            QVERIFY(placed);
            QCOMPARE(placed->succeeded, orderStored);
            // The other program lets its file go once the program is ending.
            closeMainWindowThen(runner, [&] {
                closing = Seen::of(runner);
                hold.reset();
            });
            QCOMPARE(QApplication::exec(), 0);
        }
        if (held == u"carts") {
            QVERIFY(closing.finishing); // the saved cart waited for its file
        }
        QCOMPARE(storedCarts(cartsFile, table.id), orderStored ? 0 : 1);

        RunnerApp restarted(tools.system(std::make_shared<FakeQueues>()));
        showReady(restarted);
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
    // Shows the program's window and waits until its start-up has shown the shell.
    static void showReady(RunnerApp& runner) {
        runner.window().show();
        QTRY_VERIFY_WITH_TIMEOUT(runner.application().app()->isReady(), 30000);
    }

    // Starts placing an order of 1,000 lines, as Place Order does; its preparation waits while
    // the background pool is held.
    static QCoro::Task<OrderPlacementResult> placeLargeOrder(RunnerApp& runner) {
        return runner.application()
            .container()
            .read(orderServiceProvider)
            ->placeOrder(banquetLines(1000), "Takeaway", {}, {});
    }

    // Closes the main window on the event loop's first turn and calls `then` on the next, once
    // the window is gone.
    static void closeMainWindowThen(RunnerApp& runner, std::function<void()> then) {
        QTimer::singleShot(0, &runner.window(), [&runner, then = std::move(then)] {
            runner.window().close();
            QTimer::singleShot(0, qApp, then);
        });
    }

    // What the program showed at one moment of its end.
    struct Seen {
        bool mainWindowShown = true;
        bool finishing = false;
        bool closeAnyway = false;
        QString title;
        QString message;
        QString failures;

        static Seen of(RunnerApp& runner) {
            Seen seen;
            seen.mainWindowShown = runner.window().isVisible();
            FinishingWindow* window = runner.finishingWindow();
            seen.finishing = window != nullptr;
            if (window) {
                const auto text = [window](const char* name) {
                    auto* label = window->findChild<QLabel*>(QLatin1String(name));
                    return label && label->isVisible() ? label->text() : QString();
                };
                seen.title = text("finishingTitle");
                seen.message = text("finishingMessage");
                seen.failures = text("finishingFailures");
                auto* anyway =
                    window->findChild<QPushButton*>(QStringLiteral("finishingCloseAnywayButton"));
                seen.closeAnyway = anyway && anyway->isVisible();
            }
            return seen;
        }
    };

    // The stored carts of the table, read as another program would.
    static qint64 storedCarts(const QString& path, qint64 tableId) {
        return readAsAnotherProgram(
                   path,
                   QStringLiteral("SELECT COUNT(*) FROM offline_table_cart_drafts WHERE "
                                  "table_id = ?"),
                   {tableId})
            .value(0, -1)
            .toLongLong();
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
