#pragma once

#include "runner/desktop_printer/printer_system.h"

// The Bluetooth devices BlueZ knows, read over the system D-Bus (org.bluez Device1 objects).
class BluezInventory final : public BluetoothInventory {
public:
    QList<BluetoothDeviceInfo> pairedDevices() const override;
    // Any well-formed address gives a device, named when BlueZ knows it.
    std::optional<BluetoothDeviceInfo> deviceWithAddress(const QString& address) const override;
};

// Whether the service class UUID names a profile that runs over RFCOMM (serial port, dial-up
// networking, OBEX, printing, hands-free and the like).
bool isRfcommServiceUuid(const QString& uuid);
