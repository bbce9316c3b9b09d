#include "core/printer/printer_clock.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>

using namespace std::chrono_literals;

namespace {

// Counts its end in `ended`, if given, so that a test can wait for a task it stopped waiting
// for: a task still running when the test ends would be reported as leaked.
QCoro::Task<int> answerAfter(std::chrono::milliseconds wait, int value, int* ended = nullptr) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(wait);
    co_await timer;
    if (ended) {
        ++*ended;
    }
    co_return value;
}

QCoro::Task<int> failAfter(std::chrono::milliseconds wait) {
    co_await answerAfter(wait, 0);
    throw std::runtime_error("broken");
}

QCoro::Task<> waitThenMark(PrinterClock& clock, std::chrono::milliseconds wait, bool* done) {
    co_await clock.delay(wait);
    *done = true;
}

} // namespace

// The timers of the running program (tests of the printer service drive a manual clock).
class TestPrinterClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void delayWaitsItsTime() {
        QtPrinterClock clock;
        QElapsedTimer elapsed;
        elapsed.start();
        runTask(clock.delay(60ms));
        QVERIFY(elapsed.elapsed() >= 55);
    }

    void periodicTimerRepeatsUntilCancelled() {
        QtPrinterClock clock;
        int ticks = 0;
        const int id = clock.start(10ms, true, [&ticks] { ++ticks; });
        QTRY_VERIFY(ticks >= 3);
        clock.cancel(id);
        const int seen = ticks;
        QTest::qWait(50);
        QCOMPARE(ticks, seen);
    }

    void limitGivesTheValueOrNone() {
        QtPrinterClock clock;
        QCOMPARE(runTask(clock.withinLimit(answerAfter(5ms, 7), 500ms)), std::optional<int>(7));
        QElapsedTimer elapsed;
        elapsed.start();
        int lateEnded = 0;
        QCOMPARE(runTask(clock.withinLimit(answerAfter(400ms, 7, &lateEnded), 40ms)), std::nullopt);
        QVERIFY(elapsed.elapsed() < 300);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runTask(clock.withinLimit(failAfter(5ms), 500ms)));
        QTRY_COMPARE_WITH_TIMEOUT(lateEnded, 1, 30000); // the late task ends on its own
    }

    void stopEndsWaitsAndRefusesTimers() {
        QtPrinterClock clock;
        bool done = false;
        waitThenMark(clock, 10s, &done);
        int ticks = 0;
        clock.start(5ms, true, [&ticks] { ++ticks; });
        clock.stop();
        QVERIFY(done);
        QCOMPARE(clock.start(1ms, false, [] {}), 0);
        QTest::qWait(30);
        QCOMPARE(ticks, 0);
        int lateEnded = 0;
        QCOMPARE(runTask(clock.withinLimit(answerAfter(20ms, 1, &lateEnded), 10s)), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(lateEnded, 1, 30000); // the task goes on running, and ends
    }
};

VANDRELL_TEST_MAIN(TestPrinterClock)
#include "tst_printer_clock.moc"
