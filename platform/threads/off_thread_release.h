#pragma once

#include <functional>
#include <memory>
#include <utility>

// Freeing tens of thousands of records (a menu, an import) takes a tenth of a second; the
// window's thread must not spend it. These hand the freeing to a thread of its own, which frees
// in the order asked and never waits behind the background pool's long jobs.

namespace off_thread_release_detail {
// Runs `drop` on the releasing thread.
void start(std::function<void()> drop);
} // namespace off_thread_release_detail

// Runs `then` on the releasing thread once every release asked for so far is done.
void afterPendingReleases(std::function<void()> then);

// Frees `value` (moved in) on the releasing thread.
template <typename T> void releaseOffThread(T&& value) {
    off_thread_release_detail::start([held = std::make_shared<std::decay_t<T>>(
                                          std::forward<T>(value))]() mutable { held.reset(); });
}

// `value` shared; whichever owner lets go last, the value is freed on the releasing thread, and
// then `afterwards` runs there (when set).
template <typename T>
std::shared_ptr<T> shareReleasedOffThread(T&& value, std::function<void()> afterwards = {}) {
    return std::shared_ptr<T>(new std::decay_t<T>(std::forward<T>(value)),
                              [afterwards = std::move(afterwards)](T* held) {
                                  off_thread_release_detail::start([held, afterwards] {
                                      delete held;
                                      if (afterwards) {
                                          afterwards();
                                      }
                                  });
                              });
}
