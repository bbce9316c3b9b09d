#include "runner/profile_lock.h"

#include <sys/socket.h>

#include <cerrno>
#include <optional>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

namespace {

const QByteArray kComeForward = QByteArrayLiteral("show\n");
const QByteArray kShown = QByteArrayLiteral("shown\n");
const QByteArray kNoWindow = QByteArrayLiteral("no window\n");
// How often a refused start looks whether the holder listens, or is gone.
constexpr std::chrono::milliseconds kRetry{100};

// False once the other end has closed its side: a start that gave up waiting has gone and must
// not be answered. Asked after reading what it sent, so that nothing is left before the end.
bool peerStillThere(const QLocalSocket& socket) {
    if (socket.state() != QLocalSocket::ConnectedState) {
        return false;
    }
    char next = 0;
    const ssize_t peeked =
        ::recv(int(socket.socketDescriptor()), &next, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked > 0 || (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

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

QString ProfileLock::refusalMessage(Outcome outcome) {
    switch (outcome) {
    case Outcome::heldElsewhere:
        return alreadyRunningMessage;
    case Outcome::heldWithoutWindow:
        return noWindowMessage;
    case Outcome::notAnswering:
        return notAnsweringMessage;
    case Outcome::acquired:
    case Outcome::unavailable:
        break;
    }
    return {};
}

void ProfileLock::setComeForward(std::function<bool()> comeForward) {
    _comeForward = std::move(comeForward);
    if (!_server && _lock && _lock->isLocked()) {
        _listen();
    }
}

ProfileLock::Outcome ProfileLock::acquire() {
    return acquire(Waits{});
}

ProfileLock::Outcome ProfileLock::acquire(Waits waits) {
    if (!QDir().mkpath(_folder)) {
        qDebug().noquote() << "Profile Lock Error: cannot make" << _folder;
        return Outcome::unavailable;
    }
    _lock = std::make_unique<QLockFile>(QDir(_folder).filePath(lockFileName));
    // A lock is stale only when its process is gone, never for its age: a program may run for
    // weeks.
    _lock->setStaleLockTime(0);
    if (_lock->tryLock(0)) {
        return Outcome::acquired;
    }
    if (_lock->error() != QLockFile::LockFailedError) {
        qDebug().noquote() << "Profile Lock Error:" << int(_lock->error());
        _lock.reset();
        return Outcome::unavailable;
    }
    const Outcome outcome = _waitForHolder(waits);
    if (outcome != Outcome::acquired) {
        _lock.reset();
    }
    return outcome;
}

ProfileLock::Outcome ProfileLock::_waitForHolder(Waits waits) {
    QEventLoop loop;
    std::optional<Outcome> outcome;
    const auto end = [&outcome, &loop](Outcome reached) {
        if (!outcome) {
            outcome = reached;
            loop.quit();
        }
    };
    Wait wait = Wait::answer;
    QDeadlineTimer deadline(waits.since + waits.answer);
    bool said = false; // waiting() was sent

    QLocalSocket socket;
    QByteArray answer;
    connect(&socket, &QLocalSocket::connected, &loop, [&socket] { socket.write(kComeForward); });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        answer += socket.readAll();
        if (!answer.contains('\n')) {
            return;
        }
        if (answer.startsWith(kShown)) {
            end(Outcome::heldElsewhere);
            return;
        }
        // No window: the holder is ending, and lets go when it has.
        socket.disconnectFromServer();
        wait = Wait::end;
        deadline = QDeadlineTimer(waits.end);
        if (said) {
            Q_EMIT waiting(wait);
        }
    });

    const auto look = [&] {
        if (_lock->tryLock(0)) {
            end(Outcome::acquired); // the holder is gone
        } else if (deadline.hasExpired()) {
            qDebug().noquote() << "Profile Lock Error: the running program"
                               << (wait == Wait::answer ? "did not answer" : "did not end");
            end(wait == Wait::answer ? Outcome::notAnswering : Outcome::heldWithoutWindow);
        } else if (wait == Wait::answer && socket.state() == QLocalSocket::UnconnectedState) {
            // Not listening yet (still starting), or its connection dropped: ask again.
            answer.clear();
            socket.connectToServer(serverName(_folder));
        }
    };
    QTimer retry;
    connect(&retry, &QTimer::timeout, &loop, look);
    retry.start(kRetry);
    QTimer quiet;
    quiet.setSingleShot(true);
    connect(&quiet, &QTimer::timeout, &loop, [&] {
        said = true;
        Q_EMIT waiting(wait);
    });
    quiet.start(kQuietWait);

    socket.connectToServer(serverName(_folder));
    loop.exec();
    socket.abort();
    // Only the application's own end leaves the loop otherwise: this start does not run.
    return outcome.value_or(Outcome::notAnswering);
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
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _answer(socket); });
        }
    });
}

void ProfileLock::_answer(QLocalSocket* socket) {
    if (!socket->readAll().contains(kComeForward)) {
        return;
    }
    // A start that stopped waiting (this program was stopped, or busy) has told its operator
    // already; its window must not come forward behind that message.
    if (!peerStillThere(*socket)) {
        qDebug().noquote() << "Profile Lock: the start that asked has stopped waiting";
        socket->abort();
        return;
    }
    const bool shown = _comeForward && _comeForward();
    socket->write(shown ? kShown : kNoWindow);
    socket->flush();
}
