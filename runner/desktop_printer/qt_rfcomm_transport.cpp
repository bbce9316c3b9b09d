/*
 * Bridges writers that block on any thread to a QBluetoothSocket that lives on the main thread.
 * Socket signals reach the link through weak pointers and update mutex-guarded shared state:
 * Opening, Open or Closed, running counts of bytes requested and bytes reported written, and a
 * write-failed flag. writeSync posts each chunk to the main thread and waits on the condition
 * variable for its byte target, a failure, a close or the deadline. A missing serial port service
 * is retried once on a fixed channel.
 */
#include "runner/desktop_printer/qt_rfcomm_transport.h"

#include <QBluetoothAddress>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <condition_variable>
#include <mutex>

namespace {

// The channel used when the device's serial port service cannot be found.
constexpr quint16 fallbackChannel = 1;

// Writes go through the socket on the main thread; a writing job waits for the socket to report
// the bytes handed to the system, or for the link to end.
class QtRfcommLink final : public RfcommLink, public std::enable_shared_from_this<QtRfcommLink> {
public:
    QtRfcommLink(QBluetoothSocket* socket, QBluetoothAddress address)
        : _socket(socket), _address(address) {}

    // Called only after make_shared, because weak_from_this is empty before a shared_ptr owns the
    // object. A signal arriving after the last owner is gone does nothing.
    void start() {
        std::weak_ptr<QtRfcommLink> weak = weak_from_this();
        QObject::connect(_socket, &QBluetoothSocket::connected, _socket, [weak] {
            if (auto link = weak.lock()) {
                link->_opened();
            }
        });
        QObject::connect(_socket, &QBluetoothSocket::bytesWritten, _socket, [weak](qint64 n) {
            if (auto link = weak.lock()) {
                link->_reportWritten(n);
            }
        });
        QObject::connect(_socket, &QBluetoothSocket::errorOccurred, _socket,
                         [weak](QBluetoothSocket::SocketError error) {
                             if (auto link = weak.lock()) {
                                 link->_failed(error);
                             }
                         });
        QObject::connect(_socket, &QBluetoothSocket::disconnected, _socket, [weak] {
            if (auto link = weak.lock()) {
                link->_ended();
            }
        });
        _socket->connectToService(_address,
                                  QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    }

    bool started() const {
        return _socket && _socket->state() != QBluetoothSocket::SocketState::UnconnectedState;
    }

    int mtu() const override { return 0; }

    bool writeSync(const QByteArray& chunk,
                   std::chrono::steady_clock::time_point deadline) override {
        std::unique_lock lock(_mutex);
        // First waits out the opening. A link that closed, or whose earlier write failed, refuses
        // the chunk at once.
        _changed.wait_until(lock, deadline, [this] { return _state != State::Opening; });
        if (_state != State::Open || _writeFailed) {
            return false;
        }
        // Byte counts since the link opened, so that a late report of an earlier chunk cannot
        // be taken for this one.
        _requested += chunk.size();
        // Example: after chunks of 100 and 50 bytes the targets are 100 and 150, so the second
        // call returns true only once 150 bytes in all have been reported.
        const qint64 target = _requested;
        lock.unlock();

        std::weak_ptr<QtRfcommLink> weak = weak_from_this();
        // The socket is touched only on the main thread, so the write is posted there with its own
        // copy of the chunk.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, chunk] {
                if (auto link = weak.lock()) {
                    link->_writeOnMain(chunk);
                }
            },
            Qt::QueuedConnection);

        lock.lock();
        _changed.wait_until(lock, deadline, [this, target] {
            return _written >= target || _writeFailed || _state != State::Open;
        });
        // Success is judged by the count alone, so bytes fully reported before a later failure
        // still return true.
        return _written >= target;
    }

    // Clearing the handler first keeps it from being called. Disconnecting the socket's signals
    // stops _ended from running, and the state change wakes any waiting writer, which then returns
    // false.
    void close() override {
        _closedHandler = nullptr;
        _setState(State::Closed);
        if (_socket) {
            QBluetoothSocket* socket = _socket;
            _socket = nullptr;
            socket->disconnect();
            socket->abort();
            socket->deleteLater();
        }
    }

    void setClosedHandler(std::function<void()> handler) override {
        _closedHandler = std::move(handler);
    }

private:
    enum class State { Opening, Open, Closed };

    void _setState(State state) {
        {
            std::lock_guard lock(_mutex);
            _state = state;
        }
        _changed.notify_all();
    }

    void _opened() { _setState(State::Open); }

    void _writeOnMain(const QByteArray& chunk) {
        const qint64 accepted = _socket ? _socket->write(chunk) : -1;
        // A missing socket, or one that takes fewer bytes than the chunk, marks the link as unable
        // to take more and wakes writers.
        if (accepted != chunk.size()) {
            {
                std::lock_guard lock(_mutex);
                _writeFailed = true;
            }
            _changed.notify_all();
        }
    }

    void _reportWritten(qint64 count) {
        {
            std::lock_guard lock(_mutex);
            _written += count;
        }
        _changed.notify_all();
    }

    void _failed(QBluetoothSocket::SocketError error) {
        // Only the first ServiceNotFoundError is retried; any other error, or a second one, ends
        // the link.
        if (error == QBluetoothSocket::SocketError::ServiceNotFoundError && !_triedFallback &&
            _socket) {
            _triedFallback = true;
            // Once the failed lookup has left the socket idle.
            std::weak_ptr<QtRfcommLink> weak = weak_from_this();
            // The timer belongs to the socket, so it is dropped if the socket is deleted first. A
            // socket that is not idle by then is treated as ended.
            QTimer::singleShot(0, _socket, [weak] {
                const auto link = weak.lock();
                if (!link || !link->_socket) {
                    return;
                }
                if (link->_socket->state() != QBluetoothSocket::SocketState::UnconnectedState) {
                    link->_ended();
                    return;
                }
                link->_socket->connectToService(link->_address, fallbackChannel);
            });
            return;
        }
        _ended();
    }

    // The channel closed on its own: the device went away or the opening failed.
    void _ended() {
        // Returns at once when close or an earlier end already dropped the socket. std::exchange
        // clears the handler before the call, so it runs at most once.
        if (!_socket) {
            return;
        }
        QBluetoothSocket* socket = _socket;
        _socket = nullptr;
        socket->disconnect();
        socket->deleteLater();
        _setState(State::Closed);
        if (auto handler = std::exchange(_closedHandler, nullptr)) {
            handler();
        }
    }

    // Main thread only.
    QPointer<QBluetoothSocket> _socket;
    QBluetoothAddress _address;
    std::function<void()> _closedHandler;
    bool _triedFallback = false;

    // Shared with writing jobs.
    std::mutex _mutex;
    std::condition_variable _changed;
    State _state = State::Opening;
    qint64 _requested = 0;
    qint64 _written = 0;
    bool _writeFailed = false; // the link cannot take more
};

} // namespace

QtRfcommTransport::QtRfcommTransport(QObject* parent) : QObject(parent) {}

QtRfcommTransport::~QtRfcommTransport() = default;

std::shared_ptr<RfcommLink> QtRfcommTransport::open(const BluetoothDeviceInfo& device) {
    const QBluetoothAddress address(device.address);
    if (address.isNull()) {
        return nullptr;
    }
    auto* socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    auto link = std::make_shared<QtRfcommLink>(socket, address);
    link->start();
    if (!link->started()) {
        link->close();
        return nullptr;
    }
    return link;
}
