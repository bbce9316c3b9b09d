#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "support/build_slowdown.h"

// Runs `task` to completion in a nested event loop and gives its value, or rethrows what it
// threw. Throws std::runtime_error when it does not finish within `timeout` (QCoro::waitFor
// would wait forever, and hangs when the task throws). The default is only a guard against a
// hang, long enough for a sanitizer build on a busy machine.
namespace detail_task_runner {

template <typename T> struct Outcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            outcome->value.emplace(co_await task);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop) {
        outcome->loop->quit();
    }
}

} // namespace detail_task_runner

template <typename T>
T runTask(QCoro::Task<T> task,
          std::chrono::milliseconds timeout = std::chrono::seconds(60) * kBuildSlowdown) {
    auto outcome = std::make_shared<detail_task_runner::Outcome<T>>();
    detail_task_runner::drive(std::move(task), outcome);
    if (!outcome->done) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeout);
        outcome->loop = &loop;
        loop.exec();
        outcome->loop = nullptr;
    }
    if (!outcome->done) {
        throw std::runtime_error("runTask: the task did not finish in time");
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->value);
    }
}
