#pragma once

#include <functional>

class QString;
class QWidget;

// A page's failed load: the centred text and a "Retry" text button under it that calls
// `retry`. The text has the object name `objectName`, the button "retryButton".
QWidget* retryState(const QString& objectName, const QString& text, std::function<void()> retry,
                    QWidget* parent);
