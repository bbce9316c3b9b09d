/*
 * Checks how PerformanceUtils decides that a machine is low end, from a physical size and a
 * reduce-motion flag that the tests inject through its source setters. It also checks that the
 * decision is cached until resetCachedAnswer. Each test sets the sources, asks isLowEndDevice or
 * shouldReduceAnimations, and cleanup clears both sources and the cache so that no answer carries
 * over into the next test.
 */
#include "core/utils/performance_utils.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QWindow>

class TestPerformanceUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and after every data row. Without the reset, the answer
    // cached by one row would decide all the rows after it.
    void cleanup() {
        PerformanceUtils::setReduceMotionSource({});
        PerformanceUtils::setPhysicalSizeSource({});
        PerformanceUtils::resetCachedAnswer();
    }

    // The rows mark the edge. 1280x720 is the smallest size that is not low end, and one pixel
    // less in either side is low end. Portrait 720x1280 also passes, so the sides are not compared
    // in a fixed order. Reduce motion alone makes even a large window low end, and an invalid size
    // counts as capable.
    void lowEndDevice_data() {
        QTest::addColumn<QSize>("physicalSize");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1280x720 is not low end") << QSize(1280, 720) << false << false;
        QTest::newRow("1279x720 is") << QSize(1279, 720) << false << true;
        QTest::newRow("1280x719 is") << QSize(1280, 719) << false << true;
        QTest::newRow("portrait 720x1280 is not") << QSize(720, 1280) << false << false;
        QTest::newRow("reduce motion on a large window") << QSize(2560, 1440) << true << true;
        QTest::newRow("unknown size") << QSize() << false << false;
    }
    void lowEndDevice() {
        QFETCH(QSize, physicalSize);
        QFETCH(bool, reduceMotion);
        QFETCH(bool, expected);
        PerformanceUtils::setPhysicalSizeSource([physicalSize] { return physicalSize; });
        PerformanceUtils::setReduceMotionSource([reduceMotion] { return reduceMotion; });
        QCOMPARE(PerformanceUtils::isLowEndDevice(), expected);
        // In every row, reducing animations follows the low-end answer exactly.
        QCOMPARE(PerformanceUtils::shouldReduceAnimations(), expected);
    }

    void firstAnswerIsKept() {
        bool reduceMotion = true;
        QSize size(1920, 1080);
        PerformanceUtils::setReduceMotionSource([&reduceMotion] { return reduceMotion; });
        PerformanceUtils::setPhysicalSizeSource([&size] { return size; });
        QVERIFY(PerformanceUtils::shouldReduceAnimations());

        // Reduce motion was on when the first answer was cached, so switching it off leaves the
        // machine judged low end.
        reduceMotion = false;
        QVERIFY(PerformanceUtils::isLowEndDevice());
        QVERIFY(PerformanceUtils::shouldReduceAnimations());

        // A machine judged capable still follows reduce motion as it changes.
        PerformanceUtils::resetCachedAnswer();
        // After the reset the first answer is capable (1920x1080, no reduce motion). Shrinking to
        // 800x600 then changes nothing, because that answer is cached, while
        // shouldReduceAnimations still reads reduce motion live.
        QVERIFY(!PerformanceUtils::shouldReduceAnimations());
        size = QSize(800, 600);
        reduceMotion = true;
        QVERIFY(!PerformanceUtils::isLowEndDevice());
        QVERIFY(PerformanceUtils::shouldReduceAnimations());
        reduceMotion = false;
        QVERIFY(!PerformanceUtils::shouldReduceAnimations());
    }

    // Without an injected size the first top-level window decides, in device pixels.
    void windowSizeByDefault() {
        QWindow window;
        window.resize(1600, 900);
        QVERIFY(!PerformanceUtils::isLowEndDevice());

        // The reset is needed here: without it, the cached answer for 1600x900 would stand after
        // the window shrinks to 1000x700, which is narrower than 1280.
        PerformanceUtils::resetCachedAnswer();
        window.resize(1000, 700);
        QVERIFY(PerformanceUtils::isLowEndDevice());
    }
};

VANDRELL_TEST_MAIN(TestPerformanceUtils)
#include "tst_performance_utils.moc"
