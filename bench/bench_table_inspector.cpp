// The lines of a large open order in the window, through the real shell, local services and a
// SQLite file: in the table inspector and in the POS cart.
//
// In this process, with a table whose open order has 2,000 lines:
// - a tap on the table until the inspector shows the lines (under 200 ms); the first tap reads
//   the order from the database, later ones take the screen's copy. Its floor: the same tap on a
//   free table, whose panel lists nothing.
// - "Update Order" in the inspector until the cart shows the order's lines, laid out to the last
//   one: at most 3 times the inspector's first opening, which reads the order as the cart does;
//   and the longest the event loop waited after the cart's first frame (under 100 ms).
// - in that cart, adding a line, one step of a line's quantity and removing a line, each until
//   drawn (under 50 ms). Their floor: the unchanged window painted again.
//
// Each in a process of its own (this program, started again with --child):
// - loading the 2,000-line order into the cart: the peak memory (under 150 MB), and the memory
//   held before, loaded and once the cart is cleared (what the cart held is given back);
// - loading an order of 15,626 lines into the cart: the longest the event loop waited, which is
//   the longest a click waits (under 200 ms), and the peak memory (under 500 MB).
// - paying an order of 16,000 lines from the inspector's Quick Pay (the Orders page shows the
//   order under the payment sheet): the confirm button's spinner alone for a second, then the
//   payment while it turns; each time the longest the event loop waited (under 100 ms) and the
//   window thread's processor time, and for the payment the frames the spinner drew, how often
//   the sheet's content was drawn again with them and the peak memory against the peak before.
// - the detail of an order of 16,000 lines that all differ (a menu of as many dishes), opened on
//   the Orders page and its scroll bar dragged to the end at once, where the total is: the
//   longest the event loop waited while it opened and from the drag on (each under 100 ms),
//   beside the same at 1,000 lines, and whether the totals show at the end.
#include <cstdio>
#include <map>

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include "cart_panel_bench_support.h"
#include "core/widgets/busy_button.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/orders/views/payment_sheet.h"
#include "features/pos/models/cart_item.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/views/cart_lines_view.h"
#include "features/pos/views/table_selection_view.h"
#include "local_db_bench_support.h"
#include "menu_screens_bench_support.h"
#include "platform/widgets/recycling_grid.h"
#include "tests/support/event_watch.h"

using namespace menu_screens;
using Stepper = CartLineDelegate::Stepper;

namespace {

constexpr int kLines = 2000;
constexpr int kHugeLines = 15626;
constexpr int kPaidLines = 16000;

// A menu of `menuItems` items in `folder`, a free table "T2" and a table "T1" whose open order
// has `lines` lines, a line of each item in turn; the ids of the busy and the free table.
std::pair<qint64, qint64> writeFloor(const QString& folder, int lines, int menuItems = kLines) {
    importMenu(folder, menuJson(menuItems, 10));
    auto holder = std::make_shared<OfflineDesktopDatabase>(folder);
    OfflineDesktopLocalRepository repository(holder);
    await(repository.createTable(QJsonObject{{"table_number", "T1"}, {"capacity", 4}}));
    await(repository.createTable(QJsonObject{{"table_number", "T2"}, {"capacity", 4}}));
    const QList<MenuItem> menu = await(repository.getMenuItems(std::nullopt));
    QList<CartItem> cart;
    for (int n = 0; n < lines; ++n) {
        cart << bench_support::cartLineOf(menu.at(n % menu.size()), 1 + n % 3);
    }
    await(repository.createOrderFromCart(cart, QStringLiteral("Dine-in"), QStringLiteral("T1")));
    std::pair<qint64, qint64> ids;
    for (const RestaurantTable& table : await(repository.getTables())) {
        (table.tableNumber == u"T1" ? ids.first : ids.second) = table.id;
    }
    await(holder->close());
    return ids;
}

void showTables(MenuScreens& s, qint64 table) {
    waitUntil([&s] { return s.ready(); });
    s.page(ShellPage::tablePos);
    waitUntil([&s, table] { return s.find(QStringLiteral("tableCard_%1").arg(table)); });
}

void tap(MenuScreens& s, qint64 table) {
    QMetaObject::invokeMethod(s.find(QStringLiteral("tableCard_%1").arg(table)), "clicked");
}

// Until the inspector shows the order's `lines` lines, drawn.
void openBusy(MenuScreens& s, qint64 table, int lines, bool tapFirst = true) {
    if (tapFirst) {
        tap(s, table);
    }
    waitUntil([&s, lines] {
        auto* list = s.find<QListView>(QStringLiteral("inspectorItems"));
        return list && list->model()->rowCount() == lines;
    });
    settle();
}

void closeInspector(MenuScreens& s) {
    if (auto* button = s.find<QAbstractButton>(QStringLiteral("inspectorCloseButton"))) {
        button->click();
    }
    waitUntil([&s] { return !s.find(QStringLiteral("inspectorPanel")); });
    settle();
}

// The cart lists `lines` lines and has laid them out to the last one.
bool cartShows(MenuScreens& s, int lines) {
    CartLinesView* list = cartLines(s);
    return list && list->model()->rowCount() == lines &&
           list->visualRect(list->model()->index(lines - 1, 0)).isValid();
}

struct CartLoad {
    double firstFrameMs = 0;  // the cart shows the order's first lines
    double laidOutMs = 0;     // ... and has laid out the last one
    double stallAfterMs = 0;  // the longest wait of the event loop after the first frame
    double stallBeforeMs = 0; // ... and before it
    // The window thread's own processor time in each of those waits.
    double stallAfterCpuMs = 0;
    double stallBeforeCpuMs = 0;
};

// "Update Order" in the inspector of the busy table (shown), until the cart has laid the order
// out, drawn.
CartLoad loadIntoCart(MenuScreens& s, int lines) {
    CartLoad load;
    auto before = std::make_unique<StallProbe>();
    QElapsedTimer clock;
    clock.start();
    orderFromInspector(s, lines);
    settle();
    load.firstFrameMs = double(clock.elapsed());
    load.stallBeforeMs = double(before->longestMs());
    load.stallBeforeCpuMs = before->longestCpuMs();
    before.reset();
    StallProbe after;
    waitUntil([&s, lines] { return cartShows(s, lines); });
    settle();
    load.laidOutMs = double(clock.elapsed());
    load.stallAfterMs = double(after.longestMs());
    load.stallAfterCpuMs = after.longestCpuMs();
    return load;
}

// Ends the edit from the banner: the cart empties and the table is let go.
void cancelEdit(MenuScreens& s) {
    s.find<QAbstractButton>(QStringLiteral("cancelEditingButton"))->click();
    waitUntil([&s] { return !s.find(QStringLiteral("cartLines")); });
    settle();
}

// ---- In this process ----

struct Floor {
    QTemporaryDir folder;
    std::unique_ptr<MenuScreens> screens;
    qint64 busyTable = 0;
    qint64 freeTable = 0;
    bool cartLoaded = false;
};

Floor& floor() {
    static std::unique_ptr<Floor> made;
    if (!made) {
        made = std::make_unique<Floor>();
        Floor& f = *made;
        std::tie(f.busyTable, f.freeTable) = writeFloor(f.folder.path(), kLines);
        f.screens = std::make_unique<MenuScreens>(f.folder.path());
        showTables(*f.screens, f.busyTable);
    }
    return *made;
}

// The POS page whose cart edits the 2,000-line order.
MenuScreens& editingCart() {
    Floor& f = floor();
    MenuScreens& s = *f.screens;
    if (!f.cartLoaded) {
        s.page(ShellPage::tablePos);
        openBusy(s, f.busyTable, kLines);
        loadIntoCart(s, kLines);
        f.cartLoaded = true;
    }
    return s;
}

void BM_InspectorFirstOpen2000Lines(benchmark::State& state) {
    Floor& f = floor();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        MenuScreens& s = *f.screens;
        tap(s, f.busyTable);
        // The panel shows at once, with a progress indicator while the order is read off the
        // window's thread; the lines follow.
        waitUntil([&s] { return s.find(QStringLiteral("inspectorPanel")); }, 10000);
        settle();
        state.counters["panelMs"] = double(clock.elapsed());
        openBusy(s, f.busyTable, kLines, false);
        state.PauseTiming();
        closeInspector(*f.screens);
        state.ResumeTiming();
    }
}

void BM_InspectorOpen2000Lines(benchmark::State& state) {
    Floor& f = floor();
    for (auto _ : state) {
        openBusy(*f.screens, f.busyTable, kLines);
        state.PauseTiming();
        closeInspector(*f.screens);
        state.ResumeTiming();
    }
}

void BM_InspectorOpenFreeTable_Floor(benchmark::State& state) {
    Floor& f = floor();
    for (auto _ : state) {
        tap(*f.screens, f.freeTable);
        waitUntil([&f] { return f.screens->find(QStringLiteral("inspectorMessage")); });
        settle();
        state.PauseTiming();
        closeInspector(*f.screens);
        state.ResumeTiming();
    }
}

void BM_CartLoad2000Lines(benchmark::State& state) {
    Floor& f = floor();
    MenuScreens& s = *f.screens;
    CartLoad worst;
    for (auto _ : state) {
        state.PauseTiming();
        if (f.cartLoaded) {
            cancelEdit(s);
            f.cartLoaded = false;
        }
        s.page(ShellPage::tablePos);
        openBusy(s, f.busyTable, kLines);
        state.ResumeTiming();
        const CartLoad load = loadIntoCart(s, kLines);
        f.cartLoaded = true;
        worst.firstFrameMs = std::max(worst.firstFrameMs, load.firstFrameMs);
        if (load.stallAfterMs > worst.stallAfterMs) {
            worst.stallAfterMs = load.stallAfterMs;
            worst.stallAfterCpuMs = load.stallAfterCpuMs;
        }
        worst.stallBeforeMs = std::max(worst.stallBeforeMs, load.stallBeforeMs);
    }
    state.counters["firstFrameMs"] = worst.firstFrameMs;
    state.counters["stallAfterMs"] = worst.stallAfterMs;
    state.counters["stallBeforeMs"] = worst.stallBeforeMs;
    state.counters["stallAfterCpuMs"] = worst.stallAfterCpuMs;
}

// The line the customisation sheet adds for the first dish of the menu in its first size.
void addFirstDish(MenuScreens& s) {
    const MenuItem dish = s.container->read(allMenuItemsProvider).value().first();
    s.container->read(cartProvider)->addToCart(dish, dish.variations.value(0));
}

// The added line is the last; shown, so that its stepper can be clicked.
void showLastLine(MenuScreens& s) {
    CartLinesView* list = cartLines(s);
    list->scrollToBottom();
    settle();
}

void BM_CartAddLine2000(benchmark::State& state) {
    MenuScreens& s = editingCart();
    for (auto _ : state) {
        addFirstDish(s);
        waitUntil([&s] { return cartShows(s, kLines + 1); });
        settle();
        state.PauseTiming();
        showLastLine(s);
        clickStepper(s, kLines, Stepper::minus);
        waitUntil([&s] { return cartShows(s, kLines); });
        settle();
        state.ResumeTiming();
    }
}

void BM_CartStepLine2000(benchmark::State& state) {
    MenuScreens& s = editingCart();
    addFirstDish(s);
    waitUntil([&s] { return cartShows(s, kLines + 1); });
    showLastLine(s);
    const std::shared_ptr<CartNotifier> cart = s.container->read(cartProvider);
    int i = 0;
    for (auto _ : state) {
        const int quantity = cart->state().last().quantity;
        clickStepper(s, kLines, i++ % 2 ? Stepper::minus : Stepper::plus);
        if (cart->state().last().quantity == quantity) {
            state.SkipWithError("the step did not reach the cart");
            break;
        }
        settle();
    }
    cart->removeItem(cart->state().last().lineId);
    waitUntil([&s] { return cartShows(s, kLines); });
    settle();
}

void BM_CartRemoveLine2000(benchmark::State& state) {
    MenuScreens& s = editingCart();
    for (auto _ : state) {
        state.PauseTiming();
        addFirstDish(s);
        waitUntil([&s] { return cartShows(s, kLines + 1); });
        showLastLine(s);
        state.ResumeTiming();
        clickStepper(s, kLines, Stepper::minus);
        waitUntil([&s] { return cartShows(s, kLines); });
        settle();
    }
}

// Floor of showing anything: the unchanged window painted again.
void BM_CartRepaint_Floor(benchmark::State& state) {
    MenuScreens& s = editingCart();
    for (auto _ : state) {
        s.window.repaint();
        settle();
    }
}

// ---- Each in its own process ----

// Loads the busy table's order into the cart, then clears the cart; tells the memory held on
// the way and the longest waits of the event loop.
int childLoadCart(const QString& folder, qint64 busyTable, int lines) {
    MenuScreens s(folder);
    showTables(s, busyTable);
    openBusy(s, busyTable, lines);
    waitUntil([] { return false; }, 500);
    const double beforeMb = residentMemoryMb();
    const double beforeHeapMb = heapInUseMb();
    const double beforePeakMb = peakMemoryMb();
    const CartLoad load = loadIntoCart(s, lines);
    // Scrolled through, as an operator looks over the order.
    CartLinesView* list = cartLines(s);
    StallProbe scrolling;
    for (int step = 1; step <= 20; ++step) {
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() * step / 20);
        settle();
    }
    const double scrollStallMs = double(scrolling.longestMs());
    const double scrollStallCpuMs = scrolling.longestCpuMs();
    waitUntil([] { return false; }, 500);
    const double loadedMb = residentMemoryMb();
    const double loadedHeapMb = heapInUseMb();
    cancelEdit(s);
    waitUntil([] { return false; }, 1000);
    report({{"firstFrameMs", load.firstFrameMs},
            {"laidOutMs", load.laidOutMs},
            {"stallBeforeMs", load.stallBeforeMs},
            {"stallAfterMs", load.stallAfterMs},
            {"stallBeforeCpuMs", load.stallBeforeCpuMs},
            {"stallAfterCpuMs", load.stallAfterCpuMs},
            {"scrollStallMs", scrollStallMs},
            {"scrollStallCpuMs", scrollStallCpuMs},
            {"beforeMb", beforeMb},
            {"beforePeakMb", beforePeakMb},
            {"loadedMb", loadedMb},
            {"peakMb", peakMemoryMb()},
            {"clearedMb", residentMemoryMb()},
            {"beforeHeapMb", beforeHeapMb},
            {"loadedHeapMb", loadedHeapMb},
            {"clearedHeapMb", heapInUseMb()}});
    return 0;
}

// Pays the busy table's order from the inspector's Quick Pay, in cash, while the confirm
// button's spinner turns; tells the longest wait of the event loop meanwhile, the spinner's
// frames, the repaints of the sheet's content and the peak memory.
int childPay(const QString& folder, qint64 busyTable, int lines) {
    MenuScreens s(folder);
    showTables(s, busyTable);
    openBusy(s, busyTable, lines);
    s.find<QAbstractButton>(QStringLiteral("inspectorQuickPayButton"))->click();
    waitUntil([&s] { return s.find(QStringLiteral("paymentConfirmButton")); });
    waitUntil([] { return false; }, 500);
    const double beforePeakMb = peakMemoryMb();
    auto* sheet = s.find<PaymentSheet>(QStringLiteral("paymentSheet"));
    auto* confirm = s.find<BusyButton>(QStringLiteral("paymentConfirmButton"));
    // The spinner alone for a second first, from the moment it shows: what it costs the window.
    StallProbe turning;
    const double cpuTurning = StallProbe::threadCpuMs();
    const auto turningFrames = std::make_unique<PaintWatch>(confirm->spinner());
    confirm->setBusy(true);
    waitUntil([] { return false; }, 1000);
    const double turnCpuMs = StallProbe::threadCpuMs() - cpuTurning;
    const double turnStallMs = double(turning.longestMs());
    const int turnFrames = turningFrames->count();
    confirm->setBusy(false);
    settle();
    bool paid = false;
    QObject::connect(sheet, &PaymentSheet::paid, sheet, [&paid] { paid = true; });
    PaintWatch spinnerFrames(confirm->spinner());
    PaintWatch contentPaints(s.find(QStringLiteral("paymentSummary")));
    StallProbe paying;
    const double cpuBefore = StallProbe::threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    confirm->click();
    waitUntil([&paid] { return paid; }, 300000);
    const double payMs = double(clock.elapsed());
    report({{"turnStallMs", turnStallMs},
            {"turnCpuMs", turnCpuMs},
            {"turnFrames", turnFrames},
            {"payMs", payMs},
            {"stallMs", double(paying.longestMs())},
            {"stallCpuMs", paying.longestCpuMs()},
            {"windowCpuMs", StallProbe::threadCpuMs() - cpuBefore},
            {"spinnerFrames", spinnerFrames.count()},
            {"contentPaints", contentPaints.count()},
            {"beforePeakMb", beforePeakMb},
            {"peakMb", peakMemoryMb()}});
    return paid ? 0 : 1;
}

// Whether `widget` shows whole inside `area`'s view.
bool wholeInView(const QWidget* widget, const QAbstractScrollArea* area) {
    const QWidget* view = area->viewport();
    return widget && widget->isVisibleTo(view) &&
           view->rect().contains(QRect(widget->mapTo(view, QPoint()), widget->size()));
}

// Opens the only order's detail on the Orders page and drags its scroll bar to the end as soon
// as its first lines show; tells the longest wait of the event loop from the drag on, and
// whether the totals show at the end, at once and once every line was measured.
int childDetailEnd(const QString& folder, int lines) {
    MenuScreens s(folder);
    waitUntil([&s] { return s.ready(); });
    s.page(ShellPage::orders);
    QWidget* tile = nullptr;
    waitUntil([&s, &tile] {
        for (QWidget* w : s.window.findChildren<QWidget*>()) {
            tile = w->isVisible() && w->objectName().startsWith(u"orderTile_") ? w : tile;
        }
        return tile != nullptr;
    });
    StallProbe opening;
    QMetaObject::invokeMethod(tile, "clicked");
    RecyclingGrid* grid = nullptr;
    waitUntil([&s, &grid, lines] {
        grid = s.find<RecyclingGrid>(QStringLiteral("orderDetailScroll"));
        return grid && grid->model()->rowCount() == lines && !grid->cards().isEmpty();
    });
    settle();
    const double openStallMs = double(opening.longestMs());
    StallProbe dragging;
    QScrollBar* bar = grid->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    const auto totalsShown = [&s, grid] {
        return wholeInView(s.find(QStringLiteral("orderTotals")), grid) ? 1.0 : 0.0;
    };
    const double shownAtOnce = totalsShown();
    waitUntil([] { return false; }, 2000);
    const double stallMs = double(dragging.longestMs());
    const double stallCpuMs = dragging.longestCpuMs();
    // Dragged again once every line is measured: the end is where it was.
    bar->setValue(bar->maximum());
    settle();
    report({{"openStallMs", openStallMs},
            {"stallMs", stallMs},
            {"stallCpuMs", stallCpuMs},
            {"totalsAtOnce", shownAtOnce},
            {"totalsLater", totalsShown()}});
    return 0;
}

int runChildMode(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(2);
    if (args.value(0) == u"load-cart") {
        return childLoadCart(args.value(1), args.value(2).toLongLong(), args.value(3).toInt());
    }
    if (args.value(0) == u"pay") {
        return childPay(args.value(1), args.value(2).toLongLong(), args.value(3).toInt());
    }
    if (args.value(0) == u"detail-end") {
        return childDetailEnd(args.value(1), args.value(3).toInt());
    }
    return 2;
}

std::map<std::string, QJsonObject>& childFigures() {
    static std::map<std::string, QJsonObject> figures;
    return figures;
}

void childRun(benchmark::State& state, const char* mode, const std::string& key, int lines,
              const char* timed, int menuItems = kLines) {
    QTemporaryDir folder;
    const qint64 busy = writeFloor(folder.path(), lines, menuItems).first;
    for (auto _ : state) {
        const ChildResult result =
            runChild(QStringList{QString::fromLatin1(mode), folder.path(), QString::number(busy),
                                 QString::number(lines)});
        state.SetIterationTime(result.values.value(QLatin1String(timed)).toDouble() / 1000);
        childFigures()[key] = result.values;
        for (auto it = result.values.begin(); it != result.values.end(); ++it) {
            state.counters[it.key().toStdString()] = it.value().toDouble();
        }
    }
}

void BM_ProcessCartLoad2000(benchmark::State& state) {
    childRun(state, "load-cart", "load2000", kLines, "laidOutMs");
}
void BM_ProcessCartLoad15626(benchmark::State& state) {
    childRun(state, "load-cart", "load15626", kHugeLines, "laidOutMs");
}
void BM_ProcessPay16000(benchmark::State& state) {
    childRun(state, "pay", "pay16000", kPaidLines, "payMs");
}
// Lines that all differ: each of its own dish, so that none merge.
void BM_ProcessDetailEnd1000(benchmark::State& state) {
    childRun(state, "detail-end", "detail1000", 1000, "stallMs", 1000);
}
void BM_ProcessDetailEnd16000(benchmark::State& state) {
    childRun(state, "detail-end", "detail16000", kPaidLines, "stallMs", kPaidLines);
}

class Reporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            ms[run.run_name.function_name] = run.GetAdjustedRealTime();
            for (const auto& [name, counter] : run.counters) {
                counters[run.run_name.function_name][name] = counter;
            }
        }
    }
    std::map<std::string, double> ms;
    std::map<std::string, std::map<std::string, double>> counters;
};

void printFigures(Reporter& r) {
    std::printf("\n%-58s %9s %9s\n", "table inspector and cart, 2,000 lines", "measured", "limit");
    printLimited("inspector: first open (reads the order)", r.ms["BM_InspectorFirstOpen2000Lines"],
                 200, "ms");
    printLimited("inspector: open again", r.ms["BM_InspectorOpen2000Lines"], 200, "ms");
    printFigure("  first open: the panel itself (spinner)",
                r.counters["BM_InspectorFirstOpen2000Lines"]["panelMs"], "ms");
    printFigure("  floor: a free table, no lines", r.ms["BM_InspectorOpenFreeTable_Floor"], "ms");
    const double inspector = r.ms["BM_InspectorFirstOpen2000Lines"];
    const double cart = r.ms["BM_CartLoad2000Lines"];
    printLimited("cart: Update Order until all lines are laid out", cart, 3 * inspector, "ms");
    printFigure("  ... as a multiple of the inspector's first open", cart / inspector, "x");
    printFigure("  ... as a multiple of the inspector opening again",
                cart / r.ms["BM_InspectorOpen2000Lines"], "x");
    printFigure("  cart: first frame with the order's lines",
                r.counters["BM_CartLoad2000Lines"]["firstFrameMs"], "ms");
    printLimited("cart: longest event-loop wait after the first frame",
                 r.counters["BM_CartLoad2000Lines"]["stallAfterMs"], 100, "ms");
    printFigure("  ... of it the window thread's own processor time",
                r.counters["BM_CartLoad2000Lines"]["stallAfterCpuMs"], "ms");
    printFigure("  ... before the first frame", r.counters["BM_CartLoad2000Lines"]["stallBeforeMs"],
                "ms");
    printLimited("cart of 2,000 lines: add a line", r.ms["BM_CartAddLine2000"], 50, "ms");
    printLimited("cart of 2,000 lines: one step of a line's quantity", r.ms["BM_CartStepLine2000"],
                 50, "ms");
    printLimited("cart of 2,000 lines: remove a line", r.ms["BM_CartRemoveLine2000"], 50, "ms");
    printFigure("  floor: the unchanged window painted again", r.ms["BM_CartRepaint_Floor"], "ms");

    const auto child = [](const char* key, const char* value) {
        return childFigures()[key].value(QLatin1String(value)).toDouble();
    };
    std::printf("\n%-58s %9s %9s\n", "in its own process", "measured", "limit");
    printLimited("2,000 lines into the cart: peak memory", child("load2000", "peakMb"), 150, "MB");
    printFigure("  before loading (inspector showing the order): peak",
                child("load2000", "beforePeakMb"), "MB");
    printFigure("  resident before loading", child("load2000", "beforeMb"), "MB");
    printFigure("  resident with the cart loaded", child("load2000", "loadedMb"), "MB");
    printFigure("  resident once the cart is cleared", child("load2000", "clearedMb"), "MB");
    printFigure("  allocated before loading", child("load2000", "beforeHeapMb"), "MB");
    printFigure("  allocated with the cart loaded", child("load2000", "loadedHeapMb"), "MB");
    printLimited("  allocated once the cart is cleared, beyond before",
                 child("load2000", "clearedHeapMb") - child("load2000", "beforeHeapMb"), 1, "MB");
    printLimited("  longest event-loop wait after the first frame",
                 child("load2000", "stallAfterMs"), 100, "ms");
    printFigure("  ... of it the window thread's own processor time",
                child("load2000", "stallAfterCpuMs"), "ms");
    printFigure("  longest wait scrolling through the cart", child("load2000", "scrollStallMs"),
                "ms");
    const bool beforeLonger =
        child("load15626", "stallBeforeMs") > child("load15626", "stallAfterMs");
    printLimited("15,626 lines into the cart: longest event-loop wait",
                 child("load15626", beforeLonger ? "stallBeforeMs" : "stallAfterMs"), 200, "ms");
    printFigure("  ... of it the window thread's own processor time",
                child("load15626", beforeLonger ? "stallBeforeCpuMs" : "stallAfterCpuMs"), "ms");
    printLimited("  longest wait scrolling through the cart", child("load15626", "scrollStallMs"),
                 200, "ms");
    printFigure("  ... of it the window thread's own processor time",
                child("load15626", "scrollStallCpuMs"), "ms");
    printLimited("15,626 lines into the cart: peak memory", child("load15626", "peakMb"), 500,
                 "MB");
    printFigure("  first frame with the order's lines", child("load15626", "firstFrameMs"), "ms");
    printFigure("  all lines laid out", child("load15626", "laidOutMs"), "ms");
    printFigure("  allocated with the cart loaded, beyond before",
                child("load15626", "loadedHeapMb") - child("load15626", "beforeHeapMb"), "MB");
    printLimited("  allocated once the cart is cleared, beyond before",
                 child("load15626", "clearedHeapMb") - child("load15626", "beforeHeapMb"), 1, "MB");
    printLimited("16,000 lines, Quick Pay's spinner alone: longest wait",
                 child("pay16000", "turnStallMs"), 100, "ms");
    printFigure("  the window thread's processor time in that second",
                child("pay16000", "turnCpuMs"), "ms");
    printFigure("  frames the spinner drew", child("pay16000", "turnFrames"), "");
    printFigure("16,000 lines paid by Quick Pay: until paid", child("pay16000", "payMs"), "ms");
    printLimited("  longest event-loop wait while the spinner turns", child("pay16000", "stallMs"),
                 100, "ms");
    printFigure("  ... of it the window thread's own processor time",
                child("pay16000", "stallCpuMs"), "ms");
    printFigure("  the window thread's processor time meanwhile", child("pay16000", "windowCpuMs"),
                "ms");
    printFigure("  frames the spinner drew", child("pay16000", "spinnerFrames"), "");
    printLimited("  ... the sheet's content drawn again meanwhile",
                 child("pay16000", "contentPaints"), 2, "");
    printFigure("  peak memory before paying", child("pay16000", "beforePeakMb"), "MB");
    printFigure("  peak memory", child("pay16000", "peakMb"), "MB");
    printLimited("16,000-line detail dragged to its end at once: longest wait",
                 child("detail16000", "stallMs"), 100, "ms");
    printFigure("  ... of it the window thread's own processor time",
                child("detail16000", "stallCpuMs"), "ms");
    printFigure("  1,000 lines: the same", child("detail1000", "stallMs"), "ms");
    printLimited("  totals missing at the end at once (of 16,000 and 1,000)",
                 2 - child("detail16000", "totalsAtOnce") - child("detail1000", "totalsAtOnce"), 0,
                 "");
    printLimited("  ... and at the end once every line is measured",
                 2 - child("detail16000", "totalsLater") - child("detail1000", "totalsLater"), 0,
                 "");
    printLimited("16,000-line detail opened: longest wait", child("detail16000", "openStallMs"),
                 100, "ms");
    printFigure("  ... 1,000 lines", child("detail1000", "openStallMs"), "ms");
}

} // namespace

BENCHMARK(BM_InspectorFirstOpen2000Lines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectorOpen2000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectorOpenFreeTable_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CartLoad2000Lines)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CartAddLine2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CartStepLine2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CartRemoveLine2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CartRepaint_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessCartLoad2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessCartLoad15626)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessPay16000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessDetailEnd1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessDetailEnd16000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (startWindowBenchmark(argc, argv)) {
        return runChildMode(argc, argv);
    }
    QTemporaryDir home;
    useHomeFolder(home);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printFigures(reporter);
    floor().screens.reset();
    benchmark::Shutdown();
    return 0;
}
