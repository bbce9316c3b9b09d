/*
 * Sets the dynamic properties that the application's style sheet selects on. Every setter here
 * except setTextColor goes through setStyleProperty. That function skips a value that has not
 * changed and polishes an already polished widget again, so a new value shows at once. setTint
 * also sends a StyleChange event so the widget measures its contents again.
 */
#include "core/widgets/widget_style.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

void setStyleProperty(QWidget* widget, const char* name, const QVariant& value) {
    // Comparing first means an unchanged value never triggers an unpolish and polish pass.
    if (widget->property(name) == value) {
        return;
    }
    widget->setProperty(name, value);
    // A widget that is not yet polished picks up the property when it is first polished. One
    // already polished keeps its old rule's look until it is polished again.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}

void setTextStyle(QWidget* widget, TextStyle style) {
    setStyleProperty(widget, "textStyle", QString::fromLatin1(textStyleName(style)));
}

void setTextStyle(QLabel* label, TextStyle style, Tone tone) {
    setTextStyle(label, style);
    setTone(label, tone);
}

void setTone(QWidget* widget, Tone tone) {
    setStyleProperty(widget, "tone", QString::fromLatin1(toneName(tone)));
}

void setTextTone(QPushButton* button, Tone tone) {
    setStyleProperty(button, "textTone", QString::fromLatin1(toneName(tone)));
}

void setTextColor(QLabel* label, const QColor& color) {
    // This replaces the label's whole style sheet, so any other rule set on the label earlier is
    // lost.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

void setCardStyle(QFrame* frame, CardStyle style) {
    QString value;
    switch (style) {
    case CardStyle::page:
        // The page card is selected by card="true"; the other looks are selected by their own
        // names.
        value = QStringLiteral("true");
        break;
    case CardStyle::tile:
        value = QStringLiteral("tile");
        break;
    case CardStyle::tileSmall:
        value = QStringLiteral("tileSmall");
        break;
    case CardStyle::tileCompact:
        value = QStringLiteral("tileCompact");
        break;
    }
    setStyleProperty(frame, "card", value);
}

void setSegmentLook(QPushButton* button, SegmentLook look) {
    setStyleProperty(button, "segment",
                     look == SegmentLook::outlined ? QStringLiteral("outlined")
                                                   : QStringLiteral("track"));
}

void setButtonHeight(QPushButton* button, int height) {
    // Only the listed heights have a rule in the sheet. The assert checks this in debug builds
    // only.
    Q_ASSERT(isStyledButtonHeight(height));
    setStyleProperty(button, "buttonHeight", QString::number(height));
}

void setTint(QWidget* widget, const char* look, Tone tone) {
    setStyleProperty(widget, "tint", QString::fromLatin1(look));
    setTone(widget, tone);
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        // A look may change the outline's width or the padding: the frame measures its
        // contents again, as after a style sheet of its own.
        QEvent change(QEvent::StyleChange);
        QCoreApplication::sendEvent(widget, &change);
    }
}
