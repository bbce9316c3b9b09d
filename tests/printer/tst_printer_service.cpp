/*
 * Tests of PrinterService. Most tests build a PrinterRig with a recording fake plug-in channel,
 * file preferences and a manual clock. They seed preferences or plug-in answers before
 * rig.start(), because start-up reads the saved printer. They then move the clock forward so the
 * periodic poll, the reconnect loop and the retry waits fire in virtual time. Results are read
 * from rig.state(), the recorded channel calls and arguments, the stored preference keys and
 * captured log lines. The last test skips the rig and goes through the provider container, a
 * process-wide default messenger and the Preferences singleton.
 */
#include "core/printer/printer_exception.h"
#include "core/printer/printer_service.h"
#include "printer_test_support.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>

using namespace std::chrono_literals;
namespace C = DesktopPrinterChannel;
namespace Keys = PrinterPreferenceKeys;

namespace {

// Ids default to none, so a device built here compares equal as a whole to one the service reports
// only when that device also has no ids.
PrinterDevice device(PrinterConnectionType type, const QString& name,
                     std::optional<QString> address, std::optional<int> vendorId = std::nullopt,
                     std::optional<int> productId = std::nullopt) {
    PrinterDevice d;
    d.name = name;
    d.address = std::move(address);
    d.vendorId = vendorId;
    d.productId = productId;
    d.type = type;
    return d;
}

// Runs connect to completion and turns any thrown std::exception into its printerErrorText, or "no
// error" on success, so data rows can compare the failure message as plain text.
QString connectError(PrinterService& service, const PrinterDevice& d) {
    try {
        runTask(service.connect(d));
    } catch (const std::exception& e) {
        return printerErrorText(e);
    }
    return QStringLiteral("no error");
}

} // namespace

// Each slot is one test case; a slot with a matching _data slot runs once per row and reads that
// row with QFETCH.
class TestPrinterService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With nothing saved, start() touches no channel method and arms only the poll (3 s) and
    // reconnect loop (10 s) timers.
    void startsCheaplyWithNothingSaved() {
        PrinterRig rig;
        // The capture starts before start() so the loop's start-up line is included.
        LogCapture log(rig.clock.get());
        rig.start();

        QCOMPARE(rig.state().selectedType, PrinterConnectionType::usb);
        QCOMPARE(rig.state().printerWidth, PrinterWidth::mm58);
        QVERIFY(!rig.state().autoPrintKOT);
        QVERIFY(!rig.state().isConnected);
        // The two periodic timers, with their exact intervals.
        QCOMPARE(rig.clock->armedIntervals(), (QList<qint64>{3000, 10000}));
        QVERIFY(rig.plugin.calls.isEmpty());
        QCOMPARE(log.lines, QStringList{QStringLiteral(
                                "[Printer] Auto-reconnect loop started (10 s interval)")});

        // Each poll asks only for the native status; reconnects stop at the type read.
        rig.clock->advance(30s);
        // 30 s at a 3 s poll gives 10 polls, one isConnected each; the three 10 s reconnect ticks
        // add neither calls nor log lines, since no printer type is saved.
        QCOMPARE(rig.plugin.calls, QStringList(10, C::isConnected));
        QCOMPARE(log.lines.size(), 1);
    }

    void loadsTheSavedSettings() {
        PrinterRig rig;
        QVERIFY(rig.preferences.setString(Keys::printerWidth, QStringLiteral("mm80")));
        QVERIFY(rig.preferences.setBool(Keys::autoPrintKot, true));
        QVERIFY(rig.preferences.setString(Keys::restaurantName, QStringLiteral("Spice Hub")));
        QVERIFY(
            rig.preferences.setString(Keys::restaurantLogoPath, QStringLiteral("/no/logo.png")));
        QVERIFY(rig.preferences.setString(Keys::lastPrinterType, QStringLiteral("bluetooth")));
        // The name is stored but empty, which counts as no saved printer for connecting.
        QVERIFY(rig.preferences.setString(Keys::lastPrinterName, QString()));
        rig.start();

        QCOMPARE(rig.state().printerWidth, PrinterWidth::mm80);
        QVERIFY(rig.state().autoPrintKOT);
        QCOMPARE(rig.state().restaurantName, QStringLiteral("Spice Hub"));
        QCOMPARE(rig.state().restaurantLogoPath, QStringLiteral("/no/logo.png"));
        // A saved type with an empty name selects the type and makes no attempt.
        QCOMPARE(rig.state().selectedType, PrinterConnectionType::bluetooth);
        QVERIFY(rig.plugin.calls.isEmpty());
    }

    // A saved type that is not a known name falls back to usb, and the saved name drives an
    // immediate connect at start.
    void unknownSavedTypeCountsAsSystemPrinter() {
        PrinterRig rig;
        QVERIFY(rig.preferences.setString(Keys::lastPrinterType, QStringLiteral("wifi")));
        QVERIFY(rig.preferences.setString(Keys::lastPrinterName, QStringLiteral("Kitchen")));
        rig.start();
        QCOMPARE(rig.state().selectedType, PrinterConnectionType::usb);
        QCOMPARE(rig.plugin.calls.first(), C::connect);
        // A system printer reconnects by its name, given as its address too.
        QCOMPARE(rig.plugin.arguments.first().value(C::argPrinterName).toString(),
                 QStringLiteral("Kitchen"));
        QCOMPARE(rig.plugin.arguments.first().value(C::argPrinterUri).toString(),
                 QStringLiteral("Kitchen"));
        QVERIFY(rig.state().isConnected);
    }

    // A saved direct USB printer never connects: four start-up attempts at 0, 2, 6 and 12 s.
    void startupRetriesWaitTwoFourSixSeconds() {
        PrinterRig rig;
        QVERIFY(rig.preferences.setString(Keys::lastPrinterType, QStringLiteral("usb_direct")));
        QVERIFY(rig.preferences.setString(Keys::lastPrinterName, QStringLiteral("Direct")));
        QVERIFY(rig.preferences.setString(Keys::lastPrinterAddress, QStringLiteral("usb://d")));
        LogCapture log(rig.clock.get());
        rig.start();
        // 20 s passes the last attempt at 12 s (0 + 2 + 4 + 6), so every start-up attempt and wait
        // has run.
        rig.clock->advance(20s);

        // Every attempt fails with the same text, since a direct USB printer gets no channel call.
        const QString failure =
            QStringLiteral(" failed: Exception: Failed to connect to direct USB printer: Direct");
        for (int i = 1; i <= 4; ++i) {
            QVERIFY2(log.lines.contains(
                         QStringLiteral("[Printer] Auto-connect attempt %1/4").arg(i) + failure),
                     qPrintable(log.lines.join(u'\n')));
        }
        QCOMPARE(log.stampsOf(QStringLiteral("[Printer] Auto-connect attempt 1/4")), {0});
        QCOMPARE(log.stampsOf(QStringLiteral("[Printer] Auto-connect attempt 2/4")), {2000});
        QCOMPARE(log.stampsOf(QStringLiteral("[Printer] Auto-connect attempt 3/4")), {6000});
        QCOMPARE(log.stampsOf(QStringLiteral("[Printer] Auto-connect attempt 4/4")), {12000});
        // Other lines may share the retry prefix; only those counted out of 3 belong to the
        // start-up sequence.
        QStringList startupRetries;
        for (const QString& line : log.matching(QStringLiteral("[Printer] Auto-connect retry "))) {
            if (line.contains(QStringLiteral("/3 in"))) {
                startupRetries.append(line);
            }
        }
        QCOMPARE(startupRetries,
                 (QStringList{QStringLiteral("[Printer] Auto-connect retry 1/3 in 2s…"),
                              QStringLiteral("[Printer] Auto-connect retry 2/3 in 4s…"),
                              QStringLiteral("[Printer] Auto-connect retry 3/3 in 6s…")}));
        // No transport exists for these: the channel is never asked to connect.
        QCOMPARE(rig.plugin.count(C::connect) + rig.plugin.count(C::connectBluetooth), 0);
        // Meanwhile the poll keeps starting silent reconnects of two attempts each.
        QVERIFY(!log.matching(QStringLiteral("[Printer] Silent reconnect failed: ")).isEmpty());
        // The start-up retries and any silent reconnect have run out by this point.
        QVERIFY(!rig.state().isAutoReconnecting);
    }

    // The first attempt fails at 0 s, and its retry falls due at 2 s.
    void retryEndsEarlyOnceConnected() {
        PrinterRig rig;
        rig.saveSystemPrinter(QStringLiteral("Kitchen"));
        rig.plugin.acceptConnect = false;
        LogCapture log(rig.clock.get());
        rig.start();
        QCOMPARE(rig.plugin.count(C::connect), 1);

        rig.clock->advance(1s);
        connectSystemPrinter(rig, QStringLiteral("Kitchen"));
        // Calls are counted from here, so the hand-made connect above is not counted.
        rig.plugin.clearRecord();
        rig.clock->advance(1s); // the first retry falls due and finds the printer connected
        // The retry found the printer connected and did not ask the channel again.
        QCOMPARE(rig.plugin.count(C::connect), 0);
        rig.clock->advance(20s);
        // Nor does the 10 s reconnect loop, because a printer is connected.
        QCOMPARE(rig.plugin.count(C::connect), 0);
        QVERIFY(log.matching(QStringLiteral("[Printer] Auto-connect attempt 2/4")).isEmpty());
    }

    // Attempt 1 fails at 0 s; the channel accepts from then on, so attempt 2 at 2 s succeeds.
    void autoConnectSucceedsOnALaterAttempt() {
        PrinterRig rig;
        rig.saveSystemPrinter(QStringLiteral("Kitchen"));
        rig.plugin.acceptConnect = false;
        LogCapture log(rig.clock.get());
        rig.start();
        rig.plugin.acceptConnect = true;
        rig.clock->advance(2s);
        QVERIFY(rig.state().isConnected);
        QCOMPARE(log.matching(QStringLiteral("[Printer] Auto-connect succeeded")),
                 QStringList{QStringLiteral("[Printer] Auto-connect succeeded on attempt 2.")});
        QCOMPARE(rig.state().connectedDevice->name, QStringLiteral("Kitchen"));
    }

    // Per type: the channel method expected and the exact preference keys saved. Bluetooth saves
    // its address. A system printer saves no address even when it has one, and saves product and
    // vendor ids only when given.
    void connectSavesThePrinter_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("vendorId"); // 0: none
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("savedKeys");
        const QStringList base{Keys::lastPrinterName, Keys::lastPrinterType};
        QTest::newRow("bluetooth")
            << int(PrinterConnectionType::bluetooth) << QStringLiteral("AA:BB") << 0
            << C::connectBluetooth << (base + QStringList{Keys::lastPrinterAddress});
        QTest::newRow("system with USB ids")
            << int(PrinterConnectionType::usb) << QStringLiteral("ipp://q") << 1208 << C::connect
            << (base + QStringList{Keys::lastPrinterProductId, Keys::lastPrinterVendorId});
        QTest::newRow("system without ids")
            << int(PrinterConnectionType::usb) << QString() << 0 << C::connect << base;
    }
    void connectSavesThePrinter() {
        QFETCH(int, type);
        QFETCH(QString, address);
        QFETCH(int, vendorId);
        QFETCH(QString, method);
        QFETCH(QStringList, savedKeys);
        PrinterRig rig;
        rig.start();
        // A null address becomes no address; a non-zero vendorId also brings product id 2,
        // matching the id keys the row expects.
        const PrinterDevice d =
            device(PrinterConnectionType(type), QStringLiteral("Front"),
                   address.isNull() ? std::nullopt : std::optional<QString>(address),
                   vendorId ? std::optional<int>(vendorId) : std::nullopt,
                   vendorId ? std::optional<int>(2) : std::nullopt);
        runTask(rig.service->connect(d));

        QVERIFY(rig.state().isConnected);
        QCOMPARE(rig.state().connectedDevice, d);
        // Exactly one channel call: connecting does not list or poll first.
        QCOMPARE(rig.plugin.calls, QStringList{method});
        // Both lists are sorted, so only the set of stored keys is compared, not their order.
        QStringList keys = rig.preferences.keys();
        keys.sort();
        savedKeys.sort();
        QCOMPARE(keys, savedKeys);
        QCOMPARE(rig.preferences.getString(Keys::lastPrinterType),
                 printerConnectionTypeName(PrinterConnectionType(type)));
        if (vendorId) {
            QCOMPARE(rig.preferences.getInt(Keys::lastPrinterVendorId), vendorId);
        }
    }

    // Each type has its own failure text. A Bluetooth device with no address fails with the same
    // text but never reaches the channel.
    void failedConnectKeepsTheSavedPrinter_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("withAddress");
        QTest::addColumn<QString>("error");
        QTest::newRow("system") << int(PrinterConnectionType::usb) << true
                                << QStringLiteral(
                                       "Exception: Failed to connect to desktop printer: Front");
        QTest::newRow("bluetooth")
            << int(PrinterConnectionType::bluetooth) << true
            << QStringLiteral("Exception: Failed to connect to Bluetooth printer: Front");
        QTest::newRow("bluetooth without address")
            << int(PrinterConnectionType::bluetooth) << false
            << QStringLiteral("Exception: Failed to connect to Bluetooth printer: Front");
        QTest::newRow("direct USB")
            << int(PrinterConnectionType::usb_direct) << true
            << QStringLiteral("Exception: Failed to connect to direct USB printer: Front");
    }
    // A first printer is connected and saved, so the test can show that a failed connect leaves
    // the saved printer alone.
    void failedConnectKeepsTheSavedPrinter() {
        QFETCH(int, type);
        QFETCH(bool, withAddress);
        QFETCH(QString, error);
        PrinterRig rig;
        rig.start();
        connectSystemPrinter(rig, QStringLiteral("Kitchen"));
        rig.plugin.acceptConnect = false;
        const auto d =
            device(PrinterConnectionType(type), QStringLiteral("Front"),
                   withAddress ? std::optional<QString>(QStringLiteral("AA")) : std::nullopt);
        QCOMPARE(connectError(*rig.service, d), error);
        // The failure still ends the earlier connection.
        QVERIFY(!rig.state().isConnected);
        QCOMPARE(rig.preferences.getString(Keys::lastPrinterName), QStringLiteral("Kitchen"));
        if (!withAddress) {
            QVERIFY(!rig.plugin.calls.contains(C::connectBluetooth));
        }
    }

    // Disconnecting clears every stored key but keeps connectedDevice, so the last printer's name
    // stays readable.
    void disconnectForgetsTheSavedPrinterButNotTheDevice() {
        PrinterRig rig;
        rig.start();
        runTask(rig.service->connect(device(PrinterConnectionType::bluetooth,
                                            QStringLiteral("BT-58"), QStringLiteral("AA:BB"))));
        // The capture starts after connect; the only line disconnect logs is the loop start.
        LogCapture log;
        runTask(rig.service->disconnect());

        QVERIFY(!rig.state().isConnected);
        QVERIFY(!rig.state().isAutoReconnecting);
        QCOMPARE(rig.state().connectedDevice->name, QStringLiteral("BT-58"));
        QVERIFY(rig.preferences.keys().isEmpty());
        QCOMPARE(rig.plugin.calls.last(), C::disconnect);
        QCOMPARE(log.lines, QStringList{QStringLiteral(
                                "[Printer] Auto-reconnect loop started (10 s interval)")});

        // Nothing is saved now: the timers tick without reconnecting.
        rig.plugin.clearRecord();
        // 30 s spans several poll and loop ticks, and none reconnects because nothing is saved.
        rig.clock->advance(30s);
        QVERIFY(!rig.plugin.calls.contains(C::connectBluetooth));
        QVERIFY(!rig.state().isConnected);
    }

    // System entries take their address from uri, else networkName, else name; a missing name
    // becomes "Unknown Printer". Bluetooth entries without a name become "Bluetooth Printer".
    void listsDevicesOfTheSelectedType() {
        PrinterRig rig;
        rig.plugin.printers = {
            QVariantMap{{"name", "Kitchen"}, {"uri", "ipp://kitchen"}, {"networkName", "k"}},
            QVariantMap{{"name", "Bar"}, {"networkName", "bar.local"}},
            QVariantMap{{"name", "Porch"}}, QVariantMap{{"uri", "usb://x"}}};
        rig.plugin.bluetoothDevices = {QVariantMap{{"name", "BT-58"}, {"address", "AA:BB"}},
                                       QVariantMap{{"address", "CC:DD"}}};
        rig.start();

        const QList<PrinterDevice> system = runTask(rig.service->getDevices());
        QCOMPARE(system.size(), 4);
        // With a uri present, networkName is ignored and no ids are set.
        QCOMPARE(system.at(0), device(PrinterConnectionType::usb, "Kitchen", "ipp://kitchen"));
        QCOMPARE(system.at(1).address, QStringLiteral("bar.local"));
        QCOMPARE(system.at(2).address, QStringLiteral("Porch"));
        QCOMPARE(system.at(3).name, QStringLiteral("Unknown Printer"));
        QVERIFY(!rig.state().isScanning);

        // The selected type picks which native listing getDevices reads.
        rig.service->setSelectedType(PrinterConnectionType::bluetooth);
        const QList<PrinterDevice> bluetooth = runTask(rig.service->getDevices());
        QCOMPARE(bluetooth.size(), 2);
        QCOMPARE(bluetooth.at(0),
                 device(PrinterConnectionType::bluetooth, "BT-58", QStringLiteral("AA:BB")));
        QCOMPARE(bluetooth.at(1).name, QStringLiteral("Bluetooth Printer"));
        // Nothing is stored for a listing choice.
        QVERIFY(rig.preferences.keys().isEmpty());
    }

    // One entry whose name is not a string empties the whole listing. One error line is logged,
    // and isScanning is still reset.
    void listingWithAWrongValueGivesNothing() {
        PrinterRig rig;
        rig.plugin.printers = {QVariantMap{{"name", "Kitchen"}}, QVariantMap{{"name", 42}}};
        rig.start();
        LogCapture log;
        QVERIFY(runTask(rig.service->getDevices()).isEmpty());
        QVERIFY(!rig.state().isScanning);
        QCOMPARE(log.matching(QStringLiteral("Error getting devices: ")).size(), 1);
    }

    // The native name is trimmed and compared without case to the device's trimmed name or
    // address. A shorter prefix is not a match.
    void matchingIgnoresCaseAndBlanks_data() {
        QTest::addColumn<QString>("nativeName");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << "Kitchen" << true;
        QTest::newRow("case and blanks") << "  kITCHEN " << true;
        QTest::newRow("address") << "IPP://Kitchen.local" << true;
        QTest::newRow("other") << "Bar" << false;
        QTest::newRow("prefix") << "Kitch" << false;
    }
    void matchingIgnoresCaseAndBlanks() {
        QFETCH(QString, nativeName);
        QFETCH(bool, matches);
        const auto d = device(PrinterConnectionType::usb, QStringLiteral(" Kitchen"),
                              QStringLiteral("ipp://kitchen.local "));
        QCOMPARE(matchesDesktopPrinter(d, nativeName), matches);
        // With no address and a different name, nothing can match.
        QVERIFY(!matchesDesktopPrinter(device(PrinterConnectionType::usb, "X", std::nullopt), "y"));
    }

    void pollAdoptsAListedPrinterTheNativeSideReports() {
        PrinterRig rig;
        rig.plugin.printers = {QVariantMap{{"name", "Kitchen"}, {"uri", "ipp://kitchen"}}};
        rig.plugin.connected = true;
        rig.plugin.connectedName = QStringLiteral(" IPP://KITCHEN ");
        rig.start();
        rig.clock->advance(3s);
        QVERIFY(rig.state().isConnected);
        QCOMPARE(rig.state().connectedDevice,
                 device(PrinterConnectionType::usb, "Kitchen", QStringLiteral("ipp://kitchen")));
        QVERIFY(!rig.plugin.calls.contains(C::disconnect));
        // Once known, a poll costs three short calls, which the plug-in answers from one check.
        rig.plugin.clearRecord();
        rig.clock->advance(3s);
        // These are the three short calls for a printer that is already known.
        QCOMPARE(rig.plugin.calls,
                 (QStringList{C::isConnected, C::getConnectedPrinterName, C::getPrinterState}));
    }

    // A status question that gets no answer in time makes the printer "not answering", not
    // disconnected; while the check waits, poll ticks start no other; its late answer is
    // dropped; the next answer puts the printer back.
    void pollWithoutAnAnswerSaysNotAnswering() {
        PrinterRig rig;
        rig.start();
        connectSystemPrinter(rig);
        rig.plugin.holdStatus = true;
        rig.plugin.clearRecord();
        // The poll at 3 s asks isConnected and waits. Up to 1 ms before the limit, neither a
        // second poll nor a readiness change has happened.
        rig.clock->advance(3s + PrinterService::statusTimeLimit - 1ms);
        QCOMPARE(rig.plugin.calls, QStringList{C::isConnected});
        QCOMPARE(rig.state().readiness.state, PrinterReadiness::State::ready);
        // Crossing the limit marks the printer notAnswering but keeps it connected.
        rig.clock->advance(1ms);
        QVERIFY(rig.state().isConnected);
        QCOMPARE(rig.state().readiness.state, PrinterReadiness::State::notAnswering);

        rig.plugin.holdStatus = false;
        // The held replies arrive late and say "not connected"; they are dropped, so the
        // connection and readiness stay as they were.
        for (const MethodResult& late : std::exchange(rig.plugin.heldStatus, {})) {
            late.success(false);
        }
        settle();
        QVERIFY(rig.state().isConnected);
        QCOMPARE(rig.state().readiness.state, PrinterReadiness::State::notAnswering);
        // The poll at 6 s gets a prompt answer and restores ready, without any reconnect.
        rig.clock->advance(3s);
        QVERIFY(rig.state().isConnected);
        QCOMPARE(rig.state().readiness.state, PrinterReadiness::State::ready);
        QCOMPARE(rig.plugin.count(C::connect), 0);
    }

    // The native side reports a printer that is in no listed entry, so the service disconnects
    // natively and clears its state.
    void pollDropsAPrinterItCannotMatch() {
        PrinterRig rig;
        rig.plugin.printers = {QVariantMap{{"name", "Kitchen"}}};
        rig.plugin.connected = true;
        rig.plugin.connectedName = QStringLiteral("Stranger");
        rig.start();
        rig.clock->advance(3s);
        QVERIFY(!rig.state().isConnected);
        // The listing runs its own refresh first, so the mismatch is handled twice.
        QCOMPARE(rig.plugin.count(C::disconnect), 2);
        QVERIFY(!rig.plugin.connected);
    }

    // A blank native name counts as a lost printer, not a mismatch, so no native disconnect is
    // sent; a silent reconnect starts instead.
    void pollWithBlankNativeNameReconnectsWithoutNativeDisconnect() {
        PrinterRig rig;
        rig.start();
        connectSystemPrinter(rig, QStringLiteral("Kitchen"));
        rig.plugin.connectedName = QStringLiteral("  ");
        rig.plugin.acceptConnect = false; // keeps the silent reconnect running for a while
        LogCapture log;
        rig.plugin.clearRecord();
        rig.clock->advance(3s);
        QVERIFY(!rig.state().isConnected);
        QVERIFY(rig.state().isAutoReconnecting);
        QCOMPARE(rig.plugin.count(C::disconnect), 0);
        QCOMPARE(log.matching(QStringLiteral("[Printer] Silent reconnect attempt started…")).size(),
                 1);
        // Two more seconds let the silent reconnect use up its attempts and end.
        rig.clock->advance(2s);
        QVERIFY(!rig.state().isAutoReconnecting);
    }

    void lostPrinterComesBackThroughTheSilentReconnect_data() {
        QTest::addColumn<bool>("bluetooth");
        QTest::newRow("system") << false;
        QTest::newRow("bluetooth") << true;
    }
    // Both rows check that after unplugging, the 3 s poll's silent reconnect brings back the same
    // device.
    void lostPrinterComesBackThroughTheSilentReconnect() {
        QFETCH(bool, bluetooth);
        PrinterRig rig;
        rig.plugin.bluetoothDevices = {QVariantMap{{"name", "BT-58"}, {"address", "AA:BB"}}};
        rig.start();
        const PrinterDevice d =
            bluetooth ? device(PrinterConnectionType::bluetooth, "BT-58", QStringLiteral("AA:BB"))
                      : device(PrinterConnectionType::usb, "Kitchen", QStringLiteral("Kitchen"));
        runTask(rig.service->connect(d));
        rig.plugin.unplug();
        rig.plugin.clearRecord();
        LogCapture log;
        rig.clock->advance(3s);

        QVERIFY(rig.state().isConnected);
        QCOMPARE(rig.state().connectedDevice, d);
        QVERIFY(!rig.state().isAutoReconnecting);
        QCOMPARE(log.matching(QStringLiteral("[Printer] Silent reconnect succeeded.")).size(), 1);
        if (bluetooth) {
            // The arguments list runs parallel to the calls list, so the index of a call finds its
            // arguments. Bluetooth reconnects by address; a system printer reconnects by its URI,
            // which here is its name.
            QCOMPARE(rig.plugin.arguments.at(rig.plugin.calls.indexOf(C::connectBluetooth))
                         .value(C::argAddress)
                         .toString(),
                     QStringLiteral("AA:BB"));
        } else {
            QCOMPARE(rig.plugin.arguments.at(rig.plugin.calls.indexOf(C::connect))
                         .value(C::argPrinterUri)
                         .toString(),
                     QStringLiteral("Kitchen"));
        }
    }

    // The silent reconnect switches the listing type back to the saved usb type, undoing the
    // user's switch to bluetooth, even though the reconnect fails.
    void silentReconnectReturnsTheListingTypeToTheSavedOne() {
        PrinterRig rig;
        rig.start();
        connectSystemPrinter(rig);
        rig.plugin.unplug();
        rig.plugin.acceptConnect = false;
        rig.service->setSelectedType(PrinterConnectionType::bluetooth);
        rig.clock->advance(3s);
        QCOMPARE(rig.state().selectedType, PrinterConnectionType::usb);
    }

    // Each setter updates the state and writes its preference.
    void settingsAreStored() {
        PrinterRig rig;
        rig.start();
        rig.service->setPrinterWidth(PrinterWidth::mm80);
        rig.service->setAutoPrintKOT(true);
        QCOMPARE(rig.state().printerWidth, PrinterWidth::mm80);
        QVERIFY(rig.state().autoPrintKOT);
        QCOMPARE(rig.preferences.getString(Keys::printerWidth), QStringLiteral("mm80"));
        QCOMPARE(rig.preferences.getBool(Keys::autoPrintKot), true);
    }

    // The name is stored exactly as given, trailing blank included.
    void brandingRules() {
        PrinterRig rig;
        rig.start();
        rig.service->setRestaurantBranding(QStringLiteral("Spice Hub "), QStringLiteral("/l.png"));
        QCOMPARE(rig.preferences.getString(Keys::restaurantName), QStringLiteral("Spice Hub "));
        QCOMPARE(rig.preferences.getString(Keys::restaurantLogoPath), QStringLiteral("/l.png"));

        // A blank name reaches the state only; no path keeps (and stores) the current one.
        QVERIFY(rig.preferences.remove(Keys::restaurantLogoPath));
        // After the stored path was removed, omitting the path writes the current one back.
        rig.service->setRestaurantBranding(QStringLiteral("  "));
        QCOMPARE(rig.state().restaurantName, QStringLiteral("  "));
        QCOMPARE(rig.preferences.getString(Keys::restaurantName), QStringLiteral("Spice Hub "));
        QCOMPARE(rig.state().restaurantLogoPath, QStringLiteral("/l.png"));
        QCOMPARE(rig.preferences.getString(Keys::restaurantLogoPath), QStringLiteral("/l.png"));

        // The third argument drops the logo from the state and the store, even though a path is
        // given.
        rig.service->setRestaurantBranding(QStringLiteral("Spice Hub"), QStringLiteral("/x.png"),
                                           true);
        QCOMPARE(rig.state().restaurantLogoPath, std::nullopt);
        QVERIFY(!rig.preferences.contains(Keys::restaurantLogoPath));
    }

    // A folder in place of the preferences file makes the write fail, and the setter throws
    // PrinterException.
    void unwritablePreferencesFailTheSetting() {
        PrinterRig rig;
        rig.start();
        QFile::remove(rig.preferences.filePath());
        QVERIFY(QDir().mkpath(rig.preferences.filePath())); // a folder where the file should be
        QVERIFY_THROWS_EXCEPTION(PrinterException,
                                 rig.service->setPrinterWidth(PrinterWidth::mm80));
    }

    // Only ApplicationActive starts a status check, and it costs one isConnected call.
    void onlyAResumeRefreshesTheStatus() {
        PrinterRig rig;
        rig.start();
        for (auto other :
             {Qt::ApplicationInactive, Qt::ApplicationHidden, Qt::ApplicationSuspended}) {
            rig.service->didChangeAppLifecycleState(other);
        }
        // Queued work runs before the check, so an empty call list really means nothing was asked.
        settle();
        QVERIFY(rig.plugin.calls.isEmpty());
        rig.service->didChangeAppLifecycleState(Qt::ApplicationActive);
        settle();
        QCOMPARE(rig.plugin.calls, QStringList{C::isConnected});
    }

    // The first connect fails at start, so a retry wait is pending when dispose runs.
    void disposeStopsTimersAndEndsWaits() {
        PrinterRig rig;
        rig.saveSystemPrinter(QStringLiteral("Kitchen"));
        rig.plugin.acceptConnect = false;
        rig.start(); // first attempt failed; the first retry now waits
        std::weak_ptr<PrinterService> weak = rig.service;
        rig.service->dispose();
        settle();
        // dispose stops every timer and ends the pending wait, so 60 s later the channel has not
        // been called.
        QCOMPARE(rig.clock->activeTimers(), 0);
        rig.plugin.clearRecord();
        rig.clock->advance(60s);
        QVERIFY(rig.plugin.calls.isEmpty());
        // Nothing keeps the service alive once its operations ended.
        rig.service.reset();
        QVERIFY(weak.expired());
    }

    void providerCreatesOneServiceAndDisposesIt() {
        MethodMessenger messenger;
        // The default messenger is installed before the container creates the service and removed
        // only after the service is gone.
        MethodMessenger::setDefaultMessenger(&messenger);
        std::weak_ptr<PrinterService> weak;
        {
            ProviderContainer container;
            auto first = container.read(printerServiceProvider);
            // A second read returns the same instance.
            QCOMPARE(container.read(printerServiceProvider), first);
            first->setRestaurantBranding(QStringLiteral("Spice Hub"));
            QCOMPARE(first->state().selectedType, PrinterConnectionType::usb);
            weak = first;
        }
        // Destroying the container disposes the service; queued work runs before the expiry check.
        settle();
        QVERIFY(weak.expired());
        MethodMessenger::setDefaultMessenger(nullptr);
        // Branding set through the service reached the process-wide Preferences.
        QCOMPARE(Preferences::instance().getString(Keys::restaurantName),
                 QStringLiteral("Spice Hub"));
    }
};

VANDRELL_TEST_MAIN(TestPrinterService)
#include "tst_printer_service.moc"
