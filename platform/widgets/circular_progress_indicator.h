#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// An indeterminate circular progress spinner: an arc that turns while the widget is shown.
class CircularProgressIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgressIndicator(QWidget* parent = nullptr);

    // The arc's colour; the palette's highlight colour until one is set.
    void setColor(const QColor& color);
    QColor color() const;
    // Stroke width in logical pixels (default 4).
    void setStrokeWidth(qreal width);
    // Diameter in logical pixels (default 36); also the size hint.
    void setDiameter(int diameter);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* _animation;
    QColor _color;
    qreal _strokeWidth = 4;
    int _diameter = 36;
    qreal _angle = 0;
};
