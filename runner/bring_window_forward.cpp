/*
 * Restores a minimized window or shows it, then raises and activates it.
 */
#include "runner/bring_window_forward.h"

#include <QWidget>

void bringWindowForward(QWidget& window) {
    if (window.isMinimized()) {
        window.showNormal();
    } else {
        window.show();
    }
    window.raise();
    window.activateWindow();
}
