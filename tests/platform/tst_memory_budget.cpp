// Jobs that hold much memory start once what they need fits beside the running ones, in the
// order they asked; one needing more than the whole budget runs alone; one no longer wanted
// gives up its turn and holds nothing.
#include "platform/threads/memory_budget.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>

namespace {

// Holds a share from the budget once granted, until `release` is called.
struct Job {
    std::optional<MemoryBudget::Share> share;
    bool answered = false;
    void release() { share.reset(); }
};

QCoro::Task<> ask(MemoryBudget& budget, qint64 bytes, std::shared_ptr<Job> job,
                  std::shared_ptr<std::atomic_bool> wanted = nullptr) {
    auto reserving = budget.reserve(bytes, std::move(wanted));
    MemoryBudget::Share share = co_await std::move(reserving);
    job->answered = true;
    if (share) {
        job->share = std::move(share);
    }
}

} // namespace

class TestMemoryBudget : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void jobsStartInTurnWhenTheirMemoryFits() {
        MemoryBudget budget(100);
        auto a = std::make_shared<Job>();
        auto b = std::make_shared<Job>();
        auto large = std::make_shared<Job>();
        auto small = std::make_shared<Job>();
        ask(budget, 60, a);
        ask(budget, 30, b);
        QVERIFY(a->share && b->share); // both fit at once
        ask(budget, 250, large);       // more than the whole budget
        ask(budget, 5, small);         // would fit, but asked later
        QTest::qWait(20);
        QVERIFY(!large->answered && !small->answered);
        QCOMPARE(budget.held(), 90);

        a->release();
        QTest::qWait(20);
        QVERIFY(!large->answered); // b still runs
        b->release();
        QTRY_VERIFY(large->share); // alone
        QTest::qWait(20);
        QVERIFY(!small->answered);
        large->release();
        QTRY_VERIFY(small->share);
        small->release();
        QCOMPARE(budget.held(), 0);
    }

    void aJobNoLongerWantedHoldsNothing() {
        MemoryBudget budget(100);
        auto running = std::make_shared<Job>();
        auto stale = std::make_shared<Job>();
        auto next = std::make_shared<Job>();
        ask(budget, 80, running);
        auto wanted = std::make_shared<std::atomic_bool>(true);
        ask(budget, 80, stale, wanted);
        ask(budget, 10, next);
        wanted->store(false); // a card scrolled past
        running->release();
        QTRY_VERIFY(stale->answered && next->answered);
        QVERIFY(!stale->share);
        QVERIFY(next->share);
        QCOMPARE(budget.held(), 10);
        next->release();
        QCOMPARE(budget.held(), 0);
    }
};

VANDRELL_TEST_MAIN(TestMemoryBudget)
#include "tst_memory_budget.moc"
