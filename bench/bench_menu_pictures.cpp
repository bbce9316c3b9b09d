// The POS grid with menu pictures of phone-photo size beside the same pictures small.
//
// 60 items, each with its own picture: 4000 x 3000 JPEG photos (about 3 MB each), in a second
// menu the same photos saved progressive (as web pictures and older photos often are: the
// decoder then holds the whole photo's coefficients, whatever the size drawn), and in a third the
// same photos at 800 x 600. Each menu in a process of its own (this program,
// started again with --child): nine category chip taps (Soups, All, Tandoor, three times) and
// twelve scroll steps down the whole menu. Reported for each: the longest time the window's
// thread went without returning to its event loop (under 50 ms, and within 1.5 times the
// small pictures' figure; beside it, how much of that time the thread itself worked: on a busy
// machine the rest is waiting for a processor), the peak memory (within 1.5 times), and the longest
// time from a tap until every card in view shows its picture (under 300 ms). The progressive
// photos are held to the baseline photos' figures: peak memory within 1.5 times, no stall over
// 100 ms.
#include <cstdio>

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include "core/widgets/menu_image.h"
#include "features/pos/controllers/menu_grid_model.h"
#include "menu_screens_bench_support.h"
#include "platform/sql/sql_database.h"
#include "platform/widgets/recycling_grid.h"

using namespace menu_screens;

namespace {

constexpr int kItems = 60;
constexpr int kPhotos = 10; // distinct photos; each file is its own copy
const QStringList kCategories{QStringLiteral("Soups"), QStringLiteral("Tandoor"),
                              QStringLiteral("Curries")};

// A noisy diagonal gradient, as hard to compress as a photo: about 3 MB at 4000 x 3000.
QImage photo(int seed, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator noise(quint32(seed + 1));
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(noise.bounded(14));
            line[x] =
                qRgb((x * 255 / size.width() + seed * 25 + n) & 255,
                     (y * 255 / size.height() + n) & 255, (seed * 60 + (x + y) / 40 + n) & 255);
        }
    }
    return image;
}

// A database with the 60 items, each pointing at its own copy of one of the photos in `size`,
// saved progressive when asked.
void prepareMenu(const QString& folder, QSize size, bool progressive = false) {
    QList<int> seeds;
    for (int i = 0; i < kPhotos; ++i) {
        seeds << i;
    }
    QThreadPool pool;
    QtConcurrent::blockingMap(&pool, seeds, [&](int seed) {
        QImageWriter writer(QDir(folder).filePath(QStringLiteral("photo-%1.jpg").arg(seed)),
                            "jpeg");
        writer.setQuality(90);
        writer.setProgressiveScanWrite(progressive);
        writer.write(photo(seed, QSize(4000, 3000))
                         .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    });
    QJsonArray categories;
    for (int c = 0; c < kCategories.size(); ++c) {
        QJsonArray dishes;
        for (int n = c; n < kItems; n += int(kCategories.size())) {
            dishes.append(
                QJsonObject{{"name", QStringLiteral("Dish %1").arg(n + 1)}, {"price", 100 + n}});
        }
        categories.append(QJsonObject{{"name", kCategories[c]}, {"items", dishes}});
    }
    importMenu(
        folder,
        QString::fromUtf8(
            QJsonDocument(QJsonObject{{"categories", categories}}).toJson(QJsonDocument::Compact)));
    auto holder = std::make_shared<OfflineDesktopDatabase>(folder);
    std::shared_ptr<SqlDatabase> db = await(holder->database());
    const SqlRows rows = await(db->rawQuery(QStringLiteral("SELECT id FROM menu_items")));
    for (const SqlRow& row : rows) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        const QString file = QDir(folder).filePath(QStringLiteral("item-%1.jpg").arg(id));
        QFile::copy(QDir(folder).filePath(QStringLiteral("photo-%1.jpg").arg(id % kPhotos)), file);
        await(db->execute(QStringLiteral("UPDATE menu_items SET image_path = ? WHERE id = ?"),
                          {file, id}));
    }
    await(holder->close());
}

// True when every card in view shows its picture.
bool picturesShown(RecyclingGrid* grid) {
    for (QWidget* card : grid->cards()) {
        auto* image = card->findChild<MenuImage*>();
        if (image && !image->hasImage()) {
            return false;
        }
    }
    return true;
}

int childPictures(const QString& folder) {
    MenuScreens s(folder);
    waitUntil([&s] { return s.ready() && s.pos(); });
    waitUntil([&s] { return s.pos()->model().rowCount() == kItems; });
    auto* grid = s.find<RecyclingGrid>(QStringLiteral("menuGrid"));
    waitUntil([grid] { return picturesShown(grid); }, 10000);
    waitUntil([] { return false; }, 300);

    StallProbe tapProbe;
    double slowestDrawnMs = 0;
    double tapsMs = 0;
    for (int tap = 0; tap < 9; ++tap) {
        const int category = tap % 3 == 0 ? 1 : tap % 3 == 1 ? 0 : 2;
        auto* chip = s.find<QAbstractButton>(QStringLiteral("categoryChip_%1").arg(category));
        QElapsedTimer clock;
        clock.start();
        chip->click();
        // The grid shows the category once the model holds it and the cards are bound again.
        const int rows = category == 0 ? kItems : kItems / int(kCategories.size());
        waitUntil(
            [&] {
                return s.pos()->model().rowCount() == rows && !grid->cards().isEmpty() &&
                       picturesShown(grid);
            },
            10000);
        settle(); // the frame that draws them
        const double drawnMs = double(clock.elapsed());
        slowestDrawnMs = std::max(slowestDrawnMs, drawnMs);
        tapsMs += drawnMs;
        waitUntil([] { return false; }, 150);
    }
    const double tapStallMs = double(tapProbe.longestMs());
    const double tapStallCpuMs = tapProbe.longestCpuMs();

    StallProbe scrollProbe;
    QScrollBar* bar = grid->verticalScrollBar();
    for (int step = 1; step <= 12; ++step) {
        bar->setValue(bar->maximum() * step / 12);
        waitUntil([] { return false; }, 80);
    }
    waitUntil([grid] { return picturesShown(grid); }, 10000);
    const double scrollStallMs = double(scrollProbe.longestMs());
    const double scrollStallCpuMs = scrollProbe.longestCpuMs();
    report({{"tapStallMs", tapStallMs},
            {"scrollStallMs", scrollStallMs},
            {"tapStallCpuMs", tapStallCpuMs},
            {"scrollStallCpuMs", scrollStallCpuMs},
            {"slowestDrawnMs", slowestDrawnMs},
            {"tapsMs", tapsMs},
            {"peakMb", peakMemoryMb()}});
    return 0;
}

struct Menus {
    QTemporaryDir large;
    QTemporaryDir progressive;
    QTemporaryDir small;
    Menus() {
        prepareMenu(large.path(), QSize(4000, 3000));
        prepareMenu(progressive.path(), QSize(4000, 3000), true);
        prepareMenu(small.path(), QSize(800, 600));
    }
};
Menus& menus() {
    static Menus prepared;
    return prepared;
}

std::map<std::string, QJsonObject>& figures() {
    static std::map<std::string, QJsonObject> all;
    return all;
}

void run(benchmark::State& state, const std::string& key, const QString& folder) {
    for (auto _ : state) {
        const ChildResult result = runChild({QStringLiteral("pictures"), folder});
        state.SetIterationTime(result.wallMs / 1000.0);
        figures()[key] = result.values;
        for (auto it = result.values.begin(); it != result.values.end(); ++it) {
            state.counters[it.key().toStdString()] = it.value().toDouble();
        }
    }
}

void BM_PosPhotos4000x3000(benchmark::State& state) {
    run(state, "large", menus().large.path());
}
void BM_PosPhotos4000x3000Progressive(benchmark::State& state) {
    run(state, "progressive", menus().progressive.path());
}
void BM_PosPhotos800x600_Floor(benchmark::State& state) {
    run(state, "small", menus().small.path());
}

void printFigures() {
    const auto figure = [](const char* key, const char* value) {
        return figures()[key].value(QLatin1String(value)).toDouble();
    };
    std::printf("\n%-44s %10s %10s %10s %7s %7s %s\n", "60 items on the POS", "4000x3000",
                "progressive", "800x600", "ratio", "p/4000", "limits");
    // `limit` and `ratio` (to the small photos) bound the baseline photos; `progressiveLimit` and
    // `progressiveRatio` (to the baseline photos) bound the progressive ones.
    const auto line = [&](const char* label, const char* value, double limit, double ratio,
                          double progressiveLimit, double progressiveRatio) {
        const double large = figure("large", value);
        const double progressive = figure("progressive", value);
        const double small = figure("small", value);
        const double r = small > 0 ? large / small : 0;
        const double p = large > 0 ? progressive / large : 0;
        const bool ok = (limit <= 0 || large <= limit) && (ratio <= 0 || r <= ratio) &&
                        (progressiveLimit <= 0 || progressive <= progressiveLimit) &&
                        (progressiveRatio <= 0 || p <= progressiveRatio);
        std::printf("%-44s %10.0f %10.0f %10.0f %7.2f %7.2f %s\n", label, large, progressive, small,
                    r, p, ok ? "ok" : "OVER");
    };
    line("chip taps: longest event-loop stall (ms)", "tapStallMs", 50, 1.5, 100, 0);
    line("  of it, the window thread's own work (ms)", "tapStallCpuMs", 0, 0, 0, 0);
    line("scrolling: longest event-loop stall (ms)", "scrollStallMs", 50, 1.5, 100, 0);
    line("  of it, the window thread's own work (ms)", "scrollStallCpuMs", 0, 0, 0, 0);
    line("peak memory (MB)", "peakMb", 0, 1.5, 0, 1.5);
    line("slowest tap until its pictures are drawn (ms)", "slowestDrawnMs", 300, 0, 0, 0);
    line("nine taps until drawn, in all (ms)", "tapsMs", 0, 0, 0, 0);
    const auto fileMb = [](const QTemporaryDir& menu) {
        return double(QFileInfo(menu.filePath(QStringLiteral("photo-0.jpg"))).size()) / 1e6;
    };
    std::printf("%-44s %10.2f %10.2f %10.2f\n", "one photo's file (MB)", fileMb(menus().large),
                fileMb(menus().progressive), fileMb(menus().small));
}

} // namespace

BENCHMARK(BM_PosPhotos4000x3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PosPhotos4000x3000Progressive)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PosPhotos800x600_Floor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (startWindowBenchmark(argc, argv)) {
        if (argc < 4) {
            return 2;
        }
        QApplication app(argc, argv);
        return childPictures(QString::fromLocal8Bit(argv[3]));
    }
    return runWindowBenchmarks(argc, argv, printFigures);
}
