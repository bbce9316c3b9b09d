// Large values freed off the window's thread: at once, whatever the background pool is busy
// with, and in the order asked, so that work queued after the releases finds them done.
#include "platform/threads/background_pool.h"
#include "platform/threads/off_thread_release.h"
#include "support/test_environment.h"

#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <memory>

class TestOffThreadRelease : public QObject {
    Q_OBJECT

private slots:
    void releasesRunInOrderWhileTheBackgroundPoolIsBusy() {
        // Every thread of the background pool held, as by a long import, until the test ends.
        QSemaphore started;
        QSemaphore finish;
        const int threads = backgroundPool()->maxThreadCount();
        for (int i = 0; i < threads; ++i) {
            backgroundPool()->start([&] {
                started.release();
                finish.acquire();
            });
        }
        QVERIFY(started.tryAcquire(threads, 5000));
        const auto letGo = qScopeGuard([&] {
            finish.release(threads);
            backgroundPool()->waitForDone();
        });

        QMutex mutex;
        QList<int> done;
        QList<QThread*> threadsUsed;
        auto tracked = [&](int n) {
            return std::shared_ptr<int>(new int(n), [&](int* value) {
                QThread::msleep(20); // a slow release must still finish before what follows
                const QMutexLocker lock(&mutex);
                done << *value;
                threadsUsed << QThread::currentThread();
                delete value;
            });
        };
        releaseOffThread(tracked(1));
        auto shared = shareReleasedOffThread(2, [&] {
            const QMutexLocker lock(&mutex);
            done << 3;
        });
        shared.reset();
        QSemaphore after;
        afterPendingReleases([&] {
            {
                const QMutexLocker lock(&mutex);
                done << 4;
            }
            after.release();
        });
        QVERIFY(after.tryAcquire(1, 5000));
        const QMutexLocker lock(&mutex);
        QCOMPARE(done, QList<int>({1, 3, 4}));
        QVERIFY(threadsUsed.first() != QThread::currentThread());
    }
};

VANDRELL_TEST_MAIN(TestOffThreadRelease)
#include "tst_off_thread_release.moc"
