#include "platform/channel/method_channel.h"
#include "platform/escpos/escpos_generator.h"
#include "runner/desktop_printer/desktop_printer_plugin.h"
#include "support/private_cupsd.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A kitchen ticket as the printing code lays one out.
QByteArray kitchenTicket() {
    const EscPosGenerator generator(EscPosPaperSize::mm80);
    const EscPosStyles title = EscPosStyles().withBold().withAlign(EscPosAlign::Center);
    return generator.reset() + generator.text(QStringLiteral("KOT #42"), title.withSize(2, 2)) +
           generator.text(QStringLiteral("Table 7 · Dine-in"), title) + generator.hr() +
           generator.row({{2, QStringLiteral("2x")}, {10, QStringLiteral("Paneer Tikka")}}) +
           generator.row({{2, QStringLiteral("1x")}, {10, QStringLiteral("Masala Dosa")}}) +
           generator.text(QStringLiteral("  + extra chutney")) + generator.hr() + generator.cut();
}

} // namespace

class TestCupsPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        if (const std::optional<QString> reason = _cupsd.start()) {
            QSKIP(qPrintable(*reason));
        }
        // Every CUPS client of this process and its tools reaches the private scheduler only.
        qputenv("CUPS_SERVER", QFile::encodeName(_cupsd.socketPath()));
    }

    void cleanupTestCase() { _cupsd.stop(); }

    void ticketReachesTheQueueByteForByte() {
        MethodMessenger messenger;
        DesktopPrinterSystem system = DesktopPrinterSystem::platform();
        system.temporaryDirectory = _jobFiles.path();
        DesktopPrinterPlugin plugin(std::move(system));
        plugin.registerWith(&messenger);
        const MethodChannel channel(DesktopPrinterPlugin::channelName, &messenger);
        const auto call = [&channel](const QString& method, const QVariant& arguments = {}) {
            return runTask(channel.invokeMethod(method, arguments), std::chrono::seconds(15));
        };

        const QVariantList printers = call(QStringLiteral("getAvailablePrinters")).toList();
        QVERIFY2(printers.contains(QVariantMap{{"name", "Kitchen"},
                                               {"networkName", "Kitchen"},
                                               {"uri", "Kitchen"},
                                               {"isInstalled", true},
                                               {"type", "thermal"}}),
                 qPrintable(_cupsd.errorLog()));
        QCOMPARE(call(QStringLiteral("connect"), QVariantMap{{"printerName", "kitchen"}}),
                 QVariant(true));
        QCOMPARE(call(QStringLiteral("getConnectedPrinterName")), QVariant("Kitchen"));

        const QByteArray ticket = kitchenTicket();
        QCOMPARE(call(QStringLiteral("printBytes"), QVariantMap{{"data", ticket}}), QVariant(true));
        QTRY_COMPARE_WITH_TIMEOUT(_cupsd.captured().size(), ticket.size(), 10000);
        QCOMPARE(_cupsd.captured(), ticket);
        QVERIFY(QDir(_jobFiles.path()).isEmpty());

        // Once the queue is gone, lp refuses the job and the answer says so.
        QProcess lpadmin;
        lpadmin.start(QStringLiteral("/usr/sbin/lpadmin"), {"-x", "Kitchen"});
        QVERIFY(lpadmin.waitForFinished(5000));
        QCOMPARE(lpadmin.exitCode(), 0);
        QCOMPARE(call(QStringLiteral("printBytes"), QVariantMap{{"data", ticket}}),
                 QVariant(false));
        QCOMPARE(call(QStringLiteral("isConnected")), QVariant(false));
        QVERIFY(QDir(_jobFiles.path()).isEmpty());
    }

private:
    PrivateCupsd _cupsd;
    QTemporaryDir _jobFiles;
};

VANDRELL_TEST_MAIN(TestCupsPrint)
#include "tst_cups_print.moc"
