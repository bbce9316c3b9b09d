/*
 * Paints each order line and reports its height from one shared layout pass, so sizeHint and paint
 * agree on where the badge, name, variation, add-ons and subtotal sit. _layout measures the texts
 * with fonts derived from the view's font and stacks them from the top padding down. sizeHint
 * calls it with a rect at the origin only to read the height, and paint calls it with the row's
 * real rect to place and draw each part. Wrapping and multi-line drawing come from line_list.
 */
#include "features/pos/views/order_line_delegate.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QPainter>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/screen_ui.h"
#include "features/pos/controllers/order_lines_model.h"
#include "features/pos/views/line_list.h"

namespace {

using line_list::drawLines;
using line_list::wrapped;

constexpr int kPadding = 10; // above and below a line
// The quantity badge is a square of this side, and no line is drawn shorter than it plus the
// padding.
constexpr int kBadge = 36;
constexpr int kGap = 12;
constexpr int kLineGap = 2;

} // namespace

// Rects are in the coordinates of the rect passed to _layout. The variation rect stays a null
// QRect when the line has no variation, which paint checks to skip it.
struct OrderLineDelegate::Layout {
    QFont nameFont;
    QFont smallFont;
    QFont figureFont;
    QRect badge;
    QStringList name;
    QRect nameRect;
    QRect variation;
    QRect subtotal;
    QStringList addons;
    QRect addonsRect;
    int height = 0;
};

OrderLineDelegate::OrderLineDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), _view(view) {}

OrderLineDelegate::Layout OrderLineDelegate::_layout(const QModelIndex& index,
                                                     const QRect& rect) const {
    Layout layout;
    const QFont base = _view->font();
    layout.nameFont = AppFonts::sized(base, 14, QFont::DemiBold);
    layout.smallFont = AppFonts::sized(base, 12, QFont::Normal);
    layout.figureFont = AppFonts::sized(base, 14, QFont::Bold);
    // A zero width, as before the view has laid the row out, falls back to the viewport's width,
    // the same fallback sizeHint uses.
    const int width = rect.width() > 0 ? rect.width() : _view->viewport()->width();
    const int top = rect.top() + kPadding;
    layout.badge = QRect(rect.left(), top, kBadge, kBadge);

    const QString subtotal = index.data(OrderLinesModel::SubtotalRole).toString();
    const QFontMetrics figure(layout.figureFont);
    // The subtotal box is two pixels wider than its text and anchored to the right edge, so the
    // text column's width depends on the subtotal.
    const int subtotalWidth = figure.horizontalAdvance(subtotal) + 2;
    layout.subtotal =
        QRect(rect.left() + width - subtotalWidth, top, subtotalWidth, figure.height());

    const int textLeft = rect.left() + kBadge + kGap;
    // The text column takes the width left after the badge, two gaps and the subtotal, floored at
    // 20 so wrapping never gets a zero or negative width. For example, a width of 300 and a
    // subtotal of 58 wide (60 with slack) leave 300 - 36 - 24 - 60 = 180.
    const int textWidth = std::max(20, width - kBadge - 2 * kGap - subtotalWidth);
    layout.name = wrapped(index.data().toString(), layout.nameFont, textWidth);
    layout.nameRect = QRect(textLeft, top, textWidth,
                            QFontMetrics(layout.nameFont).lineSpacing() * int(layout.name.size()));
    // QRect::bottom() is top + height - 1, so the next part starts one pixel below it.
    int y = layout.nameRect.bottom() + 1;
    const QFontMetrics small(layout.smallFont);
    if (!index.data(OrderLinesModel::VariationRole).toString().isEmpty()) {
        layout.variation = QRect(textLeft, y + kLineGap, textWidth, small.height());
        y = layout.variation.bottom() + 1;
    }
    const QString addons = index.data(OrderLinesModel::AddonsRole).toString();
    if (!addons.isEmpty()) {
        // Add-ons are wrapped with a cap of two lines, so a long list cannot grow the row without
        // bound.
        layout.addons = wrapped(addons, layout.smallFont, textWidth, 2);
        layout.addonsRect = QRect(textLeft, y + kLineGap, textWidth,
                                  small.lineSpacing() * int(layout.addons.size()));
        y = layout.addonsRect.bottom() + 1;
    }
    // One name line with a spacing of 20 and nothing under it gives max(36, 20) + 20 = 56.
    layout.height = std::max(kBadge, y - top) + 2 * kPadding;
    return layout;
}

QSize OrderLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // Only the height is wanted here, so the layout is built at the origin with the option's
    // width.
    const Layout layout = _layout(index, QRect(0, 0, option.rect.width(), 0));
    return {option.rect.width() > 0 ? option.rect.width() : _view->viewport()->width(),
            layout.height};
}

void OrderLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const Layout layout = _layout(index, option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A one-pixel divider along the top of every row after the first.
    if (index.row() > 0) {
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 1),
                          ScreenColors::border());
    }
    const QColor accent = ScreenColors::accent();
    painter->setPen(Qt::NoPen);
    // The badge is filled with the accent colour at 12 % opacity, and its number is drawn in the
    // full accent.
    painter->setBrush(ScreenColors::withAlpha(accent, 0.12));
    painter->drawRoundedRect(layout.badge, 8, 8);
    painter->setPen(accent);
    painter->setFont(AppFonts::sized(_view->font(), 13, QFont::ExtraBold));
    painter->drawText(layout.badge, Qt::AlignCenter,
                      index.data(OrderLinesModel::QuantityRole).toString());

    painter->setPen(AppTheme::textPrimary());
    painter->setFont(layout.nameFont);
    drawLines(painter, layout.name, layout.nameRect, QFontMetrics(layout.nameFont).lineSpacing());
    painter->setFont(layout.figureFont);
    painter->drawText(layout.subtotal, Qt::AlignRight | Qt::AlignTop,
                      index.data(OrderLinesModel::SubtotalRole).toString());

    painter->setPen(ScreenColors::neutral());
    painter->setFont(layout.smallFont);
    // The variation is kept to one line, elided at the right to the text column's width.
    if (!layout.variation.isNull()) {
        const QFontMetrics small(layout.smallFont);
        painter->drawText(layout.variation, Qt::AlignLeft | Qt::AlignTop,
                          small.elidedText(index.data(OrderLinesModel::VariationRole).toString(),
                                           Qt::ElideRight, layout.variation.width()));
    }
    drawLines(painter, layout.addons, layout.addonsRect,
              QFontMetrics(layout.smallFont).lineSpacing());
    // Restoring hands the painter back to the view with its pen, brush, font and hints as they
    // were.
    painter->restore();
}
