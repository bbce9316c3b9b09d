#pragma once

#include <optional>

// Sorts a window width (logical pixels) into layout classes. The logic layer sees no widgets:
// screens pass their window's width.
class Responsive final {
public:
    Responsive() = delete;

    static constexpr double compactTabletMinWidth = 700;
    static constexpr double tabletMinWidth = 850;
    static constexpr double desktopMinWidth = 1100;

    // Narrower than 850. A width that is not a number is not mobile.
    static bool isMobile(double width);

    // The caller's column count for the width class: desktop from 1100, tablet from 850,
    // compactTablet (when given) from 700, mobile below.
    static int gridColumns(double width, int desktop, int mobile, int tablet,
                           std::optional<int> compactTablet = std::nullopt);
};
