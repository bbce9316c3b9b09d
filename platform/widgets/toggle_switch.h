#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a round thumb, the palette's highlight colour when on.
// Checkable; a click toggles it and emits toggled(bool).
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
