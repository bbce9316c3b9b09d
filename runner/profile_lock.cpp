#include "runner/profile_lock.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {

const QByteArray kComeForward = QByteArrayLiteral("show\n");
const QByteArray kShown = QByteArrayLiteral("shown\n");
const QByteArray kNoWindow = QByteArrayLiteral("no window\n");
constexpr int kAskTimeoutMs = 2000;

} // namespace

ProfileLock::ProfileLock(QString dataFolder, QObject* parent)
    : QObject(parent), _folder(QDir(dataFolder).absolutePath()) {}

ProfileLock::~ProfileLock() = default;

QString ProfileLock::serverName(const QString& dataFolder) {
    // Short and free of path characters, as local socket names must be; one per folder.
    const QByteArray folder = QDir(dataFolder).absolutePath().toUtf8();
    return QStringLiteral("vandrell-") +
           QString::fromLatin1(
               QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(24));
}

void ProfileLock::setComeForward(std::function<bool()> comeForward) {
    _comeForward = std::move(comeForward);
}

ProfileLock::Outcome ProfileLock::acquire(std::chrono::milliseconds endWait) {
    if (!QDir().mkpath(_folder)) {
        qDebug().noquote() << "Profile Lock Error: cannot make" << _folder;
        return Outcome::unavailable;
    }
    _lock = std::make_unique<QLockFile>(QDir(_folder).filePath(lockFileName));
    // A lock is stale only when its process is gone, never for its age: a program may run for
    // weeks.
    _lock->setStaleLockTime(0);
    if (_lock->tryLock(0)) {
        _listen();
        return Outcome::acquired;
    }
    if (_lock->error() != QLockFile::LockFailedError) {
        qDebug().noquote() << "Profile Lock Error:" << int(_lock->error());
        _lock.reset();
        return Outcome::unavailable;
    }
    if (_askHolderToComeForward()) {
        _lock.reset();
        return Outcome::heldElsewhere;
    }
    // The holder is ending (its windows are gone) or does not answer: it lets go when it ends.
    if (_lock->tryLock(int(endWait.count()))) {
        _listen();
        return Outcome::acquired;
    }
    _lock.reset();
    return Outcome::heldWithoutWindow;
}

void ProfileLock::_listen() {
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(_folder);
    // A socket left by a run that was killed: the lock says it is no one's now.
    QLocalServer::removeServer(name);
    if (!_server->listen(name)) {
        qDebug().noquote() << "Profile Lock Error:" << _server->errorString();
        return;
    }
    connect(_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = _server->nextPendingConnection()) {
            const auto read = [this, socket] {
                if (socket->readAll().contains(kComeForward)) {
                    const bool shown = _comeForward && _comeForward();
                    socket->write(shown ? kShown : kNoWindow);
                    socket->flush();
                }
            };
            connect(socket, &QLocalSocket::readyRead, this, read);
            connect(socket, &QLocalSocket::disconnected, this, [socket, read] {
                read(); // what came with the goodbye
                socket->deleteLater();
            });
        }
    });
}

bool ProfileLock::_askHolderToComeForward() const {
    // Before any window exists: a short wait on the running program, which answers at once.
    QLocalSocket socket;
    socket.connectToServer(serverName(_folder));
    if (!socket.waitForConnected(kAskTimeoutMs)) {
        qDebug().noquote() << "Profile Lock Error: the running program does not answer:"
                           << socket.errorString();
        return false;
    }
    socket.write(kComeForward);
    socket.waitForBytesWritten(kAskTimeoutMs);
    const QDeadlineTimer deadline(kAskTimeoutMs);
    QByteArray answer;
    while (!answer.contains('\n') && !deadline.hasExpired() &&
           socket.waitForReadyRead(int(deadline.remainingTime()))) {
        answer += socket.readAll();
    }
    answer += socket.readAll();
    socket.disconnectFromServer();
    return answer.startsWith(kShown);
}
