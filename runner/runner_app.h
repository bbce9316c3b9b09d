#pragma once

#include "runner/desktop_printer/desktop_printer_system.h"

#include <chrono>
#include <memory>

class DesktopPrinterPlugin;
class FinishingWindow;
class MainWindow;
class MethodMessenger;
class OfflineDesktopInstance;
class ProfileLock;

// The program in start-up order: the messenger that carries the application's channels, the
// desktop printer plug-in on its channel, the application, the window. It ends when the last
// window closes. When the main window closes while writes the operator confirmed are on their
// way, a FinishingWindow takes its place until they are stored (it says when they are late, past
// kWritesTimeLimit); then the print jobs still running are waited for, up to their own time
// limit, or ended, and their files removed. Needs the QApplication; main thread.
class RunnerApp final {
public:
    // Far beyond the few seconds the largest order's write takes on a busy machine.
    static constexpr std::chrono::milliseconds kWritesTimeLimit{60000};

    explicit RunnerApp(DesktopPrinterSystem printerSystem,
                       std::chrono::milliseconds writesTimeLimit = kWritesTimeLimit);
    ~RunnerApp();
    RunnerApp(const RunnerApp&) = delete;
    RunnerApp& operator=(const RunnerApp&) = delete;

    MethodMessenger& messenger() const { return *_messenger; }
    MainWindow& window() const { return *_window; }
    OfflineDesktopInstance& application() const { return *_application; }
    // The window that says the program is finishing, while it is shown; else null.
    FinishingWindow* finishingWindow() const;

    // Brings the program's window forward: the main window, or the finishing window once the
    // main window is closed. False when the program is ending and has no window left to show.
    bool bringForward();
    // A refused second start on the profile brings this program's window forward.
    void answerSecondStarts(ProfileLock& profile);

private:
    void _mainWindowClosing();
    void _end();

    std::chrono::milliseconds _writesTimeLimit;
    bool _mainWindowClosed = false;

    std::unique_ptr<MethodMessenger> _messenger;
    std::unique_ptr<DesktopPrinterPlugin> _printerPlugin;
    std::unique_ptr<MainWindow> _window;
    std::unique_ptr<OfflineDesktopInstance> _application;
    std::unique_ptr<FinishingWindow> _finishing;
};
