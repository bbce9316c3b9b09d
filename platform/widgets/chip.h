#pragma once

#include <QAbstractButton>

// A rounded choice chip: filled with the palette's highlight colour and a heavier label when
// checked, else the base colour with a thin outline. Checkable; a click checks it (and, in an
// exclusive QButtonGroup, unchecks the others).
class ChoiceChip final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ChoiceChip(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont _labelFont() const;
    bool _hovered = false;
};
