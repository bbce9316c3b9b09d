/*
 * Keeps the budget's accounts. reserve either grants at once or queues a Wish and suspends the
 * coroutine on a Turn. A Share that is destroyed or assigned over gives its bytes back through
 * _release, which calls _serve. _serve grants queued wishes from the front and resumes their
 * coroutines through the event loop.
 */
#include "platform/threads/memory_budget.h"

#include <algorithm>
#include <utility>

MemoryBudget::Share::Share(Share&& other) noexcept
    : _budget(std::exchange(other._budget, nullptr)), _bytes(std::exchange(other._bytes, 0)) {}

// Returns what this share held before it takes the other's bytes, so the budget never counts both.
MemoryBudget::Share& MemoryBudget::Share::operator=(Share&& other) noexcept {
    if (this != &other) {
        _release();
        _budget = std::exchange(other._budget, nullptr);
        _bytes = std::exchange(other._bytes, 0);
    }
    return *this;
}

MemoryBudget::Share::~Share() {
    _release();
}

// Clearing the pointer before giving the bytes back makes any later call, such as the destructor
// after a move, do nothing.
void MemoryBudget::Share::_release() {
    if (_budget) {
        std::exchange(_budget, nullptr)->_release(_bytes);
    }
}

MemoryBudget::MemoryBudget(qint64 bytes, QObject* parent) : QObject(parent), _limit(bytes) {}

MemoryBudget::~MemoryBudget() = default;

QCoro::Task<MemoryBudget::Share> MemoryBudget::reserve(qint64 bytes,
                                                       std::shared_ptr<std::atomic_bool> wanted) {
    // A negative request counts as zero.
    bytes = std::max<qint64>(0, bytes);
    // A request is granted at once only when no one is queued, so a newcomer that fits cannot jump
    // ahead of an older, larger wish.
    if (_waiting.empty() && _fits(bytes)) {
        _held += bytes;
        co_return Share(this, bytes);
    }
    auto wish = std::make_shared<Wish>();
    wish->bytes = bytes;
    wish->wanted = std::move(wanted);
    _waiting.push_back(wish);
    Turn turn{wish}; // named: a temporary in the await expression is destroyed twice by g++ 12
    co_await turn;
    // granted stays false for a wish dropped as unwanted, and the caller gets an empty Share.
    co_return wish->granted ? Share(this, bytes) : Share();
}

void MemoryBudget::_release(qint64 bytes) {
    _held -= bytes;
    _serve();
}

void MemoryBudget::_serve() {
    while (!_waiting.empty()) {
        const std::shared_ptr<Wish> wish = _waiting.front();
        // A wish without a flag is wanted. An unwanted wish is dropped even if it would not fit,
        // and its coroutine is still resumed.
        const bool wanted = !wish->wanted || wish->wanted->load();
        // Stops at the first wanted wish that does not fit. For example, with a limit of 100, 80
        // held and 50 asked, nothing behind it is served.
        if (wanted && !_fits(wish->bytes)) {
            return;
        }
        _waiting.pop_front();
        if (wanted) {
            _held += wish->bytes; // counted now, so later wishes see it
            wish->granted = true;
        }
        // Not from inside the release that made room: that may run in the middle of another
        // job's ending.
        QMetaObject::invokeMethod(
            this, [wish] { wish->waiter.resume(); }, Qt::QueuedConnection);
    }
}
