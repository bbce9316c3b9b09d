// The floor of the start-up measurement: a bare Qt program that shows an empty main window of the
// program's size and ends after its first frame.
#include "first_frame_watch.h"

#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1280, 800);
    const first_frame::Watch watch(&window, [] { return true; });
    window.show();
    return QApplication::exec();
}
