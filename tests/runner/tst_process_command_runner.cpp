/*
 * Runs real `/bin/sh` scripts through ProcessCommandRunner and checks how each run ends, its exit
 * code and its captured output. Environment and input behaviour come from what the script prints.
 * Ending by time limit or by cancel flag is judged by whether the shell's backgrounded child has
 * disappeared from /proc.
 */
#include "runner/desktop_printer/process_command_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <thread>

using namespace std::chrono_literals;

namespace {

// Wraps a script as `sh -c script`; capture is off for the kill test, whose script reports only
// through a file.
CommandRequest shell(const QString& script, bool capture = true) {
    CommandRequest request;
    request.program = QStringLiteral("/bin/sh");
    request.arguments = {QStringLiteral("-c"), script};
    request.captureOutput = capture;
    return request;
}

bool processGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    // The state field is the character two past the last ')', e.g. "123 (sleep) Z ..." gives Z; an
    // exited but unreaped child still has a stat file.
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

class TestProcessCommandRunner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsWithClosedInputAndGivenEnvironment() {
        ProcessCommandRunner runner;
        CommandRequest request =
            shell(QStringLiteral("if read -r line; then echo input; else echo no-input; fi; "
                                 "echo \"$DEVICE_URI|$KEEP\"; echo noise >&2; exit 3"));
        request.environment = {{QStringLiteral("DEVICE_URI"), QStringLiteral("usb://A/B")}};
        // KEEP is set only in this test process, so seeing "inherited" shows the request's
        // environment is added to the inherited one.
        qputenv("KEEP", "inherited");
        const CommandOutcome outcome = runner.run(request, nullptr);
        QCOMPARE(outcome.end, CommandOutcome::End::Exited);
        QCOMPARE(outcome.exitCode, 3);
        QVERIFY(!outcome.succeeded());
        // "no-input" shows stdin was closed, and the missing "noise" shows stderr is not captured.
        QCOMPARE(outcome.output, QByteArray("no-input\nusb://A/B|inherited\n"));
    }

    void missingProgramFailsToStart() {
        ProcessCommandRunner runner;
        CommandRequest request;
        request.program = QStringLiteral("/nonexistent/lp");
        QCOMPARE(runner.run(request, nullptr).end, CommandOutcome::End::FailedToStart);
    }

    void timeLimitAndCancelKillTheWholeGroup_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("time limit") << false;
        QTest::newRow("cancel") << true;
    }
    void timeLimitAndCancelKillTheWholeGroup() {
        QFETCH(bool, cancel);
        QTemporaryDir dir;
        const QString pidFile = dir.path() + QStringLiteral("/child");
        ProcessCommandRunner runner;
        CommandRequest request =
            shell(QStringLiteral("sleep 30 & echo $! > '%1'; wait").arg(pidFile), false);
        // In the cancel row the 30 s limit cannot fire before the 300 ms cancel.
        request.timeLimit = cancel ? 30s : 300ms;
        const CancelFlag flag = std::make_shared<std::atomic<bool>>(false);
        std::thread canceller;
        if (cancel) {
            canceller = std::thread([flag] {
                std::this_thread::sleep_for(300ms);
                flag->store(true);
            });
        }
        QElapsedTimer timer;
        timer.start();
        const CommandOutcome outcome = runner.run(request, flag);
        if (canceller.joinable()) {
            canceller.join();
        }
        QCOMPARE(outcome.end,
                 cancel ? CommandOutcome::End::Cancelled : CommandOutcome::End::TimedOut);
        QVERIFY(timer.elapsed() < 3000);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 child = file.readAll().trimmed().toLongLong();
        QVERIFY(child > 0);
        // The backgrounded sleep must end too, not just the shell; QTRY polls because it may
        // vanish a little after run returns.
        QTRY_VERIFY(processGone(child));
    }
};

VANDRELL_TEST_MAIN(TestProcessCommandRunner)
#include "tst_process_command_runner.moc"
