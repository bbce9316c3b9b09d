/*
 * Keeps the scanned devices alongside a parallel list of connected marks, rebuilding the model for
 * a new device list and signalling single rows when only marks change, and serves both through
 * roles.
 */
#include "core/printer/printer_devices_model.h"

#include "core/printer/printer_settings_controller.h"

void PrinterDevicesModel::show(const QList<PrinterDevice>& devices, const PrinterState& state) {
    QList<bool> connected;
    connected.reserve(devices.size());
    for (const PrinterDevice& device : devices) {
        connected.append(PrinterSettingsController::isConnectedDevice(state, device));
    }
    if (devices != _devices) {
        beginResetModel();
        _devices = devices;
        _connected = connected;
        endResetModel();
        return;
    }
    // Equal device lists have equal sizes, so the new and stored marks line up row by row.
    for (int row = 0; row < int(connected.size()); ++row) {
        if (connected.at(row) != _connected.at(row)) {
            _connected[row] = connected.at(row);
            const QModelIndex changed = index(row);
            Q_EMIT dataChanged(changed, changed, {ConnectedRole});
        }
    }
}

int PrinterDevicesModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(_devices.size());
}

QVariant PrinterDevicesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(_devices.size())) {
        return {};
    }
    const PrinterDevice& device = _devices.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return device.name;
    case AddressRole:
        // A device without an address answers with its name.
        return device.address.value_or(device.name);
    case ConnectedRole:
        return _connected.at(index.row());
    case TypeRole:
        return int(device.type);
    default:
        return {};
    }
}
