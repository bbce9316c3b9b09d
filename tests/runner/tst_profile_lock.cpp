// One program per profile, with real processes: a second start on the same data folder is
// refused and asks the running program to come forward; a run that was killed leaves no lock
// that keeps the next start out; another folder is another profile.
#include "runner/profile_lock.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A program holding the folder's profile, as far as its first line says.
class Holder {
public:
    explicit Holder(const QString& folder, const QString& mode = {}) {
        QStringList arguments{folder};
        if (!mode.isEmpty()) {
            arguments << mode;
        }
        _process.start(QDir(QCoreApplication::applicationDirPath())
                           .filePath(QStringLiteral("helper_profile_holder")),
                       arguments);
    }
    ~Holder() {
        _process.kill();
        _process.waitForFinished();
    }
    // Waits until the output holds `line` (up to 10 s), answering this process's own socket
    // meanwhile.
    bool says(const QByteArray& line) {
        QDeadlineTimer deadline(10000);
        while (!_output.contains(line) && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            _process.waitForReadyRead(20);
            _output += _process.readAllStandardOutput();
        }
        return _output.contains(line);
    }
    // Ends it as a crash or a kill would: nothing is cleaned up.
    void kill() {
        _process.kill();
        _process.waitForFinished();
    }
    QProcess& process() { return _process; }

private:
    QProcess _process;
    QByteArray _output;
};

} // namespace

class TestProfileLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSecondStartIsRefusedAndTheFirstComesForward() {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("profile"));
        Holder first(folder);
        QVERIFY(first.says("acquired"));
        QVERIFY(QFile::exists(QDir(folder).filePath(ProfileLock::lockFileName)));

        ProfileLock second(folder);
        QCOMPARE(second.acquire(), ProfileLock::Outcome::heldElsewhere);
        QVERIFY(first.says("forward"));

        // Another folder is another profile.
        ProfileLock other(home.filePath(QStringLiteral("other")));
        QCOMPARE(other.acquire(), ProfileLock::Outcome::acquired);
    }

    void aKilledRunLeavesNoLockBehind() {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("profile"));
        {
            Holder crashed(folder);
            QVERIFY(crashed.says("acquired"));
            crashed.kill();
        }
        QVERIFY(QFile::exists(QDir(folder).filePath(ProfileLock::lockFileName)));

        // The next start takes the profile over, with its socket.
        auto taken = std::make_unique<ProfileLock>(folder);
        QCOMPARE(taken->acquire(), ProfileLock::Outcome::acquired);
        int forward = 0;
        taken->setComeForward([&forward] {
            ++forward;
            return true;
        });
        {
            Holder refused(folder);
            QVERIFY(refused.says("held elsewhere"));
            QVERIFY(refused.process().waitForFinished(10000));
            QCOMPARE(refused.process().exitCode(), 1);
        }
        QCOMPARE(forward, 1);

        // Let go at the end of a run: the next start holds it.
        taken.reset();
        Holder next(folder);
        QVERIFY(next.says("acquired"));
    }

    // A holder whose windows are gone tells the new start so: that start waits for it to end and
    // runs, or says no window came forward; it never says a window came that did not.
    void aStartBesideAProgramWithoutWindowsWaitsForItsEnd() {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("profile"));
        {
            Holder ending(folder, QStringLiteral("ending"));
            QVERIFY(ending.says("acquired"));
            ProfileLock next(folder);
            QCOMPARE(next.acquire(), ProfileLock::Outcome::acquired);
            QVERIFY(ending.says("forward"));
        }
        {
            Holder stuck(home.filePath(QStringLiteral("other")), QStringLiteral("no-window"));
            QVERIFY(stuck.says("acquired"));
            ProfileLock refused(home.filePath(QStringLiteral("other")));
            QCOMPARE(refused.acquire(std::chrono::milliseconds(300)),
                     ProfileLock::Outcome::heldWithoutWindow);
            QVERIFY(stuck.says("forward"));
        }
    }
};

VANDRELL_TEST_MAIN(TestProfileLock)
#include "tst_profile_lock.moc"
