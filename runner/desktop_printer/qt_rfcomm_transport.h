#pragma once

#include "runner/desktop_printer/printer_system.h"

#include <QObject>

// RFCOMM channels through QtBluetooth: a QBluetoothSocket to the device's serial port service,
// or to channel 1 when the device offers none. Lives on the main thread; the sockets it opens
// are its children.
class QtRfcommTransport final : public QObject, public RfcommTransport {
    Q_OBJECT
public:
    explicit QtRfcommTransport(QObject* parent = nullptr);
    ~QtRfcommTransport() override;

    std::shared_ptr<RfcommLink> open(const BluetoothDeviceInfo& device) override;
};
