// The point-of-sale screens with a real printer service over a scripted printer plug-in:
// kitchen tickets after placing, bills from the table actions.
#include "pos_catalogue_fixture.h"
#include "printer/printer_test_support.h"
#include "scripted_order_service.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QVBoxLayout>

#include "core/printer/kot_auto_print_service.h"
#include "core/storage/offline_resource_cache.h"
#include "features/pos/controllers/order_cart_controller.h"
#include "features/pos/controllers/table_inspector_controller.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/views/table_selection_view.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/snack_bar.h"

namespace {

// Returned as the placed order by the scripted service in every make: id 7, table "5", one Tea
// line with quantity 2.
QJsonObject placedOrderJson() {
    return QJsonObject{
        {"id", 7},
        {"table_number", "5"},
        {"order_type", "Dine-in"},
        {"created_at", "2024-05-01T10:00:00.000Z"},
        {"items", QJsonArray{QJsonObject{{"menu_item_id", 1},
                                         {"menu_item", QJsonObject{{"id", 1}, {"name", "Tea"}}},
                                         {"menu_item_variation_id", QJsonValue()},
                                         {"variation", QJsonValue()},
                                         {"addons", QJsonArray{}},
                                         {"quantity", 2}}}}};
}

// A pending offline order at table "2". The bill tests put it into the scripted service's orders
// so the inspector finds an active order for table 2.
OrderData activeOrder() {
    OrderData order;
    order.id = 42;
    order.isOffline = true;
    order.tableNumber = QStringLiteral("2");
    order.status = QStringLiteral("Pending");
    order.createdAt = QDateTime::currentDateTime();
    return order;
}

} // namespace

// Each test builds its own printer rig and container through make; cleanup frees them.
class TestPosPrinting : public QObject {
    Q_OBJECT

    std::unique_ptr<PrinterRig> _printer;
    std::shared_ptr<ScriptedOrderService> _service;
    std::unique_ptr<ProviderContainer> _container;

    ProviderContainer& c() { return *_container; }

    // Starts the printer rig and connects a system printer only when asked. It then sets
    // auto-print for kitchen tickets and builds a container over the catalogue overrides, the
    // rig's printer service, the scripted order service and a pending offline order count of 0.
    void make(bool connected, bool autoPrint) {
        _printer = std::make_unique<PrinterRig>();
        _printer->start();
        if (connected) {
            connectSystemPrinter(*_printer);
        }
        // Set on the service before the container exists, so placing sees the chosen setting.
        _printer->service->setAutoPrintKOT(autoPrint);
        std::shared_ptr<PrinterService> printer = _printer->service;
        std::vector<Override> overrides = PosCatalogue().overrides();
        overrides.push_back(
            printerServiceProvider.overrideWith([printer](Ref) { return printer; }));
        overrides.push_back(scriptedOrderServiceOverride());
        overrides.push_back(offlinePendingOrderCountProvider.overrideWith(
            [](Ref) -> QCoro::Task<int> { co_return 0; }));
        _container = std::make_unique<ProviderContainer>(overrides);
        // The scripted service is taken from the container, then told what a place call returns.
        _service = scriptedOrderService(c());
        _service->placeResult.order = placedOrderJson();
        // Clears what the plugin recorded during setup, so counts only cover the test body.
        _printer->plugin.clearRecord();
    }

private Q_SLOTS:
    void initTestCase() { applyPosTheme(ThemeMode::light); }
    // The container goes first, then the printer rig whose service it was given.
    void cleanup() {
        _container.reset();
        _printer.reset();
    }

    void kitchenTicketAfterPlacing_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("autoPrint");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<int>("tickets");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("tone");
        // Connected with auto-print on: one kitchen ticket, success tone.
        QTest::newRow("printed") << true << true << false << 1 << "Order saved locally."
                                 << int(MessageTone::success);
        QTest::newRow("no printer: said so")
            << false << true << false << 0
            << "Order saved locally. Printer not connected: no kitchen ticket was printed."
            << int(MessageTone::warning);
        QTest::newRow("auto-print off")
            << true << false << false << 0 << "Order saved locally." << int(MessageTone::success);
        // A place queued offline prints no ticket and keeps the same text but with a warning tone.
        QTest::newRow("queued offline")
            << true << true << true << 0 << "Order saved locally." << int(MessageTone::warning);
    }
    void kitchenTicketAfterPlacing() {
        QFETCH(bool, connected);
        QFETCH(bool, autoPrint);
        QFETCH(bool, queued);
        QFETCH(int, tickets);
        QFETCH(QString, message);
        QFETCH(int, tone);
        make(connected, autoPrint);
        _service->placeResult.queuedOffline = queued;
        // Table "5" matches the table_number of the scripted placed order.
        selectedTableProvider.set(c(),
                                  posTable(5, QStringLiteral("5"), QStringLiteral("Available")));
        c().read(cartProvider)->addToCart(posMenuItem(1, QStringLiteral("Tea"), 20));
        // Placed through the controller directly, without any widgets.
        const auto outcome = runTask(c().read(orderCartControllerProvider)->placeOrder());
        QVERIFY(outcome->succeeded);
        QCOMPARE(outcome->message.text, message);
        QCOMPARE(int(outcome->message.tone), tone);
        // Lets posted work run before the printed tickets are counted.
        settle();
        QTRY_COMPARE(_printer->plugin.printed.size(), tickets);
    }

    void billFromTheTableActions() {
        make(true, false);
        TableInspectorController inspector(c());
        const RestaurantTable table = posTable(2, QStringLiteral("2"), QStringLiteral("Occupied"));
        // With no active order in the service, the bill is refused with a message and nothing is
        // printed.
        QCOMPARE(runTask(inspector.printBill(table))->text,
                 TableInspectorController::noActiveOrderMessage);
        QCOMPARE(_printer->plugin.printed.size(), 0);

        _service->orders = {activeOrder()};
        // Hold keeps each print pending until the test releases it, so the first bill stays in
        // flight.
        _printer->plugin.printMode = FakePrinterPlugin::PrintMode::Hold;
        const auto sent = runTask(inspector.printBill(table));
        QCOMPARE(*sent,
                 (ScreenMessage{TableInspectorController::billSentMessage, MessageTone::plain}));
        // No second bill while the first is being handed over.
        QVERIFY(inspector.isRunning(TableAction::printBill));
        // A second request while the first is running yields no message and starts no job.
        QVERIFY(!runTask(inspector.printBill(table)));
        QTRY_COMPARE(_printer->plugin.heldPrints.size(), 1);
        // Releasing the held print as successful ends the action; exactly one printBytes call was
        // made.
        _printer->plugin.heldPrints.takeFirst().success(true);
        QTRY_VERIFY(!inspector.isRunning(TableAction::printBill));
        QCOMPARE(_printer->plugin.count(QStringLiteral("printBytes")), 1);
    }

    // Without a printer the bill is queued with a warning, leaving one pending print job.
    void billWithoutPrinterIsQueued() {
        make(false, false);
        _service->orders = {activeOrder()};
        TableInspectorController inspector(c());
        const RestaurantTable table = posTable(2, QStringLiteral("2"), QStringLiteral("Occupied"));
        QCOMPARE(
            *runTask(inspector.printBill(table)),
            (ScreenMessage{TableInspectorController::billQueuedMessage, MessageTone::warning}));
        settle();
        QTRY_COMPARE(_printer->state().pendingPrintJobs, 1);
    }

    // Same single-job rule, driven through the table selection widgets.
    void printBillButtonWaitsForItsJob() {
        make(true, false);
        _service->orders = {activeOrder()};
        _printer->plugin.printMode = FakePrinterPlugin::PrintMode::Hold;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new TableSelectionView(c(), false));
        window.resize(1280, 800);
        window.show();
        const auto find = [&window](const char* name) {
            return window.findChild<QWidget*>(QString::fromLatin1(name));
        };
        QTRY_VERIFY(find("tableCard_2"));
        QTest::mouseClick(find("tableCard_2"), Qt::LeftButton);
        QTRY_VERIFY(find("inspectorPrintBillButton"));
        QTest::mouseClick(find("inspectorPrintBillButton"), Qt::LeftButton);
        QTRY_COMPARE(SnackBarHost::of(&window)->current().value_or(SnackBarRequest{}).message,
                     TableInspectorController::billSentMessage);
        // While the job is handed over, neither the panel nor the sheet offers a second bill.
        QTRY_VERIFY(!find("inspectorPrintBillButton")->isEnabled());
        // Neither the disabled inspector button nor the disabled sheet row may start a second job;
        // the single printBytes call checked at the end proves it.
        QTest::mouseClick(find("inspectorPrintBillButton"), Qt::LeftButton);
        QTest::mouseClick(find("tableCard_2"), Qt::RightButton);
        QTRY_VERIFY(find("actionRow_printBill"));
        QVERIFY(!find("actionRow_printBill")->isEnabled());
        QTest::mouseClick(find("actionRow_printBill"), Qt::LeftButton);
        window.findChild<BottomSheet*>()->close();
        QTRY_COMPARE(_printer->plugin.heldPrints.size(), 1);
        _printer->plugin.heldPrints.takeFirst().success(true);
        QTRY_VERIFY(find("inspectorPrintBillButton")->isEnabled());
        QCOMPARE(_printer->plugin.count(QStringLiteral("printBytes")), 1);
    }

    void sheetOffersPrintBillOnlyWithAPrinter_data() {
        QTest::addColumn<bool>("connected");
        QTest::newRow("connected") << true;
        QTest::newRow("not connected") << false;
    }
    // A right-click opens the action sheet. The quick-pay row is there either way, but the
    // print-bill row appears only when a printer is connected.
    void sheetOffersPrintBillOnlyWithAPrinter() {
        QFETCH(bool, connected);
        make(connected, false);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new TableSelectionView(c(), false));
        window.resize(1280, 800);
        window.show();
        QTRY_VERIFY(window.findChild<QWidget*>(QStringLiteral("tableCard_2")));
        QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("tableCard_2")),
                          Qt::RightButton);
        QTRY_VERIFY(window.findChild<QWidget*>(QStringLiteral("actionRow_quickPay")));
        QCOMPARE(window.findChild<QWidget*>(QStringLiteral("actionRow_printBill")) != nullptr,
                 connected);
    }
};

VANDRELL_TEST_MAIN(TestPosPrinting)
#include "tst_pos_printing.moc"
