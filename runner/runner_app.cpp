#include "runner/runner_app.h"

#include "platform/channel/method_messenger.h"
#include "platform/sql/accepted_writes.h"
#include "runner/desktop_printer/desktop_printer_plugin.h"
#include "runner/main_window.h"

#include "main_offline_desktop.h"

#include <QApplication>

RunnerApp::RunnerApp(DesktopPrinterSystem printerSystem)
    : _messenger(std::make_unique<MethodMessenger>()) {
    MethodMessenger::setDefaultMessenger(_messenger.get());

    // The plug-in answers its channel before anything in the application can call it.
    _printerPlugin = std::make_unique<DesktopPrinterPlugin>(std::move(printerSystem));
    _printerPlugin->registerWith(_messenger.get());

    _window = std::make_unique<MainWindow>();
    // The application's entry point starts here, with the window to fill.
    _application = mainOfflineDesktop(*_window);

    QApplication::setQuitOnLastWindowClosed(true);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, _printerPlugin.get(), [this] {
        // The event loop has ended: the writes still on their way are stored first.
        AcceptedWrites::finish(kWritesTimeLimit);
        _end();
    });
}

RunnerApp::~RunnerApp() {
    _application.reset();
    _window.reset();
    _end();
    _printerPlugin.reset();
    MethodMessenger::setDefaultMessenger(nullptr);
    // The application's calls still on their way are answered now ("unanswered" once their
    // messenger is gone): the tasks waiting for them finish and free what they hold, instead of
    // staying suspended when the event queue is dropped with the application object.
    _messenger.reset();
    QCoreApplication::sendPostedEvents();
}

void RunnerApp::_end() {
    _printerPlugin->shutdown(_printerPlugin->system().printTimeLimit);
}
