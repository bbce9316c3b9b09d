/*
 * Builds the path of the "databases" folder under the per-application writable data location.
 */
#include "core/storage/app_directories.h"

#include <QStandardPaths>

QString appDatabasesDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/databases");
}
