#pragma once

#include <QAbstractButton>

// A rounded choice chip: filled with the palette's highlight colour and a heavier label when
// checked, else the base colour with a thin outline. Checkable; a click checks it (and, in an
// exclusive QButtonGroup, unchecks the others). A long text is cut at a word with "…", so that
// a chip never grows wider than a name needs on a screen.
class ChoiceChip final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ChoiceChip(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont _labelFont() const;
    bool _hovered = false;
};
