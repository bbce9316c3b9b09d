#pragma once

#include <QColor>
#include <QString>

class FigureLabel;
class QWidget;

// How a table's number badge looks: `height` high, its corners rounded by `radius`, the number
// in `pixelSize` extra-bold `text` on `fill`, at least `padding` from the sides.
struct TableNumberBadgeStyle {
    QString objectName;
    int height = 40;
    int radius = 20;
    int pixelSize = 13;
    int padding = 6;
    QColor text;
    QColor fill;
};

// A table's number in a badge as wide as it is high: a longer number stretches it into a bar up
// to twice as wide, then is drawn smaller, so "VIP1", "Patio 12" or "🍕 1" stays whole.
FigureLabel* tableNumberBadge(const QString& number, const TableNumberBadgeStyle& style,
                              QWidget* parent);
