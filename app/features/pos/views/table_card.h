#pragma once

#include <QColor>

#include "core/widgets/screen_ui.h"
#include "features/pos/models/restaurant_table.h"

class QLabel;
class QVBoxLayout;

// A filled circle in one colour.
class StatusDot final : public QWidget {
public:
    StatusDot(const QColor& color, int size, QWidget* parent);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
};

// One table on the floor: its number in a badge, the running total or the seats below, and a
// dot in the status colour in the corner; the selected card is drawn in the accent colour.
// Kept while its table stays on the floor: bind() draws it anew.
class TableCard final : public TapFrame {
    Q_OBJECT
public:
    explicit TableCard(QWidget* parent = nullptr);

    // Named "tableCard_<id>", with the properties "selected" and "status" that the sheet draws
    // it by.
    void bind(const RestaurantTable& table, bool selected);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QVBoxLayout* _layout;
    QWidget* _badge = nullptr;
    QWidget* _caption = nullptr;
    StatusDot* _dot;
};

// The number of a table in a rounded badge: a circle on cards, a rounded square elsewhere.
QLabel* tableBadge(const QString& number, const QColor& text, const QColor& fill, int size,
                   int radius, QWidget* parent);
