/*
 * Builds a tappable card for one restaurant table: a number badge and a caption centred between
 * two stretches, plus a status dot held near the top-right corner. bind can be called again on the
 * same card. Each call replaces the badge and the caption and recolours the dot, so the card shows
 * the latest table and selection. StatusDot is a fixed-size filled circle, and tableBadge wraps
 * tableNumberBadge with the card's sizing.
 */
#include "features/pos/views/table_card.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/figure_label.h"
#include "core/widgets/table_number_badge.h"
#include "core/widgets/widget_style.h"
#include "features/pos/controllers/table_floor.h"
#include "platform/widgets/pill.h"

namespace {

constexpr int kDotSize = 8;
constexpr int kDotInset = 10;

} // namespace

StatusDot::StatusDot(const QColor& color, int size, QWidget* parent)
    : QWidget(parent), _color(color) {
    setFixedSize(size, size);
}

void StatusDot::setColor(const QColor& color) {
    // Repaints only on a real change of colour.
    if (color != _color) {
        _color = color;
        update();
    }
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_color);
    p.drawEllipse(rect());
}

QLabel* tableBadge(const QString& number, const QColor& text, const QColor& fill, int size,
                   int radius, QWidget* parent) {
    return tableNumberBadge(
        number,
        {QStringLiteral("tableNumberBadge"), size, radius, size >= 44 ? 17 : 14, 4, text, fill},
        parent);
}

TableCard::TableCard(QWidget* parent)
    : TapFrame(parent), _layout(new QVBoxLayout(this)), _dot(new StatusDot({}, kDotSize, this)) {
    setLongPressEnabled(true);
    _layout->setContentsMargins(6, 10, 6, 10);
    _layout->setSpacing(6);
    // The badge and the caption are inserted at indexes 1 and 2, between these two stretches,
    // which keeps them centred vertically.
    _layout->addStretch();
    _layout->addStretch();
    _dot->setObjectName(QStringLiteral("statusDot"));
}

void TableCard::bind(const RestaurantTable& table, bool selected) {
    setObjectName(QStringLiteral("tableCard_%1").arg(table.id));
    const QColor status = tableStatusColor(table.status);
    // The sheet draws the card from these: the outline in the status colour, the selected card
    // filled in the accent colour.
    setStyleProperty(this, "status", table.status);
    setStyleProperty(this, "selected", selected);
    // The previous badge and caption are deleted, which also takes them out of the layout, so
    // rebinding never stacks a second pair.
    delete _badge;
    delete _caption;
    const QColor text = selected ? QColor(Qt::white) : AppTheme::textPrimary();
    _badge = tableBadge(
        table.tableNumber, text,
        selected ? QColor(255, 255, 255, 50) : ScreenColors::withAlpha(status, 0.12), 34, 17, this);
    _layout->insertWidget(1, _badge, 0, Qt::AlignHCenter);
    _badge->show(); // now rather than on the layout's later pass, so no frame goes without it
    // A table with a running total shows it in a tinted pill in the status colour. Otherwise its
    // caption is plain text.
    if (cardShowsRunningTotal(table)) {
        auto* total = new Pill(tableCardCaption(table), selected ? QColor(Qt::white) : status,
                               Pill::Style::tinted, this);
        total->setObjectName(QStringLiteral("tableCardTotal"));
        total->setTintOpacity(0.15, 0.3);
        _caption = total;
    } else {
        auto* seats = new QLabel(tableCardCaption(table), this);
        seats->setObjectName(QStringLiteral("tableCardSeats"));
        setTextStyle(seats, TextStyle::medium12, selected ? Tone::white : Tone::secondary);
        _caption = seats;
    }
    _layout->insertWidget(2, _caption, 0, Qt::AlignHCenter);
    _caption->show();
    _dot->setColor(selected ? QColor(Qt::white) : status);
    // The badge and the caption are created after the dot, so they would paint over it. Raising
    // keeps the dot on top.
    _dot->raise();
}

void TableCard::resizeEvent(QResizeEvent* event) {
    TapFrame::resizeEvent(event);
    // The dot sits kDotInset from the top and right edges. For a card 100 wide, x is 100 - 8 - 10
    // = 82.
    _dot->move(width() - _dot->width() - kDotInset, kDotInset);
}
