/*
 * Runs end-to-end tests that send tickets from the printer service through the desktop printer
 * plug-in into a private CUPS scheduler, then check the bytes the queue captured against the
 * ESC/POS layouts built directly. PluginPrinter wires a messenger, the plug-in and a preferences
 * file together and creates the service on top of them. Each test builds one rig, connects to the
 * "Kitchen" queue (directly or by clicking through the settings page) and prints. The scheduler is
 * started once for the whole class, and lp reaches it through CUPS_SERVER; if it cannot start,
 * every test is skipped. All tests share one temporary folder for job files and preferences.
 */
#include "core/printer/kot_auto_print_service.h"
#include "core/printer/printer_service.h"
#include "core/printer/receipt_layouts.h"
#include "core/printer/views/printer_device_list.h"
#include "core/printer/views/printer_settings_view.h"
#include "escpos_describe.h"
#include "platform/channel/method_messenger.h"
#include "platform/escpos/escpos_generator.h"
#include "platform/preferences/preferences.h"
#include "runner/desktop_printer/desktop_printer_plugin.h"
#include "support/private_cupsd.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QJsonArray>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The printer service on the real plug-in, which prints through lp; its job files and
// preferences live in `folder`.
struct PluginPrinter {
    explicit PluginPrinter(const QTemporaryDir& folder, const QString& preferencesFile)
        : plugin(systemIn(folder)), preferences(folder.filePath(preferencesFile)) {
        // The plug-in is registered on the messenger before the service is created, so the
        // service's channel has a receiver from its first call.
        plugin.registerWith(&messenger);
        printer = PrinterService::create(PrinterServiceOptions{&messenger, &preferences});
    }
    // After this body, members are destroyed in reverse declaration order, so the messenger
    // outlives both the plug-in and the service.
    ~PluginPrinter() { printer->dispose(); }

    // Connects to the scheduler's queue "Kitchen"; false when it is not listed.
    bool connectToKitchen() {
        // Waits up to 15 seconds for the scheduler's queue list; runTask only returns once the
        // task has finished.
        const QList<PrinterDevice> devices =
            runTask(printer->getDevices(), std::chrono::seconds(15));
        const auto kitchen = std::find_if(devices.begin(), devices.end(), [](const auto& d) {
            return d.name == QStringLiteral("Kitchen");
        });
        if (kitchen == devices.end()) {
            return false;
        }
        // The device found in the list is passed back as is, so the service connects to the exact
        // entry the plug-in reported.
        runTask(printer->connect(*kitchen), std::chrono::seconds(15));
        return true;
    }

    // Keeps the platform defaults but redirects temporary job files into `folder`, where the first
    // test checks that none are left behind.
    static DesktopPrinterSystem systemIn(const QTemporaryDir& folder) {
        DesktopPrinterSystem system = DesktopPrinterSystem::platform();
        system.temporaryDirectory = folder.path();
        return system;
    }

    // Declaration order matters: the messenger must be built before the plug-in registers with it
    // in the constructor body.
    MethodMessenger messenger;
    DesktopPrinterPlugin plugin;
    Preferences preferences;
    std::shared_ptr<PrinterService> printer;
};

} // namespace

// The whole road of a kitchen ticket: a placed order, KOT auto-print, the printer service's
// queue, the desktop printer channel, the plug-in, lp and a real CUPS queue; and the printer
// page finding that queue, connecting to it and printing a test page on it.
class TestPrintingToCups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // start() returns a reason only when the scheduler cannot run; a QSKIP in initTestCase
        // skips every test in the class.
        if (const std::optional<QString> reason = _cupsd.start()) {
            QSKIP(qPrintable(*reason));
        }
        // Points the CUPS client at the private scheduler's socket, so the plug-in's device
        // listing and lp jobs never reach a system queue.
        qputenv("CUPS_SERVER", QFile::encodeName(_cupsd.socketPath()));
    }
    void cleanupTestCase() { _cupsd.stop(); }

    void placedOrderTicketReachesTheQueue() {
        PluginPrinter rig(_jobFiles, QStringLiteral("preferences.ini"));
        const std::shared_ptr<PrinterService> printer = rig.printer;
        QVERIFY2(rig.connectToKitchen(), qPrintable(_cupsd.errorLog()));
        printer->setPrinterWidth(PrinterWidth::mm80);
        // Without this flag, printPlacedOrderIfEnabled would return without printing anything.
        printer->setAutoPrintKOT(true);

        // The override makes the KOT service read this rig's printer instead of building its own.
        ProviderContainer container(
            {printerServiceProvider.overrideWith([printer](Ref) { return printer; })});
        const QJsonObject order{
            {"id", 42},
            {"table_number", "7"},
            {"order_type", "Dine-in"},
            {"created_at", "2024-03-05T13:37:09.000Z"},
            {"items",
             QJsonArray{QJsonObject{{"menu_item", QJsonObject{{"id", 1}, {"name", "Paneer Tikka"}}},
                                    {"quantity", 2},
                                    {"addons", QJsonArray{QJsonObject{{"name", "Extra chutney"},
                                                                      {"quantity_per_unit", 1}}}}},
                        QJsonObject{{"menu_item", QJsonObject{{"id", 2}, {"name", "Masala Dosa"}}},
                                    {"quantity", 1}}}}};
        runTask(container.read(kotAutoPrintServiceProvider)->printPlacedOrderIfEnabled(order),
                std::chrono::seconds(15));
        // Once the task completes, the job must already have left the service's queue without
        // error.
        QCOMPARE(printer->state().pendingPrintJobs, 0);
        QCOMPARE(printer->state().lastPrintError, std::nullopt);
        QVERIFY(printer->state().lastSuccessfulPrintAt);

        // GS V 0 is the ESC/POS paper cut that ends a ticket. The explicit length of 3 keeps the
        // trailing NUL byte, and waiting for it means the whole job has reached the queue's device
        // file.
        QTRY_VERIFY_WITH_TIMEOUT(_cupsd.captured().endsWith(QByteArray("\x1dV\x00", 3)), 10000);
        const QByteArray captured = _cupsd.captured();
        // The ticket's footer time is the moment the job ran; rebuild the ticket with it.
        const auto stamp =
            QRegularExpression(QStringLiteral("\\d\\d-\\w{3}-\\d{4} \\d\\d:\\d\\d:\\d\\d"))
                .match(QString::fromLatin1(captured));
        QVERIFY(stamp.hasMatch());
        // An English US locale makes the month abbreviation parse regardless of the machine's
        // locale.
        const QDateTime printedAt =
            QLocale(QLocale::English, QLocale::UnitedStates)
                .toDateTime(stamp.captured(), QStringLiteral("dd-MMM-yyyy HH:mm:ss"));
        const EscPosGenerator generator(EscPosPaperSize::mm80);
        // Rebuilding the ticket with the same printedAt leaves no other source of difference, so
        // the comparison is byte for byte.
        QCOMPARE(captured, buildKot(generator, kotTicketFromMap(order, printedAt), printedAt));
        // Only the preferences file may remain, which shows the plug-in removed its job file after
        // lp accepted it.
        QVERIFY(QDir(_jobFiles.path()).entryList(QDir::Files) ==
                QStringList{QStringLiteral("preferences.ini")});
    }

    // A bill of a lakh and more on 58 mm paper, through the queue: the printed bytes are the
    // layout's, and read back, every figure stands whole on its line.
    void largeBillReachesTheQueueWhole() {
        PluginPrinter rig(_jobFiles, QStringLiteral("bill.ini"));
        const std::shared_ptr<PrinterService> printer = rig.printer;
        QVERIFY2(rig.connectToKitchen(), qPrintable(_cupsd.errorLog()));
        printer->setPrinterWidth(PrinterWidth::mm58);

        OrderData order;
        order.id = 9;
        order.isOffline = true;
        order.paymentStatus = QStringLiteral("Paid");
        order.createdAt = QDateTime(QDate(2024, 3, 5), QTime(19, 7));
        OrderItemData platter;
        platter.id = 1;
        platter.name = QStringLiteral("Banquet Platter");
        platter.quantity = 16;
        platter.price = 6250;
        // 16 × 6250 = 100000; adding a tax of 5000 gives the 105000 total that the last expected
        // line checks.
        platter.lineSubtotal = 100000;
        order.items = {platter};
        order.subtotal = 100000;
        order.taxAmount = 5000;
        order.totalPrice = 105000;
        runTask(printer->printBill(order, QStringLiteral("Spice Hub")), std::chrono::seconds(15));
        QCOMPARE(printer->state().lastPrintError, std::nullopt);

        QTRY_VERIFY_WITH_TIMEOUT(_cupsd.captured().contains("Banquet Platter") &&
                                     _cupsd.captured().endsWith(QByteArray("\x1dV\x00", 3)),
                                 10000);
        const QByteArray captured = _cupsd.captured();
        // The header before the first rule carries the branding; the rest is the layout's.
        const QByteArray body =
            buildBill(EscPosGenerator(EscPosPaperSize::mm58), QByteArray(), order);
        QVERIFY(captured.endsWith(body));
        QString printed = describeEscPos(captured);
        // Removes the bracketed ESC and GS command markers, so only the printed text remains to
        // search.
        printed.remove(QRegularExpression(QStringLiteral("\\[(ESC|GS) [^\\]]*\\]")));
        // Each expected row is 32 characters before the bar, for example 9 for the price, 11
        // spaces, 2 for the quantity, 1 space and 9 for the amount, so no figure is wrapped or cut
        // on 58 mm paper.
        for (const char* line :
             {"  6250.00           16 100000.00|", "Subtotal               100000.00|",
              "Tax                      5000.00|", "TOTAL AMOUNT       Rs. 105000.00|"}) {
            QVERIFY2(printed.contains(QLatin1String(line)), qPrintable(printed));
        }
    }

    void printerPageConnectsToTheQueueAndPrintsATestPage() {
        PluginPrinter rig(_jobFiles, QStringLiteral("page.ini"));
        const std::shared_ptr<PrinterService> printer = rig.printer;
        // Set before the page is built, so the device tiles are expected to list the CUPS queue
        // under this connection type.
        printer->setSelectedType(PrinterConnectionType::usb);
        ProviderContainer container(
            {printerServiceProvider.overrideWith([printer](Ref) { return printer; })});

        {
            QWidget window;
            window.resize(1280, 800);
            auto* view = new PrinterSettingsView(container, {}, &window);
            view->resize(window.size());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));

            auto* devices = window.findChild<PrinterDeviceList*>(QStringLiteral("deviceTiles"));
            QVERIFY(devices);
            QModelIndex kitchen;
            // The lambda re-runs the model search on every poll, because the tile appears only
            // after the asynchronous device scan; it stores the index it finds for the click
            // below.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    const QModelIndexList found =
                        devices->model()->match(devices->model()->index(0, 0), Qt::DisplayRole,
                                                QStringLiteral("Kitchen"), 1, Qt::MatchExactly);
                    kitchen = found.value(0);
                    return kitchen.isValid();
                }(),
                15000);
            QTest::mouseClick(devices->viewport(), Qt::LeftButton, {},
                              devices->visualRect(kitchen).center());
            // The click only starts the connection, so the state is polled until it reports
            // connected.
            QTRY_VERIFY_WITH_TIMEOUT(printer->state().isConnected, 15000);
            QCOMPARE(printer->state().connectedDevice->name, QStringLiteral("Kitchen"));

            auto* testPage = window.findChild<QPushButton*>(QStringLiteral("printTestPageButton"));
            QTRY_VERIFY(testPage && testPage->isVisibleTo(&window));
            QTest::mouseClick(testPage, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(printer->state().lastSuccessfulPrintAt.has_value(), 15000);
        }
        // The queue's device file holds the last job.
        QTRY_VERIFY_WITH_TIMEOUT(_cupsd.captured().contains("Paper: ") &&
                                     _cupsd.captured().endsWith(QByteArray("\x1dV\x00", 3)),
                                 10000);
    }

private:
    // Shared by every test; its captured output holds only the most recent job, which is why each
    // test waits for its own content.
    PrivateCupsd _cupsd;
    // Holds the job files and preferences for all tests and is removed when the test object is
    // destroyed.
    QTemporaryDir _jobFiles;
};

VANDRELL_TEST_MAIN(TestPrintingToCups)
#include "tst_printing_to_cups.moc"
