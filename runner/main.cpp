#include "runner/desktop_printer/desktop_printer_system.h"
#include "runner/main_window.h"
#include "runner/profile_lock.h"
#include "runner/runner_app.h"

#include <cstdio>

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>

#include "core/config/app_flavor_config.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vandrell"));
    QApplication::setApplicationName(QStringLiteral("vandrell_mobile"));

    ProfileLock profile(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (profile.acquire() == ProfileLock::Outcome::heldElsewhere) {
        std::fprintf(stderr, "%s\n", qPrintable(ProfileLock::alreadyRunningMessage));
        QMessageBox::information(nullptr, AppFlavorConfig::appTitle(),
                                 ProfileLock::alreadyRunningMessage);
        return 1;
    }
    RunnerApp runner(DesktopPrinterSystem::platform());
    QObject::connect(&profile, &ProfileLock::activationRequested, &runner.window(),
                     [&runner] { runner.window().bringForward(); });
    runner.window().show();
    return QApplication::exec();
}
