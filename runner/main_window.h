#pragma once

#include <QMainWindow>

// The program's one window; the application's screens fill it.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

Q_SIGNALS:
    // The window is about to close; what must stay in view after it can be shown now.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
};
