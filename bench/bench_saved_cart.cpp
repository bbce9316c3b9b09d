// A table's saved cart of 1,000 and of 16,000 lines in the window, through the real shell, local
// services and the SQLite files the program itself wrote (a menu of as many dishes, tables T1 to
// T4; the program filled T4's cart with a line of each dish and saved it).
//
// Each line count in a process of its own (this program, started again with --child), the
// longest the window's event loop waited (what a click waits for at worst) while:
// - the table is opened: the inspector's order button of T4, the real table tap, until the cart
//   panel lists every line, the cart is saved again and the window has been idle for a second;
// - "+" is clicked on the first line's stepper, until the cart is saved (8 times);
// - a dish is tapped (CartNotifier::addToCart): the first tap adds a line, the others raise it,
//   each until the cart is saved (8 times).
// Each under 50 ms at 16,000 lines. Then, each until its write is stored and the window has been
// idle for a second:
// - Place Order is pressed: the whole cart becomes T4's order;
// - the order is opened again for editing (the table tap), a dish is tapped as a New line and
//   Update Order is pressed.
// Each under 100 ms at 16,000 lines. Their floor: the same window drawn again whole, with the
// cart shown. Also the time until the saved cart reaches its file after a "+" (the saving runs
// off the window's thread) and the peak memory.
#include <cstdio>
#include <map>

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>

#include "cart_panel_bench_support.h"
#include "features/pos/controllers/order_cart_controller.h"
#include "features/pos/controllers/table_tap_controller.h"
#include "features/pos/models/cart_item.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "local_db_bench_support.h"
#include "menu_screens_bench_support.h"
#include "platform/sql/accepted_writes.h"

using namespace menu_screens;
using Stepper = CartLineDelegate::Stepper;

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 16000;
constexpr int kTaps = 8;
const QString kSavedTable = QStringLiteral("T4");

// Every write the program accepted is stored, and the window has handled what followed.
void waitForSaves() {
    waitUntil([] { return AcceptedWrites::count() == 0; }, 300000);
    settle();
}

void idle(int ms) {
    waitUntil([] { return false; }, ms);
}

// A menu of `lines` dishes and tables T1 to T4 in `folder`; then the program, as an operator
// would, selects T4 and fills its cart with a line of each dish (1 to 3 units), and ends once
// the cart is in its file. The id of T4.
qint64 writeSavedCart(const QString& folder, int lines) {
    importMenu(folder, menuJson(lines, 10));
    RestaurantTable saved;
    QList<CartItem> cart;
    {
        auto holder = std::make_shared<OfflineDesktopDatabase>(folder);
        OfflineDesktopLocalRepository repository(holder);
        for (int n = 1; n <= 4; ++n) {
            await(repository.createTable(
                QJsonObject{{"table_number", QStringLiteral("T%1").arg(n)}, {"capacity", 4}}));
        }
        const QList<MenuItem> menu = await(repository.getMenuItems(std::nullopt));
        for (int n = 0; n < lines; ++n) {
            cart << bench_support::cartLineOf(menu.at(n), 1 + n % 3);
        }
        for (const RestaurantTable& table : await(repository.getTables())) {
            if (table.tableNumber == kSavedTable) {
                saved = table;
            }
        }
        await(holder->close());
    }
    MenuScreens s(folder);
    waitUntil([&s] { return s.ready(); });
    const std::shared_ptr<TableTapController> taps = s.container->read(tableTapControllerProvider);
    await(taps->handleTableTap(saved));
    s.container->read(cartProvider)->replaceCart(cart);
    waitForSaves();
    return saved.id;
}

// The longest wait of the event loop over `kTaps` runs of `tap`, each until the cart is saved.
struct Taps {
    double stallMs = 0;
    double stallCpuMs = 0;
    double savedMs = 0; // the longest from a tap until its save was stored
};
Taps measureTaps(const std::function<void()>& tap) {
    Taps worst;
    for (int i = 0; i < kTaps; ++i) {
        StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        tap();
        waitForSaves();
        worst.savedMs = std::max(worst.savedMs, double(clock.elapsed()));
        idle(50);
        if (double(probe.longestMs()) > worst.stallMs) {
            worst.stallMs = double(probe.longestMs());
            worst.stallCpuMs = probe.longestCpuMs();
        }
    }
    return worst;
}

// The longest wait of the event loop from a press of the cart's order button (Place Order or
// Update Order) until its write is stored and the window has been idle for a second.
struct Press {
    double stallMs = 0;
    double stallCpuMs = 0;
    double storedMs = 0; // from the press until the controller is done and every write is stored
};
Press pressOrderButton(MenuScreens& s) {
    const std::shared_ptr<OrderCartController> orders =
        s.container->read(orderCartControllerProvider);
    auto* button = s.find<QAbstractButton>(QStringLiteral("placeOrderButton"));
    StallProbe probe;
    QElapsedTimer clock;
    clock.start();
    button->click();
    waitUntil([&orders] { return !orders->isProcessing() && AcceptedWrites::count() == 0; },
              300000);
    Press press;
    press.storedMs = double(clock.elapsed());
    settle();
    idle(1000);
    press.stallMs = double(probe.longestMs());
    press.stallCpuMs = probe.longestCpuMs();
    return press;
}

// Table POS, the table's card, until its inspector offers its order button.
void inspectTable(MenuScreens& s, qint64 table) {
    s.page(ShellPage::tablePos);
    const QString card = QStringLiteral("tableCard_%1").arg(table);
    waitUntil([&s, &card] { return s.find(card); });
    QMetaObject::invokeMethod(s.find(card), "clicked");
    waitUntil([&s] { return s.find(QStringLiteral("inspectorOrderButton")); });
}

// Opens the saved table from its inspector, taps "+" and a dish, then places the cart and
// updates its order with a dish added; prints what each cost.
int childSavedCart(const QString& folder, qint64 savedTable, int lines) {
    MenuScreens s(folder);
    waitUntil([&s] { return s.ready(); });
    inspectTable(s, savedTable);
    idle(500);
    const double beforePeakMb = peakMemoryMb();

    auto opening = std::make_unique<StallProbe>();
    QElapsedTimer clock;
    clock.start();
    orderFromInspector(s, lines);
    settle();
    const double shownMs = double(clock.elapsed());
    waitForSaves();
    idle(1000);
    const double openStallMs = double(opening->longestMs());
    const double openStallCpuMs = opening->longestCpuMs();
    opening.reset();

    const std::shared_ptr<CartNotifier> cart = s.container->read(cartProvider);
    const int firstBefore = cart->state().first().quantity;
    const Taps plus = measureTaps([&s] { clickStepper(s, 0, Stepper::plus); });
    const bool stepped = cart->state().first().quantity == firstBefore + kTaps;

    const MenuItem dish = s.container->read(allMenuItemsProvider).value().first();
    const Taps dishes = measureTaps([&cart, &dish] {
        // Its first size alone: not among the saved lines (those carry an add-on).
        cart->addToCart(dish, dish.variations.value(0));
    });
    const bool added = cart->state().size() == lines + 1 && cart->state().last().quantity == kTaps;

    StallProbe drawing;
    s.window.repaint();
    settle();
    idle(300);
    const double floorMs = double(drawing.longestMs());

    const Press placing = pressOrderButton(s);
    const bool placed = cart->state().isEmpty() && !s.container->read(editingOrderProvider);

    // The table's order for editing from its inspector, a dish tapped for it, and Update Order.
    inspectTable(s, savedTable);
    orderFromInspector(s, lines + 1);
    cart->addToCart(dish, dish.variations.value(1));
    waitForSaves();
    idle(500);
    const qint64 orderId = s.container->read(editingOrderProvider).value_or(OrderData()).id;
    const Press updating = pressOrderButton(s);
    const std::optional<OrderData> stored =
        await(s.container->read(orderServiceProvider)->fetchOrderDetail(orderId));
    const bool updated = stored && stored->items.size() == lines + 2 && cart->state().isEmpty();

    report({{"openStallMs", openStallMs},
            {"openStallCpuMs", openStallCpuMs},
            {"shownMs", shownMs},
            {"plusStallMs", plus.stallMs},
            {"plusStallCpuMs", plus.stallCpuMs},
            {"plusSavedMs", plus.savedMs},
            {"dishStallMs", dishes.stallMs},
            {"dishStallCpuMs", dishes.stallCpuMs},
            {"dishSavedMs", dishes.savedMs},
            {"floorMs", floorMs},
            {"placeStallMs", placing.stallMs},
            {"placeStallCpuMs", placing.stallCpuMs},
            {"placeStoredMs", placing.storedMs},
            {"updateStallMs", updating.stallMs},
            {"updateStallCpuMs", updating.stallCpuMs},
            {"updateStoredMs", updating.storedMs},
            {"beforePeakMb", beforePeakMb},
            {"peakMb", peakMemoryMb()},
            {"applied", stepped && added ? 1.0 : 0.0},
            {"ordered", placed && updated ? 1.0 : 0.0}});
    return 0;
}

std::map<int, QJsonObject>& childFigures() {
    static std::map<int, QJsonObject> figures;
    return figures;
}

void savedCart(benchmark::State& state, int lines) {
    QTemporaryDir folder;
    const qint64 table = writeSavedCart(folder.path(), lines);
    for (auto _ : state) {
        const ChildResult result =
            runChild(QStringList{QStringLiteral("saved-cart"), folder.path(),
                                 QString::number(table), QString::number(lines)});
        state.SetIterationTime(result.values.value(QLatin1String("openStallMs")).toDouble() / 1000);
        childFigures()[lines] = result.values;
        for (auto it = result.values.begin(); it != result.values.end(); ++it) {
            state.counters[it.key().toStdString()] = it.value().toDouble();
        }
    }
}

void BM_SavedCart1000(benchmark::State& state) {
    savedCart(state, kSmall);
}
void BM_SavedCart16000(benchmark::State& state) {
    savedCart(state, kLarge);
}

void printFigures() {
    const auto child = [](int lines, const char* value) {
        return childFigures()[lines].value(QLatin1String(value)).toDouble();
    };
    for (const int lines : {kSmall, kLarge}) {
        std::printf("\n%-58s %9s %9s\n",
                    lines == kSmall ? "saved cart of 1,000 lines on T4, longest wait"
                                    : "saved cart of 16,000 lines on T4, longest wait",
                    "measured", "limit");
        // An action's longest wait against its limit, the window thread's share of it, and how
        // long until what it did was shown or stored (`untilKey`).
        const auto action = [&](const char* what, const QString& key, double limit,
                                const char* until, const char* untilKey) {
            printLimited(what, child(lines, qPrintable(key + QStringLiteral("StallMs"))), limit,
                         "ms");
            printFigure("  ... of it the window thread's own processor time",
                        child(lines, qPrintable(key + QStringLiteral("StallCpuMs"))), "ms");
            printFigure(until, child(lines, untilKey), "ms");
        };
        action("open the table (the table tap)", QStringLiteral("open"), 50,
               "  until the cart lists every line", "shownMs");
        action("\"+\" on a line", QStringLiteral("plus"), 50, "  until the cart is in its file",
               "plusSavedMs");
        action("a dish tapped", QStringLiteral("dish"), 50, "  until the cart is in its file",
               "dishSavedMs");
        action("Place Order pressed", QStringLiteral("place"), 100, "  until the order is stored",
               "placeStoredMs");
        action("Update Order pressed (a New line)", QStringLiteral("update"), 100,
               "  until the order is stored", "updateStoredMs");
        printFigure("  floor: the window drawn again whole", child(lines, "floorMs"), "ms");
        printFigure("peak memory", child(lines, "peakMb"), "MB");
        printFigure("  before the table opened", child(lines, "beforePeakMb"), "MB");
        printLimited("taps that did not reach the cart", 1 - child(lines, "applied"), 0, "");
        printLimited("orders not placed and updated whole", 1 - child(lines, "ordered"), 0, "");
    }
}

} // namespace

BENCHMARK(BM_SavedCart1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavedCart16000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (startWindowBenchmark(argc, argv)) {
        QApplication app(argc, argv);
        const QStringList args = QCoreApplication::arguments().mid(2);
        if (args.value(0) != u"saved-cart") {
            return 2;
        }
        return childSavedCart(args.value(1), args.value(2).toLongLong(), args.value(3).toInt());
    }
    return runWindowBenchmarks(argc, argv, printFigures);
}
