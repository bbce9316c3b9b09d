#pragma once

#include <QScrollArea>

// A row that scrolls sideways only, such as a row of chips: never scrolled up or down, and
// turned by the mouse wheel to the left and right. At either end a turn goes on to the page
// around it. As tall as its content while the content fits; only a row too long for its width
// shows the (application-styled) scroll bar under it and grows by the bar's height. Takes its
// content with setWidget().
class SidewaysScrollArea final : public QScrollArea {
    Q_OBJECT
public:
    explicit SidewaysScrollArea(QWidget* parent = nullptr);

    // Whether the content is wider than the row, so that it scrolls and shows its bar.
    bool overflows() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Asks the layout around for a new height when the content starts or stops overflowing.
    void _followOverflow();

    bool _overflowShown = false;
};
