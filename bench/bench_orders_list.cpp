// The Orders page's list as the operator drives it: a real OrderHistoryView in a 1280 x 800
// window (offscreen, the application's theme and entrances on) over a SQLite file of today's
// 1,000 orders. Measured is the window thread's CPU time, from the action until the answer is
// shown and its entrances have played:
// - a page: page 1 loaded onto an empty list, page 2 and page 10 loaded by dragging the scroll
//   bar to the bottom of the pages before;
// - a selection: a tap on an order with 20 and with 240 orders listed, until its detail shows.
// Then the page's answers over every date, from the action until the list shows them (wall
// time, until the first frame that shows them is drawn), with 100,000 orders stored (1,000
// today) and with only today's 1,000: the "Paid" chip, a search for an order number and one for
// an item's name; with today's only, also a number found as often as the first is over 100,000.
#include "local_db_bench_support.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include <ctime>
#include <functional>

#include "core/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/widgets/theme_applier.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "features/orders/views/order_history_view.h"
#include "features/pos/providers/order_provider.h"
#include "platform/providers/provider_container.h"

using namespace bench_support;

namespace {

constexpr int kOldOrders = 99000;
constexpr int kTodaysOrders = 1000;
constexpr int kPageSize = 20;
// Longer than the last entrance of a page (its stagger and its fade).
constexpr int kEntrancesMs = 700;

// CPU time of the calling thread, in seconds.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Runs the event loop until `done` holds, then for the entrances' time.
template <typename Done> void settle(Done done) {
    if (!waitUntil(done, 30000)) {
        std::fprintf(stderr, "The list did not answer within 30 s.\n");
        std::exit(1);
    }
    runEventLoop(kEntrancesMs);
    // The measurements run outside the program's event loop, where what a screen let go of
    // with deleteLater() would stay (and listen) for good.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The program's providers over `db`, the seeded operator signed in.
std::unique_ptr<ProviderContainer> signedInOver(BenchDatabase& db) {
    auto overrides = offlineDesktopProviderOverrides();
    overrides.push_back(offlineDesktopDatabaseProvider.overrideWithValue(db.holder));
    auto container = std::make_unique<ProviderContainer>(overrides);
    authStateProvider.set(*container, offlineDesktopSeedUser());
    isAuthenticatedProvider.set(*container, true);
    currentBranchProvider.set(*container, offlineDesktopDefaultBranch());
    return container;
}

struct ListRig {
    std::unique_ptr<BenchDatabase> db = buildDatabase(0, kTodaysOrders);
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    OrderHistoryView* view = nullptr;
    std::shared_ptr<OrderHistoryNotifier> history;
    OrderHistoryState loaded; // the first pages, loaded once

    ListRig() {
        AppTheme::setThemeMode(ThemeMode::light);
        ThemeApplier::apply(*qApp);
        container = signedInOver(*db);
        history = container->read(orderHistoryProvider);
        await(history->fetchOrders());
        while (history->state().currentPage < 12) {
            await(history->fetchOrders(false));
        }
        loaded = history->state();

        window = std::make_unique<QWidget>();
        window->setProperty("page", true);
        window->setAttribute(Qt::WA_StyledBackground);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new OrderHistoryView(*container);
        layout->addWidget(view);
        window->resize(1280, 800);
        window->show();
        showPages(1);
    }
    ~ListRig() {
        window.reset();
        container->dispose();
    }

    // The list as it stands after `pages` pages, its scroll bar at the top.
    void showPages(int pages) {
        history->setState(loaded.copyWith({.orders = loaded.orders.mid(0, pages * kPageSize),
                                           .isLoading = false,
                                           .isLoadingMore = false,
                                           .currentPage = std::max(pages, 1)}));
        settle([] { return true; });
    }

    QScrollBar* bar() const {
        return view->findChild<QAbstractScrollArea*>(QStringLiteral("ordersList"))
            ->verticalScrollBar();
    }

    // The panel of the selected order shows its title.
    bool detailShown() const {
        for (QWidget* panel : view->findChildren<QWidget*>(QStringLiteral("orderDetailPanel"))) {
            if (panel->isVisible() &&
                panel->findChild<QWidget*>(QStringLiteral("orderDetailTitle"))) {
                return true;
            }
        }
        return false;
    }
};

// Kept to the end of the process: its window must not outlive the application at exit.
ListRig& rig() {
    static ListRig* const instance = new ListRig;
    return *instance;
}

// A press and a release in the middle of `widget`, as a tap delivers them.
void tap(QWidget* widget) {
    const QPointF local = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(local);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, local, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// Times `act` by the window thread's CPU, until `done` and the entrances after it.
template <typename Act, typename Done> void measure(benchmark::State& state, Act act, Done done) {
    const double before = threadCpuSeconds();
    act();
    settle(done);
    state.SetIterationTime(threadCpuSeconds() - before);
}

void BM_OrdersListFirstPage(benchmark::State& state) {
    ListRig& r = rig();
    for (auto _ : state) {
        r.showPages(0);
        measure(
            state, [&] { runDetached(r.history->fetchOrders(), "bench"); },
            [&] { return !r.history->state().isLoading && !r.history->state().orders.isEmpty(); });
    }
    state.counters["listed"] = double(r.history->state().orders.size());
}

// Page `page`, loaded as the operator loads it: the scroll bar dragged to the bottom.
void nextPage(benchmark::State& state, int page) {
    ListRig& r = rig();
    for (auto _ : state) {
        r.showPages(page - 1);
        measure(
            state, [&] { r.bar()->setValue(r.bar()->maximum()); },
            [&] {
                return r.history->state().currentPage == page && !r.history->state().isLoadingMore;
            });
    }
    state.counters["listed"] = double(r.history->state().orders.size());
}

void BM_OrdersListSecondPage(benchmark::State& state) {
    nextPage(state, 2);
}
void BM_OrdersListTenthPage(benchmark::State& state) {
    nextPage(state, 10);
}

// A tap on the first or the second order, in turn, with `pages` pages listed.
void selection(benchmark::State& state, int pages) {
    ListRig& r = rig();
    r.showPages(pages);
    r.bar()->setValue(0); // the first orders in view
    settle([] { return true; });
    int turn = 0;
    for (auto _ : state) {
        const OrderData& order = r.loaded.orders.at(turn++ % 2);
        QWidget* tile = nullptr; // the one in view (the list keeps hidden entries for later)
        for (QWidget* w :
             r.view->findChildren<QWidget*>(QStringLiteral("orderTile_%1").arg(order.id))) {
            tile = w->isVisible() ? w : tile;
        }
        measure(
            state, [&] { tap(tile); },
            [&] { return r.view->selectedOrderId() == order.id && r.detailShown(); });
    }
    state.counters["listed"] = double(r.history->state().orders.size());
}

void BM_OrdersListSelect_20Listed(benchmark::State& state) {
    selection(state, 1);
}
void BM_OrdersListSelect_240Listed(benchmark::State& state) {
    selection(state, 12);
}

// Ends the clock when the window has drawn the first frame that starts once `ready` holds: the
// frame the operator sees the answer in (work the page leaves for idle time comes after it).
class FirstFrameClock final : public QObject {
public:
    FirstFrameClock(QWidget* window, std::function<bool()> ready)
        : _window(window), _ready(std::move(ready)) {
        // The frame is asked of the window's native window, or of the widget without one.
        _window->installEventFilter(this);
        _window->windowHandle()->installEventFilter(this);
        _clock.start();
    }
    bool drawn() const { return _seconds >= 0; }
    double seconds() const { return _seconds; }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        const bool ours = target == _window || target == _window->windowHandle();
        if (!ours || event->type() != QEvent::UpdateRequest || drawn() || !_ready()) {
            return false;
        }
        // Drawn here, to read the clock once the frame is done.
        _window->removeEventFilter(this);
        _window->windowHandle()->removeEventFilter(this);
        target->event(event);
        _seconds = double(_clock.nsecsElapsed()) * 1e-9;
        return true;
    }

private:
    QWidget* _window;
    std::function<bool()> _ready;
    QElapsedTimer _clock;
    double _seconds = -1;
};

// The Orders page over `oldOrders` orders before today and today's 1,000, showing today's list.
struct AnswerRig {
    std::unique_ptr<BenchDatabase> db;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<OrderHistoryNotifier> history;
    OrderHistoryState today;

    explicit AnswerRig(int oldOrders) : db(buildDatabase(oldOrders, kTodaysOrders)) {
        container = signedInOver(*db);
        history = container->read(orderHistoryProvider);
        await(history->fetchOrders());
        today = history->state();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new OrderHistoryView(*container));
        window->resize(1280, 800);
        window->show();
        settle([] { return true; });
    }
    // From today's list, the answer over every date to the chip or search set by `ask`: until
    // the first frame that shows it is drawn.
    template <typename Ask> double answer(Ask ask) {
        history->setState(today);
        settle([] { return true; });
        OrderHistoryState asked = today;
        asked.dateFrom.reset();
        asked.dateTo.reset();
        ask(asked);
        FirstFrameClock frame(window.get(), [this] { return !history->state().isLoading; });
        history->setState(asked);
        runDetached(history->fetchOrders(), "bench");
        if (!waitUntil([&frame] { return frame.drawn(); }, 30000)) {
            std::fprintf(stderr, "The list did not answer within 30 s.\n");
            std::exit(1);
        }
        return frame.seconds();
    }
};

// Kept to the end of the process, as the list's rig is.
AnswerRig& answerRig(bool full) {
    static AnswerRig* const stored = new AnswerRig(kOldOrders);
    static AnswerRig* const todayOnly = new AnswerRig(0);
    return full ? *stored : *todayOnly;
}

template <typename Ask> void pageAnswer(benchmark::State& state, bool full, Ask ask) {
    AnswerRig& rig = answerRig(full);
    for (auto _ : state) {
        state.SetIterationTime(rig.answer(ask));
    }
    state.counters["total"] = double(rig.history->state().orders.size());
    state.counters["pages"] = double(rig.history->state().lastPage); // of 20 orders found
}

void paid(OrderHistoryState& asked) {
    asked.paymentStatusFilter = QStringLiteral("Paid");
}
void orderNumber(OrderHistoryState& asked) {
    asked.search = QStringLiteral("OFF-777");
}
// With only today's orders, a number found as often as "OFF-777" is with 100,000 stored (111
// orders: itself and the numbers it begins): the same answer shown, over a shorter history.
void orderNumberAsOften(OrderHistoryState& asked) {
    asked.search = QStringLiteral("OFF-9");
}
void itemName(OrderHistoryState& asked) {
    asked.search = QStringLiteral("Menu item 42");
}

void BM_PagePaid(benchmark::State& state) {
    pageAnswer(state, true, paid);
}
void BM_PagePaid_1k(benchmark::State& state) {
    pageAnswer(state, false, paid);
}
void BM_PageSearchNumber(benchmark::State& state) {
    pageAnswer(state, true, orderNumber);
}
void BM_PageSearchNumber_1k(benchmark::State& state) {
    pageAnswer(state, false, orderNumber);
}
void BM_PageSearchNumber_1kAsOften(benchmark::State& state) {
    pageAnswer(state, false, orderNumberAsOften);
}
void BM_PageSearchItem(benchmark::State& state) {
    pageAnswer(state, true, itemName);
}
void BM_PageSearchItem_1k(benchmark::State& state) {
    pageAnswer(state, false, itemName);
}

} // namespace

#define MEASURE(fn)                                                                                \
    BENCHMARK(fn)                                                                                  \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(6)                                                                            \
        ->Repetitions(5)                                                                           \
        ->ReportAggregatesOnly(true)
MEASURE(BM_OrdersListFirstPage);
MEASURE(BM_OrdersListSecondPage);
MEASURE(BM_OrdersListTenthPage);
MEASURE(BM_OrdersListSelect_20Listed);
MEASURE(BM_OrdersListSelect_240Listed);
#undef MEASURE
#define ANSWER(fn)                                                                                 \
    BENCHMARK(fn)                                                                                  \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(4)                                                                            \
        ->Repetitions(5)                                                                           \
        ->ReportAggregatesOnly(true)
ANSWER(BM_PagePaid_1k);
ANSWER(BM_PagePaid);
ANSWER(BM_PageSearchNumber_1k);
ANSWER(BM_PageSearchNumber);
ANSWER(BM_PageSearchNumber_1kAsOften);
ANSWER(BM_PageSearchItem_1k);
ANSWER(BM_PageSearchItem);
#undef ANSWER

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private profile: the page reads and writes preferences.
    QTemporaryDir profile;
    qputenv("XDG_DATA_HOME", profile.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", profile.filePath(QStringLiteral("config")).toUtf8());
    // The rigs live to the process's end and never remove their databases: made in the profile,
    // they go with it.
    qputenv("TMPDIR", profile.path().toUtf8());
    // Interleaved, so that a busy machine weighs on a measurement and its floor alike.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    return runBenchmarks<QApplication>(
        count, args.data(),
        {{"Orders list: page 10 / page 1 (window thread CPU)", "BM_OrdersListTenthPage",
          "BM_OrdersListFirstPage", 1.2},
         {"Orders list: page 10 / page 2 (window thread CPU)", "BM_OrdersListTenthPage",
          "BM_OrdersListSecondPage", 1.2},
         {"Orders list: select with 240 listed / with 20", "BM_OrdersListSelect_240Listed",
          "BM_OrdersListSelect_20Listed", 1.2},
         {"Orders page, \"Paid\" over every date: 100k stored / 1k", "BM_PagePaid",
          "BM_PagePaid_1k", 1.5},
         {"Orders page, order number search: 100k stored / 1k", "BM_PageSearchNumber",
          "BM_PageSearchNumber_1k", 1.5},
         {"Orders page, as many numbers found: 100k stored / 1k", "BM_PageSearchNumber",
          "BM_PageSearchNumber_1kAsOften", 1.5},
         {"Orders page, item name search: 100k stored / 1k", "BM_PageSearchItem",
          "BM_PageSearchItem_1k", 1.5}},
        {}, {}, [] {
            rig();
            answerRig(true);
            answerRig(false);
        });
}
