/*
 * Builds the background pool on the first call, under a function-local static whose initialisation
 * C++ makes thread-safe; every later call returns that same pointer.
 */
#include "platform/threads/background_pool.h"

#include <algorithm>

#include <QThread>
#include <QThreadPool>

QThreadPool* backgroundPool() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool; // lives as long as the process
        created->setObjectName(QStringLiteral("backgroundPool"));
        created->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
        return created;
    }();
    return pool;
}
