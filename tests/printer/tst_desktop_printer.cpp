/*
 * Checks DesktopPrinter, which sends each printer call as a named method over a MethodMessenger
 * and turns the answer into a plain result. Each test builds its own messenger and registers
 * FakePrinterPlugin, a lambda with a canned answer, or nothing on the channel name. It then
 * constructs the printer on that messenger and collects log lines with LogCapture. runTask drives
 * each returned task to its end, so results compare directly. Together the tests fix the method
 * names and argument keys sent, the default given for no handler, a wrong-typed answer or an error
 * answer, and which of those cases log.
 */
#include "core/printer/desktop_printer.h"
#include "printer_test_support.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>

namespace C = DesktopPrinterChannel;

class TestDesktopPrinter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A program without the plug-in: every call gives its default answer and logs its line.
    void withoutPluginEveryCallGivesItsDefault() {
        // Nothing is registered on this messenger, so every call below ends in a missing-plugin
        // error, as the log check on each line confirms.
        MethodMessenger messenger;
        DesktopPrinter printer(&messenger);
        // Created before the calls so their log lines are collected in call order.
        LogCapture log;

        QCOMPARE(runTask(printer.connect(QStringLiteral("Kitchen"), std::nullopt)), false);
        QCOMPARE(runTask(printer.connectBluetooth(QStringLiteral("AA:BB"))), false);
        QCOMPARE(runTask(printer.disconnect()), false);
        QCOMPARE(runTask(printer.printBytes(QByteArray("\x1b@"))), false);
        QCOMPARE(runTask(printer.isConnected()), false);
        QCOMPARE(runTask(printer.getConnectedPrinterName()), std::nullopt);
        QVERIFY(runTask(printer.getAvailablePrinters()).isEmpty());
        QVERIFY(runTask(printer.getBluetoothDevices()).isEmpty());

        // One expected prefix per call above, in the same order; two carry the [DesktopPrinter]
        // tag and the rest do not.
        const QStringList prefixes{
            QStringLiteral("Error connecting to printer: "),
            QStringLiteral("[DesktopPrinter] Error connecting Bluetooth: "),
            QStringLiteral("Error disconnecting printer: "),
            QStringLiteral("Error sending print data: "),
            QStringLiteral("Error checking connection: "),
            QStringLiteral("Error getting connected printer name: "),
            QStringLiteral("Error getting available printers: "),
            QStringLiteral("[DesktopPrinter] Error getting Bluetooth devices: ")};
        // Exactly one line per call keeps the index pairing in the loop aligned; a call that
        // logged twice or not at all would shift every later line.
        QCOMPARE(log.lines.size(), prefixes.size());
        for (int i = 0; i < prefixes.size(); ++i) {
            QVERIFY2(log.lines.at(i).startsWith(prefixes.at(i)), qPrintable(log.lines.at(i)));
            QVERIFY2(log.lines.at(i).contains(QStringLiteral("MissingPluginException")),
                     qPrintable(log.lines.at(i)));
        }
    }

    void sendsTheMethodsAndArgumentsOfTheProtocol() {
        MethodMessenger messenger;
        // The plugin answers on this messenger and keeps the method names, argument maps and
        // printed bytes that the checks below read.
        FakePrinterPlugin plugin(messenger);
        DesktopPrinter printer(&messenger);

        QVERIFY(runTask(printer.connect(QStringLiteral("Kitchen"), std::nullopt)));
        QVERIFY(runTask(printer.connect(QStringLiteral("Bar"), QStringLiteral("usb://Star/TSP"))));
        QVERIFY(runTask(printer.connectBluetooth(QStringLiteral("AA:BB"))));
        // connectUsb answers false and, as the call list below shows, sends nothing to the plugin.
        QVERIFY(!runTask(printer.connectUsb(QStringLiteral("usb://x"))));
        // The explicit length keeps the zero byte in the middle, where the C-string constructor
        // would stop, so the comparison with printed shows the bytes pass through whole.
        const QByteArray bytes("\x1b\x40\x00\xff", 4);
        QVERIFY(runTask(printer.printBytes(bytes)));

        // Both connect calls use the same method whether or not a URI is given.
        QCOMPARE(plugin.calls,
                 (QStringList{C::connect, C::connect, C::connectBluetooth, C::printBytes}));
        // No URI still sends the key, with a null value.
        QVERIFY(plugin.arguments.at(0).contains(C::argPrinterUri));
        QVERIFY(!plugin.arguments.at(0).value(C::argPrinterUri).isValid());
        QCOMPARE(plugin.arguments.at(1).value(C::argPrinterUri).toString(),
                 QStringLiteral("usb://Star/TSP"));
        QCOMPARE(plugin.arguments.at(2).value(C::argAddress).toString(), QStringLiteral("AA:BB"));
        // The data arrives as a QByteArray, not as text or a list.
        QCOMPARE(plugin.arguments.at(3).value(C::argData).typeId(), QMetaType::QByteArray);
        QCOMPARE(plugin.printed, QList<QByteArray>{bytes});
    }

    // A null answer gives the default quietly, and an answer of the wrong type gives the default
    // and logs. A list keeps only its map entries without logging, so the row with two maps among
    // four entries expects 2.
    void readsAnswersLeniently_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QVariant>("expected"); // bool, text or number of entries
        QTest::addColumn<bool>("logged");
        QTest::newRow("status null") << C::isConnected << QVariant() << QVariant(false) << false;
        QTest::newRow("status as text")
            << C::isConnected << QVariant(QStringLiteral("yes")) << QVariant(false) << true;
        QTest::newRow("name null")
            << C::getConnectedPrinterName << QVariant() << QVariant() << false;
        QTest::newRow("name as number")
            << C::getConnectedPrinterName << QVariant(5) << QVariant() << true;
        QTest::newRow("name") << C::getConnectedPrinterName << QVariant(QStringLiteral("Bar"))
                              << QVariant(QStringLiteral("Bar")) << false;
        QTest::newRow("list null") << C::getAvailablePrinters << QVariant() << QVariant(0) << false;
        QTest::newRow("list with non-maps")
            << C::getAvailablePrinters
            << QVariant(QVariantList{QVariantMap{{"name", "A"}}, 7, QStringLiteral("x"),
                                     QVariantMap{{"name", "B"}}})
            << QVariant(2) << false;
        QTest::newRow("list as map") << C::getBluetoothDevices
                                     << QVariant(QVariantMap{{"name", "A"}}) << QVariant(0) << true;
    }
    void readsAnswersLeniently() {
        QFETCH(QString, method);
        QFETCH(QVariant, answer);
        QFETCH(QVariant, expected);
        QFETCH(bool, logged);
        MethodMessenger messenger;
        // The handler gives the same answer to any method, so only the call made below decides
        // what is tested.
        messenger.setMethodCallHandler(
            C::name, [answer](MethodCall, MethodResult result) { result.success(answer); });
        DesktopPrinter printer(&messenger);
        LogCapture log;
        // The methods return different types, so the result is read per method; an invalid
        // expected value stands for no name.
        if (method == C::isConnected) {
            QCOMPARE(runTask(printer.isConnected()), expected.toBool());
        } else if (method == C::getConnectedPrinterName) {
            const auto name = runTask(printer.getConnectedPrinterName());
            QCOMPARE(name.has_value(), expected.isValid());
            if (name) {
                QCOMPARE(*name, expected.toString());
            }
        } else {
            const auto list = method == C::getAvailablePrinters
                                  ? runTask(printer.getAvailablePrinters())
                                  : runTask(printer.getBluetoothDevices());
            QCOMPARE(list.size(), expected.toInt());
        }
        // Both prefix forms are searched, with and without the [DesktopPrinter] tag, since the
        // first test shows the printer uses both.
        const bool sawError = !log.matching(QStringLiteral("Error")).isEmpty() ||
                              !log.matching(QStringLiteral("[DesktopPrinter] Error")).isEmpty();
        QCOMPARE(sawError, logged);
    }

    // A null answer means nothing is selected and gives no readiness quietly, while a non-map
    // answer gives none and logs. An unknown state name falls back to ready, and a message that is
    // not text is dropped, as the "jammed" row with message 3 shows.
    void readsThePrinterState_data() {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("state"); // PrinterReadiness::State
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("logged");
        using S = PrinterReadiness::State;
        // State and message are compared only when present is true, so the 0 and empty text here
        // are never read.
        QTest::newRow("nothing selected") << QVariant() << false << 0 << QString() << false;
        QTest::newRow("ready") << QVariant(QVariantMap{{"state", "ready"}}) << true << int(S::ready)
                               << QString() << false;
        QTest::newRow("rejecting with the system's words")
            << QVariant(QVariantMap{{"state", "rejecting"}, {"message", "Out of paper"}}) << true
            << int(S::rejecting) << "Out of paper" << false;
        QTest::newRow("stopped") << QVariant(QVariantMap{{"state", "stopped"}}) << true
                                 << int(S::stopped) << QString() << false;
        QTest::newRow("not answering") << QVariant(QVariantMap{{"state", "notAnswering"}}) << true
                                       << int(S::notAnswering) << QString() << false;
        QTest::newRow("a state this side does not know")
            << QVariant(QVariantMap{{"state", "jammed"}, {"message", 3}}) << true << int(S::ready)
            << QString() << false;
        QTest::newRow("not a map")
            << QVariant(QStringLiteral("ready")) << false << 0 << QString() << true;
    }
    void readsThePrinterState() {
        QFETCH(QVariant, answer);
        QFETCH(bool, present);
        QFETCH(int, state);
        QFETCH(QString, message);
        QFETCH(bool, logged);
        MethodMessenger messenger;
        messenger.setMethodCallHandler(C::name, [answer](MethodCall call, MethodResult result) {
            // Also fails the test if the printer sends any method other than getPrinterState.
            QCOMPARE(call.method, C::getPrinterState);
            result.success(answer);
        });
        DesktopPrinter printer(&messenger);
        LogCapture log;
        const std::optional<PrinterReadiness> readiness = runTask(printer.getPrinterState());
        QCOMPARE(readiness.has_value(), present);
        if (readiness) {
            QCOMPARE(int(readiness->state), state);
            QCOMPARE(readiness->message, message);
        }
        QCOMPARE(!log.matching(QStringLiteral("Error getting printer state: ")).isEmpty(), logged);
    }

    void errorAnswerGivesDefault() {
        MethodMessenger messenger;
        messenger.setMethodCallHandler(C::name, [](MethodCall, MethodResult result) {
            // Only the error's message, not its code, is expected in the log.
            result.error(QStringLiteral("PRINT_FAILED"), QStringLiteral("Paper out"));
        });
        DesktopPrinter printer(&messenger);
        LogCapture log;
        QCOMPARE(runTask(printer.printBytes(QByteArray("x"))), false);
        QCOMPARE(log.lines.size(), 1);
        QVERIFY(log.lines.first().startsWith(QStringLiteral("Error sending print data: ")));
        QVERIFY(log.lines.first().contains(QStringLiteral("Paper out")));
    }
};

// The moc output is included at the end because this source file defines Q_OBJECT classes.
VANDRELL_TEST_MAIN(TestDesktopPrinter)
#include "tst_desktop_printer.moc"
