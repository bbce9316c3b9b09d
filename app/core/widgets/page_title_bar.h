#pragma once

#include <QFrame>

class QLabel;

// The title bar at the top of a page: the page's title on the page background, over a hairline.
class PageTitleBar final : public QFrame {
    Q_OBJECT
public:
    explicit PageTitleBar(const QString& title, QWidget* parent = nullptr);

    QString title() const;

private:
    QLabel* _title;
};
