/*
 * Tests ProviderContainer, which builds values from provider declarations lazily and caches them
 * per container. The declarations at namespace scope are plain, service, state, future, family and
 * notifier providers, each with a factory that takes a Ref. Factories log disposals into
 * disposeLog and bump global counters, so tests can tell when a value is built, rebuilt or
 * dropped. init resets those globals before every test function. The tests cover overrides, watch
 * chains, listeners bound to a QObject's lifetime, loading and error states of async values,
 * invalidate versus reset, refreshes by name, and disposal order.
 */
#include "platform/providers/provider_container.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QTimer>

namespace {

struct Counter {
    int created = 0;
};

// Counts Service constructions across every container in the test; init zeroes it.
Counter serviceCounter;
// Records disposal callbacks in the order they run, which the disposal-order test compares.
std::vector<QString> disposeLog;

struct Service {
    explicit Service(QString n) : name(std::move(n)) { ++serviceCounter.created; }
    QString name;
};

// Registers a disposal callback, then builds a Service named "real"; overrides replace this whole
// factory.
inline const ServiceProvider<Service> serviceProvider{
    "serviceProvider", [](Ref ref) {
        ref.onDispose([] { disposeLog.push_back(QStringLiteral("service")); });
        return std::make_shared<Service>(QStringLiteral("real"));
    }};

// Starts at 1; label and slowValue watch it, so setting it drives every rebuild in these tests.
inline const StateProvider<int> branchProvider{"branchProvider", [](Ref) { return 1; }};

// Watches branchProvider, so a new branch disposes the old label (logging "label") and builds
// "branch-N".
inline const Provider<QString> labelProvider{
    "labelProvider", [](Ref ref) {
        ref.onDispose([] { disposeLog.push_back(QStringLiteral("label")); });
        return QStringLiteral("branch-%1").arg(ref.watch(branchProvider));
    }};

// Watches label, making a two-step chain branch → label → shout.
inline const Provider<QString> shoutProvider{
    "shoutProvider", [](Ref ref) { return ref.watch(labelProvider).toUpper(); }};

// Incremented before the wait, so a computation that is later superseded still counts as a run.
int futureRuns = 0;
inline const FutureProvider<int> slowValueProvider{
    "slowValueProvider", [](Ref ref) -> QCoro::Task<int> {
        // The branch is read before the 10 ms wait, and a negative one makes the computation throw
        // after it.
        int branch = ref.watch(branchProvider);
        ++futureRuns;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(10);
        co_await timer;
        if (branch < 0) {
            throw std::runtime_error("negative branch");
        }
        // The settled value is branch × 10: branch 1 gives 10, 2 gives 20, 4 gives 40.
        co_return branch * 10;
    }};

// Watches slowValueProvider so a change to it invalidates this computation, then awaits its future
// in the same container and doubles it: branch 1 gives 20, branch 3 gives 60.
QCoro::Task<int> doubledSlowValue(Ref ref) {
    ref.watch(slowValueProvider);
    auto value = slowValueProvider.future(ref.container());
    co_return 2 * co_await value;
}

// Awaits another future provider inside its own computation.
inline const FutureProvider<int> doubledValueProvider{
    "doubledValueProvider", [](Ref ref) { return doubledSlowValue(ref); }};

// A fresh value per computation, so a test can tell whether an old one is still held.
inline const FutureProvider<std::shared_ptr<int>> boxedValueProvider{
    "boxedValueProvider", [](Ref) -> QCoro::Task<std::shared_ptr<int>> {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(10);
        co_await timer;
        co_return std::make_shared<int>(10);
    }};

// Counts builds over all members of countedFamily; init leaves it alone, so the test using it
// zeroes it itself.
int familyBuilds = 0;
inline const ProviderFamily<Provider<int>, int> countedFamily{"countedFamily",
                                                              [](Ref, const int& id) {
                                                                  ++familyBuilds;
                                                                  return id;
                                                              }};

inline const ProviderFamily<Provider<QString>, int> greetingFamily{
    "greetingFamily", [](Ref, const int& id) { return QStringLiteral("table %1").arg(id); }};

// increment changes the state; setSame sets the state it already has, which notifies no listener.
class CountNotifier : public Notifier<int> {
public:
    void increment() { setState(state() + 1); }
    void setSame() { setState(state()); }
};

inline const NotifierProvider<CountNotifier> countProvider{
    "countProvider", [](Ref) { return std::make_shared<CountNotifier>(); }};

} // namespace

class TestProviderContainer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before each test function, so counts and logs start empty for every case.
    void init() {
        serviceCounter = {};
        disposeLog.clear();
        futureRuns = 0;
    }

    void createsLazilyOncePerContainer() {
        ProviderContainer container;
        QCOMPARE(serviceCounter.created, 0);
        // The first read builds the Service; the second returns the cached one, so the count stays
        // at 1.
        auto a = container.read(serviceProvider);
        auto b = container.read(serviceProvider);
        QCOMPARE(a.get(), b.get());
        QCOMPARE(serviceCounter.created, 1);

        ProviderContainer other;
        // A second container builds its own instance instead of sharing the first one's.
        QVERIFY(other.read(serviceProvider).get() != a.get());
    }

    void overrideReplacesFactoryBeforeFirstUse() {
        // Overrides are given when the container is built and are used in place of the declared
        // factory from the first read on.
        ProviderContainer container({serviceProvider.overrideWith(
            [](Ref) { return std::make_shared<Service>(QStringLiteral("fake")); })});
        QCOMPARE(container.read(serviceProvider)->name, QStringLiteral("fake"));

        // overrideWithValue replaces the state's initial 1, and the dependant label sees 7.
        ProviderContainer withState({branchProvider.overrideWithValue(7)});
        QCOMPARE(withState.read(labelProvider), QStringLiteral("branch-7"));
    }

    void watchChainRebuildsDependants() {
        ProviderContainer container;
        QCOMPARE(container.read(shoutProvider), QStringLiteral("BRANCH-1"));
        QStringList heard;
        QObject context;
        container.listen(shoutProvider, &context, [&](const QString& v) { heard << v; });

        // The new branch rebuilds label and then shout; the listener hears the new shout once, and
        // only the label is disposed because the service was never built here.
        branchProvider.set(container, 2);
        QCOMPARE(container.read(shoutProvider), QStringLiteral("BRANCH-2"));
        QCOMPARE(heard, QStringList{QStringLiteral("BRANCH-2")});
        QCOMPARE(disposeLog, std::vector<QString>{QStringLiteral("label")});

        // Setting an equal value notifies nobody.
        branchProvider.set(container, 2);
        QCOMPARE(heard.size(), 1);
    }

    void listenerStopsWithItsContext() {
        ProviderContainer container;
        int calls = 0;
        {
            QObject context;
            // The listener is tied to context; once context is destroyed at the end of this block,
            // setting 6 calls nothing.
            container.listen(branchProvider, &context, [&](int) { ++calls; });
            branchProvider.set(container, 5);
        }
        branchProvider.set(container, 6);
        QCOMPARE(calls, 1);
    }

    void invalidateRecreatesOnNextRead() {
        ProviderContainer container;
        auto first = container.read(serviceProvider);
        // Invalidation disposes at once, logging "service", and the next read builds a new
        // Service.
        container.invalidate(serviceProvider);
        QCOMPARE(disposeLog, std::vector<QString>{QStringLiteral("service")});
        auto second = container.read(serviceProvider);
        QVERIFY(first.get() != second.get());
        QCOMPARE(first->name, QStringLiteral("real")); // the old copy stays valid for its holder
    }

    void familyKeysAndFamilyOverride() {
        ProviderContainer container;
        // Calling a family with the same argument returns the same provider object; another
        // argument gives another one.
        QCOMPARE(&greetingFamily(3), &greetingFamily(3));
        QVERIFY(&greetingFamily(3) != &greetingFamily(4));
        QCOMPARE(container.read(greetingFamily(3)), QStringLiteral("table 3"));

        // A family override receives each member's argument.
        ProviderContainer overridden({greetingFamily.overrideWith(
            [](Ref, const int& id) { return QStringLiteral("fake %1").arg(id); })});
        QCOMPARE(overridden.read(greetingFamily(4)), QStringLiteral("fake 4"));
    }

    void asyncValueTransitionsKeepPreviousValue() {
        ProviderContainer container;
        // The first read starts the computation and returns a loading value right away.
        QVERIFY(container.read(slowValueProvider).isLoading());
        QCOMPARE(runTask(slowValueProvider.future(container)), 10);
        auto settled = container.read(slowValueProvider);
        QVERIFY(!settled.isLoading());
        QCOMPARE(settled.value(), 10);

        std::vector<AsyncValue<int>> seen;
        QObject context;
        container.listen(slowValueProvider, &context,
                         [&](const AsyncValue<int>& v) { seen.push_back(v); });
        // With a listener attached, the change starts a recomputation at once; the one loading
        // value heard still carries the old 10.
        branchProvider.set(container, 2);
        // Recomputing: still shows 10 while loading.
        QCOMPARE(seen.size(), size_t(1));
        QVERIFY(seen[0].isLoading());
        QCOMPARE(seen[0].value(), 10);
        QCOMPARE(runTask(slowValueProvider.future(container)), 20);
        QCOMPARE(seen.back().value(), 20);
        QVERIFY(!seen.back().isLoading());

        // Branch -1 makes the future rethrow the runtime_error; the read then shows an error with
        // its message and keeps the last good 20.
        branchProvider.set(container, -1);
        bool threw = false;
        try {
            runTask(slowValueProvider.future(container));
        } catch (const std::runtime_error&) {
            threw = true;
        }
        QVERIFY(threw);
        auto failed = container.read(slowValueProvider);
        QVERIFY(failed.isError());
        QCOMPARE(failed.errorMessage(), QStringLiteral("negative branch"));
        QCOMPARE(failed.value(), 20); // the last good value stays available
    }

    void resetShowsNoOldValueWhileInvalidateDoes() {
        ProviderContainer container;
        // The runTask result is a temporary, so after this line only the container holds the value
        // and the weak_ptr tracks whether the container keeps it.
        std::weak_ptr<int> first = runTask(boxedValueProvider.future(container));
        QVERIFY(!first.expired());

        std::vector<AsyncValue<std::shared_ptr<int>>> seen;
        QObject context;
        container.listen(boxedValueProvider, &context,
                         [&](const AsyncValue<std::shared_ptr<int>>& v) { seen.push_back(v); });
        // Invalidate with a listener reports loading at once while still carrying the old value.
        container.invalidate(boxedValueProvider);
        QCOMPARE(seen.size(), size_t(1));
        QVERIFY(seen[0].isLoading());
        QCOMPARE(seen[0].value().get(), first.lock().get()); // a refresh still shows the old one
        seen.clear();
        std::weak_ptr<int> second = runTask(boxedValueProvider.future(container));
        QVERIFY(first.expired());

        // Reset is heard after the settled second value; it reports loading with no value and
        // frees the second value immediately.
        container.reset(boxedValueProvider);
        QCOMPARE(seen.size(), size_t(2)); // the settled second value, then the reset
        QVERIFY(seen.back().isLoading());
        QVERIFY(!seen.back().hasValue());
        seen.clear();
        QVERIFY(second.expired()); // let go before the next value is read
        QCOMPARE(*runTask(boxedValueProvider.future(container)), 10);
        QVERIFY(!container.read(boxedValueProvider).isLoading());

        // Without listeners an invalidated provider still keeps its last state until read;
        // a reset drops that too.
        ProviderContainer quiet;
        std::weak_ptr<int> kept = runTask(boxedValueProvider.future(quiet));
        // With no listener, invalidate keeps the last value alive; only the reset below frees it.
        quiet.invalidate(boxedValueProvider);
        QVERIFY(!kept.expired());
        quiet.reset(boxedValueProvider);
        QVERIFY(kept.expired());
        const auto reread = quiet.read(boxedValueProvider);
        QVERIFY(reread.isLoading());
        QVERIFY(!reread.hasValue());
        QCOMPARE(*runTask(boxedValueProvider.future(quiet)), 10);
    }

    void supersededComputationIsIgnored() {
        ProviderContainer container;
        QObject context;
        // The listener keeps the provider active, so each set starts a new computation: branch 1,
        // then 3, then 4, three runs in all.
        container.listen(slowValueProvider, &context, [](const AsyncValue<int>&) {});
        branchProvider.set(container, 3);
        branchProvider.set(container, 4);
        QCOMPARE(runTask(slowValueProvider.future(container)), 40);
        // 30 ms outlasts the 10 ms timers, so the superseded runs finish; their results (30) must
        // not replace 40.
        QTest::qWait(30); // let the superseded computations finish
        QCOMPARE(container.read(slowValueProvider).value(), 40);
        QCOMPARE(futureRuns, 3);
    }

    void futureOfAProviderThatAwaitsAnotherSettles() {
        // The inner value settling invalidates the outer computation while nobody listens to
        // it; awaiting the outer value must start the next computation, not wait forever.
        ProviderContainer container;
        // The 2-second limit turns a future that never settles into a failure instead of a hang:
        // branch 1 gives 2 × 10 = 20.
        QCOMPARE(runTask(doubledValueProvider.future(container), std::chrono::seconds(2)), 20);
        branchProvider.set(container, 3);
        QCOMPARE(runTask(doubledValueProvider.future(container), std::chrono::seconds(2)), 60);
    }

    void invalidateNamedReachesEveryFamilyMember() {
        ProviderContainer container;
        container.read(countedFamily(1));
        container.read(countedFamily(2));
        QCOMPARE(container.read(labelProvider), QStringLiteral("branch-1"));
        familyBuilds = 0;
        // A family's name reaches every member, so both are rebuilt and familyBuilds counts two.
        container.invalidateNamed("countedFamily");
        container.read(countedFamily(1));
        container.read(countedFamily(2));
        QCOMPARE(familyBuilds, 2);
        // Invalidating by a plain provider's name disposes its built value, logging "label".
        container.invalidateNamed("labelProvider");
        QCOMPARE(disposeLog, (std::vector<QString>{"label"}));
    }

    void onlyDeclaredNamesAreKnown() {
        // A refresh by a name nothing declares is a programming error: it must be detectable.
        QVERIFY(ProviderBase::isDeclared("countedFamily"));
        QVERIFY(ProviderBase::isDeclared("labelProvider"));
        QVERIFY(!ProviderBase::isDeclared("noSuchProvider"));
        {
            // Declaring a provider registers its name, and destroying it at the end of this block
            // removes the name again.
            const StateProvider<int> local("localOnlyProvider", [](Ref) { return 0; });
            QVERIFY(ProviderBase::isDeclared("localOnlyProvider"));
        }
        QVERIFY(!ProviderBase::isDeclared("localOnlyProvider"));
    }

    void notifierAnnouncesChanges() {
        ProviderContainer container;
        int heard = 0;
        QObject context;
        // Only the change from 0 to 1 is heard; setSame keeps the state at 1 and notifies nobody.
        container.listen(countProvider, &context, [&](const auto&) { ++heard; });
        auto notifier = container.read(countProvider);
        notifier->increment();
        notifier->setSame();
        QCOMPARE(notifier->state(), 1);
        QCOMPARE(heard, 1);
    }

    void disposesInReverseOrderOfCreation() {
        {
            // The label is built after the service, so when the container is destroyed the label
            // is disposed first.
            ProviderContainer container;
            container.read(serviceProvider);
            container.read(labelProvider);
        }
        QCOMPARE(disposeLog,
                 (std::vector<QString>{QStringLiteral("label"), QStringLiteral("service")}));

        ProviderContainer container;
        // After an explicit dispose, any read throws ProviderError.
        container.dispose();
        QVERIFY_THROWS_EXCEPTION(ProviderError, container.read(serviceProvider));
    }
};

VANDRELL_TEST_MAIN(TestProviderContainer)
#include "tst_provider_container.moc"
