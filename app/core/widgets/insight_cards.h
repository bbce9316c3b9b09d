#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;

// The states and frames the dashboard and the reports share.

// Which view a section shows for its asynchronous value. A first load, and a reload because
// something the value depends on changed, show the loading view; a refresh keeps the view on
// screen until the new answer arrives. An error wins over older figures.
enum class AsyncViewState { loading, error, data };
AsyncViewState asyncViewState(bool isLoading, bool hasValue, bool hasError,
                              bool reloadShowsLoading);

// A centred column: an icon (48) and the message, both in the secondary text colour.
QWidget* messageState(const QString& objectName, const QString& iconName, const QString& message,
                      QWidget* parent);

// A box on the card colour with a 1-pixel border and rounded corners, its contents 16 inside.
enum class InsightCardCorners {
    regular, // radius 16
    large,   // radius 20
};
QFrame* insightCardFrame(const QString& objectName, InsightCardCorners corners, QWidget* parent);
