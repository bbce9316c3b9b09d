#pragma once

#include <memory>

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

class CartLinesView;

// Draws a line of CartLinesModel in the cart panel: the name with its variation (wrapping), the
// add-ons (wrapping), the price line in the accent colour, the round, "Locked" and "New" pills,
// and at the right the stepper (minus, quantity, plus; inert and grey on a locked line); a thin
// divider above every line but the first. A line being swiped is drawn moved over the red band.
// Text is drawn as plain text. The pills and stepper buttons are the panel's own widgets drawn
// once and stamped, so a list of thousands of lines costs only the lines on screen to draw, and
// a line's height is measured once per text and width.
class CartLineDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CartLineDelegate(CartLinesView* view);

    enum class Stepper { none, minus, plus };
    // Where a row's stepper buttons are, in the coordinates of `rowRect`.
    static QRect stepperRect(const QRect& rowRect, bool firstRow, Stepper stepper);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Fonts;
    struct Texts;
    const Fonts& _fonts() const;
    Texts _texts(const QModelIndex& index, int width) const;
    int _textsHeight(const QModelIndex& index, int width) const;
    QPixmap _stepperStamp(Stepper stepper, bool enabled, bool hovered) const;
    QPixmap _pillStamp(const QString& text, int kind) const;

    CartLinesView* _view;
    mutable std::shared_ptr<const Fonts> _measuredFonts;
    mutable int _measuredWidth = -1;
    mutable QHash<QString, int> _heights; // texts height by texts, at `_measuredWidth`
    mutable QHash<QString, QPixmap> _stamps;
};
