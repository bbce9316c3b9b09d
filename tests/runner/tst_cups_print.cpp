/*
 * Runs the desktop printer plug-in against a private CUPS scheduler, so that real lp, lpadmin and
 * queue-state tools act on it instead of on the machine's own printers. initTestCase starts the
 * scheduler and points CUPS_SERVER at its socket before any test function runs. Each test function
 * builds its own messenger, plug-in and channel over that scheduler and the shared job-file
 * directory, and drives the plug-in by method name as the application does. One test follows a
 * ticket's bytes into a queue and back out as a refusal once the queue is deleted. The other reads
 * queue states and times the calls while the scheduler is frozen.
 */
#include "platform/channel/method_channel.h"
#include "platform/escpos/escpos_generator.h"
#include "runner/desktop_printer/desktop_printer_plugin.h"
#include "support/private_cupsd.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// A kitchen ticket as the printing code lays one out.
QByteArray kitchenTicket() {
    // The layout only has to be fixed, because the captured job is compared with it whole.
    const EscPosGenerator generator(EscPosPaperSize::mm80);
    const EscPosStyles title = EscPosStyles().withBold().withAlign(EscPosAlign::Center);
    return generator.reset() + generator.text(QStringLiteral("KOT #42"), title.withSize(2, 2)) +
           generator.text(QStringLiteral("Table 7 · Dine-in"), title) + generator.hr() +
           generator.row({{2, QStringLiteral("2x")}, {10, QStringLiteral("Paneer Tikka")}}) +
           generator.row({{2, QStringLiteral("1x")}, {10, QStringLiteral("Masala Dosa")}}) +
           generator.text(QStringLiteral("  + extra chutney")) + generator.hr() + generator.cut();
}

} // namespace

// _cupsd and _jobFiles live for the whole test case, while each test function makes its own
// plug-in over them.
class TestCupsPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // start() returns a reason only when the scheduler could not be brought up, and then every
        // test is skipped with that reason rather than failed.
        if (const std::optional<QString> reason = _cupsd.start()) {
            QSKIP(qPrintable(*reason));
        }
        // Every CUPS client of this process and its tools reaches the private scheduler only.
        qputenv("CUPS_SERVER", QFile::encodeName(_cupsd.socketPath()));
    }

    // Runs once after the last test function, so the scheduler outlives each plug-in made in
    // between.
    void cleanupTestCase() { _cupsd.stop(); }

    void ticketReachesTheQueueByteForByte() {
        MethodMessenger messenger;
        // platform() keeps the real tools; only the temporary directory is redirected, so the test
        // can see whether job files are left behind.
        DesktopPrinterSystem system = DesktopPrinterSystem::platform();
        system.temporaryDirectory = _jobFiles.path();
        DesktopPrinterPlugin plugin(std::move(system));
        plugin.registerWith(&messenger);
        const MethodChannel channel(DesktopPrinterPlugin::channelName, &messenger);
        const auto call = [&channel](const QString& method, const QVariant& arguments = {}) {
            // Waits up to 15 seconds for each answer, enough for a real round trip through lp and
            // the scheduler.
            return runTask(channel.invokeMethod(method, arguments), std::chrono::seconds(15));
        };

        const QVariantList printers = call(QStringLiteral("getAvailablePrinters")).toList();
        // The queue must be listed as installed, with its own name as both networkName and uri; on
        // failure the scheduler's error log is printed.
        QVERIFY2(printers.contains(QVariantMap{{"name", "Kitchen"},
                                               {"networkName", "Kitchen"},
                                               {"uri", "Kitchen"},
                                               {"isInstalled", true},
                                               {"type", "thermal"}}),
                 qPrintable(_cupsd.errorLog()));
        // A lower-case name still selects the queue, and the next call shows that the system's
        // spelling is kept.
        QCOMPARE(call(QStringLiteral("connect"), QVariantMap{{"printerName", "kitchen"}}),
                 QVariant(true));
        QCOMPARE(call(QStringLiteral("getConnectedPrinterName")), QVariant("Kitchen"));

        const QByteArray ticket = kitchenTicket();
        QCOMPARE(call(QStringLiteral("printBytes"), QVariantMap{{"data", ticket}}), QVariant(true));
        // The job reaches the scheduler's capture after the call answers, so the size is polled
        // for up to 10 s before the bytes are compared.
        QTRY_COMPARE_WITH_TIMEOUT(_cupsd.captured().size(), ticket.size(), 10000);
        QCOMPARE(_cupsd.captured(), ticket);
        // The job file in the plug-in's directory is gone once the job has been handed over.
        QVERIFY(QDir(_jobFiles.path()).isEmpty());

        // Once the queue is gone, lp refuses the job and the answer says so.
        QProcess lpadmin;
        // The queue is deleted behind the plug-in's back while Kitchen is still selected.
        lpadmin.start(QStringLiteral("/usr/sbin/lpadmin"), {"-x", "Kitchen"});
        QVERIFY(lpadmin.waitForFinished(5000));
        QCOMPARE(lpadmin.exitCode(), 0);
        QCOMPARE(call(QStringLiteral("printBytes"), QVariantMap{{"data", ticket}}),
                 QVariant(false));
        // With the queue gone the selection no longer holds, and no job file is left from the
        // refused job.
        QCOMPARE(call(QStringLiteral("isConnected")), QVariant(false));
        QVERIFY(QDir(_jobFiles.path()).isEmpty());
    }

    // The scheduler's own word on the queue reaches the application, and a scheduler that stops
    // answering keeps the selection and is told apart from one that has lost the queue.
    void queueStateAndAStoppedScheduler() {
        QVERIFY(runTool(QStringLiteral("/usr/sbin/lpadmin"),
                        {"-p", "Bar", "-v", "file:///dev/null", "-E"}));
        MethodMessenger messenger;
        DesktopPrinterSystem system = DesktopPrinterSystem::platform();
        system.temporaryDirectory = _jobFiles.path();
        // Each scheduler query gets 500 ms, so the three calls made during the freeze stay well
        // under the 3000 ms checked below.
        system.queryTimeLimit = 500ms;
        DesktopPrinterPlugin plugin(std::move(system));
        plugin.registerWith(&messenger);
        const MethodChannel channel(DesktopPrinterPlugin::channelName, &messenger);
        const auto call = [&channel](const QString& method, const QVariant& arguments = {}) {
            return runTask(channel.invokeMethod(method, arguments), std::chrono::seconds(15));
        };
        QCOMPARE(call(QStringLiteral("connect"), QVariantMap{{"printerName", "bar"}}),
                 QVariant(true));
        QCOMPARE(call(QStringLiteral("getPrinterState")).toMap(),
                 (QVariantMap{{"state", "ready"}}));

        // The reason given to cupsreject comes back as the message, and a rejecting queue is still
        // the selection.
        QVERIFY(runTool(QStringLiteral("/usr/sbin/cupsreject"), {"-r", "Out of paper", "Bar"}));
        QCOMPARE(call(QStringLiteral("isConnected")), QVariant(true));
        QCOMPARE(call(QStringLiteral("getPrinterState")).toMap(),
                 (QVariantMap{{"state", "rejecting"}, {"message", "Out of paper"}}));
        // The queue accepts jobs again before it is disabled, so the next state is stopped alone
        // and not the combined case.
        QVERIFY(runTool(QStringLiteral("/usr/sbin/cupsaccept"), {"Bar"}));
        QVERIFY(runTool(QStringLiteral("/usr/sbin/cupsdisable"), {"-r", "Cover open", "Bar"}));
        QCOMPARE(call(QStringLiteral("isConnected")), QVariant(true));
        QCOMPARE(call(QStringLiteral("getPrinterState")).toMap(),
                 (QVariantMap{{"state", "stopped"}, {"message", "Cover open"}}));
        // The queue is enabled again so that it reads ready once the scheduler resumes.
        QVERIFY(runTool(QStringLiteral("/usr/sbin/cupsenable"), {"Bar"}));

        const pid_t scheduler = pid_t(_cupsd.processId());
        // SIGSTOP freezes the scheduler without ending it, so requests go unanswered instead of
        // failing at once; this is what must read as notAnswering rather than as a lost queue.
        QCOMPARE(::kill(scheduler, SIGSTOP), 0);
        QElapsedTimer timer;
        timer.start();
        const QVariant connected = call(QStringLiteral("isConnected"));
        const QVariant name = call(QStringLiteral("getConnectedPrinterName"));
        const QVariant state = call(QStringLiteral("getPrinterState"));
        const qint64 elapsed = timer.elapsed();
        ::kill(scheduler, SIGCONT);
        QCOMPARE(connected, QVariant(true));
        QCOMPARE(name, QVariant("Bar"));
        QCOMPARE(state.toMap(), (QVariantMap{{"state", "notAnswering"}}));
        // Three calls, each bounded by the 500 ms query limit, must together finish under 3000 ms.
        QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));

        // Once resumed, the same selection answers ready again, so the stall did not drop it.
        QCOMPARE(call(QStringLiteral("isConnected")), QVariant(true));
        QCOMPARE(call(QStringLiteral("getPrinterState")).toMap(),
                 (QVariantMap{{"state", "ready"}}));
        // Bar is removed so that it does not outlive this test function.
        QVERIFY(runTool(QStringLiteral("/usr/sbin/lpadmin"), {"-x", "Bar"}));
    }

private:
    // Returns true only for a normal exit with status 0 within 5 s; a tool that cannot be started
    // fails waitForFinished.
    static bool runTool(const QString& program, const QStringList& arguments) {
        QProcess tool;
        tool.start(program, arguments);
        return tool.waitForFinished(5000) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    }

    PrivateCupsd _cupsd;
    QTemporaryDir _jobFiles;
};

VANDRELL_TEST_MAIN(TestCupsPrint)
#include "tst_cups_print.moc"
