#include <QApplication>
#include <QMainWindow>

#include "main_offline_desktop.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vandrell"));
    QApplication::setApplicationName(QStringLiteral("vandrell_mobile"));
    QMainWindow window;
    window.resize(1280, 800);
    auto offlineDesktop = mainOfflineDesktop(window);
    window.show();
    return QApplication::exec();
}
