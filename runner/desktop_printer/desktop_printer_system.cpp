/*
 * Builds the real system parts: a CUPS queue lister, a process runner, a BlueZ inventory and a Qt
 * RFCOMM transport. It also picks the platform's CUPS backend folder.
 */
#include "runner/desktop_printer/desktop_printer_system.h"

#include "runner/desktop_printer/bluez_inventory.h"
#include "runner/desktop_printer/cups_queue_lister.h"
#include "runner/desktop_printer/process_command_runner.h"
#include "runner/desktop_printer/qt_rfcomm_transport.h"

DesktopPrinterSystem DesktopPrinterSystem::platform() {
    DesktopPrinterSystem system;
    system.queues = std::make_shared<CupsQueueLister>();
    system.commands = std::make_shared<ProcessCommandRunner>();
    system.bluetooth = std::make_shared<BluezInventory>();
    system.rfcomm = std::make_shared<QtRfcommTransport>();
    return system;
}

QString DesktopPrinterSystem::defaultBackendDirectory() {
#ifdef Q_OS_MACOS
    return QStringLiteral("/usr/libexec/cups/backend");
#else
    return QStringLiteral("/usr/lib/cups/backend");
#endif
}
