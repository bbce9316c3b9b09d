#include "core/printer/printer_service.h"
#include "platform/channel/method_messenger.h"
#include "platform/preferences/preferences.h"
#include "printer/printer_test_support.h"
#include "runner/desktop_printer/desktop_printer_plugin.h"
#include "support/fake_printer_system.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTimer>

#include <atomic>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The longest time the event loop went without turning, measured with a 10 ms timer. Time the
// whole machine stood still is left out: the time this thread waited for a processor, and any
// stall a second, idle thread saw at the same time. What counts is the time the loop itself was
// blocked or busy.
class StallWatch final {
public:
    StallWatch() {
        _clock.start();
        _lastWait = _runQueueWait();
        _control = std::thread([this] {
            qint64 last = _clock.elapsed();
            while (!_stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                const qint64 now = _clock.elapsed();
                qint64 seen = _controlGap.load();
                while (now - last > seen && !_controlGap.compare_exchange_weak(seen, now - last)) {
                }
                last = now;
            }
        });
        QObject::connect(&_ticker, &QTimer::timeout, [this] {
            const qint64 now = _clock.elapsed();
            const qint64 wait = _runQueueWait();
            const qint64 machine = std::max(wait - _lastWait, _controlGap.exchange(0));
            _longest = std::max(_longest, now - _last - machine);
            _last = now;
            _lastWait = wait;
        });
        _ticker.start(10);
    }
    ~StallWatch() {
        _stop.store(true);
        _control.join();
    }
    qint64 longest() const { return _longest; }

private:
    // Milliseconds this thread has spent runnable but not running.
    static qint64 _runQueueWait() {
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly)) {
            return 0;
        }
        const QList<QByteArray> fields = stat.readAll().split(' ');
        return fields.size() > 1 ? fields.at(1).toLongLong() / 1000000 : 0;
    }

    QElapsedTimer _clock;
    QTimer _ticker;
    std::thread _control;
    std::atomic<bool> _stop{false};
    std::atomic<qint64> _controlGap{0};
    qint64 _last = 0;
    qint64 _lastWait = 0;
    qint64 _longest = 0;
};

} // namespace

// The application's printer service on the real plug-in, with a print system whose queue list
// and job submission hang: the window's event loop never waits on it.
class TestHungPrintSystem : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowNeverWaitsOnAHungPrintSystem() {
        FakeCupsTools tools;
        auto queues = FakeQueues::holding({QStringLiteral("Kitchen")});
        DesktopPrinterSystem system = tools.system(queues);
        system.queryTimeLimit = 1000ms;
        system.printTimeLimit = 2000ms;
        MethodMessenger messenger;
        DesktopPrinterPlugin plugin(std::move(system));
        plugin.registerWith(&messenger);
        QTemporaryDir folder;
        Preferences preferences(folder.filePath(QStringLiteral("preferences.ini")));
        const std::shared_ptr<PrinterService> printer =
            PrinterService::create(PrinterServiceOptions{&messenger, &preferences});
        PrinterDevice kitchen;
        kitchen.name = QStringLiteral("Kitchen");
        kitchen.address = kitchen.name;
        runTask(printer->connect(kitchen));
        QVERIFY(printer->state().isConnected);

        // The scheduler and lp stop answering for 30 s; the test ends the hang itself.
        StallWatch watch;
        std::promise<void> release;
        queues->hangUntil(release.get_future().share());
        tools.write(QStringLiteral("lp.sleep"), "30");
        QElapsedTimer sinceHang;
        sinceHang.start();
        runTask(printer->printKOTFromMap(placedOrder(1)));
        QCOMPARE(printer->state().readiness.state, PrinterReadiness::State::notAnswering);
        QVERIFY2(sinceHang.elapsed() < 3000, qPrintable(QString::number(sinceHang.elapsed())));
        QVERIFY(printer->state().isConnected);
        QCOMPARE(printer->state().pendingPrintJobs, 1);
        QCOMPARE(printer->state().lastPrintError,
                 QStringLiteral("Failed to print KOT #1: Exception: Printer not answering"));
        runTask(printer->printKOTFromMap(placedOrder(2)));
        QCOMPARE(printer->state().lastPrintError,
                 QStringLiteral("Printer not answering. KOT #2 queued for retry."));
        // A few status polls go by, each held to its limit.
        QTest::qWait(4000);
        QCOMPARE(printer->state().readiness.state, PrinterReadiness::State::notAnswering);
        QCOMPARE(queues->mostAtOnce(), 1);

        // The scheduler answers again while lp still hangs: each try ends at lp's limit and the
        // jobs stay queued.
        release.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(tools.read(QStringLiteral("lp.log")).contains("start"), 8000);
        QTest::qWait(500);
        QCOMPARE(printer->state().pendingPrintJobs, 2);

        // Once lp answers too, both tickets print in order.
        tools.remove(QStringLiteral("lp.sleep"));
        QTRY_VERIFY_WITH_TIMEOUT(printer->state().pendingPrintJobs == 0, 20000);
        QVERIFY(printer->state().isConnected);
        QCOMPARE(printer->state().readiness.state, PrinterReadiness::State::ready);
        const QByteArray printed = tools.read(QStringLiteral("lp.data"));
        QVERIFY(printed.indexOf("Order: #1 ") >= 0);
        QVERIFY(printed.indexOf("Order: #1 ") < printed.lastIndexOf("Order: #2 "));
        // A call waiting on the hung system would stall for at least the query limit (1 s). A
        // busy machine alone held the normal build's loop 105 ms (probably a worker's fork of lp,
        // which holds the process's memory map meanwhile); the sanitizer build's loop longer.
        constexpr qint64 kLongestStallMs = kBuildSlowdown == 1 ? 250 : 900;
        QVERIFY2(watch.longest() < kLongestStallMs, qPrintable(QString::number(watch.longest())));
        printer->dispose();
    }
};

VANDRELL_TEST_MAIN(TestHungPrintSystem)
#include "tst_hung_print_system.moc"
