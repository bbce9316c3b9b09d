#include "runner/runner_app.h"

#include <QApplication>

#include "main_offline_desktop.h"
#include "platform/channel/method_messenger.h"
#include "platform/sql/accepted_writes.h"
#include "runner/bring_window_forward.h"
#include "runner/desktop_printer/desktop_printer_plugin.h"
#include "runner/finishing_window.h"
#include "runner/main_window.h"
#include "runner/profile_lock.h"

RunnerApp::RunnerApp(DesktopPrinterSystem printerSystem, std::chrono::milliseconds writesTimeLimit)
    : _writesTimeLimit(writesTimeLimit), _messenger(std::make_unique<MethodMessenger>()) {
    MethodMessenger::setDefaultMessenger(_messenger.get());

    // The plug-in answers its channel before anything in the application can call it.
    _printerPlugin = std::make_unique<DesktopPrinterPlugin>(std::move(printerSystem));
    _printerPlugin->registerWith(_messenger.get());

    _window = std::make_unique<MainWindow>();
    // The application's entry point starts here, with the window to fill.
    _application = mainOfflineDesktop(*_window);
    QObject::connect(_window.get(), &MainWindow::closing, _window.get(),
                     [this] { _mainWindowClosing(); });

    QApplication::setQuitOnLastWindowClosed(true);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, _printerPlugin.get(), [this] {
        // Reached with writes held only when the event loop was ended some other way than by
        // closing the windows, or when the operator closed the finishing window on late writes.
        const bool givenUp = _finishing && _finishing->abandonedWrites();
        AcceptedWrites::finish(givenUp ? std::chrono::milliseconds(0) : _writesTimeLimit);
        _end();
    });
}

RunnerApp::~RunnerApp() {
    _finishing.reset();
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

FinishingWindow* RunnerApp::finishingWindow() const {
    return _finishing && _finishing->isVisible() ? _finishing.get() : nullptr;
}

bool RunnerApp::bringForward() {
    if (FinishingWindow* finishing = finishingWindow()) {
        bringWindowForward(*finishing);
        return true;
    }
    if (_mainWindowClosed) {
        return false; // ending: showing the main window again would take work it cannot finish
    }
    bringWindowForward(*_window);
    return true;
}

void RunnerApp::answerSecondStarts(ProfileLock& profile) {
    profile.setComeForward([this] { return bringForward(); });
}

void RunnerApp::_mainWindowClosing() {
    _mainWindowClosed = true;
    if (AcceptedWrites::count() == 0 || _finishing) {
        return;
    }
    // Shown before the main window goes, so that the program does not end with it.
    _finishing = std::make_unique<FinishingWindow>(_writesTimeLimit);
    _finishing->adjustSize();
    _finishing->move(_window->geometry().center() - _finishing->rect().center());
    bringWindowForward(*_finishing);
}

void RunnerApp::_end() {
    _printerPlugin->shutdown(_printerPlugin->system().printTimeLimit);
}
