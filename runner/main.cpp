#include "runner/desktop_printer/desktop_printer_system.h"
#include "runner/main_window.h"
#include "runner/runner_app.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vandrell"));
    QApplication::setApplicationName(QStringLiteral("vandrell_mobile"));
    RunnerApp runner(DesktopPrinterSystem::platform());
    runner.window().show();
    return QApplication::exec();
}
