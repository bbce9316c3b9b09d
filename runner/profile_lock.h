#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QObject>
#include <QString>

class QLocalServer;
class QLockFile;

// One running program per profile. Two programs on one data folder would each keep their own
// picture of the tables and overwrite each other's saved carts, so a second start is refused.
// The profile is held through a lock file in its data folder, which a run that ended without
// letting go (a crash, a kill) does not keep: the next start finds its process gone and takes
// the lock over. While it holds the profile, the program listens on a local socket named after
// the folder, through which a refused start asks it to bring its window forward and hears
// whether it did. A program that has no window left to show is ending: the new start waits for
// it to let go (up to endWait) and then runs. Main thread.
class ProfileLock final : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        acquired,          // this program holds the profile
        heldElsewhere,     // a running program holds it and brought its window forward
        heldWithoutWindow, // a running program holds it and showed no window within endWait
        unavailable,       // no lock could be made (the folder cannot be written); runs unguarded
    };

    // Long enough for a program whose windows are gone to end its print jobs and let go.
    static constexpr std::chrono::milliseconds kEndWait{12000};

    explicit ProfileLock(QString dataFolder, QObject* parent = nullptr);
    ~ProfileLock() override;

    Outcome acquire(std::chrono::milliseconds endWait = kEndWait);

    // Answers a refused start: brings this program's window forward, or says it has none.
    void setComeForward(std::function<bool()> comeForward);

    // What a refused start tells the operator.
    static inline const QString alreadyRunningMessage =
        QStringLiteral("Vandrell is already running with this profile. Its window has been "
                       "brought to the front; use that one. A second window would overwrite the "
                       "carts kept for the tables.");
    static inline const QString noWindowMessage =
        QStringLiteral("Vandrell is still running with this profile but shows no window: it may "
                       "be closing. Start Vandrell again in a moment.");
    static inline const QString lockFileName = QStringLiteral("vandrell_mobile.lock");
    // The local socket of the program that holds the folder's profile.
    static QString serverName(const QString& dataFolder);

private:
    void _listen();
    // True when the holder brought its window forward.
    bool _askHolderToComeForward() const;

    QString _folder;
    std::function<bool()> _comeForward;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer* _server = nullptr;
};
