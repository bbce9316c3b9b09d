#include "platform/channel/method_channel.h"
#include "runner/desktop_printer/desktop_printer_plugin.h"
#include "runner/main_window.h"
#include "runner/runner_app.h"
#include "support/fake_printer_system.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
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

private:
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
