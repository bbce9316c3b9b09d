// The orders screens driven offscreen with real widgets over the edition's local services and
// a SQLite file: the Orders page (wide with the detail panel, narrow with cards and the detail
// sheet), the payment sheet, the bill split and transfer sheets against a loopback backend,
// the Quick Pay hand-over, screenshots, and the operator's whole road through the real shell.
#include "orders_views_fixture.h"
#include "pos_views/pos_views_fixture.h"
#include "printer/escpos_describe.h"
#include "printer/printer_test_support.h"
#include "support/closed_port.h"
#include "support/event_watch.h"
#include "support/figure_checks.h"
#include "support/focus_marks.h"
#include "support/screen_driver.h"
#include "support/test_environment.h"
#include "support/widget_lookup.h"
#include "support/widget_places.h"
#include "support/width_theme_rows.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>

#include "core/local_db/offline_desktop_database.h"
#include "core/printer/receipt_layouts.h"
#include "core/utils/money.h"
#include "core/utils/performance_utils.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/figure_label.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/offline_desktop/views/offline_desktop_shell.h"
#include "features/orders/controllers/order_detail_actions.h"
#include "features/orders/models/partial_order.h"
#include "features/orders/views/bill_split_sheet.h"
#include "features/orders/views/order_detail_bottom_sheet.h"
#include "features/orders/views/order_detail_panel.h"
#include "features/orders/views/order_history_view.h"
#include "features/orders/views/payment_sheet.h"
#include "features/orders/views/transfer_order_sheet.h"
#include "features/pos/controllers/order_cart_controller.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "features/pos/providers/order_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/views/table_selection_view.h"
#include "platform/escpos/escpos_generator.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/date_range_picker.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/recycling_grid.h"
#include "platform/widgets/sideways_scroll_area.h"

using namespace std::chrono_literals;

namespace {

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A backend that splits as the order service's own arithmetic does and pays shares.
void answerSplits(LoopbackHttpServer& server, const OrderData& order) {
    const QByteArray path = "/api/orders/" + QByteArray::number(order.id) + "/splits";
    server.on("POST", path, [order](const RecordedRequest& request) {
        const QJsonObject body = request.json().object();
        QList<QJsonObject> guests;
        for (const QJsonValue& guest : body.value("guests").toArray()) {
            guests << guest.toObject();
        }
        qint64 next = 100;
        QJsonArray splits;
        for (const BillSplitData& split : OrderService::_buildOfflineSplits(
                 guests, order, body.value("split_type").toString(), [&next] { return ++next; })) {
            splits.append(split.toJson());
        }
        return ScriptedResponse::json(
            200, json(QJsonObject{{"success", true}, {"data", QJsonObject{{"splits", splits}}}}));
    });
}

// Counts the moves and resizes of the widgets it watches.
struct GeometryChanges final : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Move || event->type() == QEvent::Resize ? 1 : 0;
        return false;
    }
};

} // namespace

class TestOrdersScreens : public QObject, public ScreenDriver {
    Q_OBJECT

    std::unique_ptr<PrinterRig> _printer;
    std::unique_ptr<OrdersFixture> _f;
    std::unique_ptr<QWidget> _window;

    QWidget* screenRoot() const override { return _window.get(); }
    ProviderContainer& c() { return *_f->container; }

    // The status pill shown in the visible widget `holder`.
    QString statusIn(const QString& holder) const {
        QWidget* shown = find(holder);
        Pill* pill = shown ? visibleChild<Pill>(shown, QStringLiteral("statusPill")) : nullptr;
        return pill ? pill->text() : QString();
    }
    QString snack() const {
        const auto& current = SnackBarHost::of(_window.get())->current();
        return current ? current->message : QString();
    }
    void dismissSnacks() {
        SnackBarHost* host = SnackBarHost::of(_window.get());
        while (host->current()) {
            host->dismissCurrent();
        }
    }
    enum class Active { no, yes };
    // Opens the order's payment sheet over the Orders page shown at `size`, the window made the
    // active one first when `active` says so (for tests of the keyboard).
    void openPaymentSheet(const OrderData& order, QSize size, Active active = Active::no) {
        showOrders(size);
        if (active == Active::yes) {
            _window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(_window.get()));
        }
        PaymentSheet::open(_window.get(), c(), order);
        QTRY_VERIFY(find(QStringLiteral("paymentSheet")));
    }

    OrderHistoryView* showOrders(QSize size) {
        auto* view = new OrderHistoryView(c());
        _window.reset(pageWindow(view, size));
        return view;
    }
    const OrderHistoryState& history() { return c().read(orderHistoryProvider)->state(); }

    OfflineDesktopShell* showShell(QSize size) {
        auto* shell = new OfflineDesktopShell(c());
        _window.reset(shell);
        shell->resize(size);
        shell->show();
        return QTest::qWaitForWindowExposed(shell) ? shell : nullptr;
    }
    // A menu of one item, "Thali" at 200; its id.
    qint64 importThali() {
        runTask(_f->local->repository.importMenuItemsFromJson(QStringLiteral(
            R"({"categories": [{"name": "Mains", "items": [{"name": "Thali", "price": 200}]}]})")));
        return _f->local->scalar(QStringLiteral("SELECT id FROM menu_items WHERE name = 'Thali'"))
            .toLongLong();
    }
    // Through the table screen and the POS page, as the operator places an order.
    void placeThroughPos(const RestaurantTable& table, qint64 item, int count) {
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        tap(QStringLiteral("tableCard_%1").arg(table.id));
        click(QStringLiteral("inspectorOrderButton"));
        QTRY_COMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::pos);
        for (int i = 0; i < count; ++i) {
            tap(QStringLiteral("menuItemCard_%1").arg(item));
        }
        QTRY_COMPARE(c().read(cartProvider)->state().value(0).quantity, count);
        click(QStringLiteral("placeOrderButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Order saved locally."));
        dismissSnacks();
    }
    // Table POS → the table → Quick Pay → Confirm, cash with nothing tendered.
    void quickPayWithoutChange(const RestaurantTable& table) {
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        tap(QStringLiteral("tableCard_%1").arg(table.id));
        click(QStringLiteral("inspectorQuickPayButton"));
        QTRY_VERIFY(find(QStringLiteral("paymentSheet")));
        click(QStringLiteral("paymentConfirmButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Payment recorded! Order marked as completed."));
    }
    QStringList kpiValues() const {
        QStringList values;
        for (QWidget* card : _window->findChildren<QWidget*>(QStringLiteral("kpiCard"))) {
            if (card->isVisible()) {
                values << card->findChild<FigureLabel*>(QStringLiteral("kpiValue"))->text();
            }
        }
        return values;
    }
    QString managedTableBadge(const RestaurantTable& table) {
        QWidget* card = find(QStringLiteral("managedTableCard_%1").arg(table.id));
        return card ? card->findChild<QLabel*>(QStringLiteral("tableStatusBadge"))->text()
                    : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        applyPosTheme(ThemeMode::light);
        PerformanceUtils::setReduceMotionSource([] { return true; });
        PerformanceUtils::resetCachedAnswer();
    }
    void init() { _f = std::make_unique<OrdersFixture>(); }
    void cleanup() {
        _window.reset();
        _f.reset();
        _printer.reset();
        applyPosTheme(ThemeMode::light);
    }

    // Wide: the list beside the detail panel, with the operator's buttons.
    void widePageShowsTheDetailPanel() {
        const OrderData first = _f->place(QStringLiteral("T1"));
        const OrderData takeaway = _f->place(std::nullopt);
        showOrders(QSize(1280, 800));
        QTRY_VERIFY(find(QStringLiteral("orderTile_%1").arg(takeaway.id)));
        QVERIFY(find(QStringLiteral("ordersDetailPlaceholder")));
        QCOMPARE(text(QStringLiteral("orderTileTotal")), QStringLiteral("₹483")); // whole rupees
        // The wide list was built once, as tiles: no card was made for a width not shown.
        QVERIFY(_window->findChildren<QWidget*>(QRegularExpression("^orderCard_")).isEmpty());
        // A selection moves between two tiles.
        const auto selected = [this](const OrderData& order) {
            return find(QStringLiteral("orderTile_%1").arg(order.id))
                ->property("selected")
                .toBool();
        };
        // The tiles stack as a column does, whichever is selected (its outline is another): each
        // as tall as it asks to be at its width, 10 pixels below the one above.
        const auto stacked = [this] {
            QWidget* viewport = find<RecyclingGrid>(QStringLiteral("ordersList"))->viewport();
            int next = 0;
            for (const OrderData& order : history().orders) {
                QWidget* tile = find(QStringLiteral("orderTile_%1").arg(order.id));
                if (!tile || tile->height() != tile->heightForWidth(tile->width()) ||
                    tile->mapTo(viewport, QPoint(0, 0)).y() != next) {
                    return false;
                }
                next += tile->height() + 10;
            }
            return true;
        };
        QTRY_VERIFY(stacked());
        tap(QStringLiteral("orderTile_%1").arg(takeaway.id));
        QVERIFY(selected(takeaway) && !selected(first));
        QTRY_VERIFY(stacked());
        tap(QStringLiteral("orderTile_%1").arg(first.id));
        QVERIFY(selected(first) && !selected(takeaway));
        QTRY_VERIFY(stacked());
        QTRY_COMPARE(text(QStringLiteral("orderDetailTitle")),
                     QStringLiteral("Order OFF-%1").arg(first.id));
        QCOMPARE(text(QStringLiteral("totalValue")), QStringLiteral("₹483.00"));
        QVERIFY(!find(QStringLiteral("discountRow")));
        // The seeded operator: edit, pay, print bill, print KOT; no status, split or transfer.
        for (const char* shown : {"detailEditButton", "detailPayButton", "detailPrintBillButton",
                                  "detailPrintKotButton", "detailConnectPrinterButton"}) {
            QVERIFY2(find(QString::fromLatin1(shown)), shown);
        }
        for (const char* hidden : {"detailNextStatusButton", "detailCancelButton",
                                   "detailSplitButton", "detailTransferButton"}) {
            QVERIFY2(!find(QString::fromLatin1(hidden)), hidden);
        }
        // The add-on row of the lassi.
        bool addonShown = false;
        for (QLabel* label : _window->findChildren<QLabel*>(QStringLiteral("orderItemAddon"))) {
            addonShown = addonShown || label->text() == QStringLiteral("+\u00A0Honey (x1)");
        }
        QVERIFY(addonShown);

        // "Edit" loads the order into the cart at its table and shows the POS page.
        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        click(QStringLiteral("detailEditButton"));
        QTRY_COMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::pos);
        QVERIFY(c().read(selectedTableProvider));
        QCOMPARE(c().read(editingOrderProvider)->id, first.id);
        QCOMPARE(c().read(selectedTableProvider)->tableNumber, QStringLiteral("T1"));
        QCOMPARE(c().read(cartProvider)->state().size(), 2);

        // The printer shortcut opens this shell's Printer page.
        click(QStringLiteral("detailConnectPrinterButton"));
        QCOMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::printer);

        // A takeaway shows its chip and is edited without a table.
        tap(QStringLiteral("orderTile_%1").arg(takeaway.id));
        QTRY_VERIFY(find(QStringLiteral("infoChipTable")));
        QCOMPARE(find(QStringLiteral("infoChipTable"))
                     ->findChild<QLabel*>(QStringLiteral("infoChipText"))
                     ->text(),
                 QStringLiteral("Takeaway"));
        click(QStringLiteral("detailEditButton"));
        QTRY_COMPARE(c().read(editingOrderProvider)->id, takeaway.id);
        QVERIFY(!c().read(selectedTableProvider));
    }

    // An answer that comes while the page shows its loading state shows its tiles where they
    // stay: the list's scroll bar has taken its room and the tiles their widths and heights
    // before a frame can draw them, and nothing moves them after (a later frame, the tiles
    // asked while the window is idle).
    void ordersShowWhereTheyStay() {
        for (int i = 0; i < 25; ++i) {
            _f->place(QStringLiteral("T%1").arg(i % 3 + 1));
        }
        showOrders(QSize(1280, 800));
        QTRY_VERIFY(!history().isLoading && history().orders.size() == 20);
        const OrderHistoryState listed = history();
        OrderHistoryNotifier* notifier = c().read(orderHistoryProvider).get();
        notifier->setState(listed.copyWith({.orders = QList<OrderData>(), .isLoading = true}));
        QTRY_VERIFY(find(QStringLiteral("ordersLoading")));
        QTest::qWait(50);
        notifier->setState(listed);
        auto* list = find<RecyclingGrid>(QStringLiteral("ordersList"));
        QVERIFY(list && list->verticalScrollBar()->isVisible());
        QList<QWidget*> tiles = list->cards();
        QVERIFY(tiles.size() >= 5);
        GeometryChanges changes;
        QList<QRect> places;
        for (QWidget* tile : tiles) {
            QCOMPARE(tile->width(), list->viewport()->width() - 4);
            QCOMPARE(tile->geometry(), list->tileRect(list->rowOfCard(tile)));
            QWidget* entry = tile->layout()->itemAt(0)->widget(); // the order's tile in it
            QCOMPARE(entry->geometry(), QRect(QPoint(0, 0), tile->size()));
            places << tile->geometry();
            tile->installEventFilter(&changes);
            entry->installEventFilter(&changes);
        }
        QTest::qWait(400);
        QCOMPARE(list->cards(), tiles);
        for (int i = 0; i < tiles.size(); ++i) {
            QCOMPARE(tiles.at(i)->geometry(), places.at(i));
        }
        QCOMPARE(changes.count, 0);
    }

    // Narrow: cards with pay and transfer, a tap opens the detail sheet.
    void narrowPageShowsCardsAndTheSheet() {
        const OrderData order = _f->place(QStringLiteral("T2"));
        const OrderData takeaway = _f->place(std::nullopt);
        showOrders(QSize(800, 700));
        QTRY_VERIFY(find(QStringLiteral("orderCard_%1").arg(order.id)));
        QVERIFY(find(QStringLiteral("cardPay_%1").arg(order.id)));
        QVERIFY(find(QStringLiteral("cardTransfer_%1").arg(order.id)));
        QVERIFY(!find(QStringLiteral("cardTransfer_%1").arg(takeaway.id)));
        QVERIFY(!find(QStringLiteral("cardNextStatus_%1").arg(order.id)));
        QVERIFY(!find(QStringLiteral("ordersDetailHolder")));
        tap(QStringLiteral("orderCard_%1").arg(takeaway.id));
        QTRY_VERIFY(find(QStringLiteral("orderDetailSheet")));
        QTRY_VERIFY(find(QStringLiteral("detailTableRow")));
        QCOMPARE(find(QStringLiteral("detailTableRow"))
                     ->findChild<QLabel*>(QStringLiteral("summaryValue"))
                     ->text(),
                 QStringLiteral("N/A"));
        QVERIFY(find(QStringLiteral("detailPaymentRow")));
        // Printer not connected: only the shortcut, no print buttons.
        QVERIFY(find(QStringLiteral("detailConnectPrinterButton")));
        QVERIFY(!find(QStringLiteral("detailPrintBillButton")));
        click(QStringLiteral("detailSheetCloseButton"));
        QTRY_VERIFY(!find(QStringLiteral("orderDetailSheet")));

        // Widening the window swaps the cards for tiles and the panel.
        _window->resize(1280, 800);
        QTRY_VERIFY(find(QStringLiteral("orderTile_%1").arg(order.id)));
        QVERIFY(find(QStringLiteral("ordersDetailPlaceholder")));
    }

    void filtersSearchDatesAndPages() {
        for (int i = 0; i < 45; ++i) {
            _f->place(QStringLiteral("T%1").arg(i % 3 + 1));
        }
        showOrders(QSize(1280, 800));
        QTRY_COMPARE(history().orders.size(), 20);
        QTRY_VERIFY(!history().isLoading);
        // Scrolling near the end loads the next page, once.
        auto* list = find<RecyclingGrid>(QStringLiteral("ordersList"));
        QScrollBar* bar = list->verticalScrollBar();
        QWidget* first = find(QStringLiteral("orderTile_%1").arg(history().orders.first().id));
        // The bar has taken its room from the list before the tiles are watched (4 pixels
        // between the tiles and the bar).
        QTRY_VERIFY(bar->maximum() > 0 && bar->isVisible() &&
                    first->width() == list->viewport()->width() - 4);
        // A page is laid out without moving or resizing the orders listed above it.
        GeometryChanges firstTile;
        first->installEventFilter(&firstTile);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(history().orders.size(), 40);
        QTRY_VERIFY(bar->maximum() > bar->value() + 200);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(history().orders.size(), 45);
        QTRY_COMPARE(list->model()->rowCount(), 45);
        // At the end, the tiles in view show the last orders; the first tile was left as it was.
        bar->setValue(bar->maximum());
        QTRY_VERIFY(find(QStringLiteral("orderTile_%1").arg(history().orders.last().id)));
        QCOMPARE(firstTile.count, 0);

        // Chips set and clear the filters.
        click(QStringLiteral("statusChip_Completed"));
        QCOMPARE(history().statusFilter, std::optional<QString>(QStringLiteral("Completed")));
        QTRY_VERIFY(find(QStringLiteral("ordersNoMatchState")));
        QVERIFY(find<ChoiceChip>(QStringLiteral("statusChip_Completed"))->isChecked());
        QVERIFY(!find<ChoiceChip>(QStringLiteral("statusChip_All"))->isChecked());
        click(QStringLiteral("statusChip_All"));
        QVERIFY(!history().statusFilter);
        click(QStringLiteral("paymentChip_Unpaid"));
        QCOMPARE(history().paymentStatusFilter, std::optional<QString>(QStringLiteral("Unpaid")));
        QTRY_COMPARE(history().orders.size(), 20);
        click(QStringLiteral("paymentChip_All"));

        // The search applies on Enter only; the clear button empties it.
        type(QStringLiteral("orderSearchField"), QStringLiteral("zzz"));
        QVERIFY(!history().search);
        QTest::keyClick(find(QStringLiteral("orderSearchField")), Qt::Key_Return);
        QCOMPARE(history().search, std::optional<QString>(QStringLiteral("zzz")));
        QTRY_VERIFY(find(QStringLiteral("ordersNoMatchState")));

        // The date button shows the first day and opens the picker; Save applies the range.
        const QString firstDay =
            QLocale(QLocale::English)
                .toString(history().dateFrom->date(), QStringLiteral("MMM dd"));
        QCOMPARE(find<QPushButton>(QStringLiteral("orderDateRangeButton"))->text(), firstDay);
        click(QStringLiteral("orderDateRangeButton"));
        QTRY_VERIFY(_window->findChild<DateRangePickerDialog*>());
        auto* picker = _window->findChild<DateRangePickerDialog*>();
        QCOMPARE(picker->findChild<QCalendarWidget*>("dateRangeStartCalendar")->minimumDate(),
                 QDate(2020, 1, 1));
        QCOMPARE(picker->findChild<QCalendarWidget*>("dateRangeEndCalendar")->maximumDate(),
                 QDate::currentDate());
        picker->findChild<QCalendarWidget*>("dateRangeStartCalendar")
            ->setSelectedDate(QDate(2024, 2, 1));
        QTest::mouseClick(picker->findChild<QPushButton*>("dateRangeSaveButton"), Qt::LeftButton);
        QCOMPARE(history().dateFrom, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
        QCOMPARE(history().dateTo, QDateTime(QDate::currentDate(), QTime(0, 0)));
        QTRY_COMPARE(find<QPushButton>(QStringLiteral("orderDateRangeButton"))->text(),
                     QStringLiteral("Feb 01"));
    }

    // An empty list says why: no orders at all, or none that the operator's search, chips or
    // dates let through.
    void anEmptyListSaysWhy_data() { addWidthThemeRows('_', {850, 1280}); }
    void anEmptyListSaysWhy() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        showOrders(QSize(width, 800));
        const auto words = [this](const QString& state) {
            QStringList texts;
            for (QLabel* label : find(state)->findChildren<QLabel*>()) {
                if (!label->text().isEmpty()) {
                    texts << label->text();
                }
            }
            return texts;
        };
        const auto shows = [this](const QString& state) {
            return QTest::qWaitFor([&] { return !history().isLoading && find(state); });
        };
        QVERIFY(shows(QStringLiteral("ordersEmptyState")));
        QCOMPARE(words(QStringLiteral("ordersEmptyState")),
                 QStringList({"No orders yet", "Orders you place will appear here"}));
        const OrderData order = _f->place(QStringLiteral("T1"));
        const QStringList noMatch{"No matching orders", "No order matches your search or filters."};
        type(QStringLiteral("orderSearchField"), QStringLiteral("zzz"));
        QTest::keyClick(find(QStringLiteral("orderSearchField")), Qt::Key_Return);
        QVERIFY(shows(QStringLiteral("ordersNoMatchState")));
        QCOMPARE(words(QStringLiteral("ordersNoMatchState")), noMatch);
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("orders_no_match_") +
                                                QString::fromLatin1(QTest::currentDataTag())));
        c().read(orderHistoryProvider)->updateSearch(QString());
        QVERIFY(shows(QStringLiteral("orderTile_%1").arg(order.id)));
        click(QStringLiteral("statusChip_Cancelled"));
        QVERIFY(shows(QStringLiteral("ordersNoMatchState")));
        click(QStringLiteral("statusChip_All"));
        QVERIFY(shows(QStringLiteral("orderTile_%1").arg(order.id)));
        c().read(orderHistoryProvider)
            ->updateDateRange(QDateTime(QDate(2024, 2, 1), QTime(0, 0)),
                              QDateTime(QDate(2024, 2, 2), QTime(0, 0)));
        QVERIFY(shows(QStringLiteral("ordersNoMatchState")));
    }

    // A search whose listing fails says so in place of the list: the orders of the search
    // before are not left under the new text.
    void aFailedSearchSaysSoInPlaceOfTheList() {
        const OrderData order = _f->place(QStringLiteral("T1"));
        showOrders(QSize(1280, 800));
        const auto search = [this](const QString& text) {
            type(QStringLiteral("orderSearchField"), text);
            QTest::keyClick(find(QStringLiteral("orderSearchField")), Qt::Key_Return);
        };
        search(QStringLiteral("thali"));
        QTRY_VERIFY(find(QStringLiteral("orderTile_%1").arg(order.id)));
        QTRY_VERIFY(!history().isLoading);
        // The search texts are gone from the file: every search fails.
        runTask(_f->local->db()->execute(QStringLiteral("DROP TABLE local_order_search")));
        search(QStringLiteral("lassi"));
        QTRY_VERIFY(find(QStringLiteral("ordersError")));
        QVERIFY(text(QStringLiteral("ordersError")).startsWith(QStringLiteral("Error: ")));
        QVERIFY(!find(QStringLiteral("orderTile_%1").arg(order.id)));
        QVERIFY(!find(QStringLiteral("ordersList")));
        QVERIFY(history().orders.isEmpty());
        QVERIFY(find<QToolButton>(QStringLiteral("ordersRefreshButton"))->isEnabled());
    }

    // The date range picker is drawn light in both themes, the accent its primary colour: its
    // ground, its calendars' ground and its Save button as drawn.
    void theDatePickerIsLightInBothThemes_data() { addThemeRows(); }
    void theDatePickerIsLightInBothThemes() {
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        showOrders(QSize(1280, 800));
        click(QStringLiteral("orderDateRangeButton"));
        QTRY_VERIFY(_window->findChild<DateRangePickerDialog*>());
        auto* picker = _window->findChild<DateRangePickerDialog*>();
        QTRY_VERIFY(picker->isVisible());
        const QColor accent(0x63, 0x66, 0xF1);
        QCOMPARE(picker->palette().color(QPalette::Highlight), accent);
        const QImage drawn = picker->grab().toImage();
        const auto at = [&](QWidget* part, QPoint point) {
            return drawn.pixelColor(part->mapTo(picker, point) * drawn.devicePixelRatio());
        };
        const auto light = [](const QColor& color) { return color.lightnessF() > 0.9; };
        QVERIFY2(light(drawn.pixelColor(4, 4)), qPrintable(drawn.pixelColor(4, 4).name()));
        for (const char* name : {"dateRangeStartCalendar", "dateRangeEndCalendar"}) {
            auto* calendar = picker->findChild<QCalendarWidget*>(QLatin1String(name));
            const QColor ground = at(calendar, QPoint(4, calendar->height() - 4));
            QVERIFY2(light(ground), qPrintable(ground.name()));
            QVERIFY(calendar->palette().color(QPalette::Text).lightnessF() < 0.5); // its days
        }
        QWidget* save = picker->findChild<QPushButton*>(QStringLiteral("dateRangeSaveButton"));
        QCOMPARE(at(save, QPoint(6, save->height() / 2)), accent); // its fill, beside the text
        QVERIFY(savePosScreenshot(*picker, QStringLiteral("orders_date_picker_") +
                                               QString::fromLatin1(QTest::currentDataTag())));
        picker->reject();
    }

    // Once the date picker has closed, saved or escaped, the keyboard is back in the shell's
    // window by itself, so F5 reads the list again at once, wherever the focus stands there
    // (on no control at all, as a window manager may leave it).
    void f5AfterTheDatePickerReadsTheListAgain() {
        showShell(QSize(1280, 800));
        QVERIFY(QTest::qWaitForWindowActive(_window.get()));
        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        QTRY_VERIFY(find(QStringLiteral("orderDateRangeButton")));
        QTRY_VERIFY(!history().isLoading);
        QCOMPARE(history().orders.size(), 0);
        for (const bool save : {true, false}) {
            click(QStringLiteral("orderDateRangeButton"));
            QTRY_VERIFY(_window->findChild<DateRangePickerDialog*>());
            auto* picker = _window->findChild<DateRangePickerDialog*>();
            QTRY_COMPARE(QApplication::activeWindow(), picker);
            if (save) {
                QTest::mouseClick(picker->findChild<QPushButton*>("dateRangeSaveButton"),
                                  Qt::LeftButton);
            } else {
                QTest::keyClick(picker, Qt::Key_Escape);
            }
            QTRY_VERIFY(!_window->findChild<DateRangePickerDialog*>());
            QTRY_VERIFY(!history().isLoading);
            const qsizetype before = history().orders.size();
            _f->place(); // nothing on the page reads it by itself
            QTRY_COMPARE(QApplication::activeWindow(), _window.get());
            QVERIFY(QApplication::focusWidget());
            QCOMPARE(QApplication::focusWidget()->window(), _window.get());
            if (!save) {
                QApplication::focusWidget()->clearFocus();
            }
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : _window.get(), Qt::Key_F5);
            QTRY_COMPARE(history().orders.size(), before + 1);
        }
    }

    // An order found by its number and updated from the POS page: back on Orders, the list
    // and the search field agree.
    void theSearchFieldAgreesWithTheListAfterAnUpdate() {
        runTask(_f->local->repository.importMenuItemsFromJson(QStringLiteral(
            R"({"categories": [{"name": "Mains", "items": [{"name": "Thali", "price": 200},
                {"name": "Lassi", "price": 50}]}]})")));
        const OrderData edited = _f->place(QStringLiteral("T1"));
        _f->place(QStringLiteral("T2"));
        showShell(QSize(1280, 800));
        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        QTRY_COMPARE(history().orders.size(), 2);
        auto* search = find<QLineEdit>(QStringLiteral("orderSearchField"));
        type(QStringLiteral("orderSearchField"), edited.displayId());
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(history().orders.size(), 1);
        tap(QStringLiteral("orderTile_%1").arg(edited.id));
        click(QStringLiteral("detailEditButton"));
        QTRY_COMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::pos);
        QTRY_COMPARE(c().read(cartProvider)->state().size(), 2);
        click(QStringLiteral("placeOrderButton"));
        QTRY_COMPARE(snack(), OrderCartController::updatedMessage);
        dismissSnacks();

        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        QTRY_VERIFY(!history().isLoading);
        QCOMPARE(search->text(), history().search.value_or(QString()));
        QCOMPARE(find<RecyclingGrid>(QStringLiteral("ordersList"))->model()->rowCount(),
                 history().orders.size());
    }

    // Quick Pay for a table whose order an earlier search on the Orders page left out: the list
    // shows that order, selected, beside its detail, under a search field that says what the
    // list answers; so it does when a chip left it out.
    void quickPayShowsItsOrderInTheList_data() {
        QTest::addColumn<QString>("narrowing"); // what the operator did on the Orders page
        QTest::newRow("search") << QStringLiteral("search");
        QTest::newRow("chip") << QStringLiteral("chip");
    }
    void quickPayShowsItsOrderInTheList() {
        QFETCH(QString, narrowing);
        const OrderData searched = _f->place(QStringLiteral("T1"));
        const OrderData paid = _f->place(QStringLiteral("T2"));
        QVERIFY(showShell(QSize(1280, 800)));
        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        QTRY_COMPARE(history().orders.size(), 2);
        if (narrowing == u"search") {
            type(QStringLiteral("orderSearchField"), searched.displayId());
            QTest::keyClick(find(QStringLiteral("orderSearchField")), Qt::Key_Return);
        } else {
            click(QStringLiteral("statusChip_Completed"));
        }
        QTRY_VERIFY(!history().isLoading && history().orders.size() < 2);

        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        tap(QStringLiteral("tableCard_%1").arg(_f->table(QStringLiteral("T2")).id));
        click(QStringLiteral("inspectorQuickPayButton"));
        QTRY_VERIFY(find(QStringLiteral("paymentSheet")));
        QCOMPARE(_window->findChild<PaymentSheet*>()->controller()->order().id, paid.id);
        QTRY_COMPARE(text(QStringLiteral("orderDetailTitle")), paid.displayId().prepend("Order "));
        const QString tile = QStringLiteral("orderTile_%1").arg(paid.id);
        QTRY_VERIFY(!history().isLoading && find(tile));
        QVERIFY(find(tile)->property("selected").toBool());
        QCOMPARE(find<QLineEdit>(QStringLiteral("orderSearchField"))->text(),
                 history().search.value_or(QString()));
        QVERIFY(find<ChoiceChip>(QStringLiteral("statusChip_All"))->isChecked());
        QCOMPARE(find<RecyclingGrid>(QStringLiteral("ordersList"))->model()->rowCount(),
                 history().orders.size());
    }

    // The Quick Pay hand-over: before the page exists and while it does; each order once.
    void quickPayOpensThePaymentSheetOnce() {
        const OrderData order = _f->place(QStringLiteral("T1"));
        quickPayOrderProvider.set(c(), order);
        showOrders(QSize(1280, 800));
        QTRY_VERIFY(find(QStringLiteral("paymentSheet")));
        QVERIFY(!c().read(quickPayOrderProvider));
        QCOMPARE(text(QStringLiteral("paymentOrderLine")),
                 QStringLiteral("Order OFF-%1").arg(order.id));
        QTRY_COMPARE(text(QStringLiteral("orderDetailTitle")),
                     QStringLiteral("Order OFF-%1").arg(order.id));
        QCOMPARE(_window->findChildren<PaymentSheet*>().size(), 1);
        BottomSheet::closeSheetOf(find(QStringLiteral("paymentSheet")));
        QTRY_VERIFY(!_window->findChild<PaymentSheet*>());
        c().invalidate(orderHistoryProvider); // a rebuild of the list opens nothing
        QTest::qWait(50);
        QVERIFY(!_window->findChild<PaymentSheet*>());

        const OrderData second = _f->place(QStringLiteral("T2"));
        quickPayOrderProvider.set(c(), second);
        QTRY_VERIFY(find(QStringLiteral("paymentSheet")));
        QCOMPARE(text(QStringLiteral("paymentOrderLine")),
                 QStringLiteral("Order OFF-%1").arg(second.id));
        QCOMPARE(_window->findChildren<PaymentSheet*>().size(), 1);
        QVERIFY(!c().read(quickPayOrderProvider));
    }

    void paymentSheetValidatesAndRecords() {
        const OrderData order = _f->place(QStringLiteral("T1"));
        showOrders(QSize(800, 700));
        click(QStringLiteral("cardPay_%1").arg(order.id));
        QTRY_VERIFY(find(QStringLiteral("paymentSheet")));
        QSignalSpy paid(_window->findChild<PaymentSheet*>(), &PaymentSheet::paid);
        QCOMPARE(text(QStringLiteral("paymentPayableValue")), QStringLiteral("₹483.00"));
        QCOMPARE(find<QPushButton>(QStringLiteral("paymentConfirmButton"))->text(),
                 QStringLiteral("Confirm Cash Payment"));
        // Not-a-number texts are refused, never stored.
        for (const char* bad : {"NaN", "Infinity", "1e999", "-5"}) {
            type(QStringLiteral("paymentDiscountField"), QString::fromLatin1(bad));
            QCOMPARE(text(QStringLiteral("paymentDiscountError")),
                     QStringLiteral("Enter a valid discount value."));
            QVERIFY(!find(QStringLiteral("paymentDiscountValue")));
        }
        click(QStringLiteral("paymentConfirmButton"));
        QTRY_COMPARE(text(QStringLiteral("paymentRefusalText")),
                     QStringLiteral("Enter a valid discount value."));
        QCOMPARE(_f->stored(order.id).paymentStatus,
                 std::optional<QString>(QStringLiteral("Unpaid")));

        type(QStringLiteral("paymentDiscountField"), QStringLiteral("10"));
        QCOMPARE(text(QStringLiteral("paymentDiscountValue")), QStringLiteral("-₹48.30"));
        QCOMPARE(text(QStringLiteral("paymentPayableValue")), QStringLiteral("₹434.70"));
        type(QStringLiteral("paymentTenderedField"), QStringLiteral("400"));
        QVERIFY(!find(QStringLiteral("paymentChangeBox")));
        click(QStringLiteral("paymentConfirmButton"));
        QTRY_COMPARE(text(QStringLiteral("paymentRefusalText")),
                     QStringLiteral("Tendered amount is less than remaining amount"));
        click(QStringLiteral("quickTender_500"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("paymentTenderedField"))->text(),
                 QStringLiteral("500"));
        QCOMPARE(text(QStringLiteral("paymentChangeValue")), QStringLiteral("₹65.30"));
        // Card: the tender gives way to the reference; nothing tendered is sent.
        tap(QStringLiteral("paymentMethod_Card"));
        QVERIFY(!find(QStringLiteral("paymentTenderedField")));
        QVERIFY(find(QStringLiteral("paymentReferenceField")));
        tap(QStringLiteral("paymentMethod_Cash"));
        click(QStringLiteral("quickTenderExact"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("paymentTenderedField"))->text(),
                 QStringLiteral("434.70"));
        click(QStringLiteral("quickTender_500"));
        QCOMPARE(paid.count(), 0); // refusals are not payments
        click(QStringLiteral("paymentConfirmButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Payment recorded! Change: ₹65.30"));
        QCOMPARE(paid.count(), 1);
        QTRY_VERIFY(!_window->findChild<PaymentSheet*>());
        const OrderData stored = _f->stored(order.id);
        QCOMPARE(stored.paymentStatus, std::optional<QString>(QStringLiteral("Paid")));
        QCOMPARE(stored.totalPrice, 434.7);
        QCOMPARE(stored.discountTotal, 48.3);
        QCOMPARE(stored.offlineAmountTendered, std::optional<double>(500));
        QCOMPARE(_f->table(QStringLiteral("T1")).status, QStringLiteral("Available"));
        // The list follows: the card of a paid order offers neither pay nor transfer.
        QTRY_VERIFY(!find(QStringLiteral("cardPay_%1").arg(order.id)));
        QVERIFY(!find(QStringLiteral("cardTransfer_%1").arg(order.id)));
    }

    // Keys go where the operator's typing goes: into Amount Tendered as soon as the sheet is
    // open, and into the discount field while a fixed discount passes through the whole amount.
    // Confirm stays put while the change box and the tender come and go.
    // A payment that meets the database held for writing by another connection says so in
    // the operator's words and keeps the sheet open; the SQL goes to the log, nothing is stored,
    // and the same payment goes through once the lock is gone.
    void aLockedDatabaseRefusesThePaymentInWords() {
        const OrderData order = _f->place(QStringLiteral("T1"));
        showOrders(QSize(800, 700));
        click(QStringLiteral("cardPay_%1").arg(order.id));
        QTRY_VERIFY(find(QStringLiteral("paymentSheet")));
        const QString connection = QStringLiteral("paymentLock");
        const auto release = qScopeGuard([&] { QSqlDatabase::removeDatabase(connection); });
        {
            QSqlDatabase lock = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            lock.setDatabaseName(_f->local->dir.filePath(OfflineDesktopDatabase::kFileName));
            QVERIFY(lock.open());
            QVERIFY(QSqlQuery(lock).exec(QStringLiteral("BEGIN IMMEDIATE")));
        }
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression(QStringLiteral(
                            "^Complete Payment Error: database is locked .* BEGIN IMMEDIATE$")));
        click(QStringLiteral("paymentConfirmButton"));
        // SQLite waits for the lock a few seconds before it gives up.
        QTRY_COMPARE_WITH_TIMEOUT(snack(),
                                  QStringLiteral("Could not save the payment: the database is "
                                                 "busy. Please try again."),
                                  30000);
        QVERIFY(find(QStringLiteral("paymentSheet")));
        {
            QSqlDatabase lock = QSqlDatabase::database(connection);
            QVERIFY(QSqlQuery(lock).exec(QStringLiteral("ROLLBACK")));
            lock.close();
        }
        QCOMPARE(_f->stored(order.id).paymentStatus,
                 std::optional<QString>(QStringLiteral("Unpaid")));
        dismissSnacks();
        click(QStringLiteral("paymentConfirmButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Payment recorded! Order marked as completed."));
        QCOMPARE(_f->stored(order.id).paymentStatus,
                 std::optional<QString>(QStringLiteral("Paid")));
    }

    // An edit stored while the payment sheet is open: Confirm records nothing, says so, and the
    // sheet shows the new figures, which the operator then confirms.
    void aPaymentAgainstAChangedTotalShowsTheNewFigures() {
        const OrderData order = _f->place(QStringLiteral("T1"));
        showOrders(QSize(800, 700));
        click(QStringLiteral("cardPay_%1").arg(order.id));
        QTRY_VERIFY(find(QStringLiteral("paymentSheet")));
        QCOMPARE(text(QStringLiteral("paymentPayableValue")), QStringLiteral("₹483.00"));
        QVERIFY(runTask(_f->local->repository.updateOrderFromCart(
            order.id, {testLine(1, QStringLiteral("Thali"), 3, 200)}))); // 600 + 5 %
        click(QStringLiteral("quickTenderExact"));
        click(QStringLiteral("paymentConfirmButton"));
        QTRY_COMPARE(snack(), QStringLiteral("The order's total changed to ₹630.00: check the "
                                             "amount and confirm again."));
        QVERIFY(find(QStringLiteral("paymentSheet")));
        QCOMPARE(text(QStringLiteral("paymentPayableValue")), QStringLiteral("₹630.00"));
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("payment_total_changed")));
        QCOMPARE(_f->stored(order.id).paymentStatus,
                 std::optional<QString>(QStringLiteral("Unpaid")));
        dismissSnacks();
        click(QStringLiteral("quickTenderExact"));
        click(QStringLiteral("paymentConfirmButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Payment recorded! Order marked as completed."));
        const OrderData stored = _f->stored(order.id);
        QCOMPARE(stored.paidAmount, 630.0);
        QCOMPARE(stored.offlineAmountTendered, std::optional<double>(630));
    }

    void paymentSheetKeepsTheTypingAndTheButtons() {
        const OrderData order = runTask(_f->local->repository.createOrderFromCart(
            {testLine(1, QStringLiteral("Thali"), 1, 110)}, QStringLiteral("Dine-in"),
            QStringLiteral("T1"))); // 115.50 with the tax
        openPaymentSheet(order, QSize(1280, 800), Active::yes);
        const auto typeAtFocus = [](const QString& keys) {
            for (const QChar key : keys) {
                QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
            }
        };
        typeAtFocus(QStringLiteral("500"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("paymentTenderedField"))->text(),
                 QStringLiteral("500"));
        QCOMPARE(text(QStringLiteral("paymentChangeValue")), QStringLiteral("₹384.50"));

        // Confirm does not move when the change box goes, nor when Card hides the tender.
        QPushButton* confirm = find<QPushButton>(QStringLiteral("paymentConfirmButton"));
        const QPoint withChange = confirm->mapToGlobal(QPoint(0, 0));
        click(QStringLiteral("quickTenderExact"));
        QTRY_VERIFY(!find(QStringLiteral("paymentChangeBox")));
        QTest::qWait(30);
        QCOMPARE(confirm->mapToGlobal(QPoint(0, 0)), withChange);
        tap(QStringLiteral("paymentMethod_Card"));
        QTRY_VERIFY(!find(QStringLiteral("paymentTenderedField")));
        QTest::qWait(30);
        QCOMPARE(confirm->mapToGlobal(QPoint(0, 0)), withChange);
        tap(QStringLiteral("paymentMethod_Cash"));
        QTRY_VERIFY(find(QStringLiteral("paymentTenderedField")));
        QTRY_VERIFY(find(QStringLiteral("paymentTenderedField"))->hasFocus());

        // 115.5 leaves nothing to pay and hides the tender; the next digit makes the discount
        // too large and brings the tender back, and the typing stays in the discount field.
        find<QLineEdit>(QStringLiteral("paymentTenderedField"))->clear();
        tap(QStringLiteral("discountType_fixed"));
        tap(QStringLiteral("paymentDiscountField"));
        QTRY_VERIFY(find(QStringLiteral("paymentDiscountField"))->hasFocus());
        typeAtFocus(QStringLiteral("115.5"));
        QTRY_VERIFY(!find(QStringLiteral("paymentTenderedField")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeAtFocus(QStringLiteral("115.51"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("paymentDiscountField"))->text(),
                 QStringLiteral("115.51"));
        QCOMPARE(text(QStringLiteral("paymentDiscountError")),
                 QStringLiteral("Fixed discount cannot exceed the remaining amount."));
        QCOMPARE(find<QLineEdit>(QStringLiteral("paymentTenderedField"))->text(), QString());
        QCOMPARE(text(QStringLiteral("paymentPayableValue")), QStringLiteral("₹115.50"));
    }

    // A confirm the form refuses says why in the sheet, under the fields it is about and above
    // Confirm, with the title and the figures in view and nothing over them; the next edit takes
    // the message away. A refused tender under Cash, a refused discount under Card.
    void aRefusalLeavesTheFiguresInView_data() { addWidthThemeRows('_', {850, 1280}); }
    void aRefusalLeavesTheFiguresInView() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const OrderData order = _f->place(QStringLiteral("T1"));
        openPaymentSheet(order, QSize(width, 800));
        const auto refusedInView = [&](const QString& message, const char* shot) {
            click(QStringLiteral("paymentConfirmButton"));
            QTRY_COMPARE(text(QStringLiteral("paymentRefusalText")), message);
            QTest::qWait(100); // a bar would have found its place
            QVERIFY(savePosScreenshot(
                *_window, QStringLiteral("payment_refused_%1_").arg(QLatin1String(shot)) +
                              QString::fromLatin1(QTest::currentDataTag())));
            const auto at = [this](const QString& name) {
                QWidget* w = find(name);
                return w ? QRect(w->mapTo(_window.get(), QPoint()), w->size()) : QRect();
            };
            QFrame* bar = SnackBarHost::of(_window.get())->currentBar();
            QWidget* viewport = find<QScrollArea>(QStringLiteral("paymentContent"))->viewport();
            const QRect visible(viewport->mapTo(_window.get(), QPoint()), viewport->size());
            const QRect refusal = at(QStringLiteral("paymentRefusal"));
            QVERIFY(visible.contains(refusal));
            QVERIFY(refusal.bottom() < at(QStringLiteral("paymentConfirmButton")).top());
            for (const char* name : {"paymentTitle", "paymentPayablePill", "paymentPayableValue",
                                     "paymentTenderedField", "paymentReferenceField",
                                     "paymentDiscountField", "paymentConfirmButton"}) {
                const QRect place = at(QString::fromLatin1(name));
                if (place.isNull()) {
                    continue; // the tender or the reference, whichever is not shown
                }
                QVERIFY2(visible.contains(place) || QByteArray(name) == "paymentConfirmButton",
                         name);
                QVERIFY2(!place.intersects(refusal), name);
                QVERIFY2(!bar || !bar->isVisible() || !bar->geometry().intersects(place), name);
            }
        };
        type(QStringLiteral("paymentTenderedField"), QStringLiteral("400"));
        refusedInView(QStringLiteral("Tendered amount is less than remaining amount"), "tender");
        type(QStringLiteral("paymentTenderedField"), QStringLiteral("500"));
        QVERIFY(!find(QStringLiteral("paymentRefusal")));
        QCOMPARE(text(QStringLiteral("paymentChangeValue")), QStringLiteral("₹17.00"));

        tap(QStringLiteral("paymentMethod_Card"));
        type(QStringLiteral("paymentDiscountField"), QStringLiteral("-5"));
        refusedInView(QStringLiteral("Enter a valid discount value."), "discount");
        QCOMPARE(_f->stored(order.id).paymentStatus,
                 std::optional<QString>(QStringLiteral("Unpaid")));
    }

    // Whatever the operator types or picks, the controls above the footer keep their places:
    // the change box, the discount line and its error, and the tender or reference section
    // each keep their room.
    void paymentSheetControlsStayPut_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("860") << 860;
        QTest::newRow("1600") << 1600;
    }
    void paymentSheetControlsStayPut() {
        QFETCH(int, width);
        const OrderData order = runTask(_f->local->repository.createOrderFromCart(
            {testLine(1, QStringLiteral("Thali"), 1, 110)}, QStringLiteral("Dine-in"),
            QStringLiteral("T1"))); // 115.50 with the tax
        openPaymentSheet(order, QSize(width, 800));
        QTest::qWait(30);
        const QStringList names{
            QStringLiteral("paymentOrderLine"),     QStringLiteral("paymentSummary"),
            QStringLiteral("paymentMethod_Card"),   QStringLiteral("discountType_fixed"),
            QStringLiteral("paymentDiscountField"), QStringLiteral("paymentConfirmButton")};
        const auto places = [&] {
            QStringList shown;
            for (const QString& name : names) {
                QWidget* w = find(name);
                shown << (w ? QStringLiteral("%1 %2,%3")
                                  .arg(name)
                                  .arg(w->mapTo(_window.get(), QPoint(0, 0)).x())
                                  .arg(w->mapTo(_window.get(), QPoint(0, 0)).y())
                            : name + QStringLiteral(" hidden"));
            }
            return shown;
        };
        const QStringList before = places();
        const auto step = [&](const char* what, const std::function<void()>& act) {
            act();
            QTest::qWait(30); // the sheet has taken any new height
            QVERIFY2(places() == before,
                     qPrintable(QString::fromLatin1(what) + QStringLiteral(": ") +
                                places().join(QStringLiteral("; "))));
        };
        step("change box", [&] {
            type(QStringLiteral("paymentTenderedField"), QStringLiteral("500"));
            QVERIFY(find(QStringLiteral("paymentChangeBox")));
        });
        step("discount error", [&] {
            type(QStringLiteral("paymentDiscountField"), QStringLiteral("abc"));
            QVERIFY(find(QStringLiteral("paymentDiscountError")));
        });
        step("discount line", [&] {
            type(QStringLiteral("paymentDiscountField"), QStringLiteral("10"));
            QVERIFY(!find(QStringLiteral("paymentDiscountError")));
            QCOMPARE(text(QStringLiteral("paymentDiscountValue")), QStringLiteral("-₹11.55"));
        });
        step("reference", [&] {
            tap(QStringLiteral("paymentMethod_Card"));
            QVERIFY(find(QStringLiteral("paymentReferenceField")));
        });
        step("tender again", [&] {
            tap(QStringLiteral("paymentMethod_Cash"));
            QVERIFY(find(QStringLiteral("paymentChangeBox")));
        });
        step("nothing payable", [&] {
            tap(QStringLiteral("discountType_fixed"));
            type(QStringLiteral("paymentDiscountField"), QStringLiteral("115.5"));
            QVERIFY(!find(QStringLiteral("paymentTenderedField")));
        });
    }

    // At the window's first size and at 850 px the change, and every figure the cashier reads
    // before Confirm, stand inside the sheet's visible content above its footer: nothing to
    // scroll to.
    void paymentSheetFiguresStayInView_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("1280x800-light") << QSize(1280, 800) << ThemeMode::light;
        QTest::newRow("1280x800-dark") << QSize(1280, 800) << ThemeMode::dark;
        QTest::newRow("850x800-light") << QSize(850, 800) << ThemeMode::light;
        QTest::newRow("850x800-dark") << QSize(850, 800) << ThemeMode::dark;
    }
    void paymentSheetFiguresStayInView() {
        QFETCH(QSize, size);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const auto lightAgain = qScopeGuard([] { applyPosTheme(ThemeMode::light); });
        openPaymentSheet(_f->place(QStringLiteral("T1")), size);
        type(QStringLiteral("paymentDiscountField"), QStringLiteral("10"));
        click(QStringLiteral("quickTender_500"));
        QTRY_VERIFY(find(QStringLiteral("paymentChangeBox")));
        QTest::qWait(100); // the sheet has taken its height
        QWidget* viewport = find<QScrollArea>(QStringLiteral("paymentContent"))->viewport();
        const QRect visible(viewport->mapTo(_window.get(), QPoint()), viewport->size());
        const int footerTop =
            find(QStringLiteral("paymentConfirmButton"))->mapTo(_window.get(), QPoint()).y();
        for (const char* name :
             {"paymentPayablePill", "paymentOutstandingValue", "paymentDiscountValue",
              "paymentPayableValue", "paymentTenderedField", "paymentChangeBox"}) {
            QWidget* w = find(QString::fromLatin1(name));
            QVERIFY2(w, name);
            const QRect at(w->mapTo(_window.get(), QPoint()), w->size());
            QVERIFY2(visible.contains(at) && at.bottom() < footerTop,
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5; in view %6..%7; footer %8")
                                    .arg(QLatin1String(name))
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(at.width())
                                    .arg(at.height())
                                    .arg(visible.top())
                                    .arg(visible.bottom())
                                    .arg(footerTop)));
        }
        QCOMPARE(text(QStringLiteral("paymentChangeValue")), QStringLiteral("₹65.30"));
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("payment_sheet_in_view_") +
                                                QString::fromLatin1(QTest::currentDataTag())));
    }

    // The detail's action row keeps its place as the printer goes and comes back: "Connect
    // Printer" under the row has its room either way.
    void printButtonsStayPutAsThePrinterComesAndGoes_data() { addWidthThemeRows('_', {860, 1280}); }
    void printButtonsStayPutAsThePrinterComesAndGoes() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        _printer = std::make_unique<PrinterRig>();
        _printer->start();
        connectSystemPrinter(*_printer);
        std::vector<Override> printer;
        printer.push_back(printerServiceProvider.overrideWith(
            [service = _printer->service](Ref) { return service; }));
        _f = std::make_unique<OrdersFixture>(std::move(printer));
        const OrderData order = _f->place(QStringLiteral("T1"));
        showOrders(QSize(width, 800));
        tap(QStringLiteral("orderTile_%1").arg(order.id));
        QTRY_VERIFY(find(QStringLiteral("detailPrintKotButton")));
        QVERIFY(!find(QStringLiteral("detailConnectPrinterButton")));
        QTest::qWait(30);
        const QRegularExpression row(QStringLiteral("^(detail\\w+Button|orderDetailScroll)$"));
        const WidgetPlaces before = widgetPlaces(_window.get(), row);
        QVERIFY(before.size() > 4);
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("order_detail_printer_") + tag));
        runTask(_printer->service->disconnect());
        QTRY_VERIFY(find(QStringLiteral("detailConnectPrinterButton")));
        QTest::qWait(30);
        WidgetPlaces after = widgetPlaces(_window.get(), row);
        QVERIFY(after.remove(QStringLiteral("detailConnectPrinterButton")));
        QVERIFY2(after == before, qPrintable(placeChanges(before, after)));
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("order_detail_no_printer_") + tag));
        connectSystemPrinter(*_printer);
        QTRY_VERIFY(!find(QStringLiteral("detailConnectPrinterButton")));
        QTest::qWait(30);
        after = widgetPlaces(_window.get(), row);
        QVERIFY2(after == before, qPrintable(placeChanges(before, after)));
    }

    // Assigning a line in full keeps the room of its "Remaining:" line, and taking a unit back
    // shows it again in that room: every card and stepper stays where it was, so a second tap
    // lands on the same stepper.
    void splitByItemsKeepsTheSteppersInPlace_data() { addWidthThemeRows('_', {860, 1280}); }
    void splitByItemsKeepsTheSteppersInPlace() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const OrderData order = _f->stored(_f->place(QStringLiteral("T1")).id); // 2 thalis, a lassi
        showOrders(QSize(width, 800));
        BillSplitSheet::open(_window.get(), c(), order, 420);
        tap(QStringLiteral("splitMode_by_items"));
        const qint64 thali = order.items.at(0).id;
        const qint64 lassi = order.items.at(1).id;
        QTRY_VERIFY(find(QStringLiteral("splitItemPlus_%1_1").arg(lassi)));
        QTest::qWait(30);
        const QRegularExpression cards(QStringLiteral(
            "^(splitItem_\\d+|splitItem(Plus|Minus|Qty)_\\d+_\\d+|splitConfirmButton)$"));
        const WidgetPlaces before = widgetPlaces(_window.get(), cards);
        QVERIFY(before.size() > 10);
        const auto remaining = [&](qint64 line) {
            return visibleChild<QLabel>(find(QStringLiteral("splitItem_%1").arg(line)),
                                        QStringLiteral("splitItemRemaining"));
        };
        // What is tapped, on which line, how often (a tap moves half a unit), and whether the
        // line still shows "Remaining:" after.
        const QList<std::tuple<const char*, QString, qint64, int, bool>> taps{
            {"a thali to guest 1", QStringLiteral("splitItemPlus_%1_0"), thali, 2, true},
            {"the second thali", QStringLiteral("splitItemPlus_%1_0"), thali, 2, false},
            {"the lassi to guest 2", QStringLiteral("splitItemPlus_%1_1"), lassi, 2, false},
            {"half the lassi back", QStringLiteral("splitItemMinus_%1_1"), lassi, 1, true},
        };
        for (const auto& [what, stepper, line, times, open] : taps) {
            for (int i = 0; i < times; ++i) {
                click(stepper.arg(line));
            }
            QTest::qWait(30);
            QVERIFY2(bool(remaining(line)) == open, what);
            const QString moved = placeChanges(before, widgetPlaces(_window.get(), cards));
            QVERIFY2(moved.isEmpty(),
                     qPrintable(QString::fromLatin1(what) + QStringLiteral(": ") + moved));
        }
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("split_items_assigned_") + tag));
    }

    // A tap on a table of a long grid selects it where it is: the grid keeps its place, so a
    // second tap lands on the same table.
    void transferGridKeepsItsPlace() {
        const OrderData order = _f->place(QStringLiteral("T1"));
        for (int i = 5; i <= 40; ++i) {
            runTask(_f->local->repository.createTable(
                QJsonObject{{"table_number", QStringLiteral("T%1").arg(i)}, {"capacity", 4}}));
        }
        c().invalidate(tablesProvider);
        showOrders(QSize(860, 700));
        TransferOrderSheet::open(_window.get(), c(), order.id, _f->table(QStringLiteral("T1")));
        const RestaurantTable t20 = _f->table(QStringLiteral("T20"));
        const QString cell = QStringLiteral("transferTable_%1").arg(t20.id);
        QTRY_VERIFY(find(cell));
        QScrollBar* bar =
            find<QScrollArea>(QStringLiteral("transferTableScroll"))->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 200);
        bar->setValue(bar->maximum() / 2);
        QTest::qWait(30);
        const int value = bar->value();
        const QPoint place = find(cell)->mapTo(_window.get(), QPoint(0, 0));
        tap(cell);
        QTRY_VERIFY(find<QPushButton>(QStringLiteral("transferConfirmButton"))->isEnabled());
        QTest::qWait(30);
        QCOMPARE(bar->value(), value);
        QCOMPARE(find(cell)->mapTo(_window.get(), QPoint(0, 0)), place);
        tap(cell); // the same table again
        QCOMPARE(bar->value(), value);
        auto* sheet = _window->findChild<TransferOrderSheet*>();
        QCOMPARE(sheet->controller()->selectedTable()->id, t20.id);
    }

    // A custom amount beyond the bound of every amount field is refused by name; the figures it
    // leaves read "Out of range" and the sheet keeps its width, every control in view.
    void customSplitRefusesAnAmountBeyondTheBound_data() { addWidthThemeRows('_', {850, 1280}); }
    void customSplitRefusesAnAmountBeyondTheBound() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const auto lightAgain = qScopeGuard([] { applyPosTheme(ThemeMode::light); });
        const OrderData order = _f->place(QStringLiteral("T1"));
        showOrders(QSize(width, 800));
        BillSplitSheet::open(_window.get(), c(), order);
        tap(QStringLiteral("splitMode_custom"));
        QTRY_VERIFY(find(QStringLiteral("splitCustomAmount_1")));
        QTest::qWait(30);
        QFrame* panel = BottomSheet::of(find(QStringLiteral("billSplitSheet")))->panel();
        const QRect before = panel->geometry();
        type(QStringLiteral("splitCustomAmount_0"), QStringLiteral("1e308"));
        QTest::qWait(30);
        QCOMPARE(panel->geometry(), before);
        QCOMPARE(text(QStringLiteral("splitCustomStatus")),
                 QStringLiteral("Remaining: Out of range"));
        QCOMPARE(text(QStringLiteral("splitCustomTotal")),
                 QStringLiteral("Out of range / ") + formatRupees(order.totalPrice));
        for (const char* name :
             {"splitGuestsMinus", "splitGuestsPlus", "splitCustomAmount_0", "splitCustomAmount_1",
              "splitCustomSummary", "splitConfirmButton"}) {
            const QWidget* w = find(QString::fromLatin1(name));
            QVERIFY2(w && panel->rect().contains(QRect(w->mapTo(panel, QPoint()), w->size())),
                     name);
        }
        const int requests = _f->server.requestCount();
        click(QStringLiteral("splitConfirmButton"));
        QTRY_COMPARE(snack(),
                     QStringLiteral("Enter an amount for Guest 1 from 0 to 1,00,00,000 rupees."));
        QCOMPARE(_f->server.requestCount(), requests);
        QCOMPARE(text(QStringLiteral("splitTitle")), QStringLiteral("Configure Split"));
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("split_custom_refused_") +
                                                QString::fromLatin1(QTest::currentDataTag())));
    }

    // Escape closes the split sheet reached from the payment sheet, as it closes every sheet.
    void splitSheetClosesWithEscape() {
        openPaymentSheet(_f->place(QStringLiteral("T1")), QSize(1280, 800), Active::yes);
        click(QStringLiteral("paymentSplitButton"));
        QTRY_VERIFY(find(QStringLiteral("billSplitSheet")));
        QTRY_VERIFY(!_window->findChild<PaymentSheet*>());
        // Wherever the keyboard is after a step: the chosen card is gone with its step.
        tap(QStringLiteral("splitMode_custom"));
        QTRY_VERIFY(find(QStringLiteral("splitConfirmButton")));
        click(QStringLiteral("splitBackButton"));
        QTRY_VERIFY(find(QStringLiteral("splitMode_equal")));
        BottomSheet* sheet = BottomSheet::of(find(QStringLiteral("billSplitSheet")));
        QTRY_VERIFY(QApplication::focusWidget() &&
                    (QApplication::focusWidget() == sheet ||
                     sheet->isAncestorOf(QApplication::focusWidget())));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!find(QStringLiteral("billSplitSheet")));
    }

    // The split sheet, reached from the payment sheet, against the loopback backend.
    void splitThroughTheBackend() {
        OrderData order = _f->place(QStringLiteral("T1"));
        order.totalPrice = 100; // the backend splits what it is told; 100 over 3 guests
        answerSplits(_f->server, order);
        showOrders(QSize(1280, 800));
        QSignalSpy handed(PaymentSheet::open(_window.get(), c(), order),
                          &PaymentSheet::splitOpened);
        QTRY_VERIFY(find(QStringLiteral("paymentSheet")));
        click(QStringLiteral("paymentSplitButton"));
        QTRY_VERIFY(find(QStringLiteral("billSplitSheet")));
        QCOMPARE(handed.count(), 1);
        auto* splitSheet = handed.at(0).at(0).value<BillSplitSheet*>();
        QCOMPARE(splitSheet, _window->findChild<BillSplitSheet*>());
        QSignalSpy allPaid(splitSheet, &BillSplitSheet::allSharesPaid);
        QTRY_VERIFY(!_window->findChild<PaymentSheet*>());
        QCOMPARE(text(QStringLiteral("splitRemainingPill")), QStringLiteral("₹100.00"));
        tap(QStringLiteral("splitMode_equal"));
        QTRY_COMPARE(text(QStringLiteral("splitTitle")), QStringLiteral("Configure Split"));
        QVERIFY(!find<QToolButton>(QStringLiteral("splitGuestsMinus"))->isEnabled());
        click(QStringLiteral("splitGuestsPlus"));
        QTRY_COMPARE(text(QStringLiteral("splitGuestCount")), QStringLiteral("3"));
        QCOMPARE(text(QStringLiteral("splitEqualShare")), QStringLiteral("₹33.33"));
        click(QStringLiteral("splitConfirmButton"));
        QTRY_COMPARE(text(QStringLiteral("splitTitle")), QStringLiteral("Pay Guests"));
        const RecordedRequest sent = _f->server.lastRequest();
        QCOMPARE(sent.json().object().value("split_type").toString(), QStringLiteral("equal"));
        QCOMPARE(sent.json().object().value("guests").toArray().size(), 3);
        QVERIFY(!find<QToolButton>(QStringLiteral("splitBackButton"))->isEnabled());
        QList<QString> amounts;
        for (int i = 0; i < 3; ++i) {
            amounts << find(QStringLiteral("splitRow_%1").arg(i))
                           ->findChild<QLabel*>(QStringLiteral("splitRowAmount"))
                           ->text();
        }
        QCOMPARE(amounts, (QList<QString>{"₹33.33", "₹33.33", "₹33.34"}));

        // Paying a share: refused below the share, then paid with change, then a refusal.
        const QByteArray payPath =
            "/api/orders/" + QByteArray::number(order.id) + "/splits/101/pay";
        BillSplitData paidShare;
        paidShare.id = 101;
        paidShare.label = QStringLiteral("Guest 1");
        paidShare.splitType = QStringLiteral("equal");
        paidShare.amount = 33.33;
        paidShare.paid = true;
        paidShare.payment = QJsonObject{{"payment_method", "Cash"}};
        _f->server.enqueue(
            "POST", payPath,
            ScriptedResponse::json(
                200, json(QJsonObject{{"success", true},
                                      {"data", QJsonObject{{"split", paidShare.toJson()},
                                                           {"change", 16.67}}}})));
        tap(QStringLiteral("splitRowHeader_0"));
        type(QStringLiteral("splitRowTendered_0"), QStringLiteral("20"));
        click(QStringLiteral("splitRowPay_0"));
        QTRY_COMPARE(snack(), QStringLiteral("Tendered amount is less than required"));
        dismissSnacks();
        type(QStringLiteral("splitRowTendered_0"), QStringLiteral("50"));
        click(QStringLiteral("splitRowPay_0"));
        QTRY_COMPARE(snack(), QStringLiteral("Change: ₹16.67"));
        const QJsonObject cashBody = _f->server.lastRequest().json().object();
        QCOMPARE(cashBody.value("payment_method").toString(), QStringLiteral("Cash"));
        QCOMPARE(cashBody.value("amount_tendered").toDouble(), 50.0);
        QTRY_VERIFY(find(QStringLiteral("splitRowPaidVia")));
        QCOMPARE(allPaid.count(), 0); // one share of three
        dismissSnacks();
        _f->server.enqueue(
            "POST", "/api/orders/" + QByteArray::number(order.id) + "/splits/102/pay",
            ScriptedResponse::json(200, R"({"success":false,"message":"Share already settled"})"));
        tap(QStringLiteral("splitRowHeader_1"));
        // The row changes in place: a method tap or a refusal keeps its widgets and their texts.
        const QPointer<QWidget> payButton = find(QStringLiteral("splitRowPay_1"));
        type(QStringLiteral("splitRowTendered_1"), QStringLiteral("40"));
        tap(QStringLiteral("splitRowMethod_1_Card"));
        QVERIFY(!find(QStringLiteral("splitRowTendered_1")));
        type(QStringLiteral("splitRowReference_1"), QStringLiteral("TX9"));
        click(QStringLiteral("splitRowPay_1"));
        QVERIFY(!find<QPushButton>(QStringLiteral("splitRowPay_1"))->isEnabled());
        QTRY_COMPARE(snack(), QStringLiteral("Share already settled"));
        QCOMPARE(find(QStringLiteral("splitRowPay_1")), payButton.data());
        QCOMPARE(_f->server.lastRequest().json().object(),
                 (QJsonObject{{"payment_method", "Card"},
                              {"transaction_id", "TX9"},
                              {"reference_number", "TX9"}}));
        QVERIFY(find<QPushButton>(QStringLiteral("splitRowPay_1"))->isEnabled());
        QCOMPARE(find<QPushButton>(QStringLiteral("splitRowPay_1"))->text(),
                 QStringLiteral("Pay ₹33.33"));
        tap(QStringLiteral("splitRowMethod_1_Cash"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("splitRowTendered_1"))->text(),
                 QStringLiteral("40"));
        // The paid row is closed: no pay form and no chevron to open it again.
        tap(QStringLiteral("splitRowHeader_0"));
        QVERIFY(!find(QStringLiteral("splitRowPay_0")));
        QVERIFY(!find(QStringLiteral("splitDoneButton")));
    }

    void splitRefusalsAndTransportFailures() {
        const OrderData order = _f->place(QStringLiteral("T1"));
        showOrders(QSize(1280, 800));
        const QByteArray path = "/api/orders/" + QByteArray::number(order.id) + "/splits";
        _f->server.enqueue(
            "POST", path,
            ScriptedResponse::json(200, R"({"success":false,"message":"Order is closed"})"));
        BillSplitSheet::open(_window.get(), c(), order);
        tap(QStringLiteral("splitMode_custom"));
        QTRY_VERIFY(find(QStringLiteral("splitCustomAmount_0")));
        type(QStringLiteral("splitCustomAmount_1"), QStringLiteral("200"));
        QCOMPARE(text(QStringLiteral("splitCustomStatus")), QStringLiteral("Remaining: ₹41.50"));
        click(QStringLiteral("splitConfirmButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Total of custom amounts must equal ₹483.00"));
        QCOMPARE(_f->server.requestCount(), 0);
        dismissSnacks();
        type(QStringLiteral("splitCustomAmount_1"), QStringLiteral("241.50"));
        QCOMPARE(text(QStringLiteral("splitCustomStatus")), QStringLiteral("✓ Total matches"));
        click(QStringLiteral("splitConfirmButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Order is closed"));
        QCOMPARE(text(QStringLiteral("splitTitle")), QStringLiteral("Configure Split"));
        QVERIFY(find<QPushButton>(QStringLiteral("splitConfirmButton"))->isEnabled());
        dismissSnacks();

        // Without a reachable backend: the order service's own failure message; nothing queued.
        *_f->backend = closedPortUrl();
        c().invalidate(ApiClient::provider);
        const QString refused = runTask(c().read(orderServiceProvider)
                                            ->createSplits(order.id, QStringLiteral("equal"),
                                                           {QJsonObject(), QJsonObject()}))
                                    .value("message")
                                    .toString();
        QVERIFY(!refused.isEmpty());
        click(QStringLiteral("splitConfirmButton"));
        QTRY_COMPARE(snack(), refused);
        QVERIFY(find<QPushButton>(QStringLiteral("splitConfirmButton"))->isEnabled());
        QCOMPARE(_f->stored(order.id).billSplits.size(), 0);
    }

    // The transfer sheet from a card, against the loopback backend.
    void transferThroughTheBackend() {
        const OrderData order = _f->place(QStringLiteral("T1"));
        _f->place(QStringLiteral("T2"));
        const RestaurantTable t2 = _f->table(QStringLiteral("T2"));
        const RestaurantTable t3 = _f->table(QStringLiteral("T3"));
        const QByteArray path = "/api/orders/" + QByteArray::number(order.id) + "/transfer";
        _f->server.enqueue(
            "POST", path,
            ScriptedResponse::json(200, R"({"success":false,"message":"Table busy"})"));
        _f->server.enqueue("POST", path,
                           ScriptedResponse::json(200, R"({"success":true,"data":{}})"));
        showOrders(QSize(800, 700));
        click(QStringLiteral("cardTransfer_%1").arg(order.id));
        QTRY_VERIFY(find(QStringLiteral("transferOrderSheet")));
        QSignalSpy transferred(_window->findChild<TransferOrderSheet*>(),
                               &TransferOrderSheet::transferred);
        QCOMPARE(text(QStringLiteral("transferFromTable")), QStringLiteral("From Table T1"));
        // Its own table and the reserved one are not offered.
        QTRY_VERIFY(find(QStringLiteral("transferTable_%1").arg(t3.id)));
        QVERIFY(!find(QStringLiteral("transferTable_%1").arg(_f->table("T1").id)));
        QVERIFY(!find(QStringLiteral("transferTable_%1").arg(_f->table("T4").id)));
        QVERIFY(!find<QPushButton>(QStringLiteral("transferConfirmButton"))->isEnabled());
        tap(QStringLiteral("transferTable_%1").arg(t2.id));
        QTRY_VERIFY(find(QStringLiteral("transferMergeNotice")));
        // Doubled, so that the label shows the "&" instead of a shortcut underline.
        QCOMPARE(find<QPushButton>(QStringLiteral("transferConfirmButton"))->text(),
                 QStringLiteral("Transfer && Merge"));
        QCOMPARE(text(QStringLiteral("transferTableTotal")), QStringLiteral("₹483"));
        click(QStringLiteral("transferConfirmButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Table busy"));
        QVERIFY(find(QStringLiteral("transferOrderSheet")));
        QCOMPARE(transferred.count(), 0);
        QCOMPARE(_f->server.lastRequest().json().object().value("target_table_id").toInteger(),
                 t2.id);
        dismissSnacks();
        tap(QStringLiteral("transferTable_%1").arg(t3.id));
        QTRY_VERIFY(!find(QStringLiteral("transferMergeNotice")));
        QCOMPARE(find<QPushButton>(QStringLiteral("transferConfirmButton"))->text(),
                 QStringLiteral("Transfer Order"));
        click(QStringLiteral("transferConfirmButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Order transferred to Table T3"));
        QCOMPARE(transferred.count(), 1);
        QTRY_VERIFY(!find(QStringLiteral("transferOrderSheet")));

        // Without a backend the sheet stays open with the service's message.
        *_f->backend = closedPortUrl();
        c().invalidate(ApiClient::provider);
        const QString refused = runTask(c().read(orderServiceProvider)
                                            ->transferOrder(order.id, t3.id, QStringLiteral("T3")))
                                    .value("message")
                                    .toString();
        QVERIFY(!refused.isEmpty());
        dismissSnacks();
        click(QStringLiteral("cardTransfer_%1").arg(order.id));
        tap(QStringLiteral("transferTable_%1").arg(t3.id));
        click(QStringLiteral("transferConfirmButton"));
        QTRY_COMPARE(snack(), refused);
        QVERIFY(find(QStringLiteral("transferOrderSheet")));
    }

    // A user who may change statuses: the next status after a confirmation; "No" does nothing.
    void statusChangesAreConfirmed() {
        User kitchen = offlineDesktopSeedUser();
        kitchen.permissions << QStringLiteral("view_kds");
        authStateProvider.set(c(), kitchen);
        const OrderData order = _f->place(QStringLiteral("T1"));
        showOrders(QSize(1280, 800));
        tap(QStringLiteral("orderTile_%1").arg(order.id));
        click(QStringLiteral("detailCancelButton"));
        QTRY_VERIFY(_window->findChild<QDialog*>(QStringLiteral("confirmDialog")));
        auto* dialog = _window->findChild<QDialog*>(QStringLiteral("confirmDialog"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(),
                 QStringLiteral("Cancel Order?"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmNoButton")),
                          Qt::LeftButton);
        QTest::qWait(30);
        QCOMPARE(_f->stored(order.id).status, QStringLiteral("Pending"));
        click(QStringLiteral("detailNextStatusButton"));
        QTRY_VERIFY(_window->findChild<QDialog*>(QStringLiteral("confirmDialog")));
        dialog = _window->findChild<QDialog*>(QStringLiteral("confirmDialog"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmText"))->text(),
                 QStringLiteral("Mark Order OFF-%1 as Preparing?").arg(order.id));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmYesButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(snack(), QStringLiteral("Order OFF-%1 marked as Preparing").arg(order.id));
        QCOMPARE(SnackBarHost::of(_window.get())->current()->tone, SnackBarTone::accent);
        QCOMPARE(_f->stored(order.id).status, QStringLiteral("Preparing"));
        QTRY_VERIFY(find<Pill>(QStringLiteral("statusPill")) &&
                    find<Pill>(QStringLiteral("statusPill"))->text() == u"PREPARING");
    }

    // The operator's road: place an order at a table, find it under today on the Orders page,
    // take a cash payment with a 10 % discount and change, and see the table free again; then
    // Quick Pay and Transfer from the table inspector.
    void operatorRoadThroughTheShell() {
        runTask(_f->local->repository.importMenuItemsFromJson(QStringLiteral(
            R"({"categories": [{"name": "Mains", "items": [{"name": "Thali", "price": 200},
                {"name": "Lassi", "price": 60}]}]})")));
        const qint64 thali =
            _f->local->scalar(QStringLiteral("SELECT id FROM menu_items WHERE name = 'Thali'"))
                .toLongLong();
        const RestaurantTable t1 = _f->table(QStringLiteral("T1"));
        const RestaurantTable t2 = _f->table(QStringLiteral("T2"));
        auto* shell = new OfflineDesktopShell(c());
        _window.reset(shell);
        shell->resize(1280, 800);
        shell->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell));
        const auto placeAt = [&](const RestaurantTable& table, int thalis) {
            placeThroughPos(table, thali, thalis);
        };
        placeAt(t1, 2); // 400 + 5 % = 420
        QCOMPARE(_f->table(QStringLiteral("T1")).status, QStringLiteral("Occupied"));

        // Orders: today's list holds the order; open it and pay.
        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        QTRY_VERIFY(history().orders.size() == 1);
        const qint64 orderId = history().orders.first().id;
        tap(QStringLiteral("orderTile_%1").arg(orderId));
        QTRY_COMPARE(text(QStringLiteral("totalValue")), QStringLiteral("₹420.00"));
        click(QStringLiteral("detailPayButton"));
        QTRY_VERIFY(find(QStringLiteral("paymentSheet")));
        type(QStringLiteral("paymentDiscountField"), QStringLiteral("10"));
        type(QStringLiteral("paymentTenderedField"), QStringLiteral("400"));
        QCOMPARE(text(QStringLiteral("paymentChangeValue")), QStringLiteral("₹22.00"));
        click(QStringLiteral("paymentConfirmButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Payment recorded! Change: ₹22.00"));
        dismissSnacks();
        QTRY_VERIFY(find<Pill>(QStringLiteral("statusPill")) &&
                    find<Pill>(QStringLiteral("statusPill"))->text() == u"COMPLETED");
        QTRY_VERIFY(!find(QStringLiteral("detailPayButton")));
        const OrderData paid = _f->stored(orderId);
        QCOMPARE(paid.paymentStatus, std::optional<QString>(QStringLiteral("Paid")));
        QCOMPARE(paid.totalPrice, 378.0);

        // The table screen shows T1 available again.
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        tap(QStringLiteral("tableCard_%1").arg(t1.id));
        QTRY_COMPARE(text(QStringLiteral("inspectorSubtitle")),
                     QStringLiteral("Available · 4 seats"));

        // Quick Pay from the inspector opens the payment sheet for that table's order.
        placeAt(t2, 1);
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        tap(QStringLiteral("tableCard_%1").arg(t2.id));
        click(QStringLiteral("inspectorQuickPayButton"));
        QTRY_COMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::orders);
        QTRY_VERIFY(find(QStringLiteral("paymentSheet")));
        const qint64 second = _window->findChild<PaymentSheet*>()->controller()->order().id;
        QCOMPARE(_f->stored(second).tableNumber, std::optional<QString>(QStringLiteral("T2")));
        QCOMPARE(text(QStringLiteral("paymentPayableValue")), QStringLiteral("₹210.00"));
        QVERIFY(!c().read(quickPayOrderProvider));
        BottomSheet::closeSheetOf(find(QStringLiteral("paymentSheet")));
        QTRY_VERIFY(!_window->findChild<PaymentSheet*>());

        // Transfer from the inspector opens the transfer sheet for the table's order.
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        tap(QStringLiteral("tableCard_%1").arg(t2.id));
        click(QStringLiteral("inspectorTransferButton"));
        QTRY_VERIFY(find(QStringLiteral("transferOrderSheet")));
        QCOMPARE(text(QStringLiteral("transferFromTable")), QStringLiteral("From Table T2"));
        QVERIFY(find(QStringLiteral("transferTable_%1").arg(t1.id)));
        QVERIFY(!find(QStringLiteral("transferTable_%1").arg(t2.id)));
    }

    // Quick Pay while the same order stands in the wide detail panel: the panel follows the
    // payment at once, and an edit begun from a stale picture is refused by the store.
    void quickPayLeavesTheSelectedDetailPaid() {
        const OrderData order = _f->place(QStringLiteral("T1"));
        const RestaurantTable t1 = _f->table(QStringLiteral("T1"));
        QVERIFY(showShell(QSize(1600, 900)));
        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        tap(QStringLiteral("orderTile_%1").arg(order.id));
        QTRY_VERIFY(find(QStringLiteral("detailEditButton")));
        QVERIFY(find(QStringLiteral("paymentPill")));

        quickPayWithoutChange(t1);
        dismissSnacks();
        // The list and the open detail each read the paid order anew, in either order.
        QTRY_COMPARE(statusIn(QStringLiteral("orderTile_%1").arg(order.id)),
                     QStringLiteral("COMPLETED"));
        QTRY_COMPARE(statusIn(QStringLiteral("orderDetailPanel")), QStringLiteral("COMPLETED"));
        for (const char* gone : {"paymentPill", "detailEditButton", "detailPayButton"}) {
            QTRY_VERIFY2(!find(QString::fromLatin1(gone)), gone);
        }
        QCOMPARE(text(QStringLiteral("orderDetailTitle")),
                 QStringLiteral("Order OFF-%1").arg(order.id));

        // The unpaid copy loaded into the cart, a line added, "Update Order": refused in red.
        runTask(OrderDetailActions::_loadOrderIntoCart(c(), order, true));
        QTRY_COMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::pos);
        c().read(cartProvider)->addToCart(testMenuItem(5, QStringLiteral("Biryani"), 189));
        click(QStringLiteral("placeOrderButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Failed to update order: Order OFF-%1 is already "
                                             "paid: its items and amounts can no longer be "
                                             "changed.")
                                  .arg(order.id));
        QCOMPARE(SnackBarHost::of(_window.get())->current()->tone, SnackBarTone::error);
        const OrderData stored = _f->stored(order.id);
        QCOMPARE(stored.totalPrice, 483.0);
        QCOMPARE(stored.paidAmount, 483.0);
        QCOMPARE(stored.items.size(), 2);
        QCOMPARE(stored.status, QStringLiteral("Completed"));
    }

    // Orders a crash or another tool left damaged: the one whose time cannot be read keeps its
    // lines and is edited as any other; one whose payload is no JSON and one whose lines are no
    // list are shown and paid, but every Edit (the panel, the sheet, the table) is refused.
    void damagedOrdersAreShownButEditedOnlyWhenReadWhole() {
        const qint64 thali = importThali();
        const OrderData timeless = _f->place(QStringLiteral("T1"));
        const OrderData garbled = _f->place(QStringLiteral("T2"));
        const OrderData lineless = _f->place(QStringLiteral("T3"));
        const auto damage = [&](const OrderData& order, const char* sql) {
            _f->local->rows(QString::fromLatin1(sql), {order.id});
        };
        damage(timeless, "UPDATE local_orders SET created_at = 'garbage', payload_json = "
                         "json_set(payload_json, '$.created_at', 'garbage') WHERE id = ?");
        damage(garbled, "UPDATE local_orders SET payload_json = 'not json {' WHERE id = ?");
        damage(lineless, "UPDATE local_orders SET payload_json = json_set(payload_json, "
                         "'$.items', 'oops') WHERE id = ?");
        const auto refusal = [](const OrderData& order) {
            return QStringLiteral("Order OFF-%1 cannot be edited: some of its saved details "
                                  "could not be read. It can still be paid.")
                .arg(order.id);
        };
        QVERIFY(showShell(QSize(1280, 800)));
        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        for (const OrderData& order : {timeless, garbled, lineless}) {
            QTRY_VERIFY(find(QStringLiteral("orderTile_%1").arg(order.id)));
        }
        for (const OrderData& order : {garbled, lineless}) {
            tap(QStringLiteral("orderTile_%1").arg(order.id));
            QTRY_COMPARE(text(QStringLiteral("orderDetailTitle")),
                         QStringLiteral("Order OFF-%1").arg(order.id));
            QTRY_COMPARE(text(QStringLiteral("totalValue")), QStringLiteral("₹483.00"));
            click(QStringLiteral("detailEditButton"));
            QTRY_COMPARE(snack(), refusal(order));
            QCOMPARE(SnackBarHost::of(_window.get())->current()->tone, SnackBarTone::error);
            dismissSnacks();
            QCOMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::orders);
            QVERIFY(!c().read(editingOrderProvider));
        }
        // The table's Update Order refuses it too, and leaves nothing in the cart to update.
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        tap(QStringLiteral("tableCard_%1").arg(_f->table(QStringLiteral("T3")).id));
        click(QStringLiteral("inspectorOrderButton"));
        QTRY_COMPARE(snack(), refusal(lineless));
        dismissSnacks();
        QVERIFY(!c().read(editingOrderProvider));
        QVERIFY(c().read(cartProvider)->state().isEmpty());

        // The order with an unreadable time: its lines load, and an update keeps its time.
        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        tap(QStringLiteral("orderTile_%1").arg(timeless.id));
        QTRY_COMPARE(text(QStringLiteral("orderDetailTitle")),
                     QStringLiteral("Order OFF-%1").arg(timeless.id));
        click(QStringLiteral("detailEditButton"));
        QTRY_COMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::pos);
        QCOMPARE(c().read(editingOrderProvider)->id, timeless.id);
        const auto units = [](const auto& lines) {
            int count = 0;
            for (const auto& line : lines) {
                count += line.quantity;
            }
            return count;
        };
        QCOMPARE(units(c().read(cartProvider)->state()), 3);
        tap(QStringLiteral("menuItemCard_%1").arg(thali));
        QTRY_COMPARE(units(c().read(cartProvider)->state()), 4);
        click(QStringLiteral("placeOrderButton"));
        QTRY_COMPARE(snack(), OrderCartController::updatedMessage);
        dismissSnacks();
        QCOMPARE(units(_f->stored(timeless.id).items), 4);
        QCOMPARE(_f->stored(timeless.id).createdAt, QDate::currentDate().startOfDay());
        QCOMPARE(
            _f->local->scalar(QStringLiteral("SELECT created_at FROM local_orders WHERE id = ?"),
                              {timeless.id}),
            QVariant(QStringLiteral("garbage")));

        // The unreadable payload is paid as any order; its payload stays as it was.
        quickPayWithoutChange(_f->table(QStringLiteral("T2")));
        dismissSnacks();
        QCOMPARE(_f->stored(garbled.id).paymentStatus,
                 std::optional<QString>(QStringLiteral("Paid")));
        QCOMPARE(
            _f->local->scalar(QStringLiteral("SELECT payload_json FROM local_orders WHERE id = ?"),
                              {garbled.id}),
            QVariant(QStringLiteral("not json {")));

        // Narrow: the detail sheet refuses it and stays open.
        showOrders(QSize(800, 700));
        tap(QStringLiteral("orderCard_%1").arg(lineless.id));
        QTRY_VERIFY(find(QStringLiteral("orderDetailSheet")));
        click(QStringLiteral("detailEditButton"));
        QTRY_COMPARE(snack(), refusal(lineless));
        QVERIFY(find(QStringLiteral("orderDetailSheet")));
        QVERIFY(!c().read(editingOrderProvider));
    }

    // An unpaid order with a line that has no menu item record: every Edit is refused, as for an
    // order read in part, and a cart loaded without the line by any other road is refused by the
    // store too. The line stays as stored.
    // The refusal to edit an order read in part leaves the panel's buttons clear for its
    // whole time: Pay, what the order still allows, and Edit itself.
    void anEditRefusalLeavesThePanelButtonsClear_data() { addWidthThemeRows('_', {850, 1280}); }
    void anEditRefusalLeavesThePanelButtonsClear() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const OrderData order = _f->place(QStringLiteral("T3"));
        _f->local->rows(QStringLiteral("UPDATE local_orders SET payload_json = "
                                       "json_set(payload_json, '$.items', 'oops') WHERE id = ?"),
                        {order.id});
        QVERIFY(showShell(QSize(width, 800)));
        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        tap(QStringLiteral("orderTile_%1").arg(order.id));
        QTRY_COMPARE(text(QStringLiteral("orderDetailTitle")),
                     QStringLiteral("Order OFF-%1").arg(order.id));
        click(QStringLiteral("detailEditButton"));
        QTRY_VERIFY(snack().contains(QStringLiteral("cannot be edited")));
        QTest::qWait(30);
        QFrame* bar = SnackBarHost::of(_window.get())->currentBar();
        QVERIFY(bar && bar->isVisible());
        for (const char* name : {"detailEditButton", "detailPayButton"}) {
            QWidget* button = find(QString::fromLatin1(name));
            QVERIFY2(button, name);
            const QRect place(button->mapTo(_window.get(), QPoint(0, 0)), button->size());
            QVERIFY2(!bar->geometry().intersects(place), name);
        }
        QVERIFY(_window->rect().contains(bar->geometry()));
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("orders_edit_refused_") +
                                                QString::fromLatin1(QTest::currentDataTag())));
    }

    void anEditNeverDropsALineTheCartCannotLoad() {
        const qint64 thali = importThali();
        const OrderData placed = _f->place(QStringLiteral("T1"));
        _f->local->rows(QStringLiteral("UPDATE local_orders SET payload_json = json_remove("
                                       "payload_json, '$.items[0].menu_item') WHERE id = ?"),
                        {placed.id});
        const auto payload = [&] {
            return _f->local->scalar(
                QStringLiteral("SELECT payload_json FROM local_orders WHERE id = ?"), {placed.id});
        };
        const QVariant stored = payload();
        const QString refusal =
            QStringLiteral("Order OFF-%1 cannot be edited: some of its saved details could not "
                           "be read. It can still be paid.")
                .arg(placed.id);
        QVERIFY(showShell(QSize(1280, 800)));
        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        tap(QStringLiteral("orderTile_%1").arg(placed.id));
        QTRY_COMPARE(text(QStringLiteral("orderItemName")), QStringLiteral("Unknown Item"));
        QCOMPARE(text(QStringLiteral("orderItemUnit")), QStringLiteral("2 x ₹200.00"));
        click(QStringLiteral("detailEditButton"));
        QTRY_COMPARE(snack(), refusal);
        dismissSnacks();
        QVERIFY(!c().read(editingOrderProvider));
        // The table's Update Order refuses it too.
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tablePos);
        tap(QStringLiteral("tableCard_%1").arg(_f->table(QStringLiteral("T1")).id));
        click(QStringLiteral("inspectorOrderButton"));
        QTRY_COMPARE(snack(), refusal);
        dismissSnacks();
        QVERIFY(!c().read(editingOrderProvider));

        // A cart that holds the order without that line, one item added, Update Order: refused.
        offlineDesktopShellIndexProvider.set(c(), ShellPage::pos);
        const OrderData read = _f->stored(placed.id);
        editingOrderProvider.set(c(), read);
        c().read(cartProvider)->loadOrderIntoCart(read);
        QCOMPARE(c().read(cartProvider)->state().size(), 1);
        tap(QStringLiteral("menuItemCard_%1").arg(thali));
        QTRY_COMPARE(c().read(cartProvider)->state().size(), 2);
        click(QStringLiteral("placeOrderButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Failed to update order: ") + refusal);
        dismissSnacks();
        QCOMPARE(payload(), stored);

        QCOMPARE(_f->stored(placed.id), read);
    }

    // Whichever one field of a stored line cannot be read, the line is shown with what was read
    // and a mark, printed on the bill with its mark and a notice beside the figures, and found by
    // its item's name. Edit stays refused.
    void everyStoredLineIsShownPrintedAndFound_data() {
        QTest::addColumn<QString>("damage"); // SQL giving the lassi line's new payload
        QTest::addColumn<QString>("unit");   // the lassi's quantity and price in the detail
        QTest::addColumn<QString>("amount"); // ... its amount there
        QTest::addColumn<QString>("billRow");
        QTest::addColumn<QString>("mark");
        const QString line = QStringLiteral("'$.items[1]");
        const auto set = [&](const char* path, const char* value) {
            return QStringLiteral("json_set(payload_json, %1%2', %3)")
                .arg(line, QLatin1String(path), QLatin1String(value));
        };
        const QString unknown = QStringLiteral("? x ₹60.00");
        const QString one = QStringLiteral("1 x ₹60.00");
        const QString amount = QStringLiteral("₹60.00");
        const QString unknownRow = QStringLiteral("60.00 ? 60.00");
        const QString row = QStringLiteral("60.00 1 60.00");
        QTest::newRow("quantity text")
            << set(".quantity", "'1'") << unknown << amount << unknownRow << "quantity unreadable";
        QTest::newRow("quantity a word") << set(".quantity", "'one'") << unknown << amount
                                         << unknownRow << "quantity unreadable";
        QTest::newRow("quantity 2.5")
            << set(".quantity", "2.5") << unknown << amount << unknownRow << "quantity unreadable";
        QTest::newRow("quantity null")
            << set(".quantity", "NULL") << unknown << amount << unknownRow << "quantity unreadable";
        QTest::newRow("no id") << QStringLiteral("json_remove(payload_json, %1.id')").arg(line)
                               << one << amount << row << "line id unreadable";
        QTest::newRow("item id text")
            << set(".menu_item_id", "'2'") << one << amount << row << "item id unreadable";
        QTest::newRow("add-on not an object")
            << set(".addons[0]", "3") << one << amount << row << "add-ons unreadable";
        QTest::newRow("price a word") << set(".price", "'abc'") << "1 x ?" << amount << "? 1 60.00"
                                      << "price unreadable";
        QTest::newRow("price a word, no amount")
            << QStringLiteral("json_remove(%1, %2.line_subtotal')")
                   .arg(set(".price", "'abc'"), line)
            << "1 x ?"
            << "?"
            << "? 1 ?"
            << "price, amount unreadable";
        QTest::newRow("amount null") << set(".line_subtotal", "NULL") << one << "?"
                                     << "60.00 1 ?"
                                     << "amount unreadable";
    }
    void everyStoredLineIsShownPrintedAndFound() {
        QFETCH(QString, damage);
        QFETCH(QString, unit);
        QFETCH(QString, amount);
        QFETCH(QString, billRow);
        QFETCH(QString, mark);
        const OrderData placed = _f->place(QStringLiteral("T1"));
        _f->local->rows(
            QStringLiteral("UPDATE local_orders SET payload_json = %1 WHERE id = ?").arg(damage),
            {placed.id});
        // What the operator sees.
        showOrders(QSize(1280, 800));
        tap(QStringLiteral("orderTile_%1").arg(placed.id));
        QTRY_COMPARE(text(QStringLiteral("orderDetailTitle")),
                     QStringLiteral("Order OFF-%1").arg(placed.id));
        QCOMPARE(find(QStringLiteral("infoChipItems"))
                     ->findChild<ElidedLabel*>(QStringLiteral("infoChipText"))
                     ->fullText(),
                 QStringLiteral("2 items"));
        QStringList shown;
        for (QWidget* card : find<RecyclingGrid>(QStringLiteral("orderDetailScroll"))->cards()) {
            const QWidget* entry = visibleChild(card, QStringLiteral("orderItemEntry"));
            QStringList texts{
                entry->findChild<ElidedLabel*>(QStringLiteral("orderItemName"))->fullText()};
            for (const char* name : {"orderItemUnit", "orderItemSubtotal", "orderItemMark"}) {
                const auto* label = entry->findChild<QLabel*>(QLatin1String(name));
                texts << (label ? label->text() : QString());
            }
            shown << texts.join(u'|');
        }
        QCOMPARE(shown,
                 QStringList({QStringLiteral("Thali|2 x ₹200.00|₹400.00|"),
                              QStringLiteral("Lassi|") + unit + u'|' + amount + u'|' + mark}));
        QCOMPARE(text(QStringLiteral("linesNotice")), PartialOrder::linesNotice);
        QCOMPARE(find(QStringLiteral("subtotalRow"))
                     ->findChild<QLabel*>(QStringLiteral("summaryValue"))
                     ->text(),
                 QStringLiteral("₹460.00"));
        click(QStringLiteral("detailEditButton"));
        QTRY_VERIFY(
            snack().startsWith(QStringLiteral("Order OFF-%1 cannot be edited").arg(placed.id)));
        QVERIFY(!c().read(editingOrderProvider));

        // The bill: both lines, the lassi's with its mark, and the notice above the figures.
        const OrderData stored = _f->stored(placed.id);
        const QStringList bill = printedEscPosLines(
            buildBill(EscPosGenerator(EscPosPaperSize::mm80), QByteArray(), stored));
        const qsizetype lassi = bill.indexOf(QStringLiteral("Lassi"));
        QVERIFY2(lassi > 0, qPrintable(bill.join(u'\n')));
        QCOMPARE(bill.value(bill.indexOf(QStringLiteral("Thali")) + 1).simplified(),
                 QStringLiteral("200.00 2 400.00"));
        QCOMPARE(bill.value(lassi + 1).simplified(), billRow);
        QVERIFY2(bill.contains(QStringLiteral("  (") + mark + u')'), qPrintable(bill.join(u'\n')));
        const qsizetype notice = bill.indexOf(PartialOrder::linesNotice);
        QVERIFY(notice > lassi);
        QCOMPARE(bill.value(notice + 2).simplified(), QStringLiteral("Subtotal 460.00"));

        // The search finds the order by either line's item.
        for (const char* search : {"lassi", "thali"}) {
            LocalOrderQuery query;
            query.search = QLatin1String(search);
            const QList<OrderData> found = runTask(_f->local->repository.getOrders(query)).orders;
            QCOMPARE(found.size(), 1);
            QCOMPARE(found.first().id, placed.id);
        }
    }

    // An order of 2,000 lines opens with widgets for the lines in view alone, in the panel and in
    // the sheet: the first lines show at once, each in a row as tall as its texts (a name of
    // three lines cut with "…", add-ons of two lines), and scrolling to the end shows the last
    // line above the totals, still with no more widgets than a screen holds.
    void aLongOrderHasWidgetsOnlyForTheLinesInView_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("panel") << 1280;
        QTest::newRow("sheet") << 800;
    }
    void aLongOrderHasWidgetsOnlyForTheLinesInView() {
        QFETCH(int, width);
        const bool wide = width >= 850;
        QList<CartItem> lines = banquetLines(2000);
        const QString words = QStringLiteral("Slow cooked lamb shank with saffron rice ");
        lines[0] = testLine(1, words.repeated(10).trimmed(), 2, 40);
        lines[1] = testLine(testMenuItem(2, QStringLiteral("Lassi"), 40), 1, 40,
                            {CartAddon{9, words.repeated(4).trimmed(), 10, 1},
                             CartAddon{10, QStringLiteral("Mint"), 5, 2}});
        const OrderData banquet = runTask(_f->local->repository.createOrderFromCart(
            lines, QStringLiteral("Dine-in"), QStringLiteral("T1")));
        showOrders(QSize(width, 800));
        const QString entry =
            (wide ? QStringLiteral("orderTile_%1") : QStringLiteral("orderCard_%1"))
                .arg(banquet.id);
        QTRY_VERIFY(find(entry));
        tap(entry);
        const QString scrollName =
            wide ? QStringLiteral("orderDetailScroll") : QStringLiteral("orderDetailSheetScroll");
        QTRY_VERIFY(find(scrollName));
        auto* scroll = find<QAbstractScrollArea>(scrollName);
        QWidget* detail =
            find(wide ? QStringLiteral("orderDetailPanel") : QStringLiteral("orderDetailSheet"));
        // The names of the lines shown, top to bottom.
        const auto shownNames = [scroll] {
            QList<std::pair<int, QString>> names;
            for (const ElidedLabel* name :
                 scroll->findChildren<ElidedLabel*>(QStringLiteral("orderItemName"))) {
                if (name->isVisibleTo(scroll)) {
                    names << std::pair(name->mapTo(scroll, QPoint()).y(), name->fullText());
                }
            }
            std::sort(names.begin(), names.end());
            QStringList texts;
            for (const auto& [y, text] : names) {
                texts << text;
            }
            return texts;
        };
        QTRY_VERIFY(!shownNames().isEmpty());
        const QStringList first = shownNames();
        QCOMPARE(first.value(0), lines.at(0).menuItem.name);
        QCOMPARE(first.value(1), QStringLiteral("Lassi"));
        for (int i = 2; i < 5; ++i) {
            QCOMPARE(first.value(i), QStringLiteral("Banquet dish %1").arg(i + 1));
        }
        const int bound = 300; // a screen of lines and the rest of the detail
        QVERIFY2(detail->findChildren<QWidget*>().size() < bound,
                 qPrintable(QString::number(detail->findChildren<QWidget*>().size())));
        // Each row is as tall as its texts: nothing overlaps or is cut.
        QTest::qWait(30);
        const QList<QWidget*> cards = static_cast<RecyclingGrid*>(scroll)->cards();
        const auto* longName =
            visibleChild<ElidedLabel>(cards.first(), QStringLiteral("orderItemName"));
        QCOMPARE(longName->text().count(u'\n'), 2);
        QVERIFY(longName->text().endsWith(QStringLiteral("…")));
        for (QWidget* card : cards) {
            QCOMPARE(card->height(), card->hasHeightForWidth() ? card->heightForWidth(card->width())
                                                               : card->sizeHint().height());
            int bottom = 0; // of the texts stacked so far; the amount sits at the right
            for (const QLabel* label : card->findChildren<QLabel*>()) {
                if (label->isVisibleTo(card) && !label->text().isEmpty() &&
                    label->objectName() != u"orderItemSubtotal") {
                    const QRect place(label->mapTo(card, QPoint()), label->size());
                    QVERIFY2(place.top() >= bottom, qPrintable(label->text()));
                    QVERIFY(place.height() >= label->heightForWidth(label->width()));
                    bottom = std::max(bottom, place.bottom() + 1);
                }
            }
            QVERIFY(bottom <= card->height());
        }
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("order_detail_long_") +
                                                QString::fromLatin1(QTest::currentDataTag())));

        // The scroll bar's end is the order's end, at once: the last line, then the totals.
        QScrollBar* bar = scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCOMPARE(shownNames().constLast(), QStringLiteral("Banquet dish 2000"));
        const QWidget* totals = find(QStringLiteral("orderTotals"));
        QVERIFY(totals);
        QVERIFY(scroll->viewport()->rect().contains(
            QRect(totals->mapTo(scroll->viewport(), QPoint()), totals->size())));
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("order_detail_long_end_") +
                                                QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY2(detail->findChildren<QWidget*>().size() < bound,
                 qPrintable(QString::number(detail->findChildren<QWidget*>().size())));
    }

    // End after a click on a line goes to the order's end, its last line and the totals; Home
    // goes back to its first line.
    void homeAndEndAfterAClickOnALine() {
        const OrderData banquet = runTask(_f->local->repository.createOrderFromCart(
            banquetLines(2000), QStringLiteral("Dine-in"), QStringLiteral("T1")));
        showOrders(QSize(1280, 800));
        tap(QStringLiteral("orderTile_%1").arg(banquet.id));
        QTRY_VERIFY(find(QStringLiteral("orderDetailScroll")));
        auto* lines = find<RecyclingGrid>(QStringLiteral("orderDetailScroll"));
        QTRY_VERIFY(lines->cardForRow(2));
        QTest::mouseClick(lines->cardForRow(2), Qt::LeftButton, {}, QPoint(20, 10));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && (focus == lines || lines->isAncestorOf(focus)));
        const auto nameOf = [lines](int row) {
            QWidget* card = lines->cardForRow(row);
            return card ? visibleChild<ElidedLabel>(card, QStringLiteral("orderItemName"))
                              ->fullText()
                        : QString();
        };

        QTest::keyClick(focus, Qt::Key_End);
        QCOMPARE(nameOf(1999), QStringLiteral("Banquet dish 2000"));
        const QWidget* totals = find(QStringLiteral("orderTotals"));
        QVERIFY(totals && lines->viewport()->rect().contains(
                              QRect(totals->mapTo(lines->viewport(), QPoint()), totals->size())));
        QTest::keyClick(focus, Qt::Key_Home);
        QCOMPARE(lines->verticalScrollBar()->value(), 0);
        QCOMPARE(nameOf(0), QStringLiteral("Banquet dish 1"));
    }

    // The detail of an order of 16,000 lines on the Orders page while the POS page is shown
    // does nothing as orders land and the order changes: nothing is built, no line is shown or
    // measured. Shown again, it shows the order as it now is.
    void aHiddenDetailWaitsUntilItShows() {
        const OrderData banquet = runTask(_f->local->repository.createOrderFromCart(
            banquetLines(16000), QStringLiteral("Dine-in"), QStringLiteral("T1")));
        QVERIFY(showShell(QSize(1280, 800)));
        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        tap(QStringLiteral("orderTile_%1").arg(banquet.id));
        QTRY_VERIFY(find(QStringLiteral("orderDetailScroll")));
        QWidget* panel = find(QStringLiteral("orderDetailPanel"));
        QPointer<RecyclingGrid> lines = find<RecyclingGrid>(QStringLiteral("orderDetailScroll"));
        QTRY_VERIFY(!lines->cards().isEmpty());
        // Shown long before its 16,000 lines are all measured.
        offlineDesktopShellIndexProvider.set(c(), ShellPage::pos);
        QTRY_VERIFY(!panel->isVisible());
        const EventWatch built(panel, isWidgetAdded);
        // Each line shown or measured is named on a card.
        std::vector<std::unique_ptr<EventWatch>> named;
        for (ElidedLabel* name :
             panel->findChildren<ElidedLabel*>(QStringLiteral("orderItemName"))) {
            named.push_back(std::make_unique<EventWatch>(
                name, [](QEvent* event) { return event->type() == QEvent::ToolTipChange; }));
        }
        QVERIFY(named.size() > 1);

        const std::shared_ptr<OrderService> orders = c().read(orderServiceProvider);
        const auto landed = [this, &banquet](int tick) {
            // The order's detail read again after each write.
            QTRY_VERIFY(c().read(offlineOrderSyncTickProvider) > tick);
            QTRY_VERIFY(!c().read(orderDetailProvider(banquet.id)).isLoading());
        };
        for (int i = 0; i < 2; ++i) {
            const int tick = c().read(offlineOrderSyncTickProvider);
            runTask(orders->placeOrder({testLine(1, QStringLiteral("Thali"), 1, 200)},
                                       QStringLiteral("Takeaway"), std::nullopt, std::nullopt));
            landed(tick);
        }
        const int tick = c().read(offlineOrderSyncTickProvider);
        QVERIFY(runTask(orders->updateOrderStatus(banquet.id, QStringLiteral("Preparing"))));
        landed(tick);
        QCOMPARE(c().read(orderDetailProvider(banquet.id)).value()->status,
                 QStringLiteral("Preparing"));
        QTest::qWait(50);
        QCOMPARE(built.count, 0);
        QVERIFY(lines);
        int lineNames = 0;
        for (const auto& watch : named) {
            lineNames += watch->count;
        }
        QCOMPARE(lineNames, 0);

        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        QTRY_COMPARE(statusIn(QStringLiteral("orderDetailPanel")), QStringLiteral("PREPARING"));
        QTRY_VERIFY(find<RecyclingGrid>(QStringLiteral("orderDetailScroll")));
        QCOMPARE(find<RecyclingGrid>(QStringLiteral("orderDetailScroll"))->model()->rowCount(),
                 16000);
    }

    // The odd order as the operator sees it: a line whose price cannot be read, one whose
    // quantity cannot be read, and a total that only the column holds.
    void unreadLineScreenshots_data() { addWidthThemeRows('_', {800, 850, 1280}); }
    void unreadLineScreenshots() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const OrderData placed = _f->place(QStringLiteral("T1"));
        _f->local->rows(QStringLiteral("UPDATE local_orders SET payload_json = json_set("
                                       "payload_json, '$.items[0].price', 'abc', "
                                       "'$.items[1].quantity', 'one', '$.total_price', 'abc') "
                                       "WHERE id = ?"),
                        {placed.id});
        showOrders(QSize(width, 800));
        const bool wide = width >= 850;
        const QString entry =
            (wide ? QStringLiteral("orderTile_%1") : QStringLiteral("orderCard_%1")).arg(placed.id);
        QTRY_VERIFY(find(entry));
        if (wide) {
            QCOMPARE(text(QStringLiteral("orderTileTotal")), QStringLiteral("₹483"));
        }
        tap(entry);
        const auto marks = [this] {
            QStringList shown;
            for (const QLabel* mark :
                 _window->findChildren<QLabel*>(QStringLiteral("orderItemMark"))) {
                if (mark->isVisibleTo(_window.get())) {
                    shown << mark->text();
                }
            }
            return shown;
        };
        QTRY_COMPARE(marks(), QStringList({"price unreadable", "quantity unreadable"}));
        QCOMPARE(text(QStringLiteral("totalValue")), QStringLiteral("₹483.00"));
        QTest::qWait(wide ? 30 : 300);
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("order_unread_line_") +
                                                QString::fromLatin1(QTest::currentDataTag())));
    }

    // An add-on whose name has no blank, too long for a line of the panel or the sheet: "+"
    // stays with the name's first part, which is cut at the line's end.
    void anAddOnsPlusStaysWithItsName_data() { addWidthThemeRows('_', {800, 850, 1280}); }
    void anAddOnsPlusStaysWithItsName() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const QString name = QStringLiteral("Extraroastedgarlicbutterdipsauce").repeated(5);
        const OrderData order = runTask(_f->local->repository.createOrderFromCart(
            {testLine(testMenuItem(2, QStringLiteral("Lassi"), 50), 1, 60,
                      {CartAddon{9, name, 10, 1}})},
            QStringLiteral("Dine-in"), QStringLiteral("T1")));
        showOrders(QSize(width, 800));
        const QString entry =
            (width >= 850 ? QStringLiteral("orderTile_%1") : QStringLiteral("orderCard_%1"))
                .arg(order.id);
        QTRY_VERIFY(find(entry));
        tap(entry);
        QTRY_VERIFY(find<QLabel>(QStringLiteral("orderItemAddon")));
        QTest::qWait(width >= 850 ? 30 : 300);
        const QStringList lines =
            find<QLabel>(QStringLiteral("orderItemAddon"))->text().split(u'\n');
        QCOMPARE(lines.size(), 2); // wrapped
        QVERIFY2(lines.first().startsWith(QStringLiteral("+\u00A0Extraroasted")),
                 qPrintable(lines.join(u'|')));
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("order_addon_unbroken_") +
                                                QString::fromLatin1(QTest::currentDataTag())));
    }

    // Table Mgmt and the dashboard, visited before, follow an order placed on the POS page and
    // its payment without a reload.
    void visitedPagesFollowOrderWrites() {
        const qint64 thali = importThali();
        const RestaurantTable t1 = _f->table(QStringLiteral("T1"));
        QVERIFY(showShell(QSize(1280, 800)));
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tableManagement);
        QTRY_COMPARE(managedTableBadge(t1), QStringLiteral("AVAILABLE"));
        offlineDesktopShellIndexProvider.set(c(), ShellPage::dashboard);
        QTRY_COMPARE(kpiValues().size(), 4);
        const QStringList before = kpiValues();

        placeThroughPos(t1, thali, 1);
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tableManagement);
        QTRY_COMPARE(managedTableBadge(t1), QStringLiteral("OCCUPIED"));

        // Paid from the table's order: the table is free and the sale counts.
        quickPayWithoutChange(t1);
        offlineDesktopShellIndexProvider.set(c(), ShellPage::tableManagement);
        QTRY_COMPARE(managedTableBadge(t1), QStringLiteral("AVAILABLE"));
        offlineDesktopShellIndexProvider.set(c(), ShellPage::dashboard);
        QTRY_VERIFY(kpiValues().size() == 4 && kpiValues().first() == u"₹210");
        QVERIFY(kpiValues() != before);
    }

    // Just above the wide breakpoint the list column is narrow: the pills go below the order
    // number instead of being cut, and a long table number is drawn smaller, not cut.
    void orderLabelsStayWhole_data() { addWidthThemeRows('_'); }
    void orderLabelsStayWhole() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        for (const char* number : {"Patio 12", "VIP1", "🍕 1"}) {
            runTask(_f->local->repository.createTable(
                QJsonObject{{"table_number", QString::fromUtf8(number)}, {"capacity", 4}}));
        }
        _f->place(QStringLiteral("VIP1"));
        _f->place(QStringLiteral("🍕 1"));
        const OrderData preparing = _f->place(QStringLiteral("Patio 12"));
        runTask(_f->local->repository.updateOrderStatus(preparing.id, QStringLiteral("Preparing")));
        const OrderData partial = _f->place(QStringLiteral("T2"));
        runTask(_f->local->repository.updateOrderStatus(partial.id, QStringLiteral("Preparing")));
        _f->local->rows(QStringLiteral("UPDATE local_orders SET payment_status = 'Partial', "
                                       "payload_json = json_set(payload_json, "
                                       "'$.payment_status', 'Partial') WHERE id = ?"),
                        {partial.id});
        _f->place(std::nullopt);
        _f->place(QStringLiteral("T1"));
        QVERIFY(showShell(QSize(width, 800)));
        offlineDesktopShellIndexProvider.set(c(), ShellPage::orders);
        QTRY_VERIFY(find(QStringLiteral("orderTile_%1").arg(preparing.id)));
        tap(QStringLiteral("orderTile_%1").arg(partial.id));
        QTRY_VERIFY(find(QStringLiteral("orderDetailTitle")));
        QTest::qWait(30);

        // Each label gets the width its whole text needs.
        const auto checkWhole = [](QWidget* holder) {
            int pills = 0;
            for (Pill* pill : holder->findChildren<Pill*>()) {
                if (pill->isVisible()) {
                    ++pills;
                    QVERIFY2(pill->shownText() == pill->text(), qPrintable(pill->shownText()));
                    QVERIFY(pill->width() >= pill->sizeHint().width());
                    QVERIFY(holder->rect().contains(
                        QRect(pill->mapTo(holder, QPoint(0, 0)), pill->size())));
                }
            }
            QVERIFY(pills > 0);
            for (QLabel* title : holder->findChildren<QLabel*>(
                     QRegularExpression(QStringLiteral("^order(TileTitle|DetailTitle)$")))) {
                QVERIFY2(title->width() >= title->sizeHint().width(), qPrintable(title->text()));
                QVERIFY(title->geometry().right() < holder->width());
            }
        };
        for (const OrderData& order : history().orders) {
            QWidget* tile = find(QStringLiteral("orderTile_%1").arg(order.id));
            QVERIFY(tile);
            checkWhole(tile);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        auto* circle = find(QStringLiteral("orderTile_%1").arg(preparing.id))
                           ->findChild<FigureLabel*>(QStringLiteral("orderTableCircle"));
        QVERIFY(circle);
        QCOMPARE(circle->text(), QStringLiteral("Patio 12"));
        QVERIFY(circle->shownPixelSize() >= 9);
        // Every table number whole, on the tiles here and on the cards of a narrow window, the
        // list scrolled a page at a time (it holds entries for the orders in view).
        const auto numbersWhole = [this] {
            QScrollBar* bar =
                find<RecyclingGrid>(QStringLiteral("ordersList"))->verticalScrollBar();
            QSet<QString> shown;
            for (int top = 0;; top += bar->pageStep()) {
                bar->setValue(top);
                QTest::qWait(30);
                for (auto* number :
                     _window->findChildren<FigureLabel*>(QStringLiteral("orderTableCircle"))) {
                    if (number->isVisible()) {
                        shown << number->text();
                        QVERIFY2(shownWhole(number), qPrintable(number->shownText()));
                    }
                }
                if (top >= bar->maximum()) {
                    break;
                }
            }
            bar->setValue(0);
            QCOMPARE(shown.size(), 5);
        };
        numbersWhole();
        checkWhole(find(QStringLiteral("orderDetailPanel")));
        // The chip rows show a scroll bar only when they are too long; at 1600 both fit.
        for (auto* row : _window->findChildren<SidewaysScrollArea*>()) {
            QCOMPARE(row->horizontalScrollBar()->isVisible(), row->overflows());
            QVERIFY(width < 1600 || !row->overflows());
        }
        QVERIFY(savePosScreenshot(
            *_window, QStringLiteral("orders_%1_%2")
                          .arg(width)
                          .arg(QString::fromLatin1(QTest::currentDataTag()).section(u'_', 1))));
        if (width == 860) {
            _window->resize(800, 800);
            QTRY_VERIFY(find(QStringLiteral("orderCard_%1").arg(preparing.id)));
            QTest::qWait(30);
            numbersWhole();
        }
    }

    // Tab goes round the payment sheet's controls and no further, and each shows when it has
    // the keyboard: the methods, the discount types, the fields, the chips and the buttons.
    void paymentSheetShowsWhereTheKeyboardIs_data() { addWidthThemeRows('_', {850, 1280}); }
    void paymentSheetShowsWhereTheKeyboardIs() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        openPaymentSheet(_f->place(QStringLiteral("T1")), QSize(width, 800), Active::yes);
        QTRY_COMPARE(QApplication::focusWidget(), find(QStringLiteral("paymentTenderedField")));
        QWidget* sheet = find(QStringLiteral("paymentSheet"));
        const QList<QWidget*> stops = tabRound();
        QStringList names;
        for (const QWidget* stop : stops) {
            names << stop->objectName();
        }
        for (const char* name :
             {"paymentMethod_Cash", "paymentMethod_Card", "paymentMethod_UPI",
              "discountType_percentage", "discountType_fixed", "paymentDiscountField",
              "paymentTenderedField", "quickTender_100", "quickTenderExact", "paymentConfirmButton",
              "paymentSplitButton"}) {
            QVERIFY2(names.contains(QLatin1String(name)), qPrintable(stopNames(stops)));
        }
        for (QWidget* stop : stops) {
            QVERIFY2(sheet->isAncestorOf(stop), qPrintable(stopNames({stop})));
            QVERIFY2(showsFocus(stop), qPrintable(stopNames({stop})));
        }
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        for (const char* name : {"paymentMethod_Card", "discountType_percentage",
                                 "paymentConfirmButton", "paymentSplitButton"}) {
            find(QString::fromLatin1(name))->setFocus(Qt::TabFocusReason);
            QTest::qWait(30);
            QVERIFY(savePosScreenshot(
                *_window,
                QStringLiteral("payment_sheet_focus_%1_%2").arg(QLatin1String(name), tag)));
        }
    }

    void paymentSheetScreenshots_data() { addWidthThemeRows('_', {860, 1600}); }
    void paymentSheetScreenshots() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        openPaymentSheet(_f->place(QStringLiteral("T1")), QSize(width, 800));
        const auto shoot = [&](const char* state) {
            QTest::qWait(100); // the sheet has taken its new height
            QVERIFY(savePosScreenshot(
                *_window, QStringLiteral("payment_sheet_%1_%2").arg(QLatin1String(state), tag)));
        };
        shoot("opened");
        type(QStringLiteral("paymentDiscountField"), QStringLiteral("10"));
        click(QStringLiteral("quickTender_500"));
        QTRY_VERIFY(find(QStringLiteral("paymentChangeBox")));
        shoot("cash_change");
        click(QStringLiteral("quickTenderExact"));
        QTRY_VERIFY(!find(QStringLiteral("paymentChangeBox")));
        shoot("cash_exact");
        tap(QStringLiteral("paymentMethod_Card"));
        type(QStringLiteral("paymentReferenceField"), QStringLiteral("TXN-20931"));
        shoot("card");
        tap(QStringLiteral("discountType_fixed"));
        type(QStringLiteral("paymentDiscountField"), QStringLiteral("500"));
        QTRY_VERIFY(find(QStringLiteral("paymentDiscountError")));
        shoot("discount_error");
    }

    void screenshots_data() { addThemeRows(); }
    void screenshots() {
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        OrderData busy = _f->place(QStringLiteral("T1"));
        MenuItem naan = testMenuItem(3, QStringLiteral("Butter Naan"), 40);
        CartItem second = testLine(naan, 3, 40);
        second.sourceRound = 2;
        CartItem first = testLine(1, QStringLiteral("Thali"), 2, 200);
        first.sourceRound = 1;
        runTask(_f->local->repository.updateOrderFromCart(busy.id, {first, second}));
        _f->place(std::nullopt);
        const OrderData paid = _f->place(QStringLiteral("T2"));
        runTask(_f->local->repository.completePayment(paid.id, QStringLiteral("Card"), {}, {},
                                                      QStringLiteral("percentage"), 10.0));
        showOrders(QSize(1280, 800));
        tap(QStringLiteral("orderTile_%1").arg(busy.id));
        QTRY_VERIFY(find(QStringLiteral("roundHeader_2")));
        QVERIFY(find(QStringLiteral("latestUpdateBadge")));
        QTest::qWait(30);
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("orders_wide_") + tag));

        _window->resize(800, 700);
        QTRY_VERIFY(find(QStringLiteral("orderCard_%1").arg(busy.id)));
        // A message ending in an emoji shows the emoji, not a box.
        showSnackBar(_window.get(), SnackBarRequest{QStringLiteral("Order updated successfully! 🔄"),
                                                    SnackBarTone::info});
        QTest::qWait(30);
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("orders_narrow_") + tag));
        dismissSnacks();
        tap(QStringLiteral("orderCard_%1").arg(busy.id));
        QTRY_VERIFY(find(QStringLiteral("detailTableRow")));
        QTest::qWait(30);
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("order_detail_sheet_") + tag));
        // Scrolled to its end, the sheet shows its actions whole under the totals.
        auto* sheetScroll = find<QAbstractScrollArea>(QStringLiteral("orderDetailSheetScroll"));
        sheetScroll->verticalScrollBar()->setValue(sheetScroll->verticalScrollBar()->maximum());
        QTest::qWait(30);
        const QWidget* pay = find(QStringLiteral("detailPayButton"));
        QVERIFY(sheetScroll->viewport()->rect().contains(
            QRect(pay->mapTo(sheetScroll->viewport(), QPoint(0, 0)), pay->size())));
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("order_detail_sheet_end_") + tag));
        click(QStringLiteral("detailSheetCloseButton"));
        QTRY_VERIFY(!find(QStringLiteral("orderDetailSheet")));

        _window->resize(1280, 800);
        OrderData fresh = _f->stored(busy.id);
        PaymentSheet::open(_window.get(), c(), fresh);
        QTRY_VERIFY(find(QStringLiteral("paymentSheet")));
        type(QStringLiteral("paymentDiscountField"), QStringLiteral("10"));
        click(QStringLiteral("quickTender_500"));
        QTest::qWait(30);
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("payment_sheet_") + tag));
        BottomSheet::closeSheetOf(find(QStringLiteral("paymentSheet")));
        QTRY_VERIFY(!_window->findChild<PaymentSheet*>());

        BillSplitSheet::open(_window.get(), c(), fresh, 420);
        tap(QStringLiteral("splitMode_by_items"));
        QTRY_VERIFY(find(QStringLiteral("splitItemPlus_1_0")));
        click(QStringLiteral("splitItemPlus_1_0"));
        click(QStringLiteral("splitItemPlus_1_1"));
        QTest::qWait(30);
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("split_sheet_") + tag));

        // The pay step, one guest's row open.
        answerSplits(_f->server, fresh);
        click(QStringLiteral("splitBackButton"));
        tap(QStringLiteral("splitMode_equal"));
        click(QStringLiteral("splitGuestsPlus"));
        click(QStringLiteral("splitConfirmButton"));
        QTRY_COMPARE(text(QStringLiteral("splitTitle")), QStringLiteral("Pay Guests"));
        tap(QStringLiteral("splitRowHeader_0"));
        QTRY_VERIFY(find(QStringLiteral("splitRowTendered_0")));
        QTest::qWait(30);
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("split_pay_") + tag));
        BottomSheet::closeSheetOf(find(QStringLiteral("billSplitSheet")));
        QTRY_VERIFY(!_window->findChild<BillSplitSheet*>());

        // The transfer sheet with an occupied table chosen: the merge notice shows.
        const OrderData other = _f->place(QStringLiteral("T3"));
        c().invalidate(tablesProvider);
        TransferOrderSheet::open(_window.get(), c(), busy.id, _f->table(QStringLiteral("T1")));
        const RestaurantTable t3 = _f->table(QStringLiteral("T3"));
        QTRY_VERIFY(find(QStringLiteral("transferTable_%1").arg(t3.id)));
        tap(QStringLiteral("transferTable_%1").arg(t3.id));
        QTRY_VERIFY(find(QStringLiteral("transferMergeNotice")));
        QTest::qWait(30);
        QVERIFY(savePosScreenshot(*_window, QStringLiteral("transfer_sheet_") + tag));
        Q_UNUSED(other);
    }
};

VANDRELL_TEST_MAIN(TestOrdersScreens)
#include "tst_orders_screens.moc"
