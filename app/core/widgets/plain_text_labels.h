#pragma once

#include <QProxyStyle>

// Text from the database, the operator or a menu file is shown as it stands. A QLabel left on
// Qt::AutoText guesses rich text from its content, so that a name such as
// <img src="file:///..."> would load a picture from the disk. This style gives every label
// that has no format of its own Qt::PlainText when it is polished (before it is first shown);
// a label that shows markup of ours sets Qt::RichText itself. ThemeApplier installs it around
// the application's style.
class PlainTextLabelStyle final : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::polish;
    using QProxyStyle::QProxyStyle;
    void polish(QWidget* widget) override;
};
