// A benchmark's database opened by the program itself: the file is put where the program keeps
// its profile and the program is started as main() starts it (the runner, the application's
// entry point, its provider container and bootstrap), so that what the program does on and after
// opening an older file (upgrading it, making and judging its search texts) is what the
// measurements meet.
#pragma once

#include "local_db_bench_support.h"

#include <QDir>
#include <QFile>

#include "features/offline_desktop/views/offline_desktop_app.h"
#include "main_offline_desktop.h"
#include "runner/desktop_printer/desktop_printer_system.h"
#include "runner/runner_app.h"

namespace bench_support {

// The orders whose search text is missing, pending or not judged yet.
inline qint64 searchTextsLeft(SqlDatabase& db) {
    const SqlRows rows = await(db.rawQuery(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM local_orders) - (SELECT COUNT(*) FROM local_order_search "
        "WHERE exact IS NOT NULL) + (SELECT COUNT(*) FROM temp.local_order_search_pending) AS "
        "left_over")));
    return rows.first().value(QStringLiteral("left_over")).toLongLong();
}

// buildDatabase(..., Reopen::no)'s file, opened by a start of the program over a profile of its
// own; `bench` then holds the program's database holder and repository. Waits until the program
// has judged every search text, or says on stderr that it did not. Needs a QApplication.
inline std::unique_ptr<BenchDatabase> programOpened(std::unique_ptr<BenchDatabase> bench) {
    QCoreApplication::setOrganizationName(QStringLiteral("Vandrell"));
    QCoreApplication::setApplicationName(QStringLiteral("vandrell_mobile"));
    const QString data = bench->dir.filePath(QStringLiteral("profile"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QString databases = OfflineDesktopDatabase::_resolveDatabasesPath();
    bench->file = QDir(databases).filePath(OfflineDesktopDatabase::kFileName);
    QFile::rename(bench->holder->filePath(), bench->file);

    // Kept to the end of the process: the benchmarks' databases outlive the application object,
    // which the program's window must not.
    const OfflineDesktopInstance* program =
        &(new RunnerApp(DesktopPrinterSystem::platform()))->application();
    if (!waitUntil([program] { return program->app()->isReady(); })) {
        std::fprintf(stderr, "The program did not start within two minutes.\n");
        std::exit(1);
    }
    bench->holder = program->container().read(offlineDesktopDatabaseProvider);
    bench->repository = program->container().read(offlineDesktopLocalRepositoryProvider);
    const std::shared_ptr<SqlDatabase> db = await(bench->holder->database());
    QElapsedTimer clock;
    clock.start();
    if (!waitUntil([&db] { return searchTextsLeft(*db) == 0; }, 300000)) {
        std::fprintf(stderr, "The program left %lld search texts unmade or unjudged.\n",
                     static_cast<long long>(searchTextsLeft(*db)));
    }
    std::fprintf(stderr, "Opened by the program; its search texts were ready %lld ms after it.\n",
                 static_cast<long long>(clock.elapsed()));
    return bench;
}

} // namespace bench_support
