#pragma once

class QWidget;

// Shows a window restored, on top and active, as far as the desktop lets a program take the
// front (some window managers only mark it as wanting attention). Main thread.
void bringWindowForward(QWidget& window);
