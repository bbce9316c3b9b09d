// Start-up to a settled POS page: the program started as its main() starts it (the runner, the
// application, the bootstrap), in a fresh process over a profile of 200 menu items, until the
// end of the first frame that shows the POS page with its menu cards; beside a bare Qt program
// that shows an empty main window of the same size, until the end of its first frame. Both are
// timed from the moment their process is started, in turns, on the same machine.
#include "local_db_bench_support.h"

#include "first_frame_watch.h"

#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstring>

#include "platform/widgets/recycling_grid.h"
#include "runner/desktop_printer/desktop_printer_system.h"
#include "runner/main_window.h"
#include "runner/runner_app.h"

using namespace bench_support;

namespace {

constexpr int kMenuItems = 200; // as seedCatalogue writes them
constexpr const char* kSeedFlag = "--seed-profile";
constexpr const char* kProgramFlag = "--start-program";

void nameApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Vandrell"));
    QCoreApplication::setApplicationName(QStringLiteral("vandrell_mobile"));
}

// Writes the restaurant's catalogue where the program finds its database.
int seedProfile(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    nameApplication();
    auto holder = std::make_shared<OfflineDesktopDatabase>(QString());
    auto db = await(holder->open());
    await(db->transaction([](SqlExecutor& executor) { seedCatalogue(executor); }));
    await(holder->close());
    return 0;
}

// The program as its main() starts it, watched until its POS page shows the menu's cards.
int startProgram(int argc, char** argv) {
    QApplication app(argc, argv);
    nameApplication();
    RunnerApp runner(DesktopPrinterSystem::platform());
    QWidget* window = &runner.window();
    QPointer<RecyclingGrid> grid;
    const first_frame::Watch watch(window, [window, &grid] {
        if (!grid) {
            grid = window->findChild<RecyclingGrid*>(QStringLiteral("menuGrid"));
        }
        return grid && grid->isVisible() && grid->model() &&
               grid->model()->rowCount() == kMenuItems && !grid->cards().isEmpty();
    });
    window->show();
    return QApplication::exec();
}

// A private profile holding the seeded database, and the environment that points at it.
struct Profile {
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    Profile() {
        // Offscreen unless a platform is named (e.g. xcb on a display, to see a real window).
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           dir.filePath(QStringLiteral("config")));
        run(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kSeedFlag)});
    }

    // Seconds from the start of the process to the end of the frame it tells; none if it told
    // none.
    std::optional<double> run(const QString& program, const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const long long started = first_frame::monotonicNs();
        process.start(program, arguments);
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            return std::nullopt;
        }
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            if (line.startsWith("frame ")) {
                return double(line.mid(6).toLongLong() - started) * 1e-9;
            }
        }
        return std::nullopt;
    }
};

const Profile& profile() {
    static const Profile seeded;
    return seeded;
}

void startUp(benchmark::State& state, const QString& program, const QStringList& arguments) {
    const Profile& p = profile();
    p.run(program, arguments); // a first start writes the profile's first-run files
    for (auto _ : state) {
        const std::optional<double> seconds = p.run(program, arguments);
        if (!seconds) {
            state.SkipWithError("the program showed no frame");
            break;
        }
        state.SetIterationTime(*seconds);
    }
}

void BM_StartupToSettledPos(benchmark::State& state) {
    startUp(state, QCoreApplication::applicationFilePath(), {QString::fromLatin1(kProgramFlag)});
}

void BM_StartupBareWindow(benchmark::State& state) {
    startUp(state, QCoreApplication::applicationDirPath() + QStringLiteral("/startup_bare_window"),
            {});
}

} // namespace

BENCHMARK(BM_StartupToSettledPos)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartupBareWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kSeedFlag) == 0) {
        return seedProfile(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], kProgramFlag) == 0) {
        return startProgram(argc, argv);
    }
    // Interleaved, so that a busy machine weighs on a measurement and its floor alike.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    return runBenchmarks(count, args.data(),
                         {{"Start-up to a settled POS page / a bare Qt window",
                           "BM_StartupToSettledPos", "BM_StartupBareWindow", 1.5}});
}
