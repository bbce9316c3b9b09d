#pragma once

#include <memory>

#include <QPointer>

class OfflineDesktopApp;
class ProviderContainer;
class QMainWindow;

// The running application, as the entry point made it. Keep it until the event loop ends:
// destroying it closes the root view first, then disposes the provider container (the
// printer service stops its timers and both local databases close).
class OfflineDesktopInstance final {
public:
    OfflineDesktopInstance(std::unique_ptr<ProviderContainer> container, OfflineDesktopApp* app);
    ~OfflineDesktopInstance();
    OfflineDesktopInstance(const OfflineDesktopInstance&) = delete;
    OfflineDesktopInstance& operator=(const OfflineDesktopInstance&) = delete;

    ProviderContainer& container() const { return *_container; }
    OfflineDesktopApp* app() const;

private:
    std::unique_ptr<ProviderContainer> _container;
    QPointer<OfflineDesktopApp> _app;
};

// The App library's entry point. Call once, on the UI thread, after the QApplication exists:
// sets the locale, builds the provider overrides and the application's container, and shows
// OfflineDesktopApp as `window`'s content (it titles the window and starts the bootstrap).
std::unique_ptr<OfflineDesktopInstance> mainOfflineDesktop(QMainWindow& window);
