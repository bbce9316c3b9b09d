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
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return elideAtWord(option.currentText, fontMetrics(), _textRoom(option));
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
    // QComboBox's own painting, with the current text cut to the room it has.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = elideAtWord(option.currentText, fontMetrics(), _textRoom(option));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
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
