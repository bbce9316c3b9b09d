#pragma once

#include <type_traits>
#include <utility>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/threads/background_pool.h"

// Runs `work()` on the background pool; the awaiting coroutine resumes on its own thread with
// what `work` returned, moved out of the future: no copy of a large result (a parsed order) is
// left behind for that thread to free. An exception from `work` reaches the awaiting caller
// (wrapped as QUnhandledException unless it is a QException). Build the task first, then await
// it (GCC 12 destroys a capturing lambda written inside a co_await expression twice).
template <typename F> auto runInBackground(F work) -> QCoro::Task<std::invoke_result_t<F&>> {
    QFuture<std::invoke_result_t<F&>> running =
        QtConcurrent::run(backgroundPool(), std::move(work));
    QFuture<void> finished(running);
    co_await finished; // without taking the result: a copy of it would stay in the future
    co_return running.takeResult();
}
