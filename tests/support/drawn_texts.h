#pragma once

#include <QList>
#include <QPointF>
#include <QString>

class QWidget;

// A run of text as a widget paints it, with the point it starts from (in the widget's
// coordinates): what a person reads of rows that a delegate paints rather than labels show.
struct DrawnText {
    QString text;
    QPointF at;
};

// The texts `widget` and its children paint, in the order they paint them.
QList<DrawnText> drawnTexts(QWidget* widget);
