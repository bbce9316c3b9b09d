#include "platform/sql/sql_worker.h"

#include "platform/sql/sql_connection.h"

#include <QCoreApplication>
#include <QFuture>
#include <QMutex>
#include <QMutexLocker>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

namespace {

QMutex poolMutex;
QThreadPool* pool = nullptr; // guarded by poolMutex

void shutdownAtExit() {
    SqlWorker::shutdown();
}

// Starts `job` on the worker; creates the worker when `create` is set and none runs.
bool startJob(std::function<void()> job, bool create) {
    QMutexLocker locker(&poolMutex);
    if (!pool) {
        if (!create) {
            return false;
        }
        pool = new QThreadPool;
        pool->setObjectName(QStringLiteral("SqlWorker"));
        // One thread that never expires: every connection lives on it for the whole run.
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(-1);
        qAddPostRoutine(shutdownAtExit);
    }
    pool->start(std::move(job));
    return true;
}

} // namespace

QCoro::Task<void> SqlWorker::run(std::function<void()> job) {
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    startJob(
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

bool SqlWorker::postIfRunning(std::function<void()> job) {
    return startJob(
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
        QMutexLocker locker(&poolMutex);
        stopping = pool;
        pool = nullptr;
    }
    if (!stopping) {
        return;
    }
    stopping->start([]() { SqlConnection::closeAll(); });
    stopping->waitForDone();
    delete stopping;
}
