#include "runner/desktop_printer/qt_rfcomm_transport.h"

#include <QBluetoothAddress>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QCoreApplication>
#include <QPointer>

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

    void start() {
        std::weak_ptr<QtRfcommLink> weak = weak_from_this();
        QObject::connect(_socket, &QBluetoothSocket::connected, _socket, [weak] {
            if (auto link = weak.lock()) {
                link->_opened();
            }
        });
        QObject::connect(_socket, &QBluetoothSocket::bytesWritten, _socket, [weak](qint64 n) {
            if (auto link = weak.lock()) {
                link->_written(n);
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
        _changed.wait_until(lock, deadline, [this] { return _state != State::Opening; });
        if (_state != State::Open) {
            return false;
        }
        _pending = chunk.size();
        _writeFailed = false;
        lock.unlock();

        std::weak_ptr<QtRfcommLink> weak = weak_from_this();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, chunk] {
                if (auto link = weak.lock()) {
                    link->_writeOnMain(chunk);
                }
            },
            Qt::QueuedConnection);

        lock.lock();
        const bool settled = _changed.wait_until(lock, deadline, [this] {
            return _pending <= 0 || _writeFailed || _state != State::Open;
        });
        return settled && _pending <= 0 && !_writeFailed && _state == State::Open;
    }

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
        if (accepted != chunk.size()) {
            {
                std::lock_guard lock(_mutex);
                _writeFailed = true;
            }
            _changed.notify_all();
        }
    }

    void _written(qint64 count) {
        {
            std::lock_guard lock(_mutex);
            _pending -= count;
        }
        _changed.notify_all();
    }

    void _failed(QBluetoothSocket::SocketError error) {
        if (error == QBluetoothSocket::SocketError::ServiceNotFoundError && !_triedFallback &&
            _socket) {
            _triedFallback = true;
            _socket->connectToService(_address, fallbackChannel);
            return;
        }
        _ended();
    }

    // The channel closed on its own: the device went away or the opening failed.
    void _ended() {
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
    qint64 _pending = 0;
    bool _writeFailed = false;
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
