/*
 * Tests the print queue of PrinterService: jobs wait in order while the printer is offline,
 * refusing or not answering, then print in order once it takes jobs again, and a failed send keeps
 * its job at the front. Each test drives a PrinterRig whose FakePrinterPlugin can refuse connects,
 * hold or fail sends, unplug or report a printer state. The test advances the rig's clock by hand
 * to fire timed retries, polls and the send timeout. PendingRecorder follows the pending job
 * count, Gate holds a logo download open, and track starts a print without waiting so a test sees
 * when it returns.
 */
#include "core/printer/printer_service.h"
#include "printer_test_support.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QJsonArray>

using namespace std::chrono_literals;
namespace C = DesktopPrinterChannel;

namespace {

bool isTicketOf(const QByteArray& bytes, int id) {
    // The trailing space keeps id 1 from matching a ticket for "#12".
    return bytes.contains("Order: #" + QByteArray::number(id) + ' ');
}

// Records every pendingPrintJobs value the state passes through.
struct PendingRecorder {
    QList<int> values;
    explicit PendingRecorder(PrinterService& service) {
        // Runs on every change notice but stores a value only when it differs from the last, so
        // the list shows steps such as 1, 2, 3, 2, 1, 0.
        QObject::connect(&service, &NotifierBase::changed, &service, [this, &service] {
            const int pending = service.state().pendingPrintJobs;
            if (values.isEmpty() || values.last() != pending) {
                values.append(pending);
            }
        });
    }
};

// Holds a web logo download until the test opens the gate.
class Gate final : public QObject {
    Q_OBJECT
public:
    // gatedLogo is a plain function with no other way to reach a gate, so a test sets this before
    // starting and clears it at the end.
    static inline Gate* current = nullptr;
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

QCoro::Task<std::optional<QByteArray>> gatedLogo(QString) {
    // Ignores the URL, waits for the gate, then yields no logo.
    co_await qCoro(Gate::current, &Gate::opened);
    co_return std::nullopt;
}

// Starts a print operation without waiting and tells whether it has returned.
QCoro::Task<> track(QCoro::Task<> operation, std::shared_ptr<bool> returned) {
    // The shared flag stays valid while this coroutine runs, even after the test's own references
    // are gone.
    co_await operation;
    *returned = true;
}

} // namespace

class TestPrintQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void offlineJobsWaitAndPrintInOrderOnReconnect() {
        PrinterRig rig;
        rig.saveSystemPrinter(QStringLiteral("Kitchen"));
        // Refused before start, so the start-up connect fails and the jobs queue.
        rig.plugin.acceptConnect = false;
        rig.start();
        PendingRecorder pending(*rig.service);

        for (int id : {1, 2, 3}) {
            runTask(rig.service->printKOTFromMap(placedOrder(id)));
        }
        // Every job waits; the error names the newest one.
        QCOMPARE(rig.state().pendingPrintJobs, 3);
        QCOMPARE(rig.state().lastPrintError,
                 QStringLiteral("Printer offline. KOT #3 queued for retry."));
        QCOMPARE(rig.plugin.count(C::printBytes), 0);

        rig.plugin.acceptConnect = true;
        rig.clock->advance(2s); // the first start-up retry connects and drains
        QCOMPARE(rig.plugin.printed.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(isTicketOf(rig.plugin.printed.at(i), i + 1));
        }
        // The count steps up once per queued job and down once per printed job.
        QCOMPARE(pending.values, (QList<int>{1, 2, 3, 2, 1, 0}));
        QCOMPARE(rig.state().lastPrintError, std::nullopt);
        QVERIFY(rig.state().lastSuccessfulPrintAt.has_value());
        QVERIFY(!rig.state().isProcessingPrintQueue);
    }

    void failedSendKeepsTheJobFirst_data() {
        QTest::addColumn<bool>("timesOut");
        QTest::newRow("false after 2 s") << false;
        QTest::newRow("no answer in 8 s") << true;
    }
    void failedSendKeepsTheJobFirst() {
        QFETCH(bool, timesOut);
        PrinterRig rig;
        rig.start();
        connectSystemPrinter(rig);
        rig.plugin.printMode = FakePrinterPlugin::PrintMode::Hold;
        // Keeps the reconnect after the failed send from succeeding, so the failed job's place in
        // the queue can be checked.
        rig.plugin.acceptConnect = false; // the silent reconnect fails for now

        auto returned = std::make_shared<bool>(false);
        track(rig.service->printKOTFromMap(placedOrder(12)), returned);
        settle();
        QCOMPARE(rig.plugin.heldPrints.size(), 1);
        QVERIFY(rig.state().isProcessingPrintQueue);
        if (timesOut) {
            // The send gives up at 8 s: one millisecond short the call is still running, at 8000
            // ms it returns.
            rig.clock->advance(7999ms);
            QVERIFY(!*returned);
            rig.clock->advance(1ms);
        } else {
            rig.clock->advance(2s);
            // The held send answers false after 2 s, before the timeout.
            rig.plugin.heldPrints.takeFirst().success(false);
            settle();
        }
        QVERIFY(*returned);
        QCOMPARE(rig.state().pendingPrintJobs, 1);
        QCOMPARE(rig.state().lastPrintError,
                 QStringLiteral("Failed to print KOT #12: Exception: Failed to send bytes to "
                                "desktop printer"));
        QVERIFY(!rig.state().isConnected);
        QVERIFY(!rig.state().isProcessingPrintQueue);
        QVERIFY(rig.plugin.calls.contains(C::disconnect));

        // A late answer changes nothing; the reconnect retries the job first.
        if (timesOut) {
            // The timed-out send now succeeds, but that attempt already counted as failed, so the
            // job stays queued.
            rig.plugin.heldPrints.takeFirst().success(true);
            settle();
            QCOMPARE(rig.state().pendingPrintJobs, 1);
        }
        rig.plugin.printMode = FakePrinterPlugin::PrintMode::Succeed;
        rig.plugin.acceptConnect = true;
        // Within 3 s a reconnect succeeds and prints job 12 before anything else.
        rig.clock->advance(3s);
        QVERIFY(rig.state().isConnected);
        QCOMPARE(rig.plugin.printed.size(), 1);
        QVERIFY(isTicketOf(rig.plugin.printed.first(), 12));
        QCOMPARE(rig.state().pendingPrintJobs, 0);
        QCOMPARE(rig.state().lastPrintError, std::nullopt);
    }

    void jobQueuedDuringADrainPrintsAfterTheRunningOne() {
        PrinterRig rig;
        rig.start();
        connectSystemPrinter(rig);
        rig.plugin.printMode = FakePrinterPlugin::PrintMode::Hold;

        auto first = std::make_shared<bool>(false);
        auto second = std::make_shared<bool>(false);
        track(rig.service->printKOTFromMap(placedOrder(1)), first);
        settle();
        track(rig.service->printKOTFromMap(placedOrder(2)), second);
        QVERIFY(*second); // returned at once: the running drain picks it up
        // The caller that started the drain returns only when the drain ends.
        QVERIFY(!*first);
        QCOMPARE(rig.state().pendingPrintJobs, 2);
        QCOMPARE(rig.plugin.heldPrints.size(), 1);

        rig.plugin.heldPrints.takeFirst().success(true);
        settle();
        QCOMPARE(rig.plugin.heldPrints.size(), 1);
        // Held sends are not in printed, so the data of the latest printBytes call is read
        // instead.
        QVERIFY(isTicketOf(rig.plugin.arguments.at(rig.plugin.calls.lastIndexOf(C::printBytes))
                               .value(C::argData)
                               .toByteArray(),
                           2));
        rig.plugin.heldPrints.takeFirst().success(true);
        settle();
        // Job 1's call returns only after job 2, which joined its drain, is done.
        QVERIFY(*first);
        QCOMPARE(rig.state().pendingPrintJobs, 0);
    }

    void drainEndsWhenTheConnectionDropsBetweenJobs() {
        PrinterRig rig;
        rig.start();
        connectSystemPrinter(rig);
        rig.plugin.printMode = FakePrinterPlugin::PrintMode::Hold;
        auto returned = std::make_shared<bool>(false);
        track(rig.service->printKOTFromMap(placedOrder(1)), returned);
        // Returns at once: the running drain takes job 2.
        runTask(rig.service->printKOTFromMap(placedOrder(2)));
        settle();
        QCOMPARE(rig.plugin.heldPrints.size(), 1);

        // The poll finds the printer gone while job 1 is being sent; the send itself succeeds.
        rig.plugin.unplug();
        rig.plugin.acceptConnect = false;
        // 3 s reaches the next poll, which finds the printer gone.
        rig.clock->advance(3s);
        QVERIFY(!rig.state().isConnected);
        rig.plugin.heldPrints.takeFirst().success(true);
        settle();
        QVERIFY(*returned);
        // Job 2 is not sent over the lost connection; it stays queued, with no error.
        QCOMPARE(rig.plugin.heldPrints.size(), 0);
        QVERIFY(!rig.state().isProcessingPrintQueue);
        QCOMPARE(rig.state().pendingPrintJobs, 1);
        QCOMPARE(rig.state().lastPrintError, std::nullopt);
    }

    void retryWhileOfflineDoesNothing() {
        PrinterRig rig;
        rig.start();
        runTask(rig.service->printTestReceipt(QStringLiteral("Spice Hub")));
        rig.plugin.clearRecord();
        runTask(rig.service->retryQueuedPrints());
        // With no connection, retrying sends nothing at all, not even a connect.
        QVERIFY(rig.plugin.calls.isEmpty());
        QCOMPARE(rig.state().pendingPrintJobs, 1);
        QVERIFY(!rig.state().isProcessingPrintQueue);
    }

    void vanishedPrinterFailsTheJob() {
        PrinterRig rig;
        rig.start();
        connectSystemPrinter(rig);
        rig.plugin.unplug();
        rig.plugin.acceptConnect = false;
        // The clock is not advanced, so no poll has seen the unplug; the job finds the printer
        // gone itself and stays queued.
        runTask(rig.service->printKOTFromMap(placedOrder(4)));
        QCOMPARE(rig.state().lastPrintError,
                 QStringLiteral(
                     "Failed to print KOT #4: Exception: Desktop printer is no longer available"));
        QCOMPARE(rig.state().pendingPrintJobs, 1);
        QCOMPARE(rig.plugin.count(C::printBytes), 0);
    }

    // A job that reaches its send after the printer went offline fails and stays first.
    void sendWhileOfflineNeverCountsAsPrinted() {
        Gate gate;
        Gate::current = &gate;
        PrinterRig rig;
        // gatedLogo replaces the logo loader, and branding with a logo URL makes the job fetch one
        // for its header.
        rig.start(&gatedLogo);
        rig.service->setRestaurantBranding(QStringLiteral("Spice Hub"),
                                           QStringLiteral("https://logo.test/logo.png"));
        connectSystemPrinter(rig);

        auto returned = std::make_shared<bool>(false);
        track(rig.service->printTestReceipt(std::nullopt), returned);
        settle();
        QVERIFY(!*returned); // the job is building its header
        // Goes offline while the job waits on its logo.
        runTask(rig.service->disconnect());
        gate.open();
        settle();
        QVERIFY(*returned);
        QCOMPARE(rig.plugin.count(C::printBytes), 0);
        QCOMPARE(rig.state().pendingPrintJobs, 1);
        QCOMPARE(rig.state().lastPrintError,
                 QStringLiteral("Failed to print Test receipt: Exception: Printer offline"));
        QVERIFY(!rig.state().lastSuccessfulPrintAt);
        // The gate is local to this test, so the pointer must not outlive it.
        Gate::current = nullptr;
    }

    // A queue that refuses jobs or a print system that does not answer keeps the jobs here: they
    // wait with the reason, nothing is sent and nothing reconnects, and they print by themselves
    // once the printer takes jobs again. A stopped queue still takes them (it keeps them).
    void jobsWaitWhileThePrinterTakesNone_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("waiting");
        QTest::newRow("rejecting")
            << C::stateRejecting << "Printer not accepting jobs. KOT #2 queued for retry.";
        QTest::newRow("not answering")
            << C::stateNotAnswering << "Printer not answering. KOT #2 queued for retry.";
        QTest::newRow("stopped") << C::stateStopped << QString();
    }
    void jobsWaitWhileThePrinterTakesNone() {
        QFETCH(QString, state);
        QFETCH(QString, waiting);
        PrinterRig rig;
        rig.start();
        connectSystemPrinter(rig);
        rig.plugin.printerState = {{C::keyState, state}, {C::keyMessage, "Out of paper"}};
        // Cleared after connecting, so the counts below cover only what the prints do.
        rig.plugin.clearRecord();

        // The send's own status check finds it out.
        runTask(rig.service->printKOTFromMap(placedOrder(1)));
        runTask(rig.service->printKOTFromMap(placedOrder(2)));
        QVERIFY(rig.state().isConnected);
        QCOMPARE(rig.state().readiness.message, QStringLiteral("Out of paper"));
        // A refusing or unanswering printer stays connected: the service neither disconnects nor
        // reconnects.
        QCOMPARE(rig.plugin.count(C::disconnect), 0);
        QCOMPARE(rig.plugin.count(C::connect), 0);
        // The stopped row expects no waiting text: both jobs go out.
        if (waiting.isEmpty()) {
            QCOMPARE(rig.plugin.printed.size(), 2);
            return;
        }
        QCOMPARE(rig.plugin.count(C::printBytes), 0);
        QCOMPARE(rig.state().pendingPrintJobs, 2);
        QCOMPARE(rig.state().lastPrintError, waiting);
        // Polls during these 9 s see the same state and send nothing.
        rig.clock->advance(9s);
        QCOMPARE(rig.plugin.count(C::printBytes), 0);
        QCOMPARE(rig.plugin.count(C::disconnect), 0);

        rig.plugin.printerState = {{C::keyState, C::stateReady}};
        rig.clock->advance(3s); // the next poll
        QCOMPARE(rig.plugin.printed.size(), 2);
        QVERIFY(isTicketOf(rig.plugin.printed.at(0), 1));
        QVERIFY(isTicketOf(rig.plugin.printed.at(1), 2));
        QCOMPARE(rig.state().pendingPrintJobs, 0);
        QCOMPARE(rig.state().lastPrintError, std::nullopt);
    }

    // A job whose bytes cannot be built is dropped, so it cannot hold back the jobs behind it.
    void unbuildableJobIsDropped() {
        PrinterRig rig;
        rig.start();
        QJsonObject broken = placedOrder(5);
        broken.insert("items", "not a list");
        LogCapture log;
        runTask(rig.service->printKOTFromMap(broken));
        runTask(rig.service->printKOTFromMap(placedOrder(6)));
        QCOMPARE(rig.state().pendingPrintJobs, 2);

        connectSystemPrinter(rig);
        // The broken job is dropped with one queue error, and job 6 behind it still prints.
        runTask(rig.service->retryQueuedPrints());
        QCOMPARE(rig.plugin.printed.size(), 1);
        QVERIFY(isTicketOf(rig.plugin.printed.first(), 6));
        QCOMPARE(rig.state().pendingPrintJobs, 0);
        QCOMPARE(log.matching(QStringLiteral("Print queue error: ")),
                 QStringList{QStringLiteral("Print queue error: \"items\" is not a list")});

        // Alone, the dropped job's error stays for the operator.
        runTask(rig.service->printKOTFromMap(broken));
        // Dropped rather than queued, even as the only job.
        QCOMPARE(rig.state().pendingPrintJobs, 0);
        QCOMPARE(rig.state().lastPrintError,
                 QStringLiteral("Failed to print KOT #5: \"items\" is not a list"));
        QCOMPARE(rig.plugin.printed.size(), 1);
    }
};

VANDRELL_TEST_MAIN(TestPrintQueue)
#include "tst_print_queue.moc"
