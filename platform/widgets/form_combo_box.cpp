#include "platform/widgets/form_combo_box.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

#include "platform/widgets/elided_text.h"

namespace {
constexpr int kCurrentIconGap = 4;
constexpr int kShownCharacters = 8;
} // namespace

FormComboBox::FormComboBox(QWidget* parent) : QComboBox(parent) {
    // Focus by click or Tab only: a wheel turn must not give the focus, and so the value.
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(kShownCharacters);
    view()->setTextElideMode(Qt::ElideRight);
}

QString FormComboBox::shownText() const {
    return _labelOption().currentText;
}

void FormComboBox::showPopup() {
    // The list would take the width of its longest choice, up to the whole screen.
    QWidget* list = view()->window();
    list->setMaximumWidth(width() + popupRoom);
    QComboBox::showPopup();
}

void FormComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore(); // the form's scroll area takes it
        return;
    }
    QComboBox::wheelEvent(event);
}

void FormComboBox::paintEvent(QPaintEvent*) {
    // QComboBox's own painting, with the label cut to the room it has.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QStyleOptionComboBox label = _labelOption();
    if (!_showsHint()) {
        painter.drawControl(QStyle::CE_ComboBoxLabel, label);
        return;
    }
    // The hint where a choice would be, in the hint colour: the sheet's label colours any text
    // it draws as a choice.
    const QRect room =
        style()->subControlRect(QStyle::CC_ComboBox, &label, QStyle::SC_ComboBoxEditField, this);
    style()->drawItemText(&painter, room,
                          QStyle::visualAlignment(layoutDirection(), label.textAlignment),
                          label.palette, isEnabled(), label.currentText, QPalette::PlaceholderText);
}

bool FormComboBox::_showsHint() const {
    return currentIndex() < 0 && !placeholderText().isEmpty();
}

QStyleOptionComboBox FormComboBox::_labelOption() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (_showsHint()) {
        option.currentText = placeholderText();
    }
    option.currentText = elideAtWord(option.currentText, fontMetrics(), _textRoom(option));
    return option;
}

int FormComboBox::_textRoom(const QStyleOptionComboBox& option) const {
    int room =
        style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
            .width();
    if (!option.currentIcon.isNull()) {
        room -= option.iconSize.width() + kCurrentIconGap;
    }
    return room;
}
