/*
 * Starts the application. It takes the profile lock while a wait window is up, and either reports
 * a refused start on standard error and in a message box, exiting with 1, or builds the runner on
 * the platform printer system. The runner is then set to answer later starts, and the event loop
 * begins.
 */
#include "runner/desktop_printer/desktop_printer_system.h"
#include "runner/main_window.h"
#include "runner/profile_lock.h"
#include "runner/runner_app.h"
#include "runner/start_wait_window.h"

#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>

#include "core/config/app_flavor_config.h"
#include "features/offline_desktop/providers/offline_desktop_theme_mode_provider.h"
#include "features/offline_desktop/views/offline_desktop_app.h"
#include "platform/preferences/preferences.h"

namespace {

// A refused start's windows look like the program, in its stored theme; the program applies
// its theme itself when it runs.
void applyStoredTheme() {
    // The static flag applies the theme at most once, though both the waiting signal and a refused
    // start call this.
    static bool applied = false;
    if (!applied) {
        applied = true;
        const std::optional<QString> stored =
            Preferences::instance().getString(QString::fromLatin1(offlineDesktopThemeModeKey));
        OfflineDesktopApp::applyThemeMode(themeModeFromStored(stored.value_or(QString())));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // Passed to acquire as the start time. It is taken before QApplication is built, so that setup
    // counts too.
    const auto started = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vandrell"));
    QApplication::setApplicationName(QStringLiteral("vandrell_mobile"));

    ProfileLock profile(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    ProfileLock::Outcome outcome = ProfileLock::Outcome::unavailable;
    {
        // Themed before the window shows itself.
        QObject::connect(&profile, &ProfileLock::waiting, &app, [] { applyStoredTheme(); });
        // The wait window lives only for this block, so it is gone before a refusal message or the
        // main window appears.
        const StartWaitWindow waiting(profile);
        outcome = profile.acquire({.since = started});
    }
    const QString refusal = ProfileLock::refusalMessage(outcome);
    if (!refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(refusal));
        applyStoredTheme();
        QMessageBox::information(nullptr, AppFlavorConfig::appTitle(), refusal);
        return 1;
    }
    RunnerApp runner(DesktopPrinterSystem::platform());
    runner.answerSecondStarts(profile);
    runner.window().show();
    return QApplication::exec();
}
