/*
 * Reads Bluetooth devices from BlueZ with one blocking GetManagedObjects call on the system D-Bus.
 * knownDevices() walks the reply's nested maps and turns each Device1 property map into a
 * KnownDevice through deviceFrom(). The inventory methods filter that list, by the Paired flag or
 * by a parsed address. Each inventory call makes a fresh D-Bus call and caches nothing.
 */
#include "runner/desktop_printer/bluez_inventory.h"

#include <QBluetoothAddress>
#include <QBluetoothUuid>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <array>

namespace {

const QString bluezService = QStringLiteral("org.bluez");
const QString deviceInterface = QStringLiteral("org.bluez.Device1");
// Upper bound for one D-Bus call; an unanswered call ends with an error reply and an empty device
// list.
constexpr int callTimeoutMs = 5000;

// Carries the Paired flag beside the info, which does not hold it, so pairedDevices() can filter.
struct KnownDevice {
    BluetoothDeviceInfo info;
    bool paired = false;
};

QStringList stringList(const QVariant& value) {
    // A D-Bus string array can arrive still packed as a QDBusArgument rather than as a ready list.
    if (value.canConvert<QDBusArgument>()) {
        QStringList list;
        value.value<QDBusArgument>() >> list;
        return list;
    }
    return value.toStringList();
}

KnownDevice deviceFrom(const QVariantMap& properties) {
    KnownDevice device;
    device.paired = properties.value(QStringLiteral("Paired")).toBool();
    device.info.address = properties.value(QStringLiteral("Address")).toString();
    const QVariant name = properties.value(QStringLiteral("Name"));
    // An absent or empty Name leaves the info's name as default-constructed.
    if (name.isValid() && !name.toString().isEmpty()) {
        device.info.name = name.toString();
    }
    const QVariant deviceClass = properties.value(QStringLiteral("Class"));
    if (deviceClass.isValid()) {
        // Takes bits 8–12 of the Class of Device as the major class; Class 0x040680 gives 0x0406 &
        // 0x1F = 6.
        device.info.majorClass = static_cast<int>((deviceClass.toUInt() >> 8) & 0x1F);
    }
    const QStringList uuids = stringList(properties.value(QStringLiteral("UUIDs")));
    for (const QString& uuid : uuids) {
        // One RFCOMM profile among the UUIDs is enough to mark the device.
        if (isRfcommServiceUuid(uuid)) {
            device.info.hasRfcommService = true;
            break;
        }
    }
    return device;
}

// Every device object BlueZ holds, in the order of its answer; empty when BlueZ cannot be
// reached.
QList<KnownDevice> knownDevices() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return {};
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        bluezService, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
        QStringLiteral("GetManagedObjects"));
    // Blocks the calling thread until BlueZ answers or callTimeoutMs runs out.
    const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        !reply.arguments().constFirst().canConvert<QDBusArgument>()) {
        return {};
    }
    QList<KnownDevice> devices;
    const QDBusArgument objects = reply.arguments().constFirst().value<QDBusArgument>();
    // The reply is a{oa{sa{sv}}}: for each object path, a map from interface name to that
    // interface's properties; every entry must be closed in order or the argument's read position
    // goes wrong.
    objects.beginMap();
    while (!objects.atEnd()) {
        objects.beginMapEntry();
        QDBusObjectPath path;
        objects >> path;
        objects.beginMap();
        while (!objects.atEnd()) {
            objects.beginMapEntry();
            QString interface;
            QVariantMap properties;
            objects >> interface >> properties;
            objects.endMapEntry();
            if (interface == deviceInterface) {
                devices.append(deviceFrom(properties));
            }
        }
        objects.endMap();
        objects.endMapEntry();
    }
    objects.endMap();
    return devices;
}

} // namespace

bool isRfcommServiceUuid(const QString& uuid) {
    static constexpr std::array<quint16, 21> rfcommProfiles{
        0x1101,                         // serial port
        0x1102,                         // LAN access
        0x1103,                         // dial-up networking
        0x1104, 0x1105, 0x1106, 0x1107, // IrMC sync, OBEX object push, file transfer
        0x1108, 0x1112,                 // headset
        0x1111,                         // fax
        0x1118, 0x1119, 0x1120, 0x1121, 0x1122, 0x1123, // basic printing
        0x111E, 0x111F,                                 // hands-free
        0x112F,                                         // phone book access
        0x1132, 0x1133,                                 // message access
    };
    bool isShort = false;
    // toUInt16 succeeds only for UUIDs built on the Bluetooth base UUID, so any other 128-bit UUID
    // counts as non-RFCOMM.
    const quint16 shortId = QBluetoothUuid(uuid).toUInt16(&isShort);
    if (!isShort) {
        return false;
    }
    for (quint16 id : rfcommProfiles) {
        if (id == shortId) {
            return true;
        }
    }
    return false;
}

QList<BluetoothDeviceInfo> BluezInventory::pairedDevices() const {
    QList<BluetoothDeviceInfo> paired;
    const QList<KnownDevice> devices = knownDevices();
    for (const KnownDevice& device : devices) {
        if (device.paired) {
            paired.append(device.info);
        }
    }
    return paired;
}

std::optional<BluetoothDeviceInfo> BluezInventory::deviceWithAddress(const QString& address) const {
    // An unparsable address answers nothing without asking BlueZ.
    const QBluetoothAddress parsed(address);
    if (parsed.isNull()) {
        return std::nullopt;
    }
    const QList<KnownDevice> devices = knownDevices();
    for (const KnownDevice& device : devices) {
        // Compares parsed addresses, so a lowercase or otherwise differently written form of the
        // same address still matches.
        if (QBluetoothAddress(device.info.address) == parsed) {
            return device.info;
        }
    }
    BluetoothDeviceInfo unknown;
    // A device BlueZ does not hold yet comes back with only the normalised address.
    unknown.address = parsed.toString();
    return unknown;
}
