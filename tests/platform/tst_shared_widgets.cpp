#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/circular_progress_indicator.h"
#include "platform/widgets/date_range_picker.h"
#include "platform/widgets/elided_text.h"
#include "platform/widgets/form_combo_box.h"
#include "platform/widgets/recycling_grid.h"
#include "platform/widgets/sideways_scroll_area.h"
#include "platform/widgets/snack_bar.h"
#include "platform/widgets/stack_column.h"
#include "platform/widgets/tile_grid_layout.h"
#include "platform/widgets/wrap_row.h"
#include "support/event_watch.h"
#include "support/test_environment.h"
#include "support/width_theme_rows.h"

#include "core/theme/app_theme.h"
#include "core/widgets/theme_applier.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPaintEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QWheelEvent>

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

// `grid` over `model` in a 300 x 200 window (the grid itself, or the `page` that holds it), one
// width throughout: a label for each row, as tall as the number the row holds, 10 pixels apart;
// `asked` collects the rows asked.
bool showRowsOfTheirHeights(RecyclingGrid& grid, QStringListModel& model, QSet<int>& asked,
                            QWidget* page = nullptr) {
    grid.setCardFactory([](QWidget* parent) { return new QLabel(parent); });
    grid.setCardBinder([&model](QWidget* card, int row) {
        static_cast<QLabel*>(card)->setText(model.index(row).data().toString());
    });
    grid.setRowHeight([&model, &asked](int row, int) {
        asked.insert(row);
        return model.index(row).data().toString().toInt();
    });
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid.setSpacings(0, 10);
    grid.setModel(&model);
    QWidget* window = page ? page : &grid;
    window->resize(300, 200);
    window->show();
    return QTest::qWaitForWindowExposed(window);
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

    // A bar never covers the buttons of an open sheet or dialog, whether it came before or
    // after the sheet opened: it goes beside them, above the sheet, above them, or to the top.
    void snackBarsLeaveSheetButtonsClear_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("centered");
        QTest::addColumn<int>("contentHeight");
        QTest::addColumn<bool>("barFirst");
        QTest::addColumn<int>("behavior");
        const int floating = int(SnackBarBehavior::floating);
        const int fixed = int(SnackBarBehavior::fixed);
        QTest::newRow("wide sheet") << QSize(1600, 800) << false << 300 << false << floating;
        QTest::newRow("narrow sheet") << QSize(860, 800) << false << 300 << false << floating;
        QTest::newRow("narrow sheet, bar first")
            << QSize(860, 800) << false << 300 << true << floating;
        QTest::newRow("tall sheet") << QSize(860, 700) << false << 900 << true << floating;
        QTest::newRow("fixed bar") << QSize(860, 800) << false << 300 << false << fixed;
        QTest::newRow("tall dialog") << QSize(860, 600) << true << 900 << true << floating;
    }
    void snackBarsLeaveSheetButtonsClear() {
        QFETCH(QSize, window);
        QFETCH(bool, centered);
        QFETCH(int, contentHeight);
        QFETCH(bool, barFirst);
        QFETCH(int, behavior);
        QWidget host;
        host.resize(window);
        host.show();
        const auto showBar = [&] {
            showSnackBar(&host, {QStringLiteral("Table created!"), SnackBarTone::success,
                                 SnackBarBehavior(behavior)});
        };
        if (barFirst) {
            showBar();
        }
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        auto* fields = new QScrollArea(form);
        fields->setWidget(content(contentHeight));
        fields->setWidgetResizable(true);
        column->addWidget(fields, 1);
        auto* buttons = new QHBoxLayout;
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), form);
        auto* create = new QPushButton(QStringLiteral("Create"), form);
        buttons->addWidget(cancel, 1);
        buttons->addWidget(create, 2);
        column->addLayout(buttons);
        BottomSheetOptions options;
        options.maxWidth = 600;
        options.centered = centered;
        options.scrollControlled = true;
        BottomSheet* sheet = BottomSheet::open(&host, form, options);
        if (!barFirst) {
            showBar();
        }
        QFrame* bar = SnackBarHost::of(&host)->currentBar();
        QVERIFY(bar && bar->isVisible());
        for (QPushButton* button : {cancel, create}) {
            const QRect place(button->mapTo(&host, QPoint(0, 0)), button->size());
            QVERIFY2(!bar->geometry().intersects(place), qPrintable(button->text()));
        }
        QVERIFY(host.rect().contains(bar->geometry()));
        // Above the sheet's veil, not under it.
        QVERIFY(host.children().indexOf(bar) > host.children().indexOf(sheet));
        // The sheet gone, the bar goes back to its usual place.
        sheet->close();
        QCOMPARE(bar->geometry().bottom(),
                 host.height() - 1 - (behavior == int(SnackBarBehavior::floating) ? 16 : 0));
    }

    // A dialog keeps its top where it opened when a line appears in it: it grows downward.
    void dialogsGrowDownward() {
        QWidget host;
        host.resize(1000, 800);
        host.show();
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        column->addWidget(content(200));
        auto* error = new QLabel(QStringLiteral("Enter the table number."), form);
        error->hide();
        column->addWidget(error);
        BottomSheet* dialog = BottomSheet::open(&host, form, {.centered = true});
        const QRect opened = dialog->panel()->geometry();
        QCOMPARE(opened.center().y(), host.rect().center().y());
        error->show();
        QTRY_VERIFY(dialog->panel()->height() > opened.height());
        QCOMPARE(dialog->panel()->y(), opened.y());
        error->hide();
        QTRY_COMPARE(dialog->panel()->height(), opened.height());
        QCOMPARE(dialog->panel()->y(), opened.y());
        // Grown past the window's bottom, it moves up only as far as it must.
        column->addWidget(content(500));
        QTRY_COMPARE(dialog->panel()->geometry().bottom(), 800 - 24 - 1);
        host.resize(1000, 900); // a new size: in the middle again
        QCOMPARE(dialog->panel()->geometry().center().y(), host.rect().center().y());
    }

    // A spinner turning on a sheet or dialog repaints only itself: each frame leaves the rest,
    // the content and the panel's shadow, as drawn (a shadow blurred again for every frame stalled
    // the window). The shadow still falls outside the panel's edge.
    void aSpinnerOnASheetRepaintsOnlyItself_data() {
        QTest::addColumn<bool>("centered");
        QTest::newRow("sheet") << false;
        QTest::newRow("dialog") << true;
    }
    void aSpinnerOnASheetRepaintsOnlyItself() {
        QFETCH(bool, centered);
        QWidget host;
        host.resize(1000, 800);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        auto* label = new QLabel(QStringLiteral("Payable"), form);
        column->addWidget(label);
        column->addWidget(content(200));
        auto* spinner = new CircularProgressIndicator(form);
        spinner->hide();
        column->addWidget(spinner);
        BottomSheet* sheet = BottomSheet::open(&host, form, {.centered = centered});
        QTest::qWait(50);

        const QImage shown = host.grab().toImage();
        const QRect panel = sheet->panel()->geometry();
        const int x = panel.center().x();
        const QPoint edge = centered ? QPoint(x, panel.bottom() + 6) : QPoint(x, panel.top() - 3);
        const QPoint away = centered ? QPoint(x, panel.bottom() + 80) : QPoint(x, panel.top() - 80);
        QVERIFY2(qGray(shown.pixel(edge)) + 3 < qGray(shown.pixel(away)),
                 qPrintable(QStringLiteral("%1 beside the panel, %2 away")
                                .arg(qGray(shown.pixel(edge)))
                                .arg(qGray(shown.pixel(away)))));

        spinner->show();
        QTest::qWait(50);
        PaintWatch sheetPaints(sheet);
        PaintWatch labelPaints(label);
        PaintWatch spinnerPaints(spinner);
        QTest::qWait(400);
        QVERIFY2(spinnerPaints.count() >= 5, qPrintable(QString::number(spinnerPaints.count())));
        QCOMPARE(labelPaints.count(), 0);
        const QRect spinnerArea(spinner->mapTo(sheet, QPoint()), spinner->size());
        QVERIFY2(spinnerArea.contains(sheetPaints.painted.boundingRect()),
                 qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                                .arg(sheetPaints.painted.boundingRect().x())
                                .arg(sheetPaints.painted.boundingRect().y())
                                .arg(sheetPaints.painted.boundingRect().width())
                                .arg(sheetPaints.painted.boundingRect().height())));
    }

    void dateRangeInitialDays_data() {
        QTest::addColumn<QDate>("initialStart");
        QTest::addColumn<QDate>("initialEnd");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        const QDate min(2020, 1, 1);
        const QDate max(2025, 12, 14);
        QTest::newRow("kept") << QDate(2025, 12, 1) << QDate(2025, 12, 5) << QDate(2025, 12, 1)
                              << QDate(2025, 12, 5);
        QTest::newRow("swapped") << QDate(2025, 12, 5) << QDate(2025, 12, 1) << QDate(2025, 12, 1)
                                 << QDate(2025, 12, 5);
        QTest::newRow("clamped to the bounds")
            << QDate(2019, 6, 1) << QDate(2026, 1, 1) << min << max;
        QTest::newRow("invalid days take the last day") << QDate() << QDate() << max << max;
    }
    void dateRangeInitialDays() {
        QFETCH(QDate, initialStart);
        QFETCH(QDate, initialEnd);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        DateRangePickerDialog dialog(QDate(2020, 1, 1), QDate(2025, 12, 14), initialStart,
                                     initialEnd);
        QCOMPARE(dialog.start(), start);
        QCOMPARE(dialog.end(), end);
        auto* startCalendar = dialog.findChild<QCalendarWidget*>("dateRangeStartCalendar");
        QVERIFY(startCalendar);
        QCOMPARE(startCalendar->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(startCalendar->maximumDate(), QDate(2025, 12, 14));
    }

    void dateRangePickAndAnswer() {
        QWidget window;
        window.resize(900, 600);
        window.show();
        const QDate today(2025, 12, 14);
        auto* dialog =
            new DateRangePickerDialog(QDate(2020, 1, 1), today, today.addDays(-1), today, &window);
        auto* startCalendar = dialog->findChild<QCalendarWidget*>("dateRangeStartCalendar");
        auto* endCalendar = dialog->findChild<QCalendarWidget*>("dateRangeEndCalendar");
        QVERIFY(startCalendar && endCalendar);
        // The end can never be picked before the start.
        QCOMPARE(endCalendar->minimumDate(), today.addDays(-1));
        startCalendar->setSelectedDate(QDate(2025, 11, 20));
        QCOMPARE(dialog->start(), QDate(2025, 11, 20));
        QCOMPARE(dialog->end(), today);
        QCOMPARE(endCalendar->minimumDate(), QDate(2025, 11, 20));
        endCalendar->setSelectedDate(QDate(2025, 11, 25));
        QCOMPARE(dialog->end(), QDate(2025, 11, 25));
        // A start picked after the end takes the end along.
        startCalendar->setSelectedDate(QDate(2025, 12, 2));
        QCOMPARE(dialog->start(), QDate(2025, 12, 2));
        QCOMPARE(dialog->end(), QDate(2025, 12, 2));
        endCalendar->setSelectedDate(QDate(2025, 11, 1)); // refused by the calendar's minimum
        QCOMPARE(dialog->end(), QDate(2025, 12, 2));
        auto* summary = dialog->findChild<QLabel*>("dateRangeSummary");
        QCOMPARE(summary->text(), QString::fromUtf8("Dec 02, 2025 \u2013 Dec 02, 2025"));

        dialog->open();
        QTest::mouseClick(dialog->findChild<QPushButton*>("dateRangeSaveButton"), Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        dialog->open();
        QTest::mouseClick(dialog->findChild<QPushButton*>("dateRangeCancelButton"), Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        delete dialog;
    }

    void dateRangeScreenshots_data() { addThemeRows(); }
    void dateRangeScreenshots() {
        QFETCH(ThemeMode, mode);
        AppTheme::setThemeMode(mode);
        ThemeApplier::apply(*qApp);
        DateRangePickerDialog dialog(QDate(2020, 1, 1), QDate(2025, 12, 14), QDate(2025, 12, 9),
                                     QDate(2025, 12, 12));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString folder =
            QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        QVERIFY(dialog.grab().save(folder + QStringLiteral("/date_range_picker_") +
                                   QString::fromLatin1(QTest::currentDataTag()) +
                                   QStringLiteral(".png")));
        AppTheme::setThemeMode(ThemeMode::light);
        ThemeApplier::apply(*qApp);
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
        // No tile under 85 either: fewer columns where 108 would give narrower ones, each at
        // most 108 wide, the rest of the row left at its end.
        grid.setMinTileWidth(85);
        QCOMPARE(grid.columnsFor(600), 6); // 94 wide
        QCOMPARE(grid.columnsFor(229), 2); // not three of 68
        QCOMPARE(grid.tileSizeFor(229).width(), 108);
        QCOMPARE(grid.columnsFor(165), 1); // not two of 76
        QCOMPARE(grid.tileSizeFor(165).width(), 108);
        QCOMPARE(grid.minimumSize().width(), 85);
        grid.setMinTileWidth(120); // wider than the maximum: the minimum wins
        QCOMPARE(grid.columnsFor(600), 4);
        QCOMPARE(grid.tileSizeFor(600).width(), 120);
        grid.setMinTileWidth(0);
        QCOMPARE(grid.columnsFor(229), 3);
        grid.setColumnCount(4);
        grid.setAspectRatio(0.8);
        QCOMPARE(grid.tileSizeFor(436), QSize(100, 125));
    }

    // A title of 100 and an end group of two 40s with spacing 10: the group stands at the row's
    // end beside the title, or goes whole to the next row, where each wraps if it must.
    void wrapRowKeepsItsEndGroupTogether_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QPoint>>("places"); // the title's, then the two pills'
        QTest::addColumn<int>("height");
        QTest::newRow("room to spare") << 300 << QList<QPoint>{{0, 0}, {210, 5}, {260, 5}} << 30;
        QTest::newRow("exactly") << 200 << QList<QPoint>{{0, 0}, {110, 5}, {160, 5}} << 30;
        QTest::newRow("one short") << 199 << QList<QPoint>{{0, 0}, {0, 40}, {50, 40}} << 60;
        QTest::newRow("each on its own") << 80 << QList<QPoint>{{0, 0}, {0, 40}, {0, 70}} << 90;
    }
    void wrapRowKeepsItsEndGroupTogether() {
        QFETCH(int, width);
        QFETCH(QList<QPoint>, places);
        QFETCH(int, height);
        WrapRow row(10);
        const auto item = [](int w, int h) {
            auto* box = new QWidget;
            box->setFixedSize(w, h);
            return box;
        };
        QWidget* title = item(100, 30);
        QWidget* first = item(40, 20);
        QWidget* second = item(40, 20);
        row.addAtEnd(first);
        row.addAtEnd(second);
        row.add(title); // before the end group, whenever it is added
        QCOMPARE(row.heightForWidth(width), height);
        row.resize(width, height);
        row.relayout();
        QCOMPARE((QList<QPoint>{title->pos(), first->pos(), second->pos()}), places);
    }

    // Each item is as tall as it asks to be at the column's width; what the column remembers of
    // its height is forgotten when an item changes.
    void stackColumnStacksItemsAtItsWidth() {
        StackColumn column(10);
        auto* fixed = new QWidget;
        fixed->setFixedHeight(30);
        auto* row = new WrapRow(0);
        for (int i = 0; i < 2; ++i) {
            auto* box = new QWidget;
            box->setFixedSize(100, 20);
            row->add(box);
        }
        auto* later = new QWidget;
        later->setFixedHeight(50);
        column.add(fixed);
        column.add(row);
        column.add(later);
        later->hide();
        QCOMPARE(column.heightForWidth(250), 30 + 10 + 20);
        QCOMPARE(column.heightForWidth(150), 30 + 10 + 40); // the row wraps
        column.resize(150, 80);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        QCOMPARE(row->geometry(), QRect(0, 40, 150, 40));
        later->show();
        QTRY_COMPARE(column.heightForWidth(150), 80 + 10 + 50);
        QCOMPARE(later->geometry(), QRect(0, 90, 150, 50));
    }

    // An item deleted leaves its row or column; the rest are placed without it, and the row's
    // end group stays the end group.
    void aDeletedItemLeavesItsRowOrColumn() {
        const auto item = [](int w, int h) {
            auto* box = new QWidget;
            box->setFixedSize(w, h);
            return box;
        };
        WrapRow row(10);
        QWidget* title = item(100, 30);
        QWidget* first = item(40, 20);
        QWidget* second = item(40, 20);
        row.addAtEnd(first);
        row.addAtEnd(second);
        row.add(title);
        QCOMPARE(row.heightForWidth(300), 30);
        delete title;
        QCOMPARE(row.heightForWidth(300), 20);
        row.resize(300, 20);
        row.relayout();
        QCOMPARE((QList<QPoint>{first->pos(), second->pos()}), (QList<QPoint>{{210, 0}, {260, 0}}));

        StackColumn column(10);
        QWidget* top = item(100, 30);
        column.add(top);
        column.add(item(100, 50));
        QCOMPARE(column.heightForWidth(100), 30 + 10 + 50);
        delete top;
        QCOMPARE(column.heightForWidth(100), 50);
    }

    // Over a closed drop-down without focus the wheel is left to the form around it (Qt hands
    // an ignored wheel turn on to the parents: the form's scroll area); once the operator has
    // clicked into it, the wheel steps through its choices.
    void theWheelIsLeftToTheFormOverAClosedDropDown() {
        QWidget form;
        auto* column = new QVBoxLayout(&form);
        auto* combo = new FormComboBox;
        combo->addItems(
            {QStringLiteral("Starters"), QStringLiteral("Mains"), QStringLiteral("Beverages")});
        auto* other = new QLineEdit;
        column->addWidget(combo);
        column->addWidget(other);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        other->setFocus();
        const auto wheel = [combo] {
            const QPointF at(combo->width() / 2.0, combo->height() / 2.0);
            QWheelEvent event(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(combo, &event);
            return event.isAccepted();
        };
        QVERIFY(!wheel());
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(combo->focusPolicy(), Qt::StrongFocus); // the wheel does not take the focus
        combo->setFocus();
        QVERIFY(wheel());
        QCOMPARE(combo->currentIndex(), 1);
    }

    // A turn of the wheel over a row of chips moves the row sideways, never up or down; at the
    // end of the row the turn is left to the page.
    void aChipRowTurnsSideways() {
        SidewaysScrollArea row;
        auto* chips = new QWidget;
        auto* layout = new QHBoxLayout(chips);
        for (int i = 0; i < 12; ++i) {
            layout->addWidget(new ChoiceChip(QStringLiteral("Chip %1").arg(i)));
        }
        row.setWidget(chips);
        row.resize(300, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(row.verticalScrollBar()->maximum(), 0); // as tall as its chips
        const auto turn = [&row](int eighths) {
            const QPointF at(10, 10);
            QWheelEvent event(at, row.mapToGlobal(at), QPoint(), QPoint(0, eighths), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(row.viewport(), &event);
            return event.isAccepted();
        };
        QVERIFY(turn(-120));
        QVERIFY(row.horizontalScrollBar()->value() > 0);
        row.horizontalScrollBar()->setValue(0);
        QVERIFY(!turn(120)); // already at the start
        QCOMPARE(row.horizontalScrollBar()->value(), 0);
    }

    // Chips that fit show no scroll bar and leave no room for one; too many for the width
    // show the bar, and the row grows by its height instead of covering the chips.
    void aChipRowShowsItsBarOnlyWhenTooLong() {
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* row = new SidewaysScrollArea;
        auto* chips = new QWidget;
        auto* layout = new QHBoxLayout(chips);
        layout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 3; ++i) {
            layout->addWidget(new ChoiceChip(QStringLiteral("Chip %1").arg(i)));
        }
        layout->addStretch(1);
        row->setWidget(chips);
        column->addWidget(row);
        column->addStretch(1);
        page.resize(chips->sizeHint().width() + 100, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(!row->overflows());
        QVERIFY(!row->horizontalScrollBar()->isVisible());
        const int fitting = row->height();
        QCOMPARE(fitting, chips->sizeHint().height());
        page.resize(chips->sizeHint().width() / 2, 200);
        QTRY_VERIFY(row->horizontalScrollBar()->isVisible());
        QVERIFY(row->overflows());
        QTRY_COMPARE(row->height(), fitting + row->horizontalScrollBar()->sizeHint().height());
        QCOMPARE(row->viewport()->height(), fitting);
        // Chips hidden so that the rest fit take the bar away again.
        layout->itemAt(2)->widget()->hide();
        layout->itemAt(1)->widget()->hide();
        QTRY_VERIFY(!row->horizontalScrollBar()->isVisible());
        QTRY_COMPARE(row->height(), fitting);
    }

    // With nothing chosen a drop-down shows its hint in the hint colour, light and dark; a
    // choice shows in the text colour.
    void aDropDownWithoutAChoiceShowsItsHint_data() { dateRangeScreenshots_data(); }
    void aDropDownWithoutAChoiceShowsItsHint() {
        QFETCH(ThemeMode, mode);
        AppTheme::setThemeMode(mode);
        ThemeApplier::apply(*qApp);
        const auto lightAgain = qScopeGuard([] {
            AppTheme::setThemeMode(ThemeMode::light);
            ThemeApplier::apply(*qApp);
        });
        FormComboBox combo;
        combo.addItems({QStringLiteral("Main Course"), QStringLiteral("Drinks")});
        combo.setPlaceholderText(QStringLiteral("Select category"));
        combo.setCurrentIndex(-1);
        combo.resize(240, 40);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        // Pixels of the text's room (inside the border, left of the arrow) drawn in `colour`,
        // laid over the field's fill when it is see-through.
        const auto inked = [&combo](const QColor& colour) {
            const QImage image = combo.grab().toImage();
            const qreal ratio = image.devicePixelRatio();
            const QColor fill = image.pixelColor(image.width() / 2, int(3 * ratio));
            const qreal a = colour.alphaF();
            const auto over = [a](qreal ink, qreal ground) {
                return int(255 * (ink * a + ground * (1 - a)));
            };
            const QColor shown(over(colour.redF(), fill.redF()),
                               over(colour.greenF(), fill.greenF()),
                               over(colour.blueF(), fill.blueF()));
            int count = 0;
            for (int y = int(4 * ratio); y < image.height() - int(4 * ratio); ++y) {
                for (int x = int(4 * ratio); x < image.width() - int(36 * ratio); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    count += std::abs(pixel.red() - shown.red()) <= 3 &&
                                     std::abs(pixel.green() - shown.green()) <= 3 &&
                                     std::abs(pixel.blue() - shown.blue()) <= 3
                                 ? 1
                                 : 0;
                }
            }
            return count;
        };
        // The hint colour of the fields: the one line edits draw their hints in.
        const QColor hint = combo.palette().color(QPalette::PlaceholderText);
        const QColor text = combo.palette().color(QPalette::Text);
        QVERIFY(hint != text);
        QCOMPARE(combo.shownText(), QStringLiteral("Select category"));
        QVERIFY2(inked(hint) > 10, qPrintable(QString::number(inked(hint))));
        QCOMPARE(inked(text), 0);
        combo.setCurrentIndex(0);
        QCOMPARE(combo.shownText(), QStringLiteral("Main Course"));
        QVERIFY2(inked(text) > 10, qPrintable(QString::number(inked(text))));
    }

    // A long choice neither widens the drop-down nor its chip; both cut it at a word.
    void longChoicesAreCutAtAWord() {
        const QString name = QStringLiteral("Paneer Butter Masala with Garlic Naan ").repeated(8);
        FormComboBox combo;
        combo.addItem(name);
        QVERIFY(combo.sizeHint().width() < 300);
        combo.resize(240, 40);
        QVERIFY(combo.shownText().endsWith(QStringLiteral("…")));
        QVERIFY(name.startsWith(combo.shownText().chopped(1)));
        QVERIFY(name.at(combo.shownText().size() - 1) == u' '); // cut before a space
        // Its open list grows a little for it, never to the screen's width.
        QWidget window;
        window.resize(1600, 800);
        combo.setParent(&window);
        combo.addItem(QStringLiteral("Mains"));
        window.show();
        combo.showPopup();
        QWidget* list = combo.view()->window();
        QTRY_VERIFY(list->isVisible());
        QVERIFY2(list->width() <= combo.width() + FormComboBox::popupRoom,
                 qPrintable(QString::number(list->width())));
        combo.hidePopup();
        combo.setParent(nullptr);
        ChoiceChip chip(name);
        QVERIFY(chip.sizeHint().width() <= 260);
        chip.resize(chip.sizeHint());
        QVERIFY(chip.shownText().endsWith(QStringLiteral("…")));
        ChoiceChip amount(QStringLiteral("₹2000"));
        amount.resize(amount.sizeHint());
        QCOMPARE(amount.shownText(), QStringLiteral("₹2000"));
    }

    // Text wrapped onto at most N lines: words stay whole where they fit, a word longer than a
    // line is broken, and the last line ends with "…" when the text goes on.
    void textIsCutToItsLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        QTest::newRow("fits") << QStringLiteral("Rooftop terrace") << 2 << 1 << false;
        QTest::newRow("two lines of words")
            << QStringLiteral("Rooftop terrace with a view of the lake") << 2 << 2 << false;
        QTest::newRow("many words")
            << QStringLiteral("Rooftop terrace ").repeated(20) << 2 << 2 << true;
        QTest::newRow("one long link")
            << QStringLiteral("https://maps.example.com/") + QString(300, u'x') << 2 << 2 << true;
        QTest::newRow("one line") << QStringLiteral("Rooftop terrace ").repeated(20) << 1 << 1
                                  << true;
    }
    void textIsCutToItsLines() {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        QFont font = QApplication::font();
        font.setPixelSize(12);
        const int width = 200;
        const QString shown = elideToLines(text, font, width, maxLines);
        const QStringList shownLines = shown.split(u'\n');
        QCOMPARE(shownLines.size(), lines);
        for (const QString& line : shownLines) {
            QVERIFY2(QFontMetrics(font).horizontalAdvance(line) <= width, qPrintable(line));
        }
        QCOMPARE(shown.endsWith(QStringLiteral("…")), cut);
    }

    // The recycling grid keeps cards only for the rows in view, whatever the length of the
    // list: scrolling through 10,000 rows makes no more cards than a screen holds, each card
    // shows the row at its place, and a shorter list takes the surplus cards out of view.
    void recyclingGridBindsOnlyTheRowsInView() {
        QStringListModel model;
        QStringList rows;
        for (int i = 0; i < 10000; ++i) {
            rows << QString::number(i);
        }
        model.setStringList(rows);
        RecyclingGrid grid;
        int made = 0;
        int binds = 0;
        grid.setCardFactory([&made](QWidget* parent) {
            ++made;
            return new QLabel(parent);
        });
        grid.setCardBinder([&binds, &model](QWidget* card, int row) {
            ++binds;
            static_cast<QLabel*>(card)->setText(model.index(row).data().toString());
        });
        grid.setColumnCount(4);
        grid.setTileHeight(100);
        grid.setSpacings(10, 10);
        grid.setContentMargins(0, 0, 0, 100);
        grid.setModel(&model);
        grid.resize(440, 330);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const auto shows = [&grid](int row) {
            auto* card = static_cast<QLabel*>(grid.cardForRow(row));
            return card && card->isVisible() && card->text() == QString::number(row) &&
                   grid.rowOfCard(card) == row;
        };
        QVERIFY(shows(0) && shows(11) && !grid.cardForRow(12));
        QCOMPARE(grid.tileRect(5), QRect(grid.tileRect(1).x(), 110, grid.tileRect(1).width(), 100));
        QScrollBar* bar = grid.verticalScrollBar();
        QCOMPARE(bar->maximum(), 2500 * 110 - 10 + 100 - grid.viewport()->height());
        for (int value = 0; value <= bar->maximum(); value += 997) {
            bar->setValue(value);
        }
        bar->setValue(bar->maximum());
        QVERIFY(shows(9999) && shows(9996));
        QVERIFY2(made <= 20, qPrintable(QString::number(made)));
        grid.scrollToRow(4000);
        QVERIFY(shows(4000));
        QVERIFY(grid.viewport()->rect().contains(grid.tileRect(4000)));

        // A new list binds the cards in view again; a short one hides the others.
        binds = 0;
        model.setStringList({"a", "b", "c"});
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(grid.cards().size(), 3);
        QCOMPARE(static_cast<QLabel*>(grid.cardForRow(2))->text(), QStringLiteral("c"));
        QCOMPARE(binds, 3);
        int shown = 0;
        for (QLabel* card : grid.viewport()->findChildren<QLabel*>()) {
            shown += card->isVisible() ? 1 : 0;
        }
        QCOMPARE(shown, 3);
        // A changed row alone is shown again.
        binds = 0;
        model.setData(model.index(1), QStringLiteral("B"));
        QCOMPARE(binds, 1);
        QCOMPARE(static_cast<QLabel*>(grid.cardForRow(1))->text(), QStringLiteral("B"));

        // The entrance covers the cards in view for a moment, then ends.
        grid.playEntrance(40, 100);
        QVERIFY(grid.isPlayingEntrance());
        QTRY_VERIFY_WITH_TIMEOUT(!grid.isPlayingEntrance(), 2000);
    }

    // Rows of their own heights, one a line, with a footer below the last: each tile as tall as
    // its row asks at the tile width, 10 pixels apart; rows added after the cards in view leave
    // those cards as they are; a row asking for another height moves the tiles below it.
    void recyclingGridTakesRowsOfTheirOwnHeights() {
        QStringListModel model;
        QStringList rows;
        for (int i = 0; i < 30; ++i) {
            rows << QString::number(20 + (i % 3) * 15); // 20, 35, 50 pixels tall
        }
        model.setStringList(rows);
        RecyclingGrid grid;
        int binds = 0;
        grid.setCardFactory([](QWidget* parent) { return new QLabel(parent); });
        grid.setCardBinder([&binds, &model](QWidget* card, int row) {
            ++binds;
            static_cast<QLabel*>(card)->setText(model.index(row).data().toString());
        });
        int askedWidth = 0;
        grid.setRowHeight([&model, &askedWidth](int row, int width) {
            askedWidth = width;
            return model.index(row).data().toString().toInt();
        });
        grid.setSpacings(0, 10);
        grid.setContentMargins(0, 5, 4, 16);
        auto* footer = new QLabel(QStringLiteral("more"));
        const QSize hint = footer->sizeHint();
        grid.setFooter(footer);
        grid.setFooterShown(true);
        grid.setModel(&model);
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const int width = grid.viewport()->width() - 4;
        QCOMPARE(askedWidth, width);
        QCOMPARE(grid.tileRect(0), QRect(0, 5, width, 20));
        QCOMPARE(grid.tileRect(3), QRect(0, 5 + 135, width, 20)); // 20 + 35 + 50 + 3 * 10 above
        QCOMPARE(grid.tileRect(4).height(), 35);
        QScrollBar* bar = grid.verticalScrollBar();
        // Ten times 135 less the spacing after the last, the footer 10 below it, the margins.
        const int content = 5 + 10 * 135 - 10 + 10 + hint.height() + 16;
        QCOMPARE(bar->maximum(), content - grid.viewport()->height());
        QVERIFY(grid.cardForRow(0) && !grid.cardForRow(10));

        // A next page: the cards in view stay bound, the range grows.
        QWidget* first = grid.cardForRow(0);
        binds = 0;
        model.insertRows(30, 2);
        model.setData(model.index(30), QStringLiteral("20"));
        model.setData(model.index(31), QStringLiteral("20"));
        QCOMPARE(binds, 0);
        QCOMPARE(grid.cardForRow(0), first);
        // Rows out of view are asked while the window is idle.
        QTRY_COMPARE(bar->maximum(), content + 2 * 30 - grid.viewport()->height());

        // A row in view asking for another height is shown again and moves the rows below.
        model.setData(model.index(1), QStringLiteral("60"));
        QCOMPARE(binds, 1);
        QCOMPARE(grid.tileRect(1).height(), 60);
        QCOMPARE(grid.tileRect(2).top(), 5 + 20 + 10 + 60 + 10);
        QCOMPARE(grid.cardForRow(2)->geometry(), grid.tileRect(2));

        // The footer sits centred 10 pixels below the last tile, scrolled with the tiles.
        bar->setValue(bar->maximum());
        const QRect last = grid.tileRect(31);
        QVERIFY(grid.cardForRow(31));
        QCOMPARE(footer->geometry(),
                 QRect(QPoint((width - hint.width()) / 2, last.bottom() + 1 + 10), hint));
        QVERIFY(footer->isVisible());
        const int withFooter = bar->maximum();
        grid.setFooterShown(false);
        QVERIFY(!footer->isVisible());
        QCOMPARE(bar->maximum(), withFooter - 10 - hint.height());

        // Rows added above the cards in view bind them again.
        bar->setValue(0);
        binds = 0;
        model.insertRows(0, 1);
        QVERIFY(binds > 0);
        QCOMPARE(static_cast<QLabel*>(grid.cardForRow(1))->text(), QStringLiteral("20"));
    }

    // A list that outgrows the view shows its rows at the width and heights they keep: the
    // scroll bar takes its room before any row shows, not on a later turn of the event loop
    // after a frame has drawn the rows wider (and, with wrapped text, shorter).
    void recyclingGridRowsShowAtTheirFinalWidth() {
        QStringListModel model;
        RecyclingGrid grid;
        grid.setCardFactory([](QWidget* parent) { return new QLabel(parent); });
        grid.setCardBinder([&model](QWidget* card, int row) {
            static_cast<QLabel*>(card)->setText(model.index(row).data().toString());
        });
        // Narrower rows are taller, as wrapped text is.
        grid.setRowHeight([](int, int width) { return 12000 / width; });
        grid.setSpacings(0, 10);
        grid.resize(300, 200);
        grid.setModel(&model);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QStringList rows;
        for (int i = 0; i < 30; ++i) {
            rows << QString::number(i);
        }
        model.setStringList(rows);
        // Before the event loop turns again: what a frame would draw now is what stays.
        QVERIFY(grid.verticalScrollBar()->isVisible());
        const int width = grid.viewport()->width();
        QVERIFY(width < 300);
        QList<QRect> shown;
        for (QWidget* card : grid.cards()) {
            shown << card->geometry();
        }
        QVERIFY(shown.size() >= 3);
        for (int row = 0; row < shown.size(); ++row) {
            QCOMPARE(shown.at(row), grid.tileRect(row));
            QCOMPARE(shown.at(row).size(), QSize(width, 12000 / width));
        }
        QTest::qWait(50);
        QCOMPARE(grid.viewport()->width(), width);
        for (int row = 0; row < shown.size(); ++row) {
            QCOMPARE(grid.cardForRow(row)->geometry(), shown.at(row));
        }

        // Shorter again, the bar goes as the rows change, and they take the room at once.
        model.setStringList(rows.mid(0, 1));
        QVERIFY(!grid.verticalScrollBar()->isVisible());
        QCOMPARE(grid.cardForRow(0)->width(), grid.viewport()->width());
        QCOMPARE(grid.viewport()->width(), 300);
    }

    // Tiles that keep their aspect grow with the width the scroll bar gives back. At a height
    // where they overflow without the bar and fit beside it, the bar stays, with nothing to
    // scroll, rather than coming and going on every turn of the event loop (the window never
    // answered again). Taller, the bar goes; shorter, it scrolls.
    void recyclingGridKeepsABarThatWouldComeBack() {
        QStringListModel model(QStringList{QStringLiteral("a")});
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        auto* gridPtr = new RecyclingGrid;
        RecyclingGrid& grid = *gridPtr;
        column->addWidget(gridPtr);
        grid.setCardFactory([](QWidget* parent) { return new QLabel(parent); });
        grid.setCardBinder([](QWidget*, int) {});
        grid.setColumnCount(1);
        grid.setAspectRatio(1.0); // as tall as wide
        grid.setModel(&model);
        QScrollBar* bar = grid.verticalScrollBar();
        const int extent = bar->sizeHint().width();
        // A bar that came and went this often is turned off, so that the test can tell of it.
        EventWatch flips(bar, [&grid](QEvent* event) {
            const bool flip = event->type() == QEvent::Show || event->type() == QEvent::Hide;
            static int seen = 0;
            if (flip && ++seen > 40) {
                grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            }
            return flip;
        });
        page.resize(300, 300 - extent / 2);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::qWait(100);
        QVERIFY2(flips.count < 10, qPrintable(QString::number(flips.count)));
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(grid.cardForRow(0)->width(), 300 - extent);

        page.resize(300, 320);
        QTRY_VERIFY(!bar->isVisible());
        QCOMPARE(grid.cardForRow(0)->width(), 300);
        page.resize(300, 200);
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(bar->maximum() > 0);
        QVERIFY(flips.count < 10);
    }

    // A header and a footer as wide as the tiles scroll with them: the header above the first
    // tile at its height for the tile width, the footer below the last, the vertical spacing
    // between; a header that grows moves the tiles down.
    void recyclingGridScrollsAHeaderAndAFooterWithTheTiles() {
        QStringListModel model(QStringList(50, QStringLiteral("30")));
        RecyclingGrid grid;
        grid.setCardFactory([](QWidget* parent) { return new QLabel(parent); });
        grid.setCardBinder([&model](QWidget* card, int row) {
            static_cast<QLabel*>(card)->setText(model.index(row).data().toString());
        });
        grid.setRowHeight([](int, int) { return 30; });
        grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // one width throughout
        grid.setSpacings(0, 10);
        grid.setContentMargins(4, 5, 4, 6);
        const QString words = QStringLiteral("a header of words that wraps at the tile width");
        auto* header = new QLabel(words);
        header->setWordWrap(true);
        auto* footer = new QLabel(QStringLiteral("end"));
        grid.setHeader(header);
        grid.setFooter(footer, RecyclingGrid::Band::tileWidth);
        grid.setFooterShown(true);
        grid.setModel(&model);
        grid.resize(200, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const int width = grid.viewport()->width() - 8;
        const int headerHeight = header->heightForWidth(width);
        QVERIFY(headerHeight > header->fontMetrics().height()); // it wraps
        QCOMPARE(header->geometry(), QRect(4, 5, width, headerHeight));
        QCOMPARE(grid.tileRect(0), QRect(4, 5 + headerHeight + 10, width, 30));
        const int footerHeight = footer->sizeHint().height();
        QScrollBar* bar = grid.verticalScrollBar();
        const auto content = [&](int headerTall) {
            return 5 + headerTall + 10 + 50 * 40 - 10 + 10 + footerHeight + 6;
        };
        QCOMPARE(bar->maximum(), content(headerHeight) - grid.viewport()->height());

        header->setText(words + u' ' + words);
        const int taller = header->heightForWidth(width);
        QVERIFY(taller > headerHeight);
        QTRY_COMPARE(grid.tileRect(0).top(), 5 + taller + 10);
        QCOMPARE(grid.cardForRow(0)->geometry(), grid.tileRect(0));
        QCOMPARE(bar->maximum(), content(taller) - grid.viewport()->height());

        bar->setValue(bar->maximum());
        QVERIFY(!grid.cardForRow(0) && grid.cardForRow(49));
        QCOMPARE(footer->geometry(),
                 QRect(4, grid.tileRect(49).bottom() + 1 + 10, width, footerHeight));
        QVERIFY(header->geometry().bottom() < 0); // scrolled away with the first tiles
    }

    // A long list shows after asking the heights of the rows in view only; the others are asked
    // while the window is idle, and the tiles in view stay where they are meanwhile.
    void recyclingGridAsksTheRowsOutOfViewWhenIdle() {
        QStringListModel model;
        RecyclingGrid grid;
        QSet<int> asked;
        QVERIFY(showRowsOfTheirHeights(grid, model, asked));

        QStringList rows;
        for (int i = 0; i < 3000; ++i) {
            rows << QString::number(20 + (i % 3) * 15); // 20, 35, 50 pixels tall
        }
        asked.clear();
        model.setStringList(rows);
        QVERIFY2(asked.size() < 10, qPrintable(QString::number(asked.size())));
        const QList<QWidget*> shown = grid.cards();
        QVERIFY(!shown.isEmpty());
        QList<QRect> places;
        for (QWidget* card : shown) {
            places << card->geometry();
        }
        QCOMPARE(grid.tileRect(3), QRect(0, 135, grid.viewport()->width(), 20));

        QScrollBar* bar = grid.verticalScrollBar();
        QTRY_COMPARE(asked.size(), 3000);
        QCOMPARE(grid.cards(), shown);
        for (int i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown.at(i)->geometry(), places.at(i));
        }
        QCOMPARE(bar->maximum(), 1000 * 135 - 10 - grid.viewport()->height());

        // Dragged to a part not asked yet: the rows there are asked before they show.
        asked.clear();
        model.setStringList(rows);
        bar->setValue(bar->maximum() / 2);
        const int row = grid.rowOfCard(grid.cards().constFirst());
        QVERIFY(asked.contains(row));
        QCOMPARE(grid.cardForRow(row)->geometry(), grid.tileRect(row));
        QCOMPARE(grid.tileRect(row).height(), 20 + (row % 3) * 15);
    }

    // A far drag asks the heights of the rows it reaches, not of every row it passes. Dragged to
    // the end at once (the rows guessed shorter than they are), the end shows the last tiles at
    // their heights and the footer below them; the rows above, asked while the window is idle,
    // leave the view as it is. Dragged to the middle and back up a step, the tiles shown before
    // move by the step alone while the rows coming in above them are asked.
    void recyclingGridAsksOnlyTheRowsAFarDragReaches() {
        QStringListModel model;
        RecyclingGrid grid;
        QSet<int> asked;
        QVERIFY(showRowsOfTheirHeights(grid, model, asked));
        auto* footer = new QLabel(QStringLiteral("total"));
        grid.setFooter(footer, RecyclingGrid::Band::tileWidth);
        grid.setFooterShown(true);
        const auto height = [](int row) { return 20 + (row % 3) * 15; };
        // The tiles shown by row, or none when one is not at its place and height.
        const auto places = [&grid, &height] {
            QMap<int, QRect> shown;
            for (QWidget* card : grid.cards()) {
                const int row = grid.rowOfCard(card);
                if (card->geometry() != grid.tileRect(row) || card->height() != height(row)) {
                    return QMap<int, QRect>();
                }
                shown.insert(row, card->geometry());
            }
            return shown;
        };

        constexpr int count = 20000;
        QStringList rows;
        int content = 0;
        for (int i = 0; i < count; ++i) {
            rows << QString::number(height(i)); // the first row, 20, is the guess
            content += height(i) + 10;
        }
        asked.clear();
        model.setStringList(rows);
        QScrollBar* bar = grid.verticalScrollBar();
        bar->setValue(bar->maximum());
        QVERIFY2(asked.size() < 30, qPrintable(QString::number(asked.size())));
        const QMap<int, QRect> atEnd = places();
        QVERIFY(atEnd.contains(count - 1));
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(footer->geometry().top(), atEnd.last().bottom() + 1 + 10);
        QCOMPARE(footer->geometry().bottom(), grid.viewport()->height() - 1);

        QTRY_COMPARE(asked.size(), count);
        QCOMPARE(places(), atEnd);
        QCOMPARE(bar->maximum(), content + footer->height() - grid.viewport()->height());

        asked.clear();
        model.setStringList(rows);
        bar->setValue(bar->maximum() / 2);
        const QMap<int, QRect> before = places();
        bar->setValue(bar->value() - 45);
        QVERIFY(asked.size() < 30);
        const QMap<int, QRect> after = places();
        QVERIFY(!before.isEmpty() && !after.isEmpty());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (after.contains(it.key())) {
                QCOMPARE(after.value(it.key()), it.value().translated(0, 45));
            }
        }
        QVERIFY(after.firstKey() < before.firstKey());
    }

    // A grid whose page is hidden asks no heights, whatever changes meanwhile (a new list, a
    // row's new data, rows added, another width), and leaves the rows out of view for later.
    // Shown again it asks the rows in view, shows the list as it now is, and asks the others
    // while the window is idle.
    void recyclingGridAsksNothingWhileHidden() {
        QWidget page;
        auto* grid = new RecyclingGrid(&page);
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(grid);
        QStringListModel model;
        QSet<int> asked;
        QVERIFY(showRowsOfTheirHeights(*grid, model, asked, &page));
        const auto rows = [](int count, int height) {
            return QStringList(count, QString::number(height));
        };
        model.setStringList(rows(3000, 20));
        QVERIFY(asked.size() < 30);
        page.hide(); // before the window was idle: every row out of view is still to ask
        asked.clear();
        QTest::qWait(50);
        model.setStringList(rows(3000, 30));
        model.setData(model.index(1), QStringLiteral("45"));
        model.insertRows(3000, 5);
        page.resize(260, 200);
        QTest::qWait(50);
        QVERIFY2(asked.isEmpty(), qPrintable(QString::number(asked.size())));
        QVERIFY(grid->cards().isEmpty());

        page.show();
        QVERIFY(asked.size() < 30);
        QVERIFY(asked.contains(0) && asked.contains(1));
        QCOMPARE(grid->tileRect(1), QRect(0, 40, grid->viewport()->width(), 45));
        QCOMPARE(static_cast<QLabel*>(grid->cardForRow(1))->text(), QStringLiteral("45"));
        QCOMPARE(grid->cardForRow(0)->width(), grid->viewport()->width());
        QTRY_COMPARE(asked.size(), 3005);
    }
};

VANDRELL_TEST_MAIN(TestSharedWidgets)
#include "tst_shared_widgets.moc"
