#pragma once

#include <functional>

#include <QSize>

// Tells screens whether to play their entrance animations. Call on the UI thread.
class PerformanceUtils final {
public:
    PerformanceUtils() = delete;

    // Reads the platform's reduce-motion accessibility setting. Qt has no portable query for
    // it, so the default source answers false.
    using ReduceMotionSource = std::function<bool()>;
    // Reads the physical size (device pixels) of the first window; the default takes the first
    // top-level window, else the primary screen. An empty size means "unknown".
    using PhysicalSizeSource = std::function<QSize()>;

    // True when reduce motion was on at the first call, or the first window's physical area
    // was below 1280 x 720. Computed on the first call and kept for the life of the process.
    static bool isLowEndDevice();

    // isLowEndDevice(), or reduce motion on right now.
    static bool shouldReduceAnimations();

    // Replace the inputs (an empty function restores the default). The cached answer stays.
    static void setReduceMotionSource(ReduceMotionSource source);
    static void setPhysicalSizeSource(PhysicalSizeSource source);

    // Forgets the cached answer, so that the next call computes it again. For tests.
    static void resetCachedAnswer();
};
