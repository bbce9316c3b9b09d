#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// Draws a line of OrderLinesModel in the table inspector: a square badge with "2x", the item's
// name (wrapping), the variation under it, the add-on names (at most two lines, then "…"), and
// the subtotal at the right; a thin divider above every line but the first. Text is drawn as
// plain text. A line's height follows its texts at the width of `view`'s viewport, so a list
// of thousands of lines costs only the lines on screen to draw.
class OrderLineDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit OrderLineDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Layout;
    Layout _layout(const QModelIndex& index, const QRect& rect) const;

    QAbstractItemView* _view;
};
