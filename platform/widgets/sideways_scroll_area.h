#pragma once

#include <QScrollArea>

// A row that scrolls sideways only, such as a row of chips: as tall as its content and a
// scroll bar, never scrolled up or down, and turned by the mouse wheel to the left and right.
// At either end a turn goes on to the page around it. Takes its content with setWidget().
class SidewaysScrollArea final : public QScrollArea {
    Q_OBJECT
public:
    explicit SidewaysScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
};
