// The table inspector in the window, through the real shell, local services and a SQLite file:
// a tap on a table whose open order has 2,000 lines, until the panel shows them (under
// 200 ms); the first tap reads the order from the database, later ones take the screen's
// copy. Beside it, its floor: the same tap on a free table, whose panel lists nothing.
#include <cstdio>
#include <map>

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListView>
#include <QTemporaryDir>

#include "features/pos/models/cart_item.h"
#include "features/pos/views/table_selection_view.h"
#include "local_db_bench_support.h"
#include "menu_screens_bench_support.h"

using namespace menu_screens;

namespace {

constexpr int kLines = 2000;
constexpr int kTablePage = 4;

struct Floor {
    QTemporaryDir folder;
    std::unique_ptr<MenuScreens> screens;
    qint64 busyTable = 0;
    qint64 freeTable = 0;
};

// A menu of 2,000 items, a free table and one whose open order has a line of each.
Floor& floor() {
    static std::unique_ptr<Floor> made;
    if (!made) {
        made = std::make_unique<Floor>();
        Floor& f = *made;
        importMenu(f.folder.path(), menuJson(kLines, 10));
        {
            auto holder = std::make_shared<OfflineDesktopDatabase>(f.folder.path());
            OfflineDesktopLocalRepository repository(holder);
            await(repository.createTable(QJsonObject{{"table_number", "T1"}, {"capacity", 4}}));
            await(repository.createTable(QJsonObject{{"table_number", "T2"}, {"capacity", 4}}));
            QList<CartItem> lines;
            for (const MenuItem& item : await(repository.getMenuItems(std::nullopt))) {
                lines << bench_support::cartLineOf(item, 1 + int(lines.size() % 3));
            }
            await(repository.createOrderFromCart(lines, QStringLiteral("Dine-in"),
                                                 QStringLiteral("T1")));
            for (const RestaurantTable& table : await(repository.getTables())) {
                (table.tableNumber == u"T1" ? f.busyTable : f.freeTable) = table.id;
            }
            await(holder->close());
        }
        f.screens = std::make_unique<MenuScreens>(f.folder.path());
        MenuScreens& s = *f.screens;
        waitUntil([&s] { return s.ready(); });
        s.page(kTablePage);
        const qint64 busy = f.busyTable;
        waitUntil([&s, busy] { return s.find(QStringLiteral("tableCard_%1").arg(busy)); });
    }
    return *made;
}

void tap(MenuScreens& s, qint64 table) {
    QMetaObject::invokeMethod(s.find(QStringLiteral("tableCard_%1").arg(table)), "clicked");
}

void close(MenuScreens& s) {
    if (auto* button = s.find<QAbstractButton>(QStringLiteral("inspectorCloseButton"))) {
        button->click();
    }
    waitUntil([&s] { return !s.find(QStringLiteral("inspectorPanel")); });
    settle();
}

// Until the panel shows the order's lines, drawn.
void openBusy(MenuScreens& s, qint64 table, bool tapFirst = true) {
    if (tapFirst) {
        tap(s, table);
    }
    waitUntil([&s] {
        auto* lines = s.find<QListView>(QStringLiteral("inspectorItems"));
        return lines && lines->model()->rowCount() == kLines;
    });
    settle();
}

// The panel shows at once (with a progress indicator while the order is read off the window's
// thread); the lines follow.
void BM_InspectorFirstOpen2000Lines(benchmark::State& state) {
    Floor& f = floor();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        MenuScreens& s = *f.screens;
        tap(s, f.busyTable);
        waitUntil([&s] { return s.find(QStringLiteral("inspectorPanel")); }, 10000);
        settle();
        state.counters["panelMs"] = double(clock.elapsed());
        openBusy(s, f.busyTable, false);
        state.PauseTiming();
        close(*f.screens);
        state.ResumeTiming();
    }
}

void BM_InspectorOpen2000Lines(benchmark::State& state) {
    Floor& f = floor();
    for (auto _ : state) {
        openBusy(*f.screens, f.busyTable);
        state.PauseTiming();
        close(*f.screens);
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
        close(*f.screens);
        state.ResumeTiming();
    }
}

class Reporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            ms[run.run_name.function_name] = run.GetAdjustedRealTime();
            if (const auto panel = run.counters.find("panelMs"); panel != run.counters.end()) {
                panelMs[run.run_name.function_name] = panel->second;
            }
        }
    }
    std::map<std::string, double> ms;
    std::map<std::string, double> panelMs;
};

} // namespace

BENCHMARK(BM_InspectorFirstOpen2000Lines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectorOpen2000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectorOpenFreeTable_Floor)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-52s %9s %7s\n", "table inspector, 2,000 lines", "measured", "limit");
    for (const char* name : {"BM_InspectorFirstOpen2000Lines", "BM_InspectorOpen2000Lines"}) {
        const double ms = reporter.ms[name];
        std::printf("%-52s %7.1fms %5dms %s\n", name + 3, ms, 200, ms < 200 ? "ok" : "OVER");
    }
    std::printf("%-52s %7.1fms\n", "  first open: the panel itself (spinner)",
                reporter.panelMs["BM_InspectorFirstOpen2000Lines"]);
    std::printf("%-52s %7.1fms\n", "  floor: a free table, no lines",
                reporter.ms["BM_InspectorOpenFreeTable_Floor"]);
    floor().screens.reset();
    benchmark::Shutdown();
    return 0;
}
