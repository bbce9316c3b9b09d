#include "main_offline_desktop.h"

#include <stdexcept>

#include <QApplication>
#include <QLocale>
#include <QMainWindow>

#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"
#include "features/offline_desktop/views/offline_desktop_app.h"
#include "platform/providers/provider_container.h"

OfflineDesktopInstance::OfflineDesktopInstance(std::unique_ptr<ProviderContainer> container,
                                               OfflineDesktopApp* app)
    : _container(std::move(container)), _app(app) {}

OfflineDesktopInstance::~OfflineDesktopInstance() {
    // Views listen to the container: they go first.
    delete _app.data();
    _container->dispose();
}

OfflineDesktopApp* OfflineDesktopInstance::app() const {
    return _app.data();
}

std::unique_ptr<OfflineDesktopInstance> mainOfflineDesktop(QMainWindow& window) {
    // The UI toolkit: the program made the QApplication; English (United States) is the only
    // locale. Every SQL statement runs on platform/sql's lane of its database file (a thread
    // for each file), so there is no database factory to install.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw std::logic_error("mainOfflineDesktop needs a QApplication");
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    auto container = std::make_unique<ProviderContainer>(offlineDesktopProviderOverrides());
    auto* app = new OfflineDesktopApp(*container);
    window.setCentralWidget(app);
    return std::make_unique<OfflineDesktopInstance>(std::move(container), app);
}
