/*
 * Sets the window's title and first size, and sends closing() before the base class closes the
 * window.
 */
#include "runner/main_window.h"

#include <QCloseEvent>

#include "core/config/app_flavor_config.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(AppFlavorConfig::appTitle());
    resize(1280, 800);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    Q_EMIT closing();
    QMainWindow::closeEvent(event);
}
