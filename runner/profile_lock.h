#pragma once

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
// the folder, through which a refused start asks it to bring its window forward. Main thread.
class ProfileLock final : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        acquired,      // this program holds the profile
        heldElsewhere, // a running program holds it; it was asked to come forward
        unavailable,   // no lock could be made (the folder cannot be written); runs unguarded
    };

    explicit ProfileLock(QString dataFolder, QObject* parent = nullptr);
    ~ProfileLock() override;

    Outcome acquire();

    // What a refused start tells the operator.
    static inline const QString alreadyRunningMessage =
        QStringLiteral("Vandrell is already running with this profile. Its window has been "
                       "brought to the front; use that one. A second window would overwrite the "
                       "carts kept for the tables.");
    static inline const QString lockFileName = QStringLiteral("vandrell_mobile.lock");
    // The local socket of the program that holds the folder's profile.
    static QString serverName(const QString& dataFolder);

Q_SIGNALS:
    // A refused start asked for this program's window.
    void activationRequested();

private:
    void _listen();
    void _askHolderToComeForward() const;

    QString _folder;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer* _server = nullptr;
};
