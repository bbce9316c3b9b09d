/*
 * Builds the two failed-load panels: centred text, or an icon over a wrapped message, each above a
 * Retry text button that runs the caller's callback. Stretches above and below keep the group
 * vertically centred. The button's connection uses the panel as its context, so the callback stops
 * being called once the panel is destroyed.
 */
#include "core/widgets/retry_state.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"

namespace {

// The button is parented to the panel, and its clicks run `retry` only while the panel lives.
QPushButton* retryButton(const QString& objectName, std::function<void()> retry, QWidget* state) {
    auto* button = new QPushButton(QStringLiteral("Retry"), state);
    button->setObjectName(objectName);
    button->setProperty("variant", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, state, std::move(retry));
    return button;
}

} // namespace

// Here the label takes `objectName`, not the panel, and the button is always named "retryButton".
QWidget* retryState(const QString& objectName, const QString& text, std::function<void()> retry,
                    QWidget* parent) {
    auto* state = new QWidget(parent);
    auto* layout = new QVBoxLayout(state);
    layout->addStretch(1);
    auto* label = new QLabel(text, state);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    setTextStyle(label, TextStyle::semibold15);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addWidget(retryButton(QStringLiteral("retryButton"), std::move(retry), state), 0,
                      Qt::AlignHCenter);
    layout->addStretch(1);
    return state;
}

// Here the panel itself takes `objectName`, its message label takes that name plus "Message"
// ("ordersError" gives "ordersErrorMessage"), and the caller names the button.
QWidget* retryState(const QString& objectName, const QString& iconName, const QColor& iconColour,
                    const QString& message, const QString& retryObjectName,
                    std::function<void()> retry, QWidget* parent) {
    auto* state = new QWidget(parent);
    state->setObjectName(objectName);
    auto* layout = new QVBoxLayout(state);
    // With zero spacing, the only gaps are the explicit 12 after the 48 px icon and 8 before the
    // button.
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(iconLabel(iconName, iconColour, 48, state), 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    auto* text = new QLabel(message, state);
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(objectName + QStringLiteral("Message"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    setTextStyle(text, TextStyle::medium14, Tone::secondary);
    // The full width, centred by the label itself: a wrapping label placed by the layout's
    // alignment is sized for its first line and clips the rest.
    layout->addWidget(text);
    layout->addSpacing(8);
    layout->addWidget(retryButton(retryObjectName, std::move(retry), state), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return state;
}
