#pragma once

#include "runner/desktop_printer/desktop_printer_system.h"

#include <chrono>
#include <memory>

class DesktopPrinterPlugin;
class MainWindow;
class MethodMessenger;
class OfflineDesktopInstance;

// The program in start-up order: the messenger that carries the application's channels, the
// desktop printer plug-in on its channel, the application, the window. It ends when the last
// window closes: the writes of orders still on their way are stored (up to kWritesTimeLimit),
// then the print jobs still running are waited for, up to their own time limit, or ended, and
// their files removed. Needs the QApplication; main thread.
class RunnerApp final {
public:
    // Far beyond the few seconds the largest order's write takes on a busy machine.
    static constexpr std::chrono::milliseconds kWritesTimeLimit{60000};

    explicit RunnerApp(DesktopPrinterSystem printerSystem);
    ~RunnerApp();
    RunnerApp(const RunnerApp&) = delete;
    RunnerApp& operator=(const RunnerApp&) = delete;

    MethodMessenger& messenger() const { return *_messenger; }
    MainWindow& window() const { return *_window; }
    OfflineDesktopInstance& application() const { return *_application; }

private:
    void _end();

    std::unique_ptr<MethodMessenger> _messenger;
    std::unique_ptr<DesktopPrinterPlugin> _printerPlugin;
    std::unique_ptr<MainWindow> _window;
    std::unique_ptr<OfflineDesktopInstance> _application;
};
