#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running program per profile. Two programs on one data folder would each keep their own
// picture of the tables and overwrite each other's saved carts, so a second start is refused.
// The profile is held through a lock file in its data folder, which a run that ended without
// letting go (a crash, a kill) does not keep: the next start finds its process gone and takes
// the lock over. Once it can answer, the holder listens on a local socket named after the
// folder, through which a refused start asks it to bring its window forward and hears whether it
// did. The refused start asks again while the holder is not listening yet (it is still starting)
// and waits for its answer up to Waits::answer. A holder that has no window left to show is
// ending: the new start waits for it to let go (up to Waits::end) and then runs. While it waits,
// the new start takes the lock as soon as the holder is gone. Main thread.
class ProfileLock final : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        acquired,          // this program holds the profile
        heldElsewhere,     // a running program holds it and brought its window forward
        heldWithoutWindow, // a running program holds it, has no window, and did not end in time
        notAnswering,      // a running program holds it and did not answer in time
        unavailable,       // no lock could be made (the folder cannot be written); runs unguarded
    };
    // What a refused start is waiting for.
    enum class Wait {
        answer, // the holder's answer
        end,    // the end of a holder that has no window
    };

    struct Waits {
        // Long enough for a program that is still starting, or busy for a moment, to answer.
        std::chrono::milliseconds answer{10000};
        // Long enough for a program whose windows are gone to end its print jobs and let go.
        std::chrono::milliseconds end{12000};
        // Whence the wait for an answer counts; the program gives its own start, so that a set-up
        // slowed by a busy machine does not lengthen what the operator waits for.
        std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    };
    // A refused start that has waited this long says so (waiting()): an answer usually comes well
    // before, and then nothing flashes on screen.
    static constexpr std::chrono::milliseconds kQuietWait{500};

    explicit ProfileLock(QString dataFolder, QObject* parent = nullptr);
    ~ProfileLock() override;

    // Turns the event loop while it waits on the program that holds the profile.
    Outcome acquire(Waits waits);
    Outcome acquire();

    // Starts answering refused starts, once this program holds the profile: `comeForward` brings
    // its window forward, or says it has none.
    void setComeForward(std::function<bool()> comeForward);

    // What a refused start tells the operator.
    static inline const QString alreadyRunningMessage =
        QStringLiteral("Vandrell is already running with this profile. Its window has been "
                       "brought to the front; use that one. A second window would overwrite the "
                       "carts kept for the tables.");
    static inline const QString noWindowMessage =
        QStringLiteral("Vandrell is still running with this profile but shows no window: it may "
                       "be closing. Start Vandrell again in a moment.");
    static inline const QString notAnsweringMessage =
        QStringLiteral("Vandrell is already running with this profile but does not answer, so its "
                       "window could not be brought to the front. Use that window if you find "
                       "it, or start Vandrell again later. A second window would overwrite the "
                       "carts kept for the tables.");
    // The message of a refused start's outcome; empty for a start that runs.
    static QString refusalMessage(Outcome outcome);

    static inline const QString lockFileName = QStringLiteral("vandrell_mobile.lock");
    // The local socket of the program that holds the folder's profile.
    static QString serverName(const QString& dataFolder);

Q_SIGNALS:
    // A refused start has waited kQuietWait without an outcome, or, after that, what it waits for
    // changed. Sent from within acquire().
    void waiting(ProfileLock::Wait wait);

private:
    void _listen();
    void _answer(QLocalSocket* socket);
    // What the holder said, or how the wait ended; acquired once the holder is gone.
    Outcome _waitForHolder(Waits waits);

    QString _folder;
    std::function<bool()> _comeForward;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer* _server = nullptr;
};
