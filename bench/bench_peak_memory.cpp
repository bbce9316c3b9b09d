// Peak memory of the program that shows every page and every report tab over the last 365 days,
// with 100,000 stored orders (1,000 of them today), beside the same walk over 1,000 orders. Each
// walk runs in a fresh process, the program started as its main() starts it (offscreen unless a
// platform is named); the process tells its peak resident size, and its resident size once it
// is back on the POS page.
#include "local_db_bench_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

#include "features/admin/providers/reports_provider.h"
#include "features/admin/views/reports_view.h"
#include "features/analytics/providers/analytics_provider.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "main_offline_desktop.h"
#include "platform/widgets/recycling_grid.h"
#include "runner/desktop_printer/desktop_printer_system.h"
#include "runner/main_window.h"
#include "runner/runner_app.h"

using namespace bench_support;

namespace {

constexpr const char* kWalkFlag = "--walk-every-page";
constexpr int kReportDays = 365;

// Whether the figures have arrived; a failure ends the walk.
template <typename T> bool settled(ProviderContainer& container, const FutureProvider<T>& p) {
    const AsyncValue<T> value = container.read(p);
    if (value.isError()) {
        std::fprintf(stderr, "A report failed: %s\n", qPrintable(value.errorMessage()));
        std::exit(1);
    }
    return !value.isLoading() && value.hasValue();
}

long long residentKb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The walk: the POS page, then every page in the navigation's order; on the Dashboard its figures,
// on Reports the last 365 days and each tab's figures; then back to the POS page.
int walkEveryPage(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vandrell"));
    QCoreApplication::setApplicationName(QStringLiteral("vandrell_mobile"));
    RunnerApp runner(DesktopPrinterSystem::platform());
    runner.window().show();
    ProviderContainer& container = runner.application().container();
    bool ok = waitUntil([&runner] {
        const auto* grid = runner.window().findChild<RecyclingGrid*>(QStringLiteral("menuGrid"));
        return grid && grid->model() && grid->model()->rowCount() > 0;
    });
    for (int index = 1; ok && index < shellPageCount; ++index) {
        const ShellPage page = ShellPage(index);
        offlineDesktopShellIndexProvider.set(container, page);
        runEventLoop(500);
        if (page == ShellPage::dashboard) {
            ok = waitUntil([&] {
                return settled(container, analyticsSummaryProvider) &&
                       settled(container, salesTrendProvider);
            });
        }
        if (page == ShellPage::reports) {
            const QDate today = QDate::currentDate();
            reportDateRangeProvider.set(
                container, ReportDateRange{QDateTime(today.addDays(1 - kReportDays), QTime(0, 0)),
                                           QDateTime(today, QTime(0, 0)), false});
            auto* reports = runner.window().findChild<ReportsView*>();
            const std::function<bool()> tabs[] = {
                [&] { return settled(container, reportSummaryProvider); },
                [&] { return settled(container, categoryPerformanceProvider); },
                [&] { return settled(container, staffPerformanceProvider); },
                [&] { return settled(container, paymentMethodsReportProvider); }};
            for (int tab = 0; ok && tab < 4; ++tab) {
                reports->setCurrentTab(tab);
                runEventLoop(100);
                ok = waitUntil(tabs[tab]);
                runEventLoop(300);
            }
        }
    }
    offlineDesktopShellIndexProvider.set(container, ShellPage::pos);
    runEventLoop(1000);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const AsyncValue<DateRangeSummary> summary = container.read(reportSummaryProvider);
    std::printf("peak_kb %ld after_kb %lld orders %d\n", usage.ru_maxrss, residentKb(),
                summary.hasValue() ? summary.value().orderCount : -1);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

// A profile whose database holds the orders, where the program finds it.
struct Profile {
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    Profile(int oldOrders, int todaysOrders) {
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           dir.filePath(QStringLiteral("config")));
        // Every old order lies within the report's year.
        const std::unique_ptr<BenchDatabase> built = buildDatabase(oldOrders, todaysOrders);
        await(built->holder->close());
        const QString folder =
            dir.filePath(QStringLiteral("data/Vandrell/vandrell_mobile/databases"));
        QDir().mkpath(folder);
        QFile::copy(built->filePath(),
                    QDir(folder).filePath(QFileInfo(built->filePath()).fileName()));
    }

    struct Sizes {
        double peakKb;
        double afterKb;
        int reportedOrders; // the orders the 365-day summary counted
    };

    // None if the walk failed.
    std::optional<Sizes> walk() const {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kWalkFlag)});
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            return std::nullopt;
        }
        const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 6 || fields.at(0) != "peak_kb") {
            return std::nullopt;
        }
        return Sizes{fields.at(1).toDouble(), fields.at(3).toDouble(), fields.at(5).toInt()};
    }
};

// The peak of the walk over 100,000 orders, in MB, for the closing line.
double historyPeakMb = 0;

void walk(benchmark::State& state, int oldOrders, int todaysOrders, double* peakMb = nullptr) {
    const Profile profile(oldOrders, todaysOrders);
    for (auto _ : state) {
        const auto sizes = profile.walk();
        if (!sizes) {
            state.SkipWithError("the walk did not finish");
            return;
        }
        state.counters["peak_MB"] = sizes->peakKb / 1024;
        state.counters["after_MB"] = sizes->afterKb / 1024;
        state.counters["report_orders"] = sizes->reportedOrders;
        if (peakMb) {
            *peakMb = sizes->peakKb / 1024;
        }
    }
}

void BM_PeakMemory_100kOrders(benchmark::State& state) {
    walk(state, 99000, 1000, &historyPeakMb);
}
void BM_PeakMemory_1kOrders(benchmark::State& state) {
    walk(state, 0, 1000);
}

} // namespace

BENCHMARK(BM_PeakMemory_100kOrders)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PeakMemory_1kOrders)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kWalkFlag) == 0) {
        return walkEveryPage(argc, argv);
    }
    const int result = runBenchmarks(argc, argv, {});
    if (historyPeakMb > 0) {
        std::printf("%-58s %7.0f MB %5d MB %s\n",
                    "peak memory, every page, 365 days at 100k orders", historyPeakMb, 250,
                    historyPeakMb <= 250 ? "ok" : "OVER");
    }
    return result;
}
