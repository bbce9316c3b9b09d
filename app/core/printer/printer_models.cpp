/*
 * Converts the printer enums to and from their stored names, maps the width setting to an ESC/POS
 * paper size, names readiness states for logs and screens, and builds a new PrinterState from a
 * partial change. copyWith copies the current state, lays each present value of the change over it
 * through the two take overloads, and applies the clear flags last so they win over any given
 * value.
 */
#include "core/printer/printer_models.h"

QString printerConnectionTypeName(PrinterConnectionType type) {
    switch (type) {
    case PrinterConnectionType::bluetooth:
        return QStringLiteral("bluetooth");
    case PrinterConnectionType::usb:
        return QStringLiteral("usb");
    case PrinterConnectionType::usb_direct:
        return QStringLiteral("usb_direct");
    }
    // Reached only for a value outside the three enumerators, such as one cast from an integer; it
    // is stored as "usb".
    return QStringLiteral("usb");
}

std::optional<PrinterConnectionType> printerConnectionTypeFromName(const QString& name) {
    // Compares against each value's own stored name, so the two functions stay in step; the match
    // is case-sensitive, so "USB" or "Bluetooth" gives none.
    for (auto type : {PrinterConnectionType::bluetooth, PrinterConnectionType::usb,
                      PrinterConnectionType::usb_direct}) {
        if (printerConnectionTypeName(type) == name) {
            return type;
        }
    }
    return std::nullopt;
}

QString printerWidthName(PrinterWidth width) {
    // Any width other than mm80 is named "mm58".
    return width == PrinterWidth::mm80 ? QStringLiteral("mm80") : QStringLiteral("mm58");
}

EscPosPaperSize paperSize(PrinterWidth width) {
    return width == PrinterWidth::mm58 ? EscPosPaperSize::mm58 : EscPosPaperSize::mm80;
}

QString printerReadinessPhrase(const PrinterReadiness& readiness) {
    switch (readiness.state) {
    case PrinterReadiness::State::ready:
        // Ready, and any value outside the enumerators, falls through to the shared "ready" below.
        break;
    case PrinterReadiness::State::stopped:
        return QStringLiteral("stopped");
    case PrinterReadiness::State::rejecting:
        return QStringLiteral("not accepting jobs");
    case PrinterReadiness::State::notAnswering:
        return QStringLiteral("not answering");
    }
    return QStringLiteral("ready");
}

QString printerReadinessTitle(const PrinterReadiness& readiness) {
    switch (readiness.state) {
    case PrinterReadiness::State::ready:
        break;
    case PrinterReadiness::State::stopped:
        return QStringLiteral("Printer Stopped");
    case PrinterReadiness::State::rejecting:
        return QStringLiteral("Printer Not Accepting Jobs");
    case PrinterReadiness::State::notAnswering:
        return QStringLiteral("Printer Not Answering");
    }
    return QStringLiteral("Printer Ready");
}

namespace {
// For plain fields the contained value is assigned; the optional overload assigns the whole
// optional. An absent change value leaves the field alone, so a change can never set an optional
// field to none: that is what the clear flags are for.
template <typename T> void take(T& field, const std::optional<T>& value) {
    if (value) {
        field = *value;
    }
}
template <typename T> void take(std::optional<T>& field, const std::optional<T>& value) {
    if (value) {
        field = value;
    }
}
} // namespace

PrinterState PrinterState::copyWith(const PrinterStateChange& change) const {
    PrinterState next = *this;
    take(next.isConnected, change.isConnected);
    take(next.connectedDevice, change.connectedDevice);
    take(next.isScanning, change.isScanning);
    take(next.selectedType, change.selectedType);
    take(next.printerWidth, change.printerWidth);
    take(next.autoPrintKOT, change.autoPrintKOT);
    take(next.restaurantName, change.restaurantName);
    take(next.restaurantLogoPath, change.restaurantLogoPath);
    take(next.pendingPrintJobs, change.pendingPrintJobs);
    take(next.lastPrintError, change.lastPrintError);
    take(next.lastSuccessfulPrintAt, change.lastSuccessfulPrintAt);
    take(next.isProcessingPrintQueue, change.isProcessingPrintQueue);
    take(next.isAutoReconnecting, change.isAutoReconnecting);
    take(next.readiness, change.readiness);
    // Runs after every take, so {.restaurantLogoPath = "a.png", .clearRestaurantLogoPath = true}
    // ends with no logo path.
    if (change.clearRestaurantLogoPath) {
        next.restaurantLogoPath.reset();
    }
    if (change.clearLastPrintError) {
        next.lastPrintError.reset();
    }
    return next;
}
