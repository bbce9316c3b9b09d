#pragma once

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QObject>

namespace task_deadline_detail {

class Settled final : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void settled();
};

template <typename T> struct State {
    Settled signal;
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template <typename T> QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<State<T>> state) {
    try {
        T value = co_await std::move(task);
        state->value.emplace(std::move(value));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    Q_EMIT state->signal.settled();
}

} // namespace task_deadline_detail

// Waits for `task` until `deadline`: its value, its exception rethrown, or none when the
// deadline passed first. A task that is late keeps running; what it gives later is dropped.
// Runs on the thread of the event loop that drives the task.
template <typename T>
QCoro::Task<std::optional<T>> awaitWithDeadline(QCoro::Task<T> task, QDeadlineTimer deadline) {
    using namespace task_deadline_detail;
    auto state = std::make_shared<State<T>>();
    drive<T>(std::move(task), state); // runs on by itself; `state` outlives either side
    if (!state->done) {
        const std::chrono::milliseconds remaining(std::max<qint64>(deadline.remainingTime(), 0));
        co_await qCoro(&state->signal, &Settled::settled, remaining);
    }
    if (!state->done) {
        co_return std::nullopt;
    }
    if (state->error) {
        std::rethrow_exception(state->error);
    }
    co_return std::move(state->value);
}
