#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The timers of the printer service: periodic ticks, waits and time limits. The default runs
// on QTimer; tests use a clock they advance by hand, so the real intervals stay as they are.
// Main thread only.
class PrinterClock {
public:
    using Duration = std::chrono::milliseconds;

    PrinterClock() = default;
    virtual ~PrinterClock();
    PrinterClock(const PrinterClock&) = delete;
    PrinterClock& operator=(const PrinterClock&) = delete;

    // Calls `callback` after `interval`, and again every `interval` when `repeating`, until
    // cancelled. Returns the timer's id (never 0). After stop(), starts nothing and returns 0.
    int start(Duration interval, bool repeating, std::function<void()> callback);
    void cancel(int id);

    // Completes after `duration`, or at once when the clock is (or gets) stopped.
    QCoro::Task<> delay(Duration duration);

    // Gives the task's value, or none when `limit` passes first (or the clock stops); the task
    // then goes on running and its late value is dropped. Rethrows what the task throws first.
    template <typename T>
    QCoro::Task<std::optional<T>> withinLimit(QCoro::Task<T> task, Duration limit);

    // Cancels every timer and ends every pending wait and limit at once; for disposal.
    void stop();
    bool isStopped() const { return _stopped; }

protected:
    // Arms the platform timer of `id`; when it is due, the subclass calls fire(id).
    virtual void armTimer(int id, Duration interval, bool repeating) = 0;
    virtual void disarmTimer(int id) = 0;
    void fire(int id);

private:
    template <typename T> struct Race {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
    };
    template <typename T> struct RaceAwaiter {
        std::shared_ptr<Race<T>> race;
        bool await_ready() const noexcept { return race->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { race->waiter = handle; }
        void await_resume() const noexcept {}
    };
    template <typename T>
    static QCoro::Task<> _runRace(QCoro::Task<T> task, std::shared_ptr<Race<T>> race,
                                  std::weak_ptr<bool> clockAlive, PrinterClock* clock,
                                  std::shared_ptr<int> timerId);
    template <typename T> static void _finish(const std::shared_ptr<Race<T>>& race);

    struct Entry {
        std::function<void()> callback;
        bool repeating = false;
    };
    std::map<int, Entry> _entries;
    int _nextId = 1;
    bool _stopped = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The clock of the running program: one QTimer per timer.
class QtPrinterClock final : public QObject, public PrinterClock {
public:
    QtPrinterClock();
    ~QtPrinterClock() override;

protected:
    void armTimer(int id, Duration interval, bool repeating) override;
    void disarmTimer(int id) override;

private:
    QHash<int, QObject*> _timers;
};

template <typename T> void PrinterClock::_finish(const std::shared_ptr<Race<T>>& race) {
    race->done = true;
    if (auto waiter = std::exchange(race->waiter, nullptr)) {
        waiter.resume();
    }
}

template <typename T>
QCoro::Task<> PrinterClock::_runRace(QCoro::Task<T> task, std::shared_ptr<Race<T>> race,
                                     std::weak_ptr<bool> clockAlive, PrinterClock* clock,
                                     std::shared_ptr<int> timerId) {
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value.emplace(co_await task);
    } catch (...) {
        error = std::current_exception();
    }
    if (race->done) {
        co_return; // the limit passed first
    }
    race->value = std::move(value);
    race->error = error;
    if (!clockAlive.expired() && *timerId != 0) {
        clock->cancel(*timerId);
    }
    _finish(race);
}

template <typename T>
QCoro::Task<std::optional<T>> PrinterClock::withinLimit(QCoro::Task<T> task, Duration limit) {
    auto race = std::make_shared<Race<T>>();
    auto timerId = std::make_shared<int>(0);
    _runRace(std::move(task), race, std::weak_ptr<bool>(_alive), this, timerId);
    if (!race->done) {
        *timerId = start(limit, false, [race] {
            if (!race->done) {
                _finish(race);
            }
        });
        if (*timerId == 0) {
            race->done = true; // stopped clock: the limit has passed
        }
    }
    RaceAwaiter<T> waiting{race};
    co_await waiting;
    if (race->error) {
        std::rethrow_exception(race->error);
    }
    co_return race->value;
}
