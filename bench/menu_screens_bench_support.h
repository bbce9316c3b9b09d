// The offline edition on screen for the window benchmarks: the real root view, shell, local
// services and a SQLite file in a folder of the caller's, in an offscreen window; menus written
// as the menu import reads them; waiting on the event loop; and the process's peak memory.
#pragma once

#include <functional>
#include <memory>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "core/local_db/offline_desktop_database.h"
#include "core/storage/offline_order_store.h"
#include "features/manager/views/menu_item_management_view.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/offline_desktop/views/offline_desktop_app.h"
#include "features/pos/views/menu_grid_view.h"
#include "platform/files/file_picker.h"
#include "platform/providers/provider_container.h"

namespace menu_screens {

template <typename T> T await(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<void> task) {
    QCoro::waitFor(std::move(task));
}

// Points the program's home, data, settings and cache folders into `home`, so that a benchmark
// never reads or writes the operator's profile. Before the application object is made.
inline void useHomeFolder(const QTemporaryDir& home) {
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
}

// The start of a window benchmark's main(): offscreen unless a platform is named. Whether this
// process is one that runChild started ("--child" and its arguments).
inline bool startWindowBenchmark(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return argc > 1 && std::string(argv[1]) == "--child";
}

// Runs the benchmarks named on the command line in this process, in a home folder of its own,
// then `printFigures`.
inline int runWindowBenchmarks(int argc, char** argv, const std::function<void()>& printFigures) {
    QTemporaryDir home;
    useHomeFolder(home);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printFigures();
    benchmark::Shutdown();
    return 0;
}

// A figure beside its limit, "ok" or "OVER", and a figure alone, in the printed tables.
inline void printLimited(const char* label, double value, double limit, const char* unit) {
    std::printf("%-58s %7.1f%-2s %7.0f%-2s %s\n", label, value, unit, limit, unit,
                value <= limit ? "ok" : "OVER");
}
inline void printFigure(const char* label, double value, const char* unit) {
    std::printf("%-58s %7.1f%-2s\n", label, value, unit);
}

// Turns the event loop until `done` holds (true) or `timeoutMs` passes (false).
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Everything a change posted: layouts, then the repaint they ask for.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

// A figure of /proc/self/status in megabytes ("VmHWM:", "VmRSS:"), or -1.
inline double statusMemoryMb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toDouble() /
                   1024.0;
        }
    }
    return -1;
}

// The peak resident memory of this process image (VmHWM: unlike getrusage's maximum, it does
// not carry the parent's size over a fork and exec).
inline double peakMemoryMb() {
    return statusMemoryMb("VmHWM:");
}

// The memory this process holds now.
inline double residentMemoryMb() {
    return statusMemoryMb("VmRSS:");
}

// The memory the program's allocations hold now, on the heap and in mapped blocks. Unlike the
// resident size it falls when the program frees memory that the allocator keeps for later.
inline double heapInUseMb() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// `items` dishes in `categories` categories, each with two sizes and two add-ons, as a
// restaurant's menu file has them; compact, so 50,000 items stay under the import's limit.
// With `full`, each dish also has a slug, a longer description and a picture's path (a file
// that is not there), as an exported menu has: about 380 bytes a dish.
inline QString menuJson(int items, int categories, bool full = false) {
    QJsonArray list;
    for (int c = 0; c < categories; ++c) {
        QJsonArray dishes;
        for (int n = c; n < items; n += categories) {
            QJsonObject dish{
                {"name", QStringLiteral("Dish %1").arg(n + 1)},
                {"description", QStringLiteral("House dish %1").arg(n + 1)},
                {"price", 100 + n % 300},
                {"prep_time_minutes", 10 + n % 20},
                {"variations",
                 QJsonArray{QJsonObject{{"name", "Regular"}, {"price", 100 + n % 300}},
                            QJsonObject{{"name", "Large"}, {"price", 140 + n % 300}}}},
                {"addons", QJsonArray{QJsonObject{{"name", "Cheese"}, {"price", 30}},
                                      QJsonObject{{"name", "Dip"}, {"price", 15}}}},
            };
            if (full) {
                dish.insert("slug", QStringLiteral("dish-%1").arg(n + 1));
                dish.insert("description",
                            QStringLiteral("House dish %1, slow cooked with whole spices and "
                                           "finished with cream and fresh coriander")
                                .arg(n + 1));
                dish.insert("image_path",
                            QStringLiteral("/srv/vandrell/menu/images/dish-%1.jpg").arg(n + 1));
            }
            dishes.append(dish);
        }
        list.append(
            QJsonObject{{"name", QStringLiteral("Category %1").arg(c + 1)}, {"items", dishes}});
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"categories", list}}).toJson(QJsonDocument::Compact));
}

// Imports a menu into the database of `folder` without any window.
inline int importMenu(const QString& folder, const QString& json) {
    auto holder = std::make_shared<OfflineDesktopDatabase>(folder);
    OfflineDesktopLocalRepository repository(holder);
    const int count = await(repository.importMenuItemsFromJson(json)).count;
    await(holder->close());
    return count;
}

// Answers the menu file dialog with a prepared path.
class PreparedFilePicker final : public FilePicker {
public:
    QString json;
    QCoro::Task<std::optional<QString>> pickImage() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> pickJsonFile() override {
        std::optional<QString> chosen = json;
        co_return chosen;
    }
};

// The program's root view over the database in `folder`, in a 1280 x 800 window, as the entry
// point builds it (the menu file dialog answered by `picker`).
class MenuScreens {
public:
    explicit MenuScreens(const QString& folder)
        : holder(std::make_shared<OfflineDesktopDatabase>(folder)) {
        auto overrides = offlineDesktopProviderOverrides();
        overrides.push_back(offlineDesktopDatabaseProvider.overrideWithValue(holder));
        const QString orders = folder + QStringLiteral("/orders.db");
        overrides.push_back(offlineOrderStoreProvider.overrideWith(
            [orders](Ref ref) { return makeOfflineOrderStore(ref, orders); }));
        overrides.push_back(
            filePickerProvider.overrideWithValue(std::shared_ptr<FilePicker>(picker)));
        container = std::make_unique<ProviderContainer>(overrides);
        app = new OfflineDesktopApp(*container);
        window.setCentralWidget(app);
        window.resize(1280, 800);
        window.show();
    }
    ~MenuScreens() {
        delete app;
        container->dispose();
        await(holder->close());
    }

    bool ready() const { return app->isReady(); }
    void page(ShellPage shown) {
        offlineDesktopShellIndexProvider.set(*container, shown);
        settle();
    }
    MenuGridView* pos() const { return window.findChild<MenuGridView*>(); }
    MenuItemManagementView* management() const {
        return window.findChild<MenuItemManagementView*>();
    }
    template <typename T = QWidget> T* find(const QString& name) const {
        for (T* w : window.findChildren<T*>(name)) {
            if (w->isVisible()) {
                return w;
            }
        }
        return nullptr;
    }

    std::shared_ptr<OfflineDesktopDatabase> holder;
    std::shared_ptr<PreparedFilePicker> picker = std::make_shared<PreparedFilePicker>();
    std::unique_ptr<ProviderContainer> container;
    QMainWindow window;
    OfflineDesktopApp* app;
};

// The longest time the event loop went without running a 5 ms timer: what a click waits for
// at worst while it runs. On a busy machine the window's thread may also wait for a processor:
// the thread's own processor time in that longest gap tells how much of it was the program's.
class StallProbe final : public QObject {
public:
    StallProbe() {
        _timer.setInterval(5);
        QObject::connect(&_timer, &QTimer::timeout, this, [this] { _tick(); });
        _clock.start();
        _cpu = threadCpuMs();
        _timer.start();
    }
    qint64 longestMs() const { return std::max(_longest, _clock.elapsed()); }
    // The window thread's processor time within the longest gap.
    double longestCpuMs() const {
        return _clock.elapsed() > _longest ? threadCpuMs() - _cpu : _longestCpu;
    }

    static double threadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    }

private:
    void _tick() {
        const qint64 gap = _clock.restart();
        const double cpu = threadCpuMs();
        if (gap > _longest) {
            _longest = gap;
            _longestCpu = cpu - _cpu;
        }
        _cpu = cpu;
    }

    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _longest = 0;
    double _cpu = 0;
    double _longestCpu = 0;
};

// ---- A measurement in a process of its own ----

struct ChildResult {
    QJsonObject values;
    double wallMs = 0;
};

// Runs this program again with "--child" and `arguments`, in a fresh home folder, and reads the
// JSON line it prints last (see report()); the wall time runs from the start of the process to
// that line.
inline ChildResult runChild(const QStringList& arguments) {
    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + arguments);
    ChildResult result;
    QByteArray output;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(100);
        output += child.readAll();
        const qsizetype line = output.indexOf("RESULT ");
        if (line >= 0 && output.indexOf('\n', line) > 0 && result.wallMs == 0) {
            result.wallMs = double(clock.elapsed());
            const qsizetype end = output.indexOf('\n', line);
            result.values = QJsonDocument::fromJson(output.mid(line + 7, end - line - 7)).object();
        }
    }
    child.waitForFinished(-1);
    return result;
}

// What a child process tells its parent.
inline void report(const QJsonObject& values) {
    std::printf("RESULT %s\n", QJsonDocument(values).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

} // namespace menu_screens
