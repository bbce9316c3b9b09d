#pragma once

#include <exception>
#include <optional>
#include <utility>

#include <QString>

// The state of a value computed asynchronously: loading, data or error. A recompute keeps the
// previous data visible (isLoading() and hasValue() both true) until the new answer arrives.
template <typename T> class AsyncValue {
public:
    AsyncValue() = default;

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        AsyncValue v;
        v._value = std::move(value);
        v._loading = false;
        return v;
    }
    static AsyncValue error(std::exception_ptr error, QString message) {
        AsyncValue v;
        v._error = std::move(error);
        v._errorMessage = std::move(message);
        v._hasError = true;
        v._loading = false;
        return v;
    }

    // A loading state that still shows the last value (or error) while a recompute runs.
    AsyncValue refreshing() const {
        AsyncValue v = *this;
        v._loading = true;
        return v;
    }

    // This state, carrying `previous`'s value when it has none of its own.
    AsyncValue withPreviousValue(const AsyncValue& previous) const {
        AsyncValue v = *this;
        if (!v._value && previous._value) {
            v._value = previous._value;
        }
        return v;
    }

    bool isLoading() const { return _loading; }
    bool hasValue() const { return _value.has_value(); }
    bool hasError() const { return _hasError; }
    // True when the last finished computation failed (it may still carry an older value).
    bool isError() const { return _hasError && !_loading; }

    const T& value() const { return *_value; }
    std::exception_ptr errorPointer() const { return _error; }
    const QString& errorMessage() const { return _errorMessage; }

private:
    std::optional<T> _value;
    std::exception_ptr _error;
    QString _errorMessage;
    bool _hasError = false;
    bool _loading = true;
};
