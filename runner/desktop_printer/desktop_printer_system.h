#pragma once

#include "runner/desktop_printer/printer_system.h"

#include <QString>

#include <chrono>
#include <memory>

// Everything the desktop printer plug-in reaches outside the program: the system parts and the
// places of the CUPS tools. platform() gives the real ones; tests replace what they need.
struct DesktopPrinterSystem {
    std::shared_ptr<const PrintQueueLister> queues;
    std::shared_ptr<const CommandRunner> commands;
    std::shared_ptr<const BluetoothInventory> bluetooth;
    std::shared_ptr<RfcommTransport> rfcomm; // used on the main thread only

    QString lpinfoProgram = QStringLiteral("/usr/sbin/lpinfo");
    QString lpProgram = QStringLiteral("/usr/bin/lp");
    // Where the CUPS backend programs are; a direct USB job runs "<folder>/<scheme>".
    QString backendDirectory = defaultBackendDirectory();
    // Where print files are written; the system's temporary folder unless set.
    QString temporaryDirectory;

    // Shorter than the application's 8-second send limit, so that the answer is the real one.
    std::chrono::milliseconds printTimeLimit{7000};
    std::chrono::milliseconds listingTimeLimit{5000};
    // How long one request to the print system (a queue list, one queue's state) may wait.
    std::chrono::milliseconds queryTimeLimit{3000};
    // A check of the selection that answered isConnected also answers the one name and the one
    // state question that follow within this time: the questions of the application's status
    // poll make one request.
    std::chrono::milliseconds checkSharing{1000};

    // The real system parts. Main thread.
    static DesktopPrinterSystem platform();
    static QString defaultBackendDirectory();
};
