/*
 * Runs a separate CUPS scheduler for one test, with every file it uses inside a temporary folder,
 * so print jobs go through a local socket and land in a file. start() checks that cupsd, lp and
 * the system daemon helpers exist, then lays out the folder. It then writes a shell backend and
 * three configuration files, launches cupsd in the foreground and waits for its socket. It returns
 * a reason on failure and nothing on success. The accessors read paths and output from the same
 * folder. stop(), which the destructor also calls, ends the process.
 */
#pragma once

// A CUPS scheduler of a test's own, for tests that print to a real queue.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <optional>

#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace private_cupsd_detail {
// Appends each job to the file its device URI names ("capture:/path"). Run without arguments
// it is asked for devices and names none. (Plain literals: moc misreads braces in raw ones.)
inline const QByteArray captureBackend = "#!/bin/sh\n"
                                         "[ $# -eq 0 ] && exit 0\n"
                                         "target=\"${DEVICE_URI#capture:}\"\n"
                                         "if [ -n \"$6\" ]; then cat \"$6\" >> \"$target\"; "
                                         "else cat >> \"$target\"; fi\n";
} // namespace private_cupsd_detail

// A CUPS scheduler of the test's own: its configuration, spool, socket and backends in a
// temporary folder, one raw queue "Kitchen" whose jobs land in capturePath().
class PrivateCupsd final {
public:
    // The destructor body runs before the members are destroyed, so cupsd ends before its
    // temporary folder is removed.
    ~PrivateCupsd() { stop(); }

    // Nothing when it runs; else why it cannot.
    std::optional<QString> start() {
        // Searches only the two listed folders, not PATH.
        const QString cupsd =
            QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
        if (cupsd.isEmpty() || !QFile::exists(QStringLiteral("/usr/bin/lp"))) {
            return QStringLiteral("the CUPS scheduler or lp is not installed");
        }
        // As root, cupsd runs jobs as lp only; as anyone else, as that user.
        const bool asRoot = ::geteuid() == 0;
        // The lp entry is needed only as root, where it supplies the owner for the capture folder
        // below.
        const struct passwd* lp = asRoot ? ::getpwnam("lp") : nullptr;
        // cups-exec must exist, because serverbin/daemon is linked to that system folder below.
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
        // spool/tmp serves as both TempDir and jobFolder(). out receives the backend's capture
        // file.
        for (const char* sub : {"serverbin/backend", "spool/tmp", "cache", "state", "log", "out"}) {
            dir.mkpath(QString::fromLatin1(sub));
        }
        // As root, out is handed to lp so the backend, running as lp, can create the capture file
        // there.
        if (lp &&
            ::chown(QFile::encodeName(root + "/out").constData(), lp->pw_uid, lp->pw_gid) != 0) {
            return QStringLiteral("cannot hand the capture folder to lp");
        }
        // Daemon helpers come from the system through this link, while serverbin/backend holds
        // only capture.
        QFile::link(QStringLiteral("/usr/lib/cups/daemon"), root + "/serverbin/daemon");
        _write("serverbin/backend/capture", private_cupsd_detail::captureBackend);
        // Executable by everyone, since cupsd may run it as lp or as the calling user.
        QFile::setPermissions(root + "/serverbin/backend/capture",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther);
        // Every path points inside the temporary folder. The User, Group and SystemGroup lines are
        // added only when running as root.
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
        // Listens only on the socket path, with browsing and the web interface off. Every location
        // allows all clients and the default policy sets no limit.
        _write("cupsd.conf", QStringLiteral("Listen %1\n"
                                            "Browsing No\n"
                                            "WebInterface No\n"
                                            "<Location />\n  Order allow,deny\n  Allow all\n"
                                            "</Location>\n"
                                            "<Policy default>\n  <Limit All>\n"
                                            "    Order deny,allow\n  </Limit>\n</Policy>\n")
                                 .arg(socketPath())
                                 .toUtf8());
        // One idle, accepting, unshared queue whose device URI names capturePath(). The backend
        // strips the capture: prefix and appends each job to that file.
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
        // -f keeps cupsd in the foreground so QProcess owns it. -c and -s point at the two files
        // written above.
        _process.setArguments({"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
        _process.setStandardInputFile(QProcess::nullDevice());
        // Both streams go to one file, which start() quotes if cupsd exits early.
        _process.setStandardOutputFile(root + "/log/cupsd.out");
        _process.setStandardErrorFile(root + "/log/cupsd.out");
        // Never outlives the test, even when the test dies.
        _process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        _process.start();
        if (!_process.waitForStarted()) {
            return QStringLiteral("cupsd did not start");
        }
        // Polls up to 100 times at 50 ms, about five seconds, for the socket. An early exit
        // returns the output and the last 600 bytes of the error log.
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
        // Returns at once if cupsd never started or has already exited, so a second call from the
        // destructor does nothing.
        if (_process.state() == QProcess::NotRunning) {
            return;
        }
        // Asks politely first, then kills if the process has not ended within three seconds.
        _process.terminate();
        if (!_process.waitForFinished(3000)) {
            _process.kill();
            _process.waitForFinished(3000);
        }
    }

    qint64 processId() const { return _process.processId(); }
    // Derived from the folder alone, so these paths hold before start() and match what the
    // configuration files name.
    QString socketPath() const { return _dir.path() + QStringLiteral("/cups.sock"); }
    QString capturePath() const { return _dir.path() + QStringLiteral("/out/kitchen.bin"); }
    QString jobFolder() const { return _dir.path() + QStringLiteral("/spool/tmp"); }
    QByteArray captured() const { return _read("out/kitchen.bin"); }
    // Only the last 1500 bytes of the log are returned.
    QString errorLog() const { return QString::fromUtf8(_read("log/error_log").right(1500)); }

private:
    // Names are relative to the temporary folder. A file that cannot be opened is left unwritten.
    void _write(const char* name, const QByteArray& content) const {
        QFile file(_dir.path() + u'/' + QString::fromLatin1(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(content);
        }
    }
    // A missing file reads as empty, so captured() is empty before the first job.
    QByteArray _read(const char* name) const {
        QFile file(_dir.path() + u'/' + QString::fromLatin1(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The trailing X characters become a unique suffix. The folder and its contents are removed
    // when the object is destroyed.
    QTemporaryDir _dir{QDir::tempPath() + QStringLiteral("/cups_print_XXXXXX")};
    QProcess _process;
};
