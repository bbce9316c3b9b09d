#include "platform/threads/off_thread_release.h"

#include <QThreadPool>

#include "platform/threads/background_pool.h"

void off_thread_release_detail::start(std::function<void()> drop) {
    backgroundPool()->start(std::move(drop));
}
