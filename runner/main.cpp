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
    const ProfileLock::Outcome outcome = profile.acquire();
    if (outcome == ProfileLock::Outcome::heldElsewhere ||
        outcome == ProfileLock::Outcome::heldWithoutWindow) {
        const QString& message = outcome == ProfileLock::Outcome::heldElsewhere
                                     ? ProfileLock::alreadyRunningMessage
                                     : ProfileLock::noWindowMessage;
        std::fprintf(stderr, "%s\n", qPrintable(message));
        QMessageBox::information(nullptr, AppFlavorConfig::appTitle(), message);
        return 1;
    }
    RunnerApp runner(DesktopPrinterSystem::platform());
    runner.answerSecondStarts(profile);
    runner.window().show();
    return QApplication::exec();
}
