/*
 * Checks thresholds from widest down, so the first bound met wins; a NaN width meets none and gets
 * the mobile count.
 */
#include "core/utils/responsive.h"

bool Responsive::isMobile(double width) {
    return width < tabletMinWidth;
}

int Responsive::gridColumns(double width, int desktop, int mobile, int tablet,
                            std::optional<int> compactTablet) {
    if (width >= desktopMinWidth) {
        return desktop;
    }
    if (width >= tabletMinWidth) {
        return tablet;
    }
    // Without compactTablet, widths from 700 to 849 fall through to mobile.
    if (compactTablet && width >= compactTabletMinWidth) {
        return *compactTablet;
    }
    return mobile;
}
