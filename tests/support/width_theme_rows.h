#pragma once

#include <initializer_list>

#include <QTest>

#include "core/theme/app_theme.h"

// Data rows "mode" in both themes, tagged "light" and "dark".
inline void addThemeRows() {
    QTest::addColumn<ThemeMode>("mode");
    QTest::newRow("light") << ThemeMode::light;
    QTest::newRow("dark") << ThemeMode::dark;
}

// Data rows "width" × "mode" for the widths where layouts change (just above the wide
// breakpoint, between, wide, unless others are given) in both themes, tagged
// "<width><separator>light|dark".
inline void addWidthThemeRows(char separator,
                              std::initializer_list<int> widths = {860, 1000, 1600}) {
    QTest::addColumn<int>("width");
    QTest::addColumn<ThemeMode>("mode");
    for (int width : widths) {
        QTest::addRow("%d%clight", width, separator) << width << ThemeMode::light;
        QTest::addRow("%d%cdark", width, separator) << width << ThemeMode::dark;
    }
}
