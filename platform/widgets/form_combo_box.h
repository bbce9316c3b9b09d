#pragma once

#include <QComboBox>
#include <QStyleOptionComboBox>

// The drop-down of the forms. While closed and without the keyboard focus it leaves the mouse
// wheel to the form around it, so scrolling a form over it never changes a value unseen. It
// does not widen its form for a long choice: its width follows the layout, and a choice too
// long for it shows cut at a word with "…". Its open list is as wide as it is, up to
// `popupRoom` more for longer choices, which are cut at their end.
class FormComboBox final : public QComboBox {
    Q_OBJECT
public:
    explicit FormComboBox(QWidget* parent = nullptr);

    // How much wider than the drop-down its open list may grow for long choices.
    static constexpr int popupRoom = 160;

    // The current choice as drawn at the current width; the placeholder text, in the
    // placeholder colour, while there is none.
    QString shownText() const;

    void showPopup() override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The label's option: the current choice or the placeholder, cut to the room it has.
    QStyleOptionComboBox _labelOption() const;
    // No choice, and a placeholder to show in its place.
    bool _showsHint() const;
    int _textRoom(const QStyleOptionComboBox& option) const;
};
