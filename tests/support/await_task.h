#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <exception>
#include <optional>
#include <type_traits>

// Runs the event loop until `task` ends and gives its result, rethrowing its exception.
// (QCoro::waitFor never returns when the task throws.) A task still running after a minute
// stops the test program: it is hung, and its frame still points into this function.
template <typename T> T awaitTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    auto body = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
            } else {
                result.emplace(co_await task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<void> running = body();
    if (!done) {
        QTimer::singleShot(60000, &loop, []() { qFatal("awaitTask: the task did not finish"); });
        loop.exec();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}
