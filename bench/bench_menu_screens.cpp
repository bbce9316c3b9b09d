// The menu screens in the window, through the real shell, local services and a SQLite file.
//
// In this process: a search keystroke, a category chip and the "All" chip on the POS grid and
// on Menu Mgmt, with 200 and with 2,000 items; each at 2,000 stays within 1.5 times its figure
// at 200 and under 50 ms. Beside them, their floors: the bare filter loop over the same names
// and a repaint of the unchanged window.
//
// Each in a process of its own (this program, started again with --child): the peak memory of
// a process that shows the POS with 2,000 items (under 150 MB; beside it, one with no menu);
// the import of a 50,000-item file through Menu Mgmt, with the longest time the event loop
// went without turning (under 100 ms) and the peak memory (under 500 MB), beside the same
// import without any window; and a restart with that menu to a usable POS page (under 2 s),
// beside a restart with no menu.
#include <cstdio>
#include <map>

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include "features/manager/controllers/managed_menu_items_model.h"
#include "features/pos/controllers/menu_grid_model.h"
#include "menu_screens_bench_support.h"
#include "platform/widgets/recycling_grid.h"

using namespace menu_screens;

namespace {

constexpr int kCategories = 10;
constexpr int kBigMenu = 50000;

// ---- In this process: the grids ----

// One shown program per menu size, kept for all the benchmarks of that size.
struct Screen {
    QTemporaryDir folder;
    std::unique_ptr<MenuScreens> screens;
};
std::map<int, std::unique_ptr<Screen>>& screens() {
    static std::map<int, std::unique_ptr<Screen>> all;
    return all;
}

MenuScreens& shown(int items, ShellPage page) {
    auto& screen = screens()[items];
    if (!screen) {
        screen = std::make_unique<Screen>();
        importMenu(screen->folder.path(), menuJson(items, kCategories));
        screen->screens = std::make_unique<MenuScreens>(screen->folder.path());
        MenuScreens& s = *screen->screens;
        waitUntil([&s] { return s.ready() && s.pos(); });
        waitUntil([&s, items] { return s.pos()->model().rowCount() == items; });
        s.page(ShellPage::menuManagement);
        waitUntil(
            [&s, items] { return s.management() && s.management()->model().rowCount() == items; });
        waitUntil([&s] { return s.find(QStringLiteral("menuCategoryChip_2")); });
    }
    MenuScreens& s = *screen->screens;
    s.page(page);
    settle();
    return s;
}

struct GridNames {
    ShellPage page;
    QString search;
    QString chip;    // with the category id after it
    QString allChip; // the "All" chip
};
const GridNames kPos{ShellPage::pos, "menuSearchField", "categoryChip_", "categoryChip_0"};
const GridNames kManagement{ShellPage::menuManagement, "menuManagementSearchField",
                            "menuCategoryChip_", "menuCategoryChip_all"};

void click(MenuScreens& s, const QString& name) {
    s.find<QAbstractButton>(name)->click();
    settle();
}

// Typing one more letter, then taking it back: each a keystroke.
void keystroke(benchmark::State& state, const GridNames& grid, int items) {
    MenuScreens& s = shown(items, grid.page);
    auto* field = s.find<QLineEdit>(grid.search);
    int i = 0;
    for (auto _ : state) {
        field->setText(i++ % 2 ? QStringLiteral("dish 12") : QStringLiteral("dish 1"));
        settle();
    }
    field->clear();
    settle();
}

// From one category to another.
void chip(benchmark::State& state, const GridNames& grid, int items) {
    MenuScreens& s = shown(items, grid.page);
    int i = 0;
    for (auto _ : state) {
        click(s, grid.chip + QString::number(1 + i++ % 2));
    }
    click(s, grid.allChip);
}

// From a category back to the whole menu.
void allChip(benchmark::State& state, const GridNames& grid, int items) {
    MenuScreens& s = shown(items, grid.page);
    for (auto _ : state) {
        state.PauseTiming();
        click(s, grid.chip + QStringLiteral("1"));
        state.ResumeTiming();
        click(s, grid.allChip);
    }
}

void BM_PosKeystroke(benchmark::State& state, int items) {
    keystroke(state, kPos, items);
}
void BM_PosChip(benchmark::State& state, int items) {
    chip(state, kPos, items);
}
void BM_PosAllChip(benchmark::State& state, int items) {
    allChip(state, kPos, items);
}
void BM_MgmtKeystroke(benchmark::State& state, int items) {
    keystroke(state, kManagement, items);
}
void BM_MgmtChip(benchmark::State& state, int items) {
    chip(state, kManagement, items);
}
void BM_MgmtAllChip(benchmark::State& state, int items) {
    allChip(state, kManagement, items);
}

// Floor of a keystroke's filtering: the names lower-cased and searched in a bare loop.
void BM_FloorFilterLoop(benchmark::State& state, int items) {
    QStringList names;
    for (int n = 0; n < items; ++n) {
        names << QStringLiteral("Dish %1").arg(n + 1);
    }
    for (auto _ : state) {
        int found = 0;
        for (const QString& name : names) {
            found += name.toLower().contains(QStringLiteral("dish 1")) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
}

// Floor of showing anything: the unchanged POS window painted again.
void BM_FloorRepaint(benchmark::State& state, int items) {
    MenuScreens& s = shown(items, ShellPage::pos);
    for (auto _ : state) {
        s.window.repaint();
        settle();
    }
}

// ---- Each in its own process ----

// Shows the POS with the menu of `folder`, then scrolls it, searches and changes categories.
int childShowPos(const QString& folder, int items) {
    MenuScreens s(folder);
    waitUntil([&s] { return s.ready() && s.pos(); });
    waitUntil([&s, items] { return s.pos()->model().rowCount() == items; });
    auto* grid = s.find<RecyclingGrid>(QStringLiteral("menuGrid"));
    for (int step = 0; grid && step < 40; ++step) {
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() * step / 40);
        settle();
    }
    s.find<QLineEdit>(QStringLiteral("menuSearchField"))->setText(QStringLiteral("dish 1"));
    settle();
    if (auto* chip = s.find<QAbstractButton>(QStringLiteral("categoryChip_2"))) {
        chip->click();
        settle();
    }
    report({{"peakMb", peakMemoryMb()}});
    return 0;
}

// Imports `file` through Menu Mgmt with the POS page built, until both pages show the new
// menu, probing the event loop throughout.
int childImport(const QString& folder, const QString& file, int items, int before) {
    MenuScreens s(folder);
    s.picker->json = file;
    waitUntil([&s] { return s.ready() && s.pos(); });
    s.page(ShellPage::menuManagement);
    waitUntil([&s] { return s.find<QAbstractButton>(QStringLiteral("importJsonButton")); });
    MenuItemManagementView* page = s.management();
    waitUntil([&] {
        return page->model().rowCount() == before && s.pos()->model().rowCount() == before;
    });
    // Both pages count as refreshed once their models took the lists read after the import.
    bool ended = false;
    bool managementFresh = false;
    bool posFresh = false;
    QObject::connect(page, &MenuItemManagementView::importingChanged, page,
                     [&ended](bool running) { ended = !running; });
    QObject::connect(const_cast<ManagedMenuItemsModel*>(&page->model()),
                     &QAbstractItemModel::modelReset, page,
                     [&] { managementFresh = managementFresh || ended; });
    QObject::connect(const_cast<MenuGridModel*>(&s.pos()->model()), &QAbstractItemModel::modelReset,
                     page, [&] { posFresh = posFresh || ended; });
    StallProbe probe;
    QElapsedTimer clock;
    clock.start();
    s.find<QAbstractButton>(QStringLiteral("importJsonButton"))->click();
    const bool done = waitUntil(
        [&] {
            return ended && managementFresh && posFresh && page->model().rowCount() == items &&
                   s.pos()->model().rowCount() == items;
        },
        600000);
    const double importMs = double(clock.elapsed());
    waitUntil([] { return false; }, 500); // whatever the refresh left for later
    report({{"done", done},
            {"importMs", importMs},
            {"longestStallMs", double(probe.longestMs())},
            {"peakMb", peakMemoryMb()}});
    return 0;
}

// From the start of the process to a POS page whose cards show and whose event loop turns.
int childRestart(const QString& folder, int items) {
    QElapsedTimer clock;
    clock.start();
    MenuScreens s(folder);
    StallProbe probe;
    waitUntil([&s, items] {
        return s.ready() && s.pos() && s.pos()->model().rowCount() == items &&
               (items == 0 ||
                !s.find<RecyclingGrid>(QStringLiteral("menuGrid"))->cards().isEmpty());
    });
    bool answered = false;
    QTimer::singleShot(0, [&answered] { answered = true; });
    waitUntil([&answered] { return answered; });
    const double usableMs = double(clock.elapsed());
    report({{"usableMs", usableMs},
            {"longestStallMs", double(probe.longestMs())},
            {"peakMb", peakMemoryMb()}});
    return 0;
}

// Folders shared by the process benchmarks, made once.
struct BigMenu {
    QTemporaryDir folder;
    QString file;
    QString emptyFolder;
    QTemporaryDir empty;
    QTemporaryDir pos2000;
    BigMenu() {
        file = folder.filePath(QStringLiteral("menu.json"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(menuJson(kBigMenu, 50, true).toUtf8());
        importMenu(pos2000.path(), menuJson(2000, kCategories));
    }
};
BigMenu& bigMenu() {
    static BigMenu menu;
    return menu;
}

std::map<std::string, QJsonObject>& childFigures() {
    static std::map<std::string, QJsonObject> figures;
    return figures;
}

void childBenchmark(benchmark::State& state, const std::string& key, const QStringList& args,
                    const char* timeKey) {
    for (auto _ : state) {
        const ChildResult result = runChild(args);
        const double ms =
            timeKey ? result.values.value(QLatin1String(timeKey)).toDouble() : result.wallMs;
        state.SetIterationTime(ms / 1000.0);
        QJsonObject values = result.values;
        values.insert(QStringLiteral("wallMs"), result.wallMs);
        childFigures()[key] = values;
        for (auto it = values.begin(); it != values.end(); ++it) {
            state.counters[it.key().toStdString()] = it.value().toDouble();
        }
    }
}

void BM_ProcessPos2000(benchmark::State& state) {
    childBenchmark(state, "pos2000", {"show-pos", bigMenu().pos2000.path(), "2000"}, nullptr);
}
void BM_ProcessPosEmpty_Floor(benchmark::State& state) {
    childBenchmark(state, "posEmpty", {"show-pos", bigMenu().empty.path(), "0"}, nullptr);
}
void BM_Import50000InWindow(benchmark::State& state) {
    // A fresh database for each run.
    QTemporaryDir folder;
    childBenchmark(state, "import",
                   {"import", folder.path(), bigMenu().file, QString::number(kBigMenu), "0"},
                   "importMs");
    // The restart and the import over it open what this import wrote.
    QDir().rename(folder.path(), bigMenu().folder.filePath(QStringLiteral("imported")));
}
// The same file again over the menu it wrote: every item matched and updated, while the old
// menu stays on both pages until the new one is read.
void BM_Reimport50000InWindow(benchmark::State& state) {
    childBenchmark(state, "reimport",
                   {"import", bigMenu().folder.filePath(QStringLiteral("imported")), bigMenu().file,
                    QString::number(kBigMenu), QString::number(kBigMenu)},
                   "importMs");
}
void BM_Import50000WithoutWindow_Floor(benchmark::State& state) {
    QFile in(bigMenu().file);
    in.open(QIODevice::ReadOnly);
    const QString json = QString::fromUtf8(in.readAll());
    for (auto _ : state) {
        QTemporaryDir folder;
        benchmark::DoNotOptimize(importMenu(folder.path(), json));
    }
}
void BM_Restart50000(benchmark::State& state) {
    childBenchmark(state, "restart",
                   {"restart", bigMenu().folder.filePath(QStringLiteral("imported")),
                    QString::number(kBigMenu)},
                   nullptr);
}
void BM_RestartEmpty_Floor(benchmark::State& state) {
    QTemporaryDir folder;
    childBenchmark(state, "restartEmpty", {"restart", folder.path(), "0"}, nullptr);
}

void printProcessFigures(double importFloorMs) {
    const auto figure = [](const char* key, const char* value) {
        return childFigures()[key].value(QLatin1String(value)).toDouble();
    };
    std::printf("\n%-58s %9s %9s\n", "in its own process", "measured", "limit");
    const auto line = [](const char* label, double value, double limit, const char* unit) {
        std::printf("%-58s %7.0f%-2s %7.0f%-2s %s\n", label, value, unit, limit, unit,
                    value <= limit ? "ok" : "OVER");
    };
    line("POS with 2,000 items: peak memory", figure("pos2000", "peakMb"), 150, "MB");
    std::printf("%-58s %7.0fMB\n", "  floor: POS with no menu", figure("posEmpty", "peakMb"));
    line("import of 50,000 items: longest event-loop stall", figure("import", "longestStallMs"),
         100, "ms");
    line("import of 50,000 items: peak memory", figure("import", "peakMb"), 500, "MB");
    std::printf("%-58s %7.0fms\n", "  floor: the same import without any window", importFloorMs);
    std::printf("%-58s %7.0fms  (done: %s)\n", "import of 50,000 items: until both pages show it",
                figure("import", "importMs"),
                childFigures()["import"].value(QLatin1String("done")).toBool() ? "yes" : "NO");
    line("restart with 50,000 items to a usable POS (wall)", figure("restart", "wallMs"), 2000,
         "ms");
    std::printf("%-58s %7.0fms\n", "  restart: from the process's own start",
                figure("restart", "usableMs"));
    std::printf("%-58s %7.0fms\n", "  floor: restart with no menu (wall)",
                figure("restartEmpty", "wallMs"));
    std::printf("%-58s %7.0fms\n", "  restart: longest event-loop stall",
                figure("restart", "longestStallMs"));
    std::printf("%-58s %7.0fMB\n", "  restart: peak memory", figure("restart", "peakMb"));
    line("import again over those 50,000 items: longest stall",
         figure("reimport", "longestStallMs"), 100, "ms");
    line("import again over those 50,000 items: peak memory", figure("reimport", "peakMb"), 500,
         "MB");
    std::printf("%-58s %7.0fms  (done: %s)\n", "import again: until both pages show it",
                figure("reimport", "importMs"),
                childFigures()["reimport"].value(QLatin1String("done")).toBool() ? "yes" : "NO");
}

// The console report, then each grid action at 200 and 2,000 items beside its floors.
class GridReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            _ms[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    void printGrids() const {
        std::printf("\n%-18s %9s %9s %7s %7s %11s %11s\n", "grid action", "200", "2,000", "ratio",
                    "(1.5)", "(< 50 ms)", "");
        for (const char* name : {"BM_PosKeystroke", "BM_PosChip", "BM_PosAllChip",
                                 "BM_MgmtKeystroke", "BM_MgmtChip", "BM_MgmtAllChip"}) {
            const double small = time(std::string(name) + "/200");
            const double large = time(std::string(name) + "/2000");
            const double ratio = small > 0 ? large / small : 0;
            std::printf("%-18s %7.2fms %7.2fms %7.2f %7s %11s\n", name + 3, small, large, ratio,
                        ratio <= 1.5 ? "ok" : "OVER", large < 50 ? "ok" : "OVER");
        }
        std::printf("%-18s %7.3fms %7.3fms   (the bare filter loop)\n", "floor: filter",
                    time("BM_FloorFilterLoop/200"), time("BM_FloorFilterLoop/2000"));
        std::printf("%-18s %7.2fms %7.2fms   (the unchanged window painted again)\n",
                    "floor: repaint", time("BM_FloorRepaint/200"), time("BM_FloorRepaint/2000"));
    }

    double time(const std::string& name) const {
        const auto found = _ms.find(name);
        return found == _ms.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> _ms;
};

int runChildMode(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(2);
    const QString mode = args.value(0);
    if (mode == u"show-pos") {
        return childShowPos(args.value(1), args.value(2).toInt());
    }
    if (mode == u"import") {
        return childImport(args.value(1), args.value(2), args.value(3).toInt(),
                           args.value(4).toInt());
    }
    if (mode == u"restart") {
        return childRestart(args.value(1), args.value(2).toInt());
    }
    return 2;
}

} // namespace

BENCHMARK_CAPTURE(BM_PosKeystroke, 200, 200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PosKeystroke, 2000, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PosChip, 200, 200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PosChip, 2000, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PosAllChip, 200, 200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PosAllChip, 2000, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MgmtKeystroke, 200, 200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MgmtKeystroke, 2000, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MgmtChip, 200, 200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MgmtChip, 2000, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MgmtAllChip, 200, 200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MgmtAllChip, 2000, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloorFilterLoop, 200, 200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloorFilterLoop, 2000, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloorRepaint, 200, 200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloorRepaint, 2000, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessPos2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessPosEmpty_Floor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import50000InWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import50000WithoutWindow_Floor)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restart50000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reimport50000InWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestartEmpty_Floor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (startWindowBenchmark(argc, argv)) {
        return runChildMode(argc, argv);
    }
    // The grids run in this process, in a home folder of their own.
    QTemporaryDir home;
    useHomeFolder(home);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    GridReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printGrids();
    printProcessFigures(reporter.time("BM_Import50000WithoutWindow_Floor/iterations:1"));
    screens().clear();
    benchmark::Shutdown();
    return 0;
}
