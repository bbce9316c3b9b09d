/*
 * Checks Responsive's width thresholds. isMobile holds below 850, and gridColumns chooses among a
 * desktop count, a mobile count, a tablet count and an optional compact-tablet count according to
 * the width.
 */
#include "core/utils/responsive.h"
#include "support/test_environment.h"

#include <cmath>
#include <optional>

#include <QApplication>

class TestResponsive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void isMobile_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("expected");
        // 849.9 is mobile and 850 is not, so 850 is the first non-mobile width. A zero width
        // counts as mobile, but a NaN width does not.
        QTest::newRow("849.9") << 849.9 << true;
        QTest::newRow("850") << 850.0 << false;
        QTest::newRow("0") << 0.0 << true;
        QTest::newRow("1400") << 1400.0 << false;
        QTest::newRow("not a number") << std::nan("") << false;
    }
    void isMobile() {
        QFETCH(double, width);
        QFETCH(bool, expected);
        QCOMPARE(Responsive::isMobile(width), expected);
    }

    // Counts: desktop 4, mobile 2, tablet 3; compactTablet -1 stands for none.
    void gridColumns_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("compactTablet");
        QTest::addColumn<int>("expected");
        // Without a compact count: widths below 850 get the mobile 2, widths from 850 up to below
        // 1100 get the tablet 3, and 1100 and above get the desktop 4.
        QTest::newRow("760 without compact count") << 760.0 << -1 << 2;
        QTest::newRow("849.9 without compact count") << 849.9 << -1 << 2;
        QTest::newRow("850") << 850.0 << -1 << 3;
        QTest::newRow("1099.9") << 1099.9 << -1 << 3;
        QTest::newRow("1100") << 1100.0 << -1 << 4;
        // With a compact count of 5, that count covers 700 up to below 850. At 699 the mobile 2
        // applies, and from 850 the tablet and desktop counts apply as before.
        QTest::newRow("700 with compact 5") << 700.0 << 5 << 5;
        QTest::newRow("699 with compact 5") << 699.0 << 5 << 2;
        QTest::newRow("849.9 with compact 5") << 849.9 << 5 << 5;
        QTest::newRow("850 with compact 5") << 850.0 << 5 << 3;
        QTest::newRow("1100 with compact 5") << 1100.0 << 5 << 4;
    }
    void gridColumns() {
        QFETCH(double, width);
        QFETCH(int, compactTablet);
        QFETCH(int, expected);
        // A negative value in the data column means no compact-tablet count.
        const std::optional<int> compact =
            compactTablet < 0 ? std::nullopt : std::optional<int>(compactTablet);
        // The counts are passed as desktop 4, mobile 2, tablet 3, then the optional compact count,
        // in the order the comment above the data lists them.
        QCOMPARE(Responsive::gridColumns(width, 4, 2, 3, compact), expected);
    }
};

VANDRELL_TEST_MAIN(TestResponsive)
#include "tst_responsive.moc"
