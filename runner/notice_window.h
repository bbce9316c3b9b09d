#pragma once

#include <QString>
#include <QWidget>

class CircularProgressIndicator;
class QLabel;
class QVBoxLayout;

// A small window of the program outside its main window: a spinner beside a title, a message
// under them, then what the window adds below. Named `<name>Window`, with `<name>Title` and
// `<name>Message`. Main thread.
class NoticeWindow : public QWidget {
    Q_OBJECT
public:
    explicit NoticeWindow(const QString& name, QWidget* parent = nullptr);

protected:
    CircularProgressIndicator* _spinner;
    QLabel* _title;
    QLabel* _message;
    QVBoxLayout* _layout;
};

// A label of a notice: plain, wrapped text.
QLabel* noticeLabel(const QString& objectName, QWidget* parent);
