/*
 * Keeps the callbacks of the printer timers in a map keyed by id, while a subclass arms one
 * platform timer per id and reports it through fire. start stores an entry and arms its timer,
 * fire runs the callback and drops one-shot entries, and cancel and stop remove entries and disarm
 * their timers. delay suspends a coroutine on a one-shot timer, and stop runs every pending
 * one-shot callback, which ends the waits. QtPrinterClock backs each id with a QTimer that it
 * owns.
 */
#include "core/printer/printer_clock.h"

#include <QTimer>

#include <vector>

PrinterClock::~PrinterClock() = default;

int PrinterClock::start(Duration interval, bool repeating, std::function<void()> callback) {
    if (_stopped) {
        return 0;
    }
    // Ids count up from 1, so 0 stays free to mean that nothing started.
    const int id = _nextId++;
    _entries.emplace(id, Entry{std::move(callback), repeating});
    armTimer(id, interval, repeating);
    return id;
}

void PrinterClock::cancel(int id) {
    if (_entries.erase(id) > 0) {
        disarmTimer(id);
    }
}

void PrinterClock::fire(int id) {
    auto it = _entries.find(id);
    if (it == _entries.end()) {
        return;
    }
    // The callback may cancel or start timers, or resume a coroutine that ends its owner's
    // use of this entry, so it runs from a copy.
    std::function<void()> callback = it->second.callback;
    // A one-shot entry is removed before its callback runs, so a cancel of its own id inside the
    // callback does nothing.
    if (!it->second.repeating) {
        _entries.erase(it);
        disarmTimer(id);
    }
    callback();
}

namespace {
struct DelayAwaiter {
    PrinterClock* clock;
    PrinterClock::Duration duration;
    // A stopped clock or a zero or negative duration starts no timer, and the coroutine goes on at
    // once.
    bool await_ready() const { return clock->isStopped() || duration.count() <= 0; }
    void await_suspend(std::coroutine_handle<> handle) {
        // A start that the clock refuses because it is stopped resumes at once instead of leaving
        // the coroutine suspended.
        if (clock->start(duration, false, [handle] { handle.resume(); }) == 0) {
            handle.resume();
        }
    }
    void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<> PrinterClock::delay(Duration duration) {
    DelayAwaiter waiting{this, duration};
    co_await waiting;
}

void PrinterClock::stop() {
    if (_stopped) {
        return;
    }
    _stopped = true;
    std::vector<std::function<void()>> pending;
    // The map is emptied before any callback runs, so callbacks that cancel or start timers see a
    // stopped, empty clock.
    auto entries = std::move(_entries);
    _entries.clear();
    for (auto& [id, entry] : entries) {
        disarmTimer(id);
        // Repeating callbacks are dropped; one-shot ones run now, which ends delays and limits.
        if (!entry.repeating) {
            pending.push_back(std::move(entry.callback));
        }
    }
    for (auto& callback : pending) {
        callback();
    }
}

QtPrinterClock::QtPrinterClock() = default;

QtPrinterClock::~QtPrinterClock() {
    // Called here rather than in the base destructor, where disarmTimer could no longer reach this
    // class.
    stop();
}

void QtPrinterClock::armTimer(int id, Duration interval, bool repeating) {
    // Parented to the clock, so timers still left are deleted with it.
    auto* timer = new QTimer(this);
    timer->setSingleShot(!repeating);
    timer->setInterval(interval);
    QObject::connect(timer, &QTimer::timeout, this, [this, id] { fire(id); });
    _timers.insert(id, timer);
    timer->start();
}

void QtPrinterClock::disarmTimer(int id) {
    if (QObject* timer = _timers.take(id)) {
        static_cast<QTimer*>(timer)->stop();
        // May be inside that timer's own timeout signal.
        timer->deleteLater();
    }
}
