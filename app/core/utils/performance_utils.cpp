/*
 * Decides once per process whether the device counts as low end, from two replaceable inputs kept
 * in one function-local State: a reduce-motion query and a physical-size query. isLowEndDevice()
 * stores its first answer in State::lowEnd and returns it from then on. shouldReduceAnimations()
 * adds a fresh reduce-motion read to that answer. The setters swap inputs but leave the cached
 * answer, so a test sets its sources, then calls resetCachedAnswer() before asking again.
 */
#include "core/utils/performance_utils.h"

#include <optional>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

// Area in device pixels, 921,600; a window of 1280 x 719 (920,320) is below it.
constexpr qint64 lowEndArea = qint64(1280) * 720;

bool defaultReduceMotion() {
    return false;
}

QSize defaultPhysicalSize() {
    // Only a GUI application has windows and screens to ask; otherwise the size is unknown.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return {};
    }
    const QWindowList windows = QGuiApplication::topLevelWindows();
    if (!windows.isEmpty()) {
        const QWindow* window = windows.first();
        // Logical size times ratio: 800 x 600 at 1.5 gives 1200 x 900, area 1,080,000, so not low
        // end.
        return window->size() * window->devicePixelRatio();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        return screen->size() * screen->devicePixelRatio();
    }
    return {};
}

struct State {
    PerformanceUtils::ReduceMotionSource reduceMotion = defaultReduceMotion;
    PerformanceUtils::PhysicalSizeSource physicalSize = defaultPhysicalSize;
    std::optional<bool> lowEnd;
};

State& state() {
    static State s;
    return s;
}

} // namespace

bool PerformanceUtils::isLowEndDevice() {
    State& s = state();
    if (!s.lowEnd) {
        const QSize size = s.physicalSize();
        // A size that cannot be known says nothing about the machine.
        const bool smallWindow =
            !size.isEmpty() && qint64(size.width()) * qint64(size.height()) < lowEndArea;
        s.lowEnd = s.reduceMotion() || smallWindow;
    }
    return *s.lowEnd;
}

bool PerformanceUtils::shouldReduceAnimations() {
    return isLowEndDevice() || state().reduceMotion();
}

void PerformanceUtils::setReduceMotionSource(ReduceMotionSource source) {
    state().reduceMotion = source ? std::move(source) : defaultReduceMotion;
}

void PerformanceUtils::setPhysicalSizeSource(PhysicalSizeSource source) {
    state().physicalSize = source ? std::move(source) : defaultPhysicalSize;
}

void PerformanceUtils::resetCachedAnswer() {
    state().lowEnd.reset();
}
