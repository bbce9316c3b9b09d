#pragma once

#include <functional>

class QColor;
class QString;
class QWidget;

// A page's failed load: the centred text and a "Retry" text button under it that calls
// `retry`. The text has the object name `objectName`, the button "retryButton".
QWidget* retryState(const QString& objectName, const QString& text, std::function<void()> retry,
                    QWidget* parent);

// The same with an icon (48) above the text, in the secondary text colour: the failed load of
// a report tab or of the dashboard. The text has the object name `objectName` + "Message", the
// button `retryObjectName`.
QWidget* retryState(const QString& objectName, const QString& iconName, const QColor& iconColour,
                    const QString& message, const QString& retryObjectName,
                    std::function<void()> retry, QWidget* parent);
