#pragma once

#include <QWidget>

class QVariantAnimation;

// A placeholder block of a loading screen: a faint rounded shape swept by a light band that
// crosses it every 1.2 seconds while it is shown.
class ShimmerBlock final : public QWidget {
    Q_OBJECT
public:
    explicit ShimmerBlock(int radius = 12, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* _sweep;
    int _radius;
};
