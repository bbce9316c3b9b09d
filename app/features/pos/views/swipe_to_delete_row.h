#pragma once

#include <QWidget>

// Holds one row that can be swiped away: dragged from its trailing edge towards the leading
// edge over a red band with a bin icon; let go past 40 % of the width, it is dismissed, else it
// springs back. Delete or Backspace while it has focus dismisses it too. A disabled row (a
// locked cart line) cannot be swiped.
class SwipeToDeleteRow final : public QWidget {
    Q_OBJECT
public:
    SwipeToDeleteRow(QWidget* content, bool swipeEnabled, QWidget* parent = nullptr);

    QWidget* content() const { return _content; }
    bool swipeEnabled() const { return _enabled; }
    int offset() const { return _offset; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _setOffset(int offset);

    QWidget* _content;
    bool _enabled;
    bool _dragging = false;
    int _pressX = 0;
    int _offset = 0;
};
