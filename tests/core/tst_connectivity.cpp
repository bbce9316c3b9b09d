/*
 * Tests how connectivity readings become an AppConnectivityStatus through providers in a
 * ProviderContainer. A fake ConnectivityMonitor is injected by overriding
 * connectivityMonitorProvider; its first check suspends until the test emits answer, and later
 * readings come from its connectivityChanged and failed signals. The cases show the status starts
 * unknown, follows readings, turns unknown and stays there after a failure, and that the first
 * check waits for the monitor's delay. A last case runs the real system monitor only to see it
 * settles on one of the three statuses.
 */
#include "core/network/connectivity.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCoro/QCoroSignal>

namespace {
// A monitor whose first answer and later changes the test drives.
class FakeMonitor final : public ConnectivityMonitor {
    Q_OBJECT
public:
    // Counts the call, then suspends until answer is emitted, so each test decides when the first
    // reading arrives; with failFirst set the check throws instead of returning.
    QCoro::Task<QList<ConnectionKind>> checkConnectivity() override {
        ++checks;
        co_await qCoro(this, &FakeMonitor::answer);
        if (failFirst) {
            throw std::runtime_error("monitor broke");
        }
        co_return first;
    }
    // Lets a test set the wait before the first check; 0 by default.
    std::chrono::milliseconds firstCheckDelay() const override { return delay; }
    QList<ConnectionKind> first;
    bool failFirst = false;
    std::chrono::milliseconds delay{0};
    int checks = 0;
Q_SIGNALS:
    void answer();
};
} // namespace

class TestConnectivity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void offlineResults_data() {
        QTest::addColumn<QList<ConnectionKind>>("results");
        QTest::addColumn<bool>("offline");
        using K = ConnectionKind;
        // Offline means no kind other than none: an empty list or only none is offline, while any
        // real link, even vpn or other, is online.
        QTest::newRow("empty") << QList<K>{} << true;
        QTest::newRow("none only") << QList<K>{K::none} << true;
        QTest::newRow("none and wifi") << QList<K>{K::none, K::wifi} << false;
        QTest::newRow("vpn only") << QList<K>{K::vpn} << false;
        QTest::newRow("other only") << QList<K>{K::other} << false;
    }
    void offlineResults() {
        QFETCH(QList<ConnectionKind>, results);
        QTEST(isOfflineResults(results), "offline");
        // The snapshot must agree with the free function on every row.
        QTEST(ConnectivitySnapshot::fromResults(results).isOffline(), "offline");
    }

    void snapshotOwnsItsList() {
        QList<ConnectionKind> list{ConnectionKind::wifi};
        auto snapshot = ConnectivitySnapshot::fromResults(list);
        // Changing the caller's list afterwards must not change the snapshot's status.
        list[0] = ConnectionKind::none;
        QCOMPARE(snapshot.status(), AppConnectivityStatus::online);
    }

    void statusFollowsReadingsUntilMonitorFails() {
        auto monitor = std::make_shared<FakeMonitor>();
        monitor->first = {ConnectionKind::wifi};
        ProviderContainer container({connectivityMonitorProvider.overrideWithValue(monitor)});
        // Before the first check answers, the status is unknown and the state holds no snapshot
        // yet.
        QCOMPARE(container.read(connectivityStatusProvider), AppConnectivityStatus::unknown);
        QVERIFY(!container.read(connectivitySnapshotProvider)->state().snapshot);

        QList<AppConnectivityStatus> heard;
        QObject context;
        // The listener lives as long as context; the final compare shows it hears only changes,
        // not the unknown start nor the reading ignored after the failure.
        container.listen(connectivityStatusProvider, &context,
                         [&](AppConnectivityStatus s) { heard << s; });
        Q_EMIT monitor->answer(); // the awaiting check resumes on the next turn of the loop
        // QTRY keeps the event loop running, which the resumed check needs before the status can
        // change.
        QTRY_COMPARE(container.read(connectivityStatusProvider), AppConnectivityStatus::online);
        // Readings after the first apply at once, with no waiting.
        Q_EMIT monitor->connectivityChanged({ConnectionKind::none});
        QCOMPARE(container.read(connectivityStatusProvider), AppConnectivityStatus::offline);
        Q_EMIT monitor->failed(QStringLiteral("gone"));
        QCOMPARE(container.read(connectivityStatusProvider), AppConnectivityStatus::unknown);
        // After a failure, later readings are ignored and the status stays unknown.
        Q_EMIT monitor->connectivityChanged({ConnectionKind::wifi});
        QCOMPARE(container.read(connectivityStatusProvider), AppConnectivityStatus::unknown);
        QCOMPARE(heard, (QList<AppConnectivityStatus>{AppConnectivityStatus::online,
                                                      AppConnectivityStatus::offline,
                                                      AppConnectivityStatus::unknown}));
    }

    void firstCheckFailureGivesUnknown() {
        auto monitor = std::make_shared<FakeMonitor>();
        monitor->failFirst = true;
        ProviderContainer container({connectivityMonitorProvider.overrideWithValue(monitor)});
        container.read(connectivityStatusProvider);
        Q_EMIT monitor->answer();
        // The exception thrown by the first check ends up as the state's error.
        QTRY_VERIFY(container.read(connectivitySnapshotProvider)->state().error);
        QCOMPARE(container.read(connectivityStatusProvider), AppConnectivityStatus::unknown);
        Q_EMIT monitor->connectivityChanged({ConnectionKind::wifi});
        QCOMPARE(container.read(connectivityStatusProvider), AppConnectivityStatus::unknown);
    }

    void firstCheckWaitsForTheMonitorsDelay() {
        auto monitor = std::make_shared<FakeMonitor>();
        monitor->first = {ConnectionKind::ethernet};
        monitor->delay = std::chrono::milliseconds(100);
        {
            // A stream that ends before its first check never makes it.
            ProviderContainer gone({connectivityMonitorProvider.overrideWithValue(monitor)});
            gone.read(connectivityStatusProvider);
        }
        ProviderContainer container({connectivityMonitorProvider.overrideWithValue(monitor)});
        container.read(connectivityStatusProvider);
        // Halfway through the 100 ms delay no check has started, and the container destroyed at
        // once above never started one, so the count is still 0.
        QTest::qWait(50);
        QCOMPARE(monitor->checks, 0);
        QTRY_COMPARE(monitor->checks, 1);
        // A further wait shows the live container runs only one check.
        QTest::qWait(20);
        QCOMPARE(monitor->checks, 1);
        Q_EMIT monitor->answer();
        QTRY_COMPARE(container.read(connectivityStatusProvider), AppConnectivityStatus::online);
    }

    void systemMonitorNeverCrashes() {
        // Whatever this machine offers, asking must either answer or fail cleanly, also after
        // the first check has loaded the backend.
        ProviderContainer container;
        container.read(connectivityStatusProvider);
        // Waits out the real monitor's first-check delay plus a margin, so the backend has been
        // loaded before the second read.
        QTest::qWait(int(SystemConnectivityMonitor().firstCheckDelay().count()) + 50);
        auto status = container.read(connectivityStatusProvider);
        QVERIFY(status == AppConnectivityStatus::unknown ||
                status == AppConnectivityStatus::online ||
                status == AppConnectivityStatus::offline);
    }
};

VANDRELL_TEST_MAIN(TestConnectivity)
#include "tst_connectivity.moc"
