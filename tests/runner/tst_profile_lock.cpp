// One program per profile, with real processes: a second start on the same data folder is
// refused and asks the running program to come forward, asking again while that program is not
// listening yet and saying so while it waits; a run that was killed leaves no lock that keeps
// the next start out; another folder is another profile.
#include "pos_views/pos_views_fixture.h"
#include "runner/profile_lock.h"
#include "runner/start_wait_window.h"
#include "support/test_environment.h"
#include "support/width_theme_rows.h"

#include <csignal>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A program holding the folder's profile, as far as its output says (its log included).
class Holder {
public:
    explicit Holder(const QString& folder, const QString& mode = {},
                    const QStringList& modeArguments = {}) {
        QStringList arguments{folder};
        if (!mode.isEmpty()) {
            arguments << mode << modeArguments;
        }
        _process.setProcessChannelMode(QProcess::MergedChannels);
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
        QDeadlineTimer deadline(10000 * kBuildSlowdown);
        while (!_output.contains(line) && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            _process.waitForReadyRead(20);
            _output += _process.readAllStandardOutput();
        }
        return _output.contains(line);
    }
    // How many times it has said `line` so far.
    qsizetype times(const QByteArray& line) {
        _output += _process.readAllStandardOutput();
        return _output.count(line + '\n');
    }
    // Ends it as a crash or a kill would: nothing is cleaned up.
    void kill() {
        _process.kill();
        _process.waitForFinished();
    }
    // Stops it where it is, as SIGSTOP does, and lets it go on.
    bool stop() { return ::kill(pid_t(_process.processId()), SIGSTOP) == 0; }
    bool resume() { return ::kill(pid_t(_process.processId()), SIGCONT) == 0; }
    // Ends the slow start of a "slow-start" holder.
    void endStart() {
        _process.write("go\n");
        _process.waitForBytesWritten();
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
            QCOMPARE(refused.acquire({.end = 300ms}), ProfileLock::Outcome::heldWithoutWindow);
            QVERIFY(stuck.says("forward"));
        }
    }
    // The running program cannot answer at first: it is still starting (not listening yet), or
    // stopped for a moment. The second start asks again, shows its waiting window within
    // moments, and hears the answer once the first can give it; the first comes forward once.
    void aSecondStartWaitsForTheFirstToAnswer_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("first still starting") << QStringLiteral("slow-start");
        QTest::newRow("first stopped") << QString();
    }
    void aSecondStartWaitsForTheFirstToAnswer() {
        QFETCH(QString, mode);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("profile"));
        Holder first(folder, mode);
        QVERIFY(first.says("acquired"));
        const bool stopped = mode.isEmpty();
        if (stopped) {
            QVERIFY(first.stop());
        }
        const auto resume = qScopeGuard([&first] { first.resume(); });

        ProfileLock second(folder);
        StartWaitWindow window(second);
        QElapsedTimer clock;
        std::optional<qint64> shownAfter;
        QList<ProfileLock::Wait> waits;
        QObject::connect(&second, &ProfileLock::waiting, &window, [&](ProfileLock::Wait wait) {
            waits << wait;
            if (window.isVisible()) {
                shownAfter = clock.elapsed();
            }
            // The first has been asked at least once and has not answered.
            if (stopped) {
                first.resume();
            } else {
                first.endStart();
            }
        });
        clock.start();
        QCOMPARE(second.acquire(), ProfileLock::Outcome::heldElsewhere);
        QCOMPARE(waits, QList<ProfileLock::Wait>{ProfileLock::Wait::answer});
        QVERIFY(shownAfter);
        QVERIFY2(*shownAfter < 2000 * kBuildSlowdown, qPrintable(QString::number(*shownAfter)));
        QVERIFY(first.says("forward"));
        QCOMPARE(first.times("forward"), 1);
    }

    // A running program that does not answer in time is said to, not to be closing, the time
    // counted from the start of the one that asks; when it goes on, it does not answer the starts
    // that stopped waiting (it would write to a closed socket and bring its window up behind
    // their message), and answers the next start.
    void aProgramThatDoesNotAnswerIsSaidSo() {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("profile"));
        Holder first(folder);
        QVERIFY(first.says("acquired"));
        QVERIFY(first.stop());
        const auto resume = qScopeGuard([&first] { first.resume(); });

        ProfileLock second(folder);
        QList<ProfileLock::Wait> waits;
        QObject::connect(&second, &ProfileLock::waiting, &second,
                         [&waits](ProfileLock::Wait wait) { waits << wait; });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(second.acquire({.answer = 1500ms}), ProfileLock::Outcome::notAnswering);
        QVERIFY(clock.elapsed() >= 1500);
        QCOMPARE(waits, QList<ProfileLock::Wait>{ProfileLock::Wait::answer});
        QCOMPARE(ProfileLock::refusalMessage(ProfileLock::Outcome::notAnswering),
                 ProfileLock::notAnsweringMessage);

        // A start whose own set-up is slow (a busy machine) says so once the wait has passed
        // since it was started, not the wait after its set-up.
        constexpr qint64 kSetUp = 1000 * kBuildSlowdown;
        constexpr qint64 kAnswer = 2000;
        clock.restart();
        Holder slow(folder, QStringLiteral("slow-setup"),
                    {QString::number(kSetUp), QString::number(kAnswer)});
        QVERIFY(slow.says("not answering"));
        const qint64 after = clock.elapsed();
        QVERIFY2(after >= kAnswer && after < kSetUp + kAnswer, qPrintable(QString::number(after)));

        QVERIFY(first.resume());
        QVERIFY(first.says("has stopped waiting"));
        ProfileLock third(folder);
        QCOMPARE(third.acquire(), ProfileLock::Outcome::heldElsewhere);
        QVERIFY(first.says("forward"));
        QCOMPARE(first.times("forward"), 1);
    }

    // The window a refused start shows while it waits, in both themes.
    void theWaitingWindowIsShown_data() { addThemeRows(); }
    void theWaitingWindowIsShown() {
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        const auto light = qScopeGuard([] { applyPosTheme(ThemeMode::light); });
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        ProfileLock profile(QDir::tempPath());
        StartWaitWindow window(profile);
        window.say(ProfileLock::Wait::answer);
        QVERIFY(window.isVisible());
        QVERIFY(savePosScreenshot(window, QStringLiteral("start-wait-answer-") + tag));
        window.say(ProfileLock::Wait::end);
        QVERIFY(savePosScreenshot(window, QStringLiteral("start-wait-end-") + tag));
        // The wait is bounded and its outcome told: the window stays until then.
        window.close();
        QVERIFY(window.isVisible());
    }
};

VANDRELL_TEST_MAIN(TestProfileLock)
#include "tst_profile_lock.moc"
