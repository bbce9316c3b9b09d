#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The threads on which SQL statements run: one "lane" per database file, named by the file
// (SqlWorker::laneOf). A lane runs its jobs one at a time in the order they were posted, on one
// thread that keeps every connection opened on it for the connection's whole life; the jobs of
// one lane never wait behind another lane's. A lane starts with its first job and ends when it
// is idle with no connection open on it; every lane stops when the application object is
// destroyed, after closing every connection still open on it.
class SqlWorker final {
public:
    SqlWorker() = delete;

    // The lane of the database file at `path`: its absolute path (":memory:" is one lane).
    static QString laneOf(const QString& path);

    // Runs `job` on the lane. The task resumes on the thread that awaits it (which needs a
    // running event loop); an exception thrown by `job` is rethrown there.
    //
    // GCC 12 destroys a lambda with captures twice when it is written inside a co_await
    // expression. Build such a task first, then await it:
    //     auto task = SqlWorker::run(lane, [rows]() { ... });
    //     co_await task;
    static QCoro::Task<void> run(QString lane, std::function<void()> job);

    template <typename R> static QCoro::Task<R> call(QString lane, std::function<R()> job) {
        if constexpr (std::is_void_v<R>) {
            co_await run(std::move(lane), std::move(job));
        } else {
            auto slot = std::make_shared<std::optional<R>>();
            // Built outside the co_await: GCC 12 destroys a capturing lambda written inside a
            // co_await expression twice.
            std::function<void()> fill = [slot, job = std::move(job)]() { slot->emplace(job()); };
            co_await run(std::move(lane), std::move(fill));
            co_return std::move(**slot);
        }
    }

    // Posts a job to the lane without waiting for it; false (and nothing runs) when the lane is
    // not running, so a clean-up posted during shutdown, or after the lane's last connection
    // closed, never starts a new thread.
    static bool postIfRunning(const QString& lane, std::function<void()> job);

    // Finishes every job already posted to every lane, closes every connection still open, each
    // on its own lane, and stops the lanes. Called when the application object is destroyed; the
    // next job starts its lane again. Must not be called on a lane.
    static void shutdown();
};
