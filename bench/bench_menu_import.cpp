// Importing a 2,000-item menu JSON (20 categories, two sizes and two add-ons per item) into an
// empty database, and again over the same items (every row matched and updated). The target is
// under a second each; the floor is parsing the same text with QJsonDocument. Then the search
// for JSON inside a file of 2 MB and of 20 MB of unbalanced brackets: it grows with the size
// (the 20 MB file well under 2 seconds).
#include "local_db_bench_support.h"

#include "features/offline_desktop/data/offline_menu_import.h"

#include <malloc.h>

#include <QJsonArray>
#include <QJsonObject>

using namespace bench_support;

namespace {

QString menuJson() {
    QJsonArray categories;
    for (int c = 0; c < 20; ++c) {
        QJsonArray items;
        for (int i = 0; i < 100; ++i) {
            const int n = c * 100 + i;
            items.append(QJsonObject{
                {"name", QStringLiteral("Dish %1").arg(n)},
                {"slug", QStringLiteral("dish-%1").arg(n)},
                {"description", QStringLiteral("House dish number %1, cooked to order").arg(n)},
                {"price", QStringLiteral("₹%1.50").arg(100 + n % 300)},
                {"prep_time_minutes", 10 + n % 20},
                {"variation_type", "Size"},
                {"variations",
                 QJsonArray{QJsonObject{{"name", "Regular"}, {"price", 100 + n % 300}},
                            QJsonObject{{"name", "Large"}, {"price", 140 + n % 300}}}},
                {"addons", QJsonArray{QJsonObject{{"name", "Extra cheese"},
                                                  {"price", 30},
                                                  {"pivot", QJsonObject{{"max_quantity", 2}}}},
                                      QJsonObject{{"name", "Dip"}, {"price", "Rs. 15"}}}},
            });
        }
        categories.append(
            QJsonObject{{"name", QStringLiteral("Category %1").arg(c)}, {"items", items}});
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"categories", categories}}).toJson(QJsonDocument::Indented));
}

const QString& menu() {
    static const QString text = menuJson();
    return text;
}

void BM_ImportIntoEmptyDatabase(benchmark::State& state) {
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<BenchDatabase>();
        db->holder = std::make_shared<OfflineDesktopDatabase>(db->dir.path());
        db->repository = std::make_shared<OfflineDesktopLocalRepository>(db->holder);
        await(db->holder->open());
        state.ResumeTiming();
        count = await(db->repository->importMenuItemsFromJson(menu())).count;
        state.PauseTiming();
        await(db->holder->close());
        db.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = count;
}

void BM_ImportOverTheSameItems(benchmark::State& state) {
    BenchDatabase db;
    db.holder = std::make_shared<OfflineDesktopDatabase>(db.dir.path());
    db.repository = std::make_shared<OfflineDesktopLocalRepository>(db.holder);
    await(db.repository->importMenuItemsFromJson(menu()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(await(db.repository->importMenuItemsFromJson(menu())).count);
    }
}

void BM_ParseMenuJson_Floor(benchmark::State& state) {
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(menu().toUtf8());
        benchmark::DoNotOptimize(document.isObject());
    }
    state.counters["bytes"] = double(menu().toUtf8().size());
}

// Openers of both kinds, a key here and there, never closed.
QByteArray unbalancedBrackets(qsizetype size) {
    QByteArray text;
    text.reserve(size);
    while (text.size() < size) {
        text += "[{\"a\": [[{";
    }
    text.truncate(size);
    return text;
}

void candidateSearch(benchmark::State& state, qsizetype size) {
    const QByteArray text = unbalancedBrackets(size);
    for (auto _ : state) {
        // Each search starts with the memory an import finds: none kept from the last one.
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(offline_menu_import::_extractMenuImportCandidates(text).size());
    }
    state.counters["MB"] = double(size) / (1024 * 1024);
}

void BM_CandidateSearch2MB(benchmark::State& state) {
    candidateSearch(state, 2 * 1024 * 1024);
}
void BM_CandidateSearch20MB(benchmark::State& state) {
    candidateSearch(state, 20 * 1024 * 1024 - 64);
}

// The whole answer to such a file: the message.
void BM_RefuseUnbalanced20MB(benchmark::State& state) {
    const QString text = QString::fromLatin1(unbalancedBrackets(20 * 1024 * 1024 - 64));
    for (auto _ : state) {
        try {
            offline_menu_import::_decodeMenuImportPayload(text);
        } catch (const offline_menu_import::MenuImportFormatError& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
}

} // namespace

BENCHMARK(BM_ImportIntoEmptyDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportOverTheSameItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseMenuJson_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CandidateSearch2MB)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CandidateSearch20MB)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RefuseUnbalanced20MB)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runBenchmarks(
        argc, argv,
        {{"candidate search: 20 MB / 2 MB of unbalanced brackets", "BM_CandidateSearch20MB",
          "BM_CandidateSearch2MB", 12.0}},
        {{"menu import, 2,000 items into an empty database", "BM_ImportIntoEmptyDatabase", 1.0},
         {"menu import, 2,000 items over the same items", "BM_ImportOverTheSameItems", 1.0},
         {"candidate search, 20 MB of unbalanced brackets", "BM_CandidateSearch20MB", 2.0},
         {"refusing 20 MB of unbalanced brackets", "BM_RefuseUnbalanced20MB", 2.0}});
}
