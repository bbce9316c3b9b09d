#pragma once

#include <exception>
#include <optional>

#include <QCoro/QCoroTask>

// Runs a task to completion in a nested event loop and returns its value or rethrows its
// exception. (QCoro::waitFor on its own never returns when the task throws.)
namespace test_support_detail {
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T>& value, std::exception_ptr& error) {
    try {
        value = co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}
inline QCoro::Task<> capture(QCoro::Task<> task, std::exception_ptr& error) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}
} // namespace test_support_detail

template <typename T> T awaitTask(QCoro::Task<T>&& task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(test_support_detail::capture(std::move(task), error));
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        std::optional<T> value;
        QCoro::waitFor(test_support_detail::capture(std::move(task), value, error));
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*value);
    }
}
