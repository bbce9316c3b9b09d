#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The title bar at the top of a page: the page's title on the page background, over a hairline.
class PageTitleBar final : public QFrame {
    Q_OBJECT
public:
    explicit PageTitleBar(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    // Puts an add button (a plus on an accent tile) at the right end of the bar.
    QToolButton* addAddButton(const QString& objectName, const QString& toolTip);

private:
    QLabel* _title;
    QHBoxLayout* _layout;
};
