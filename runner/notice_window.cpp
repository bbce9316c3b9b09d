/*
 * Builds the shared look of the program's small notice windows: a top-level window of fixed width,
 * a spinner and a title side by side, and a wrapped message below them. Every object name comes
 * from the one name given, so each window and its labels can be found by name. Subclasses write
 * into the protected labels and may add widgets to the vertical layout below the message.
 */
#include "runner/notice_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/config/app_flavor_config.h"
#include "core/widgets/widget_style.h"
#include "platform/widgets/circular_progress_indicator.h"

// Plain text shows a message's characters as typed, with no rich-text reading. Word wrap lets a
// long message grow in height inside the window's fixed width.
QLabel* noticeLabel(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

NoticeWindow::NoticeWindow(const QString& name, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , _spinner(new CircularProgressIndicator(this))
    , _title(noticeLabel(name + QStringLiteral("Title"), this))
    , _message(noticeLabel(name + QStringLiteral("Message"), this))
    , _layout(new QVBoxLayout(this)) {
    setObjectName(name + QStringLiteral("Window"));
    setWindowTitle(AppFlavorConfig::appTitle());
    setFixedWidth(460);

    _spinner->setDiameter(28);
    _spinner->setStrokeWidth(3);
    setTextStyle(_title, TextStyle::titleLarge);
    setTextStyle(_message, TextStyle::bodyMedium, Tone::secondary);

    _layout->setContentsMargins(24, 22, 24, 18);
    _layout->setSpacing(12);
    // The title takes the head row's spare width (stretch 1), while the spinner keeps its size and
    // stays centred against the title.
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(_spinner, 0, Qt::AlignVCenter);
    head->addWidget(_title, 1);
    _layout->addLayout(head);
    _layout->addWidget(_message);
}
