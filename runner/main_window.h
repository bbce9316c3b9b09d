#pragma once

#include <QMainWindow>

// The program's one window; the application's screens fill it.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};
