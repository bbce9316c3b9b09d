#pragma once

#include <memory>

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>

#include "core/local_db/offline_desktop_database.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "platform/sql/sql_database.h"
#include "support/task_runner.h"

// A fresh local database in its own temporary folder, with the repository over it.
struct LocalDbFixture {
    QTemporaryDir dir;
    std::shared_ptr<OfflineDesktopDatabase> holder =
        std::make_shared<OfflineDesktopDatabase>(dir.path());
    OfflineDesktopLocalRepository repository{holder};

    ~LocalDbFixture() {
        // Closed before the folder goes, so the worker is not deleting the journal meanwhile.
        runTask(holder->close());
    }

    std::shared_ptr<SqlDatabase> db() { return runTask(holder->database()); }

    SqlRows rows(const QString& sql, const QVariantList& args = {}) {
        return runTask(db()->rawQuery(sql, args));
    }
    QVariant scalar(const QString& sql, const QVariantList& args = {}) {
        const SqlRows result = rows(sql, args);
        return result.isEmpty() ? QVariant() : result.first().first();
    }
    qint64 insert(const QString& table, const QVariantMap& values) {
        return runTask(db()->insert(table, values));
    }
};
