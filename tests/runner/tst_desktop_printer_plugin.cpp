/*
 * Drives the desktop printer plug-in through its method channel with the CUPS tools, queues and
 * Bluetooth parts replaced by fakes. Each test sets tool output, exit codes, delays or queue lists
 * through the fakes, then checks the answers and the data and log files the fake tools leave
 * behind. Rig builds one plug-in per test with chosen time limits. Its call waits for an answer,
 * while start hands the call to collect and returns a Pending that fills in later, which lets a
 * test overlap calls or act while one is still in flight. The tests cover argument checks,
 * listing, selection and its rechecks, Bluetooth links and chunked writes, lp and backend jobs,
 * time limits and shutdown.
 */
#include "platform/channel/method_channel.h"
#include "runner/desktop_printer/desktop_printer_plugin.h"
#include "support/fake_printer_system.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <future>

#include <pwd.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// One lpinfo -v line for a direct USB device; mid(7) drops the leading "direct " to leave its bare
// URI.
const QString kitchenLine = QStringLiteral("direct usb://EPSON/TM-T20III?serial=0123");

// Collects a call's answer without waiting, so a test can act while it is in flight.
struct Pending {
    bool done = false;
    QVariant value;
};

// out is shared, so the Pending stays alive for whichever side finishes last: this coroutine
// writing the answer or the test reading done.
QCoro::Task<> collect(QCoro::Task<QVariant> call, std::shared_ptr<Pending> out) {
    out->value = co_await call;
    out->done = true;
}

// Builds a device with only the fields the listing and linking tests vary.
BluetoothDeviceInfo device(const QString& address, const QString& name, int majorClass = -1,
                           bool rfcomm = false) {
    BluetoothDeviceInfo info;
    info.address = address;
    info.name = name;
    info.majorClass = majorClass;
    info.hasRfcommService = rfcomm;
    return info;
}

// Whether the process is gone (or only a zombie waiting to be reaped).
bool processGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        // Without a stat file there is no such process.
        return true;
    }
    const QByteArray line = stat.readAll();
    // The state letter comes one space after the last ')', because the command name in parentheses
    // may itself hold spaces or ')'. For "123 (lp) Z", close is 7 and the letter sits at 9.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

// One plug-in on its own messenger, over the fake CUPS tools and fake Bluetooth parts.
struct Rig {
    FakeCupsTools tools;
    // The queues, Bluetooth inventory and RFCOMM transport are shared with the system built from
    // them, so tests can change them after the plug-in exists.
    std::shared_ptr<FakeQueues> queues = std::make_shared<FakeQueues>();
    std::shared_ptr<FakeBluetoothInventory> bluetooth = std::make_shared<FakeBluetoothInventory>();
    std::shared_ptr<FakeRfcommTransport> rfcomm = std::make_shared<FakeRfcommTransport>();
    MethodMessenger messenger;
    // Held by pointer so that it can be built after the limits are set, and so that a test can
    // call shutdown on it directly.
    std::unique_ptr<DesktopPrinterPlugin> plugin;
    // Declared after messenger, so it is built on a messenger that already exists.
    MethodChannel channel{DesktopPrinterPlugin::channelName, &messenger};

    // By default a print job gets 7 s, the device listing 5 s and each queue query 3 s; tests
    // shorten one of these to make a timeout quick.
    explicit Rig(std::chrono::milliseconds printLimit = 7000ms,
                 std::chrono::milliseconds listingLimit = 5000ms,
                 std::chrono::milliseconds queryLimit = 3000ms) {
        DesktopPrinterSystem system = tools.system(queues, bluetooth, rfcomm);
        system.printTimeLimit = printLimit;
        system.listingTimeLimit = listingLimit;
        system.queryTimeLimit = queryLimit;
        plugin = std::make_unique<DesktopPrinterPlugin>(std::move(system));
        plugin->registerWith(&messenger);
    }

    QVariant call(const QString& method, const QVariant& arguments = {}) {
        // Returns only once the answer has arrived, so each step of a test sees the effects of the
        // step before it.
        return runTask(channel.invokeMethod(method, arguments));
    }
    std::shared_ptr<Pending> start(const QString& method, const QVariant& arguments = {}) {
        auto pending = std::make_shared<Pending>();
        // The call starts and is left running; the test polls the Pending's done flag with the
        // QTRY macros, which keep events flowing meanwhile.
        collect(channel.invokeMethod(method, arguments), pending);
        return pending;
    }

    QVariant connect(const QString& name, const QVariant& uri = {}) {
        QVariantMap arguments{{QStringLiteral("printerName"), name}};
        // printerUri is sent only when given, so an invalid QVariant leaves the key out; a test
        // that wants an explicit null builds the map itself.
        if (uri.isValid()) {
            arguments.insert(QStringLiteral("printerUri"), uri);
        }
        return call(QStringLiteral("connect"), arguments);
    }
    QVariant connectBluetooth(const QString& address) {
        return call(QStringLiteral("connectBluetooth"), QVariantMap{{"address", address}});
    }
    QVariant printBytes(const QByteArray& bytes) {
        return call(QStringLiteral("printBytes"), QVariantMap{{"data", bytes}});
    }
    QVariant isConnected() { return call(QStringLiteral("isConnected")); }
    QVariant connectedName() { return call(QStringLiteral("getConnectedPrinterName")); }
    QVariant printerState() { return call(QStringLiteral("getPrinterState")); }

    // Makes one device known and links to it, returning the link the fake transport opened last,
    // or null when connecting failed, so callers check it first.
    std::shared_ptr<FakeRfcommLink> linkToPrinter(const QString& name = QStringLiteral("PT-210")) {
        bluetooth->addKnown(device(QStringLiteral("11:22:33:44:55:66"), name));
        if (connectBluetooth(QStringLiteral("11:22:33:44:55:66")) != QVariant(true)) {
            return nullptr;
        }
        return rfcomm->opened.last();
    }
};

// Byte i holds i mod 256, so 600 bytes run 0 to 255 twice and then 0 to 87.
QByteArray receiptBytes(int size) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i) {
        bytes.append(static_cast<char>(i % 256)); // every byte value, NUL and ESC included
    }
    return bytes;
}

} // namespace

class TestDesktopPrinterPlugin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unknownMethodsAreNotImplemented() {
        Rig rig;
        for (const QString& method :
             {QStringLiteral("Connect"), QStringLiteral("print"), QStringLiteral("")}) {
            // Method names match exactly: another case, another name or the empty name throws
            // instead of answering.
            QVERIFY_THROWS_EXCEPTION(MissingPluginException, rig.call(method));
        }
    }

    void badArgumentsAnswerFalseAndKeepTheLink() {
        Rig rig;
        // A live link is made first, so the test can see that no bad call touches it.
        const auto link = rig.linkToPrinter();
        QVERIFY(link);
        // Each call has a missing or mistyped argument: no map, a non-string name, a list instead
        // of a map, a list or string where bytes belong, or bytes where text belongs.
        const QList<std::pair<QString, QVariant>> calls{
            {QStringLiteral("connect"), QVariant()},
            {QStringLiteral("connect"), QVariantMap()},
            {QStringLiteral("connect"), QVariantMap{{"printerName", 7}}},
            {QStringLiteral("connect"), QVariantList{QStringLiteral("Kitchen")}},
            {QStringLiteral("connectBluetooth"), QVariantMap{{"address", QVariant()}}},
            {QStringLiteral("connectBluetooth"), QStringLiteral("11:22:33:44:55:66")},
            {QStringLiteral("printBytes"), QVariantMap{{"data", QVariantList{27, 64}}}},
            {QStringLiteral("printBytes"), QVariantMap{{"data", QStringLiteral("abc")}}},
            {QStringLiteral("printText"), QVariantMap{{"text", QByteArray("abc")}}},
            {QStringLiteral("printText"), QVariant()},
        };
        for (const auto& [method, arguments] : calls) {
            QCOMPARE(rig.call(method, arguments), QVariant(false));
        }
        // None of the bad calls closed the link, wrote to it or ended the selection.
        QVERIFY(!link->isClosed());
        QCOMPARE(link->writeAttempts(), 0);
        QCOMPARE(rig.isConnected(), QVariant(true));
    }

    void withoutTargetNothingIsSent() {
        Rig rig;
        // With nothing selected, printing answers false and disconnect answers true whatever its
        // arguments, and lp never runs, since no lp.log exists.
        QCOMPARE(rig.printBytes("abc"), QVariant(false));
        QCOMPARE(rig.call(QStringLiteral("printText"), QVariantMap{{"text", "abc"}}),
                 QVariant(false));
        QCOMPARE(rig.isConnected(), QVariant(false));
        QCOMPARE(rig.connectedName(), QVariant());
        QCOMPARE(rig.call(QStringLiteral("disconnect")), QVariant(true));
        QCOMPARE(rig.call(QStringLiteral("disconnect"), QVariantMap{{"x", 1}}), QVariant(true));
        QVERIFY(!QFile::exists(rig.tools.path(QStringLiteral("lp.log"))));
    }

    void availablePrintersAreQueuesThenUnlistedUsbDevices() {
        Rig rig;
        rig.queues->set({QStringLiteral("Kitchen"), QStringLiteral("Bar")});
        // Among the usb lines, the upper-case DIRECT line and the one whose model part matches the
        // Kitchen queue case-insensitively are dropped. The network, file and ipp lines are
        // dropped too, and the spaces and CRLF around the kept line are trimmed.
        rig.tools.write(QStringLiteral("lpinfo.out"),
                        "network socket\n"
                        "   direct usb://EPSON/TM-T20III?serial=0123  \r\n"
                        "\n"
                        "direct usb://Star/kitchen?serial=9\n" // named like a queue
                        "file file:///dev/null\n"
                        "DIRECT usb://Caps/Model\n"
                        "direct ipp://host/printer\n"
                        "direct usb://Citizen/CT%20S310II?serial=7\n");
        const QVariantList expected{
            QVariantMap{{"name", "Kitchen"},
                        {"networkName", "Kitchen"},
                        {"uri", "Kitchen"},
                        {"isInstalled", true},
                        {"type", "thermal"}},
            QVariantMap{{"name", "Bar"},
                        {"networkName", "Bar"},
                        {"uri", "Bar"},
                        {"isInstalled", true},
                        {"type", "thermal"}},
            QVariantMap{{"name", "TM-T20III"},
                        {"networkName", "usb://EPSON/TM-T20III?serial=0123"},
                        {"uri", "usb://EPSON/TM-T20III?serial=0123"},
                        {"isInstalled", false},
                        {"type", "thermal"}},
            QVariantMap{{"name", "CT S310II"},
                        {"networkName", "usb://Citizen/CT%20S310II?serial=7"},
                        {"uri", "usb://Citizen/CT%20S310II?serial=7"},
                        {"isInstalled", false},
                        {"type", "thermal"}},
        };
        // Two calls in flight at once each get the whole list.
        const auto first = rig.start(QStringLiteral("getAvailablePrinters"));
        // Both calls are in flight at once, and each must still get the whole list.
        const auto second = rig.start(QStringLiteral("getAvailablePrinters"));
        QTRY_VERIFY(first->done && second->done);
        QCOMPARE(first->value.toList(), expected);
        QCOMPARE(second->value.toList(), expected);
        // The log holds two identical runs of lpinfo, so overlapping listings each ran the tool
        // rather than sharing one run.
        QCOMPARE(rig.tools.read(QStringLiteral("lpinfo.log")),
                 QByteArray("--include-schemes usb --timeout 5 -v\n").repeated(2));
    }

    void listingThatFailsGivesOnlyQueues_data() {
        QTest::addColumn<QString>("setup");
        QTest::newRow("tool missing") << "missing";
        QTest::newRow("empty output") << "empty";
        QTest::newRow("not UTF-8") << "latin1";
        QTest::newRow("runs too long") << "hang";
    }
    void listingThatFailsGivesOnlyQueues() {
        QFETCH(QString, setup);
        // A 300 ms listing limit makes the hang row fail fast, while queue queries keep their
        // default.
        Rig rig(7000ms, 300ms);
        rig.queues->set({QStringLiteral("Kitchen")});
        rig.tools.write(QStringLiteral("lpinfo.out"), kitchenLine.toUtf8() + "\n");
        if (setup == "missing") {
            rig.tools.remove(QStringLiteral("lpinfo"));
        } else if (setup == "empty") {
            rig.tools.remove(QStringLiteral("lpinfo.out"));
        } else if (setup == "latin1") {
            // A lone 0xe9 byte is not valid UTF-8, so the whole output is rejected even though its
            // first line is good.
            rig.tools.write(QStringLiteral("lpinfo.out"), kitchenLine.toUtf8() + "\n\xe9\n");
        } else {
            // The fake tool sleeps 30 s, far past the 300 ms limit.
            rig.tools.write(QStringLiteral("lpinfo.sleep"), "30");
        }
        QElapsedTimer timer;
        timer.start();
        const QVariantList list = rig.call(QStringLiteral("getAvailablePrinters")).toList();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].toMap().value("name"), QVariant("Kitchen"));
        // 3 s bounds every row, including the hang, which must be cut at the listing limit.
        QVERIFY(timer.elapsed() < 3000);
        // Nor can connect find a device then.
        QCOMPARE(rig.connect(QStringLiteral("TM-T20III")), QVariant(false));
    }

    void defaultPrinter() {
        Rig rig;
        // Without a default queue the answer is null, not an empty map.
        QCOMPARE(rig.call(QStringLiteral("getDefaultPrinter")), QVariant());
        rig.queues->set({QStringLiteral("Kitchen"), QStringLiteral("Bar")}, "Bar");
        // The default entry carries isDefault in place of isInstalled.
        QCOMPARE(rig.call(QStringLiteral("getDefaultPrinter")).toMap(),
                 (QVariantMap{{"name", "Bar"},
                              {"networkName", "Bar"},
                              {"uri", "Bar"},
                              {"type", "thermal"},
                              {"isDefault", true}}));
    }

    void connectSelectsQueueOrDevice() {
        Rig rig;
        rig.queues->set({QStringLiteral("Kitchen")});
        rig.tools.write(QStringLiteral("lpinfo.out"), kitchenLine.toUtf8() + "\n");

        // A queue, by its name in any case, is kept as the system spells it.
        QCOMPARE(rig.connect(QStringLiteral("kitchen")), QVariant(true));
        QCOMPARE(rig.connectedName(), QVariant("Kitchen"));

        // A usb:// URI is taken without looking for the device; null counts as no URI.
        QCOMPARE(rig.connect(QStringLiteral("Gone"), QStringLiteral("usb://Gone/Model")),
                 QVariant(true));
        // No lpinfo.log means the listing tool never ran.
        QVERIFY(!QFile::exists(rig.tools.path(QStringLiteral("lpinfo.log"))));
        QCOMPARE(rig.connect(QStringLiteral("Gone"), QStringLiteral("USB://Gone/Model")),
                 QVariant(false));
        // An explicit null URI counts as none, so Gone is looked up by name and is not found.
        QCOMPARE(rig.call(QStringLiteral("connect"),
                          QVariantMap{{"printerName", "Gone"}, {"printerUri", QVariant()}}),
                 QVariant(false));

        // A listed device by its display name.
        QCOMPARE(rig.connect(QStringLiteral("tm-t20iii"), 12), QVariant(true));
        QCOMPARE(rig.isConnected(), QVariant(true));
        QCOMPARE(rig.connectedName(), QVariant("TM-T20III"));

        // A failed connect drops the earlier selection and the Bluetooth link.
        QCOMPARE(rig.connect(QStringLiteral("Kitchen")), QVariant(true));
        // Failing to find Nowhere clears the Kitchen selection instead of keeping it.
        QCOMPARE(rig.connect(QStringLiteral("Nowhere")), QVariant(false));
        QCOMPARE(rig.isConnected(), QVariant(false));
        const auto link = rig.linkToPrinter();
        QVERIFY(link);
        // The same failure also closes a held Bluetooth link.
        QCOMPARE(rig.connect(QStringLiteral("Nowhere")), QVariant(false));
        QVERIFY(link->isClosed());
        QCOMPARE(rig.isConnected(), QVariant(false));
    }

    void selectionIsCheckedAgainstTheSystem() {
        Rig rig;
        rig.queues->set({QStringLiteral("Kitchen")});
        QCOMPARE(rig.connect(QStringLiteral("Kitchen")), QVariant(true));
        // The selection takes the system's current spelling of the queue.
        rig.queues->set({QStringLiteral("KITCHEN")});
        QCOMPARE(rig.connectedName(), QVariant("KITCHEN"));
        // Once a check finds the queue gone, the selection is dropped for good, and the queue
        // coming back does not restore it.
        rig.queues->set({});
        QCOMPARE(rig.isConnected(), QVariant(false));
        rig.queues->set({QStringLiteral("KITCHEN")});
        QCOMPARE(rig.isConnected(), QVariant(false)); // the deleted queue's selection is gone
        QCOMPARE(rig.printBytes("abc"), QVariant(false));

        // A direct device is looked for by its exact URI; unplugged, it is dropped.
        rig.tools.write(QStringLiteral("lpinfo.out"), kitchenLine.toUtf8() + "\n");
        QCOMPARE(rig.connect(QStringLiteral("x"), QStringLiteral("usb://EPSON/TM-T20III")),
                 QVariant(true));
        QCOMPARE(rig.isConnected(), QVariant(false));
        QCOMPARE(rig.connect(QStringLiteral("TM-T20III")), QVariant(true));
        QCOMPARE(rig.connectedName(), QVariant("TM-T20III"));
        // Without output the listing is empty, which counts as the device being unplugged.
        rig.tools.remove(QStringLiteral("lpinfo.out"));
        QCOMPARE(rig.connectedName(), QVariant());
        rig.tools.write(QStringLiteral("lpinfo.out"), kitchenLine.toUtf8() + "\n");
        // Plugging the device back does not bring the selection back.
        QCOMPARE(rig.isConnected(), QVariant(false));
    }

    void printerStateOfEachTarget_data() {
        QTest::addColumn<bool>("accepting");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariantMap>("expected");
        // accepting and stopped are the queue's two flags, and message is the reason the scheduler
        // gives.
        QTest::newRow("ready") << true << false << QString() << QVariantMap{{"state", "ready"}};
        QTest::newRow("stopped") << true << true << "Cover open"
                                 << QVariantMap{{"state", "stopped"}, {"message", "Cover open"}};
        QTest::newRow("rejecting")
            << false << false << "Out of paper"
            << QVariantMap{{"state", "rejecting"}, {"message", "Out of paper"}};
        // Rejecting wins over stopped, and an empty message is left out of the map.
        QTest::newRow("stopped and rejecting")
            << false << true << QString() << QVariantMap{{"state", "rejecting"}};
    }
    void printerStateOfEachTarget() {
        QFETCH(bool, accepting);
        QFETCH(bool, stopped);
        QFETCH(QString, message);
        QFETCH(QVariantMap, expected);
        Rig rig(7000ms, 300ms);
        // Nothing selected gives a null state.
        QCOMPARE(rig.printerState(), QVariant());
        rig.queues->set({QStringLiteral("Kitchen")});
        rig.queues->setState({QStringLiteral("Kitchen"), accepting, stopped, message});
        QCOMPARE(rig.connect(QStringLiteral("kitchen")), QVariant(true));
        // A queue that cannot print now is still the selection.
        QCOMPARE(rig.isConnected(), QVariant(true));
        QCOMPARE(rig.printerState().toMap(), expected);

        // A Bluetooth link is ready while it is held.
        QVERIFY(rig.linkToPrinter());
        QCOMPARE(rig.printerState().toMap(), (QVariantMap{{"state", "ready"}}));

        // A direct device whose listing runs out of time is kept, not answering.
        rig.tools.write(QStringLiteral("lpinfo.sleep"), "30");
        QCOMPARE(rig.connect(QStringLiteral("x"), kitchenLine.mid(7)), QVariant(true));
        QCOMPARE(rig.isConnected(), QVariant(true));
        QCOMPARE(rig.connectedName(), QVariant("TM-T20III"));
        QCOMPARE(rig.printerState().toMap(), (QVariantMap{{"state", "notAnswering"}}));
    }

    // A scheduler that stops answering holds no call beyond the request limit: the selection
    // stays and says so, the calls that come meanwhile wait for the one check in flight, and the
    // three questions of a status poll make one request.
    void hungSchedulerIsNotAnsweringWithinTheLimit() {
        // Queue queries are limited to 300 ms here, while printing and listing keep long limits.
        Rig rig(7000ms, 5000ms, 300ms);
        rig.queues->set({QStringLiteral("Kitchen"), QStringLiteral("Bar")});
        rig.tools.write(QStringLiteral("lpinfo.out"), kitchenLine.toUtf8() + "\n");
        QCOMPARE(rig.connect(QStringLiteral("Kitchen")), QVariant(true));
        std::promise<void> release;
        // From here on, every queue request blocks until release is set.
        rig.queues->hangUntil(release.get_future().share());
        const int before = rig.queues->requests();

        QElapsedTimer timer;
        timer.start();
        QList<std::shared_ptr<Pending>> checks;
        // Five checks start together while the one request hangs.
        for (int i = 0; i < 5; ++i) {
            checks.append(rig.start(QStringLiteral("isConnected")));
        }
        const auto allDone = [&checks] {
            return std::all_of(checks.begin(), checks.end(), [](const auto& c) { return c->done; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 5000);
        // All five answer within 2 s although the fake scheduler never replies, so none waited far
        // past the 300 ms limit.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        for (const auto& check : checks) {
            // A stalled scheduler keeps the selection, so every check answers true.
            QCOMPARE(check->value, QVariant(true));
        }
        QCOMPARE(rig.connectedName(), QVariant("Kitchen"));
        QCOMPARE(rig.printerState().toMap(), (QVariantMap{{"state", "notAnswering"}}));
        // The five checks and the name and state calls after them made one request between them,
        // and never more than one was open at a time.
        QCOMPARE(rig.queues->requests() - before, 1);
        QCOMPARE(rig.queues->mostAtOnce(), 1);

        // Listing and choosing give up too, without the device listing tool.
        QCOMPARE(rig.call(QStringLiteral("getAvailablePrinters")), QVariant(QVariantList()));
        QCOMPARE(rig.connect(QStringLiteral("Bar")), QVariant(false));
        QVERIFY(!QFile::exists(rig.tools.path(QStringLiteral("lpinfo.log"))));

        // Once the fake is released the next requests answer, and the same queue reads ready
        // again.
        release.set_value();
        QCOMPARE(rig.connect(QStringLiteral("Kitchen")), QVariant(true));
        QCOMPARE(rig.isConnected(), QVariant(true));
        QCOMPARE(rig.printerState().toMap(), (QVariantMap{{"state", "ready"}}));
    }

    void deviceCheckLeavesANewerSelectionAlone() {
        Rig rig;
        rig.queues->set({QStringLiteral("Kitchen")});
        QCOMPARE(rig.connect(QStringLiteral("x"), QStringLiteral("usb://Gone/Model")),
                 QVariant(true));
        // The 0.3 s delay keeps the device check in flight while the newer connect to Kitchen
        // completes.
        rig.tools.write(QStringLiteral("lpinfo.sleep"), "0.3");
        const auto check = rig.start(QStringLiteral("isConnected"));
        QCOMPARE(rig.connect(QStringLiteral("Kitchen")), QVariant(true));
        QTRY_VERIFY(check->done);
        // The late check answers false for the device it checked, but leaves the Kitchen selection
        // alone.
        QCOMPARE(check->value, QVariant(false));
        QCOMPARE(rig.connectedName(), QVariant("Kitchen"));
    }

    void bluetoothListingKeepsLikelyPrinters() {
        Rig rig;
        rig.bluetooth->setPaired({
            device("00:00:00:00:00:01", "Postal Scale"),     // POS in its name
            device("00:00:00:00:00:02", "Keyboard K380", 5), // none of the signs
            device("00:00:00:00:00:03", QString(), 6),       // imaging class, no name
            device("00:00:00:00:00:04", "Speaker", 4, true), // an RFCOMM service
            device("", "Thermal Printer", 6, true),          // no address
            device("00:00:00:00:00:05", "gp-58 mini"),       // a maker's word, any case
        });
        // The keyboard and the entry without an address are dropped, and a device without a name
        // is listed as Unknown Bluetooth Device.
        const QVariantList expected{
            QVariantMap{
                {"name", "Postal Scale"}, {"address", "00:00:00:00:00:01"}, {"type", "bluetooth"}},
            QVariantMap{{"name", "Unknown Bluetooth Device"},
                        {"address", "00:00:00:00:00:03"},
                        {"type", "bluetooth"}},
            QVariantMap{
                {"name", "Speaker"}, {"address", "00:00:00:00:00:04"}, {"type", "bluetooth"}},
            QVariantMap{
                {"name", "gp-58 mini"}, {"address", "00:00:00:00:00:05"}, {"type", "bluetooth"}},
        };
        QCOMPARE(rig.call(QStringLiteral("getBluetoothDevices")).toList(), expected);
    }

    void bluetoothLinkLifecycle() {
        Rig rig;
        rig.queues->set({QStringLiteral("Kitchen")});
        QCOMPARE(rig.connect(QStringLiteral("Kitchen")), QVariant(true));

        // Failures keep the queue selection.
        QCOMPARE(rig.connectBluetooth(QStringLiteral("99:99:99:99:99:99")), QVariant(false));
        rig.bluetooth->addKnown(device(QStringLiteral("AA:00:00:00:00:01"), QString()));
        // With refuse set, the fake transport will not open a link.
        rig.rfcomm->refuse = true;
        // The lower-case address still matches the known upper-case one, yet the refused open
        // leaves Kitchen selected.
        QCOMPARE(rig.connectBluetooth(QStringLiteral("aa:00:00:00:00:01")), QVariant(false));
        QCOMPARE(rig.connectedName(), QVariant("Kitchen"));
        rig.rfcomm->refuse = false;

        // A nameless device; the link replaces the queue selection.
        QCOMPARE(rig.connectBluetooth(QStringLiteral("aa:00:00:00:00:01")), QVariant(true));
        // A nameless linked device is called Bluetooth Printer, unlike its Unknown Bluetooth
        // Device name in the listing.
        QCOMPARE(rig.connectedName(), QVariant("Bluetooth Printer"));
        const auto first = rig.rfcomm->opened.last();

        // A new link closes the old one; the old one's close notice then changes nothing.
        const auto second = rig.linkToPrinter(QStringLiteral("PT-210"));
        QVERIFY(second);
        QVERIFY(first->isClosed());
        // The old link's close notice arrives after the replacement and leaves PT-210 selected.
        first->simulateClosedByDevice();
        QCOMPARE(rig.connectedName(), QVariant("PT-210"));

        // The held link closing on its own ends the selection.
        second->simulateClosedByDevice();
        QCOMPARE(rig.isConnected(), QVariant(false));
        QCOMPARE(rig.printBytes("abc"), QVariant(false));

        const auto third = rig.linkToPrinter();
        // Disconnect closes the held link as well as clearing the selection.
        QCOMPARE(rig.call(QStringLiteral("disconnect")), QVariant(true));
        QVERIFY(third->isClosed());
        QCOMPARE(rig.isConnected(), QVariant(false));
    }

    void slowConnectYieldsToANewerChoice() {
        // The device lookup runs off the main thread; a disconnect made meanwhile stands.
        Rig rig;
        rig.tools.write(QStringLiteral("lpinfo.out"), kitchenLine.toUtf8() + "\n");
        // The 0.3 s delay makes the disconnect arrive while the lookup still runs.
        rig.tools.write(QStringLiteral("lpinfo.sleep"), "0.3");
        const auto late =
            rig.start(QStringLiteral("connect"), QVariantMap{{"printerName", "TM-T20III"}});
        QCOMPARE(rig.call(QStringLiteral("disconnect")), QVariant(true));
        QTRY_VERIFY(late->done);
        // The late connect answers false and leaves nothing selected.
        QCOMPARE(late->value, QVariant(false));
        QCOMPARE(rig.connectedName(), QVariant());
    }

    void lateBluetoothLookupYieldsToANewerChoice_data() {
        QTest::addColumn<QString>("newer");
        QTest::newRow("connect") << "connect";
        QTest::newRow("disconnect") << "disconnect";
    }
    void lateBluetoothLookupYieldsToANewerChoice() {
        QFETCH(QString, newer);
        Rig rig;
        rig.queues->set({QStringLiteral("Kitchen")});
        rig.bluetooth->addKnown(device(QStringLiteral("11:22:33:44:55:66"), "PT-210"));
        std::promise<void> release;
        // Bluetooth lookups block until release is set, so the newer choice always lands first.
        rig.bluetooth->holdLookupsUntil(release.get_future().share());

        const auto late = rig.start(QStringLiteral("connectBluetooth"),
                                    QVariantMap{{"address", "11:22:33:44:55:66"}});
        if (newer == "connect") {
            QCOMPARE(rig.connect(QStringLiteral("Kitchen")), QVariant(true));
        } else {
            QCOMPARE(rig.call(QStringLiteral("disconnect")), QVariant(true));
        }
        release.set_value();
        QTRY_VERIFY(late->done);
        QCOMPARE(late->value, QVariant(false));
        // No link was opened for the late lookup.
        QVERIFY(rig.rfcomm->opened.isEmpty());
        QCOMPARE(rig.connectedName(),
                 newer == "connect" ? QVariant(QStringLiteral("Kitchen")) : QVariant());
    }

    void bluetoothJobsGoInChunks_data() {
        QTest::addColumn<int>("mtu");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QList<int>>("written");
        // An MTU of 0 or above 512 gives 512-byte chunks, and a smaller MTU is used as it is, so
        // 300 bytes at MTU 127 go as 127, 127 and 46.
        QTest::newRow("MTU 0 gives 512") << 0 << 1000 << -1 << true << QList<int>{512, 488};
        QTest::newRow("small MTU") << 127 << 300 << -1 << true << QList<int>{127, 127, 46};
        QTest::newRow("large MTU gives 512")
            << 1017 << 1100 << -1 << true << QList<int>{512, 512, 76};
        // failAt counts write attempts from 0, so the second write fails, only the first 512 bytes
        // count as written, and the job answers false.
        QTest::newRow("second of three fails") << 0 << 1100 << 1 << false << QList<int>{512};
        // An empty job writes nothing and still succeeds.
        QTest::newRow("empty job") << 0 << 0 << -1 << true << QList<int>{};
    }
    void bluetoothJobsGoInChunks() {
        QFETCH(int, mtu);
        QFETCH(int, size);
        QFETCH(int, failAt);
        QFETCH(bool, answer);
        QFETCH(QList<int>, written);
        Rig rig;
        rig.rfcomm->mtu = mtu;
        const auto link = rig.linkToPrinter();
        // -1 lets every write succeed.
        link->failWrite(failAt);
        const QByteArray bytes = receiptBytes(size);
        QCOMPARE(rig.printBytes(bytes), QVariant(answer));
        QList<int> sizes;
        QByteArray joined;
        for (const QByteArray& chunk : link->chunks()) {
            sizes.append(static_cast<int>(chunk.size()));
            joined += chunk;
        }
        QCOMPARE(sizes, written);
        // The chunks joined form a prefix of the job, in order.
        QVERIFY(bytes.startsWith(joined));
        // A failed write ends the job with no retry: attempts stop at the failing one, failAt + 1.
        QCOMPARE(link->writeAttempts(), failAt >= 0 ? failAt + 1 : written.size());
    }

    void queueJobRunsLpOnAPrivateFile() {
        Rig rig;
        rig.queues->set({QStringLiteral("Kitchen")});
        QCOMPARE(rig.connect(QStringLiteral("Kitchen")), QVariant(true));
        const QByteArray bytes = receiptBytes(600);
        QCOMPARE(rig.printBytes(bytes), QVariant(true));
        // The fake lp stores exactly the bytes of the file it was given.
        QCOMPARE(rig.tools.read(QStringLiteral("lp.data")), bytes);

        const QStringList log =
            QString::fromUtf8(rig.tools.read(QStringLiteral("lp.log"))).split(u'\n');
        const QString file = log.value(5).mid(5);
        QCOMPARE(log.mid(0, 5),
                 (QStringList{"start", "arg=-d", "arg=Kitchen", "arg=-oraw", "arg=" + file}));
        QVERIFY(file.startsWith(rig.tools.tempDir() + "/escpos_print_"));
        // A job file is escpos_print_ plus an upper-case UUID and .bin, in the plug-in's temporary
        // directory.
        QVERIFY(QRegularExpression("escpos_print_[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.bin$")
                    .match(file)
                    .hasMatch());
        QCOMPARE(log.value(6), QStringLiteral("mode=600"));
        // The job file is gone once lp finishes.
        QVERIFY(rig.tools.leftoverPrintFiles().isEmpty());

        // An empty job still runs the tool; a failing tool is a failed job.
        rig.tools.write(QStringLiteral("lp.exit"), "1");
        // The fake appends each job's bytes, as "onetwo" below shows, so unchanged lp.data means
        // the empty job added nothing.
        QCOMPARE(rig.printBytes(QByteArray()), QVariant(false));
        QCOMPARE(rig.tools.read(QStringLiteral("lp.data")), bytes);
        QVERIFY(rig.tools.leftoverPrintFiles().isEmpty());
    }

    void jobsRunOneAtATimeInOrder() {
        Rig rig;
        rig.queues->set({QStringLiteral("Kitchen")});
        QCOMPARE(rig.connect(QStringLiteral("Kitchen")), QVariant(true));
        // Each job takes 0.2 s, so the second call arrives while the first still runs.
        rig.tools.write(QStringLiteral("lp.sleep"), "0.2");
        const auto first =
            rig.start(QStringLiteral("printBytes"), QVariantMap{{"data", QByteArray("one")}});
        const auto second =
            rig.start(QStringLiteral("printBytes"), QVariantMap{{"data", QByteArray("two")}});
        QTRY_VERIFY(first->done && second->done);
        QCOMPARE(first->value, QVariant(true));
        QCOMPARE(second->value, QVariant(true));
        QCOMPARE(rig.tools.read(QStringLiteral("lp.data")), QByteArray("onetwo"));
        QStringList marks;
        for (const QString& line :
             QString::fromUtf8(rig.tools.read(QStringLiteral("lp.log"))).split(u'\n')) {
            if (line == "start" || line == "end") {
                marks.append(line);
            }
        }
        // Start and end marks alternate, so the second lp did not start before the first ended.
        QCOMPARE(marks, (QStringList{"start", "end", "start", "end"}));
    }

    void hungToolIsKilledAndLaterJobsGoThrough() {
        // Long enough for the fake tool to start on a loaded machine, far below its 30 s sleep.
        Rig rig(3000ms);
        rig.queues->set({QStringLiteral("Kitchen")});
        QCOMPARE(rig.connect(QStringLiteral("Kitchen")), QVariant(true));
        // This lp sleeps 30 s, far past the 3 s print limit.
        rig.tools.write(QStringLiteral("lp.sleep"), "30");
        QElapsedTimer timer;
        timer.start();
        const auto hung =
            rig.start(QStringLiteral("printBytes"), QVariantMap{{"data", QByteArray("one")}});
        const auto next =
            rig.start(QStringLiteral("printBytes"), QVariantMap{{"data", QByteArray("two")}});
        // lp.child appears once the fake tool has started its child, so the hung job is running
        // before the sleep file goes; the next job then runs without sleeping.
        QTRY_VERIFY(QFile::exists(rig.tools.path(QStringLiteral("lp.child"))));
        rig.tools.remove(QStringLiteral("lp.sleep"));
        QTRY_VERIFY_WITH_TIMEOUT(hung->done && next->done, 15000);
        // The hung job is killed at the limit and answers false, and the queued one still prints.
        QCOMPARE(hung->value, QVariant(false));
        QCOMPARE(next->value, QVariant(true));
        // 10 s bounds the 3 s kill plus the second job.
        QVERIFY(timer.elapsed() < 10000);
        // The tool's own child went with it.
        const qint64 child = rig.tools.read(QStringLiteral("lp.child")).trimmed().toLongLong();
        QVERIFY(child > 0);
        // Killing the tool also ended its child; a zombie counts as gone.
        QTRY_VERIFY(processGone(child));
        QVERIFY(rig.tools.leftoverPrintFiles().isEmpty());
    }

    void directDeviceJobRunsTheBackend() {
        Rig rig;
        const QString uri = QStringLiteral("usb://EPSON/TM-T20III?serial=0123");
        QCOMPARE(rig.connect(QStringLiteral("x"), uri), QVariant(true));
        const QByteArray previous = qgetenv("DEVICE_URI");
        // A different DEVICE_URI in the process environment must not reach the backend; the
        // selected URI must.
        qputenv("DEVICE_URI", "usb://Other/Printer");
        const QByteArray bytes = receiptBytes(300);
        const QVariant answer = rig.printBytes(bytes);
        // The environment is restored before any check can fail.
        qputenv("DEVICE_URI", previous);
        QCOMPARE(answer, QVariant(true));
        QCOMPARE(rig.tools.read(QStringLiteral("backend.data")), bytes);

        const QStringList log =
            QString::fromUtf8(rig.tools.read(QStringLiteral("backend.log"))).split(u'\n');
        // The seventh log line is arg= followed by the job file path.
        const QString file = log.value(6).mid(4);
        QVERIFY(file.startsWith(rig.tools.tempDir() + "/escpos_print_"));
        const QString user = QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);
        // The backend gets job id, user, title, copies, options and file, as CUPS backends are
        // called, with the URI and a raw content type in its environment; the user comes from the
        // process's uid.
        QCOMPARE(log.mid(0, 9),
                 (QStringList{"argv0=" + rig.tools.backendDir() + "/usb", "arg=1", "arg=" + user,
                              "arg=Vandrell ESC/POS Job", "arg=1", "arg=raw", "arg=" + file,
                              "DEVICE_URI=" + uri, "CONTENT_TYPE=application/vnd.cups-raw"}));
        QVERIFY(rig.tools.leftoverPrintFiles().isEmpty());

        // A non-zero backend exit makes the job fail, and the file is still removed.
        rig.tools.write(QStringLiteral("backend.exit"), "4");
        QCOMPARE(rig.printBytes(bytes), QVariant(false));
        QVERIFY(rig.tools.leftoverPrintFiles().isEmpty());
    }

    void directDeviceWithoutBackendFailsAtOnce() {
        Rig rig;
        // Dropping the execute permission makes the fake usb backend unusable, so the job fails
        // without running it and leaves no file.
        QFile::setPermissions(rig.tools.backendDir() + "/usb",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(rig.connect(QStringLiteral("x"), QStringLiteral("usb://EPSON/TM")),
                 QVariant(true));
        QCOMPARE(rig.printBytes("abc"), QVariant(false));
        QVERIFY(!QFile::exists(rig.tools.path(QStringLiteral("backend.log"))));
        QVERIFY(rig.tools.leftoverPrintFiles().isEmpty());
    }

    void printTextAnswersTheOutcome() {
        Rig rig;
        rig.queues->set({QStringLiteral("Kitchen")});
        QCOMPARE(rig.connect(QStringLiteral("Kitchen")), QVariant(true));
        // Non-ASCII text checks that printText sends the text's UTF-8 bytes.
        const QVariantMap text{{"text", QStringLiteral("Table 4 — ₹ 120\n")}};
        QCOMPARE(rig.call(QStringLiteral("printText"), text), QVariant(true));
        QCOMPARE(rig.tools.read(QStringLiteral("lp.data")), text["text"].toString().toUtf8());
        const QString log = QString::fromUtf8(rig.tools.read(QStringLiteral("lp.log")));
        QVERIFY(log.contains("arg=Kitchen\narg=/"));
        // Text jobs go to lp without -oraw, unlike printBytes.
        QVERIFY(!log.contains("-oraw"));
        rig.tools.write(QStringLiteral("lp.exit"), "1");
        QCOMPARE(rig.call(QStringLiteral("printText"), text), QVariant(false));
        QVERIFY(rig.tools.leftoverPrintFiles().isEmpty());

        const auto link = rig.linkToPrinter();
        QCOMPARE(rig.call(QStringLiteral("printText"), text), QVariant(true));
        // Over a Bluetooth link the short text goes as a single chunk.
        QCOMPARE(link->chunks(), QList<QByteArray>{text["text"].toString().toUtf8()});
    }

    void shutdownEndsRunningAndWaitingJobs() {
        Rig rig;
        rig.queues->set({QStringLiteral("Kitchen")});
        QCOMPARE(rig.connect(QStringLiteral("Kitchen")), QVariant(true));
        // The 30 s sleep keeps the first job running while the second waits behind it.
        rig.tools.write(QStringLiteral("lp.sleep"), "30");
        const auto running =
            rig.start(QStringLiteral("printBytes"), QVariantMap{{"data", QByteArray("a")}});
        const auto waiting =
            rig.start(QStringLiteral("printBytes"), QVariantMap{{"data", QByteArray("b")}});
        QTRY_VERIFY(QFile::exists(rig.tools.path(QStringLiteral("lp.child"))));
        QElapsedTimer timer;
        timer.start();
        // With 100 ms of grace, shutdown returns within 2 s, kills the running job and ends the
        // waiting one without starting it.
        rig.plugin->shutdown(100ms);
        QVERIFY(timer.elapsed() < 2000);
        QVERIFY(rig.tools.leftoverPrintFiles().isEmpty());
        QTRY_VERIFY(running->done && waiting->done);
        QCOMPARE(running->value, QVariant(false));
        QCOMPARE(waiting->value, QVariant(false));
        // Only the first job's bytes reached lp, since the waiting job never ran.
        QCOMPARE(rig.tools.read(QStringLiteral("lp.data")), QByteArray("a"));
        // Nothing new starts afterwards.
        QVERIFY_THROWS_EXCEPTION(MissingPluginException, rig.printBytes("c"));
    }
};

VANDRELL_TEST_MAIN(TestDesktopPrinterPlugin)
#include "tst_desktop_printer_plugin.moc"
