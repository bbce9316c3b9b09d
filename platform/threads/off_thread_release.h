#pragma once

#include <functional>
#include <memory>
#include <utility>

// Freeing tens of thousands of records (a menu, an import) takes a tenth of a second; the
// window's thread must not spend it. These hand the freeing to a thread of the background pool.

namespace off_thread_release_detail {
// Runs `drop` on a thread of the background pool.
void start(std::function<void()> drop);
} // namespace off_thread_release_detail

// Frees `value` (moved in) on a pool thread.
template <typename T> void releaseOffThread(T&& value) {
    off_thread_release_detail::start([held = std::make_shared<std::decay_t<T>>(
                                          std::forward<T>(value))]() mutable { held.reset(); });
}

// `value` shared; whichever owner lets go last, the value is freed on a pool thread, and then
// `afterwards` runs there (when set).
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
