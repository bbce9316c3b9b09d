#pragma once

#include <atomic>
#include <coroutine>
#include <deque>
#include <memory>

#include <QCoro/QCoroTask>
#include <QObject>

// Memory that jobs on the background pool may hold at once: a job asks for what it needs and
// starts once that fits beside what the running ones hold. A job needing more than the whole
// budget runs alone. Jobs start in the order they asked, so a large one is never passed over for
// ever. UI thread only; the budget outlives its shares.
class MemoryBudget final : public QObject {
    Q_OBJECT
public:
    // Holds its bytes of the budget until destroyed; an empty share holds nothing.
    class Share {
    public:
        Share() = default;
        Share(Share&& other) noexcept;
        Share& operator=(Share&& other) noexcept;
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        explicit operator bool() const { return _budget != nullptr; }

    private:
        friend class MemoryBudget;
        Share(MemoryBudget* budget, qint64 bytes) : _budget(budget), _bytes(bytes) {}
        void _release();

        MemoryBudget* _budget = nullptr;
        qint64 _bytes = 0;
    };

    explicit MemoryBudget(qint64 bytes, QObject* parent = nullptr);
    ~MemoryBudget() override;

    // A share of `bytes`, once they fit. Empty when `wanted` (if given) was cleared before its
    // turn came: the job is no longer wanted and holds nothing. A wait resumes on a later turn
    // of the event loop.
    QCoro::Task<Share> reserve(qint64 bytes, std::shared_ptr<std::atomic_bool> wanted = nullptr);

    qint64 held() const { return _held; }

private:
    struct Wish {
        qint64 bytes = 0;
        std::shared_ptr<std::atomic_bool> wanted;
        std::coroutine_handle<> waiter;
        bool granted = false;
    };
    struct Turn {
        std::shared_ptr<Wish> wish;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { wish->waiter = waiter; }
        void await_resume() const noexcept {}
    };

    bool _fits(qint64 bytes) const { return _held == 0 || _held + bytes <= _limit; }
    void _release(qint64 bytes);
    // Answers the wishes at the front that fit or are no longer wanted.
    void _serve();

    qint64 _limit;
    qint64 _held = 0;
    std::deque<std::shared_ptr<Wish>> _waiting;
};
