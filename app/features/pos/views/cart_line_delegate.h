#pragma once

#include <memory>

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

class CartLinesView;
struct CartItem;

// Draws a line of CartLinesModel in the cart panel: the name with its variation (wrapping), the
// add-ons (wrapping), the price line in the accent colour, the round, "Locked" and "New" pills,
// and at the right the stepper (minus, quantity, plus; inert and grey on a locked line); a thin
// divider above every line but the first. A line being swiped is drawn moved over the red band.
// Text is drawn as plain text. The pills and stepper buttons are the panel's own widgets drawn
// once and stamped, so a list of thousands of lines costs only the lines on screen to draw. A
// row is laid out at the height the model keeps for it, else at an estimate; it is measured only
// when the list asks (the rows it shows), and the model keeps what was measured.
class CartLineDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CartLineDelegate(CartLinesView* view);

    enum class Stepper { none, minus, plus };
    // Where a row's stepper buttons are, in the coordinates of `rowRect`.
    static QRect stepperRect(const QRect& rowRect, bool firstRow, Stepper stepper);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Measures nothing: the height the model keeps for the row, else one estimated as if each of
    // its texts took one line.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Measures the row at the list's width and keeps its height in the model; whether that
    // differs from the height the row was laid out at.
    bool measure(int row) const;

private:
    struct Fonts;
    struct Texts;
    int _laidHeight(int row, int width) const;
    const Fonts& _fonts() const;
    Texts _texts(const CartItem& line, int width) const;
    QPixmap _stepperStamp(Stepper stepper, bool enabled, bool hovered) const;
    QPixmap _pillStamp(const QString& text, int kind) const;

    CartLinesView* _view;
    mutable std::shared_ptr<const Fonts> _measuredFonts;
    mutable QHash<QString, QPixmap> _stamps;
};
