#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/snack_bar.h"
#include "platform/widgets/tile_grid_layout.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A content widget with a fixed preferred height.
QWidget* content(int height) {
    auto* w = new QWidget;
    w->setMinimumHeight(0);
    auto* layout = new QVBoxLayout(w);
    auto* filler = new QWidget(w);
    filler->setFixedHeight(height);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(filler);
    return w;
}

} // namespace

class TestSharedWidgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sheetSizes_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("contentHeight");
        QTest::addColumn<QVariant>("maxWidth");
        QTest::addColumn<QVariant>("factor");
        QTest::addColumn<QVariant>("maxHeight");
        QTest::addColumn<bool>("scrollControlled");
        QTest::addColumn<QRect>("panel");
        const QVariant none;
        QTest::newRow("default width, content height")
            << QSize(1000, 800) << 200 << none << none << none << false
            << QRect(180, 600, 640, 200);
        QTest::newRow("limited width") << QSize(1000, 800) << 200 << QVariant(540) << none << none
                                       << false << QRect(230, 600, 540, 200);
        QTest::newRow("narrow window takes the width")
            << QSize(500, 800) << 200 << QVariant(540) << none << none << false
            << QRect(0, 600, 500, 200);
        QTest::newRow("9/16 cap") << QSize(1000, 800) << 700 << none << none << none << false
                                  << QRect(180, 350, 640, 450);
        QTest::newRow("scroll controlled")
            << QSize(1000, 800) << 700 << none << none << none << true << QRect(180, 100, 640, 700);
        QTest::newRow("share capped") << QSize(1000, 1000) << 10 << QVariant(540) << QVariant(0.85)
                                      << QVariant(700) << true << QRect(230, 300, 540, 700);
        QTest::newRow("share") << QSize(1000, 600) << 10 << none << QVariant(0.7) << none << true
                               << QRect(180, 180, 640, 420);
    }
    void sheetSizes() {
        QFETCH(QSize, window);
        QFETCH(int, contentHeight);
        QFETCH(QVariant, maxWidth);
        QFETCH(QVariant, factor);
        QFETCH(QVariant, maxHeight);
        QFETCH(bool, scrollControlled);
        QFETCH(QRect, panel);
        QWidget host;
        host.resize(window);
        host.show();
        BottomSheetOptions options;
        if (maxWidth.isValid()) {
            options.maxWidth = maxWidth.toInt();
        }
        if (factor.isValid()) {
            options.heightFactor = factor.toDouble();
        }
        if (maxHeight.isValid()) {
            options.maxHeight = maxHeight.toInt();
        }
        options.scrollControlled = scrollControlled;
        BottomSheet* sheet = BottomSheet::open(&host, content(contentHeight), options);
        QCOMPARE(sheet->geometry(), host.rect());
        QCOMPARE(sheet->panel()->geometry(), panel);
    }

    void sheetFollowsWindowAndCloses() {
        QWidget host;
        host.resize(1000, 800);
        host.show();
        auto* button = new QPushButton(QStringLiteral("Inside"));
        BottomSheet* sheet = BottomSheet::open(&host, button, {.heightFactor = 0.5});
        QPointer<BottomSheet> guard(sheet);
        QSignalSpy closed(sheet, &BottomSheet::closed);
        host.resize(600, 400);
        QCOMPARE(sheet->panel()->geometry(), QRect(0, 200, 600, 200));
        QCOMPARE(BottomSheet::of(button), sheet);
        // A click on the panel keeps it; a click on the veil closes it.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(300, 300));
        QCOMPARE(closed.count(), 0);
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(300, 50));
        QCOMPARE(closed.count(), 1);
        QTRY_VERIFY(!guard);

        auto* inner = new QLabel(QStringLiteral("x"));
        BottomSheet* second = BottomSheet::open(&host, inner);
        QSignalSpy secondClosed(second, &BottomSheet::closed);
        QVERIFY(BottomSheet::closeSheetOf(inner));
        second->close(); // a second close does nothing more
        QCOMPARE(secondClosed.count(), 1);
        QVERIFY(!BottomSheet::closeSheetOf(&host));

        BottomSheet* fixed = BottomSheet::open(&host, new QLabel, {.dismissible = false});
        QSignalSpy fixedClosed(fixed, &BottomSheet::closed);
        QTest::mouseClick(fixed, Qt::LeftButton, {}, QPoint(300, 10));
        QTest::keyClick(fixed, Qt::Key_Escape);
        QCOMPARE(fixedClosed.count(), 0);
    }

    void snackBarsQueueAndExpire() {
        QWidget window;
        window.resize(800, 600);
        auto* child = new QWidget(&window);
        window.show();
        SnackBarHost* host = SnackBarHost::of(child);
        QCOMPARE(SnackBarHost::of(&window), host);
        QCOMPARE(SnackBarRequest{}.duration, std::chrono::milliseconds(4000));

        showSnackBar(child, {QStringLiteral("First"), SnackBarTone::success,
                             SnackBarBehavior::floating, std::chrono::milliseconds(50)});
        showSnackBar(child, {QStringLiteral("Second"), SnackBarTone::error, SnackBarBehavior::fixed,
                             std::chrono::milliseconds(1000)}); // long enough to be seen under load
        delete child; // the host belongs to the window, not to the asker
        QCOMPARE(host->current()->message, QStringLiteral("First"));
        QCOMPARE(host->pending().size(), 1);
        auto* label = window.findChild<QLabel*>(QStringLiteral("snackBarMessage"));
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("First"));
        QCOMPARE(host->currentBar()->width(), 600); // floating bars are capped
        QTRY_COMPARE(host->current() ? host->current()->message : QString(),
                     QStringLiteral("Second"));
        QCOMPARE(host->currentBar()->geometry(),
                 QRect(0, 600 - host->currentBar()->height(), 800, host->currentBar()->height()));
        QTRY_VERIFY(!host->current());
        QCOMPARE(snackBarToneColor(SnackBarTone::success, window.palette()),
                 QColor(0x22, 0xC5, 0x5E));
    }

    void tileGridColumns() {
        TileGridLayout grid;
        grid.setSpacings(12, 12);
        grid.setMaxTileWidth(108);
        grid.setTileHeight(88);
        // As many columns as keep each tile at most 108 wide.
        QCOMPARE(grid.columnsFor(600), 6);
        QCOMPARE(grid.columnsFor(588), 5); // 5 x 108 + 4 x 12 exactly
        QCOMPARE(grid.columnsFor(108), 1);
        QCOMPARE(grid.columnsFor(109), 2);
        QVERIFY(grid.tileSizeFor(600).width() <= 108);
        QCOMPARE(grid.tileSizeFor(600).height(), 88);
        grid.setColumnCount(4);
        grid.setAspectRatio(0.8);
        QCOMPARE(grid.tileSizeFor(436), QSize(100, 125));
    }
};

VANDRELL_TEST_MAIN(TestSharedWidgets)
#include "tst_shared_widgets.moc"
