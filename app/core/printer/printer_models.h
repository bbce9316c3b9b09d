#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "core/printer/printer_readiness.h"
#include "platform/escpos/escpos_generator.h"

// How the printer is reached. `usb` is a system printer (a CUPS queue or a direct USB device
// as the plug-in lists it); `usb_direct` has no transport here, so connecting to it fails.
enum class PrinterConnectionType { bluetooth, usb, usb_direct };

// Stored form: the value's name ("bluetooth", "usb", "usb_direct").
QString printerConnectionTypeName(PrinterConnectionType type);
// Exact match with a value's name, else none.
std::optional<PrinterConnectionType> printerConnectionTypeFromName(const QString& name);

enum class PrinterWidth { mm58, mm80 };

// Stored form: "mm58" or "mm80".
QString printerWidthName(PrinterWidth width);
// 58 mm paper for mm58, 80 mm for any other width.
EscPosPaperSize paperSize(PrinterWidth width);

// A printer the operator can pick.
struct PrinterDevice {
    QString name;
    // A system printer: the identifier the plug-in listed (URI, else network name, else name).
    // A Bluetooth printer: the device address.
    std::optional<QString> address;
    std::optional<int> vendorId;
    std::optional<int> productId;
    PrinterConnectionType type = PrinterConnectionType::usb;

    bool operator==(const PrinterDevice&) const = default;
};

struct PrinterStateChange;

// What screens watch of the printer service: connection, settings, branding and queue.
struct PrinterState {
    bool isConnected = false;
    // The device of the last successful connection; nothing clears it.
    std::optional<PrinterDevice> connectedDevice;
    bool isScanning = false;
    PrinterConnectionType selectedType = PrinterConnectionType::bluetooth;
    PrinterWidth printerWidth = PrinterWidth::mm58;
    bool autoPrintKOT = false;
    std::optional<QString> restaurantName;
    std::optional<QString> restaurantLogoPath; // a file path or a web address
    int pendingPrintJobs = 0;
    std::optional<QString> lastPrintError;
    std::optional<QDateTime> lastSuccessfulPrintAt; // local time
    bool isProcessingPrintQueue = false;
    bool isAutoReconnecting = false;
    // Of the connected printer; ready while none is connected.
    PrinterReadiness readiness;

    // Fields left empty in `change` keep their value; the two clear flags win over a given
    // value. Call as state.copyWith({.isConnected = false, .isAutoReconnecting = false}).
    PrinterState copyWith(const PrinterStateChange& change) const;

    bool operator==(const PrinterState&) const = default;
};

// The arguments of PrinterState::copyWith, in field order.
struct PrinterStateChange {
    std::optional<bool> isConnected{};
    std::optional<PrinterDevice> connectedDevice{};
    std::optional<bool> isScanning{};
    std::optional<PrinterConnectionType> selectedType{};
    std::optional<PrinterWidth> printerWidth{};
    std::optional<bool> autoPrintKOT{};
    std::optional<QString> restaurantName{};
    std::optional<QString> restaurantLogoPath{};
    std::optional<int> pendingPrintJobs{};
    std::optional<QString> lastPrintError{};
    std::optional<QDateTime> lastSuccessfulPrintAt{};
    std::optional<bool> isProcessingPrintQueue{};
    std::optional<bool> isAutoReconnecting{};
    std::optional<PrinterReadiness> readiness{};
    bool clearRestaurantLogoPath = false;
    bool clearLastPrintError = false;
};
