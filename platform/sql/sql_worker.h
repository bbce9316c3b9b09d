#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The one long-lived thread on which every SQL statement of every database runs. Jobs run one
// at a time in the order they were posted. The thread starts on first use and stops when the
// application object is destroyed, after closing every connection still open.
class SqlWorker final {
public:
    SqlWorker() = delete;

    // Runs `job` on the worker thread. The task resumes on the thread that awaits it (which
    // needs a running event loop); an exception thrown by `job` is rethrown there.
    //
    // GCC 12 destroys a lambda with captures twice when it is written inside a co_await
    // expression. Build such a task first, then await it:
    //     auto task = SqlWorker::run([rows]() { ... });
    //     co_await task;
    static QCoro::Task<void> run(std::function<void()> job);

    template <typename R> static QCoro::Task<R> call(std::function<R()> job) {
        if constexpr (std::is_void_v<R>) {
            co_await run(std::move(job));
        } else {
            auto slot = std::make_shared<std::optional<R>>();
            // Built outside the co_await: GCC 12 destroys a capturing lambda written inside a
            // co_await expression twice.
            std::function<void()> fill = [slot, job = std::move(job)]() { slot->emplace(job()); };
            co_await run(std::move(fill));
            co_return std::move(**slot);
        }
    }

    // Posts a job without waiting for it; false (and nothing runs) when the worker is not
    // running, so a clean-up posted during shutdown never starts a new thread.
    static bool postIfRunning(std::function<void()> job);

    // Finishes every job already posted, closes every connection still open and stops the
    // thread. Called when the application object is destroyed; the next job starts a new
    // worker. Must not be called on the worker thread.
    static void shutdown();
};
