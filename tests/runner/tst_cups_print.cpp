#include "platform/channel/method_channel.h"
#include "platform/escpos/escpos_generator.h"
#include "runner/desktop_printer/desktop_printer_plugin.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Appends each job to the file its device URI names ("capture:/path"). Run without arguments
// it is asked for devices and names none.
const QByteArray captureBackend = R"(#!/bin/sh
[ $# -eq 0 ] && exit 0
target="${DEVICE_URI#capture:}"
if [ -n "$6" ]; then cat "$6" >> "$target"; else cat >> "$target"; fi
)";

// A CUPS scheduler of the test's own: its configuration, spool, socket and backends in a
// temporary folder, one raw queue "Kitchen" whose jobs land in capturePath().
class PrivateCupsd final {
public:
    ~PrivateCupsd() { stop(); }

    // Nothing when it runs; else why it cannot.
    std::optional<QString> start() {
        const QString cupsd =
            QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
        if (cupsd.isEmpty() || !QFile::exists(QStringLiteral("/usr/bin/lp"))) {
            return QStringLiteral("the CUPS scheduler or lp is not installed");
        }
        // As root, cupsd runs jobs as lp only; as anyone else, as that user.
        const bool asRoot = ::geteuid() == 0;
        const struct passwd* lp = asRoot ? ::getpwnam("lp") : nullptr;
        if ((asRoot && !lp) || !QFile::exists(QStringLiteral("/usr/lib/cups/daemon/cups-exec"))) {
            return QStringLiteral("no lp user or no /usr/lib/cups/daemon");
        }
        if (!_dir.isValid()) {
            return QStringLiteral("no temporary folder");
        }
        const QString root = _dir.path();
        // The backend runs as lp and must reach its files.
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther);
        QDir dir(root);
        for (const char* sub : {"serverbin/backend", "spool/tmp", "cache", "state", "log", "out"}) {
            dir.mkpath(QString::fromLatin1(sub));
        }
        if (lp &&
            ::chown(QFile::encodeName(root + "/out").constData(), lp->pw_uid, lp->pw_gid) != 0) {
            return QStringLiteral("cannot hand the capture folder to lp");
        }
        QFile::link(QStringLiteral("/usr/lib/cups/daemon"), root + "/serverbin/daemon");
        _write("serverbin/backend/capture", captureBackend);
        QFile::setPermissions(root + "/serverbin/backend/capture",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther);
        _write("cups-files.conf", QStringLiteral("ServerRoot %1\n"
                                                 "ServerBin %1/serverbin\n"
                                                 "RequestRoot %1/spool\n"
                                                 "TempDir %1/spool/tmp\n"
                                                 "CacheDir %1/cache\n"
                                                 "StateDir %1/state\n"
                                                 "ErrorLog %1/log/error_log\n"
                                                 "AccessLog %1/log/access_log\n"
                                                 "PageLog %1/log/page_log\n"
                                                 "FileDevice Yes\n")
                                          .arg(root)
                                          .toUtf8() +
                                      (asRoot ? "User lp\nGroup lp\nSystemGroup root\n" : ""));
        _write("cupsd.conf", QStringLiteral("Listen %1\n"
                                            "Browsing No\n"
                                            "WebInterface No\n"
                                            "<Location />\n  Order allow,deny\n  Allow all\n"
                                            "</Location>\n"
                                            "<Policy default>\n  <Limit All>\n"
                                            "    Order deny,allow\n  </Limit>\n</Policy>\n")
                                 .arg(socketPath())
                                 .toUtf8());
        _write("printers.conf", QStringLiteral("<Printer Kitchen>\n"
                                               "Info Kitchen\n"
                                               "DeviceURI capture:%1\n"
                                               "State Idle\n"
                                               "Accepting Yes\n"
                                               "Shared No\n"
                                               "</Printer>\n")
                                    .arg(capturePath())
                                    .toUtf8());

        _process.setProgram(cupsd);
        _process.setArguments({"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
        _process.setStandardInputFile(QProcess::nullDevice());
        _process.setStandardOutputFile(root + "/log/cupsd.out");
        _process.setStandardErrorFile(root + "/log/cupsd.out");
        // Never outlives the test, even when the test dies.
        _process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        _process.start();
        if (!_process.waitForStarted()) {
            return QStringLiteral("cupsd did not start");
        }
        for (int i = 0; i < 100 && !QFile::exists(socketPath()); ++i) {
            if (_process.waitForFinished(50)) {
                return QStringLiteral("cupsd stopped: ") + _read("log/cupsd.out") +
                       _read("log/error_log").right(600);
            }
        }
        if (!QFile::exists(socketPath())) {
            return QStringLiteral("cupsd made no socket");
        }
        return std::nullopt;
    }

    void stop() {
        if (_process.state() == QProcess::NotRunning) {
            return;
        }
        _process.terminate();
        if (!_process.waitForFinished(3000)) {
            _process.kill();
            _process.waitForFinished(3000);
        }
    }

    QString socketPath() const { return _dir.path() + QStringLiteral("/cups.sock"); }
    QString capturePath() const { return _dir.path() + QStringLiteral("/out/kitchen.bin"); }
    QString jobFolder() const { return _dir.path() + QStringLiteral("/spool/tmp"); }
    QByteArray captured() const { return _read("out/kitchen.bin"); }
    QString errorLog() const { return QString::fromUtf8(_read("log/error_log").right(1500)); }

private:
    void _write(const char* name, const QByteArray& content) const {
        QFile file(_dir.path() + u'/' + QString::fromLatin1(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(content);
        }
    }
    QByteArray _read(const char* name) const {
        QFile file(_dir.path() + u'/' + QString::fromLatin1(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir _dir{QDir::tempPath() + QStringLiteral("/cups_print_XXXXXX")};
    QProcess _process;
};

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
