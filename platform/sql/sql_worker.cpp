#include "platform/sql/sql_worker.h"

#include "platform/sql/sql_connection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPromise>
#include <QThreadPool>
#include <QWaitCondition>

#include <QCoro/QCoroFuture>

#include <deque>
#include <limits>

namespace {

struct Lane {
    QString name;
    std::deque<std::function<void()>> jobs;
    QWaitCondition wake;
    bool stopping = false; // set by shutdown: end once the jobs are done
};

struct Lanes {
    QMutex mutex; // guards the rest, and every lane's jobs and flag
    // Lends each running lane a thread for as long as it runs; null while nothing runs.
    QThreadPool* pool = nullptr;
    QHash<QString, std::shared_ptr<Lane>> running; // by name
};

// Never destroyed: a lane's thread may still use it while the program's statics are destroyed.
Lanes& lanes() {
    static Lanes* const all = new Lanes;
    return *all;
}

void shutdownAtExit() {
    SqlWorker::shutdown();
}

// The lane's thread: runs its jobs in turn, waits for more while a connection is open on it,
// and ends once it is idle without one (the next job starts the lane again).
void runLane(const std::shared_ptr<Lane>& lane) {
    Lanes& all = lanes();
    QMutexLocker locker(&all.mutex);
    for (;;) {
        if (lane->jobs.empty()) {
            if (lane->stopping) {
                return; // shutdown took it out of the running lanes
            }
            if (!SqlConnection::anyOpenOnThisThread()) {
                if (all.running.value(lane->name) == lane) {
                    all.running.remove(lane->name);
                }
                return;
            }
            lane->wake.wait(&all.mutex);
            continue;
        }
        std::function<void()> job = std::move(lane->jobs.front());
        lane->jobs.pop_front();
        locker.unlock();
        job();
        job = nullptr; // what it captured goes outside the lock too
        locker.relock();
    }
}

// Queues `job` on the lane; starts the lane when `create` is set and it is not running.
bool startJob(const QString& name, std::function<void()> job, bool create) {
    Lanes& all = lanes();
    QMutexLocker locker(&all.mutex);
    auto running = all.running.constFind(name);
    if (running == all.running.cend()) {
        if (!create) {
            return false;
        }
        if (!all.pool) {
            all.pool = new QThreadPool;
            all.pool->setObjectName(QStringLiteral("SqlWorker"));
            // A thread for every running lane: a lane never waits for another to give one back.
            all.pool->setMaxThreadCount(std::numeric_limits<int>::max());
            qAddPostRoutine(shutdownAtExit);
        }
        auto lane = std::make_shared<Lane>();
        lane->name = name;
        running = all.running.insert(name, lane);
        all.pool->start([lane] { runLane(lane); });
    }
    (*running)->jobs.push_back(std::move(job));
    (*running)->wake.wakeOne();
    return true;
}

} // namespace

QString SqlWorker::laneOf(const QString& path) {
    return path == QStringLiteral(":memory:") ? path : QFileInfo(path).absoluteFilePath();
}

QCoro::Task<void> SqlWorker::run(QString lane, std::function<void()> job) {
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    startJob(
        lane,
        [promise, job = std::move(job)]() {
            try {
                job();
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        },
        true);
    co_await future;
}

bool SqlWorker::postIfRunning(const QString& lane, std::function<void()> job) {
    return startJob(
        lane,
        [job = std::move(job)]() {
            try {
                job();
            } catch (...) {
                // Nobody waits for a posted job: its failure has no one to go to.
            }
        },
        false);
}

void SqlWorker::shutdown() {
    QThreadPool* stopping = nullptr;
    {
        Lanes& all = lanes();
        QMutexLocker locker(&all.mutex);
        stopping = std::exchange(all.pool, nullptr);
        for (const std::shared_ptr<Lane>& lane : std::as_const(all.running)) {
            lane->stopping = true;
            lane->jobs.push_back([]() { SqlConnection::closeAll(); });
            lane->wake.wakeOne();
        }
        all.running.clear();
    }
    if (!stopping) {
        return;
    }
    stopping->waitForDone();
    delete stopping;
}
