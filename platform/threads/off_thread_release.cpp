#include "platform/threads/off_thread_release.h"

#include <QThreadPool>

namespace {

QThreadPool* releasePool() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool; // lives as long as the process
        created->setObjectName(QStringLiteral("releasePool"));
        created->setMaxThreadCount(1); // one thread: what is asked runs in order
        return created;
    }();
    return pool;
}

} // namespace

void off_thread_release_detail::start(std::function<void()> drop) {
    releasePool()->start(std::move(drop));
}

void afterPendingReleases(std::function<void()> then) {
    releasePool()->start(std::move(then));
}
