#include <QApplication>
#include <QMainWindow>

#include "core/config/app_flavor_config.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vandrell"));
    QApplication::setApplicationName(QStringLiteral("vandrell_mobile"));
    QMainWindow window;
    window.setWindowTitle(AppFlavorConfig::appTitle());
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
