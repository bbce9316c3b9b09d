#pragma once

#include <QAbstractListModel>
#include <QList>

#include "core/printer/printer_models.h"

// The devices the printer settings screen lists, in the order the scan found them, each marked
// when it is the connected one. Main thread.
class PrinterDevicesModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        AddressRole = Qt::UserRole + 1, // the address, else the name again
        ConnectedRole,                  // bool: PrinterSettingsController::isConnectedDevice
        TypeRole,                       // PrinterConnectionType, as an int
    };

    using QAbstractListModel::QAbstractListModel;

    // Shows `devices` under `state`. The same devices again only update the rows whose mark
    // changed, so a press on a row is not lost to a rebuilt list.
    void show(const QList<PrinterDevice>& devices, const PrinterState& state);
    const PrinterDevice& device(int row) const { return _devices.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<PrinterDevice> _devices;
    QList<bool> _connected;
};
