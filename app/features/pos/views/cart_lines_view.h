#pragma once

#include <utility>

#include <QListView>
#include <QPersistentModelIndex>

#include "features/pos/views/cart_line_delegate.h"
#include "features/pos/views/swipe_to_delete.h"

class CartLinesModel;

// The cart panel's list of lines (CartLinesModel drawn by CartLineDelegate). A click on a
// stepper asks for one more or one fewer; an unlocked line swiped away, or Delete or Backspace
// on the current line, asks for its removal; "+" and "-" step the current line. Locked lines
// neither step nor go; a line being stored steps up but neither goes nor steps below what is
// being stored. The list only asks: the cart decides.
class CartLinesView final : public QListView {
    Q_OBJECT
public:
    CartLinesView(CartLinesModel* model, QWidget* parent = nullptr);

    struct HoveredStepper {
        QPersistentModelIndex row;
        CartLineDelegate::Stepper stepper = CartLineDelegate::Stepper::none;
    };
    HoveredStepper hoveredStepper() const { return _hovered; }
    const SwipeToDelete& swipe() const { return _swipe; }

    // Where the row's minus or plus is drawn, in the viewport's coordinates.
    QRect stepperRect(int row, CartLineDelegate::Stepper stepper) const;

    // Lays every row out at the height the model keeps for it, else at an estimate, then
    // measures the rows in view: a cart of thousands of lines costs the window what the rows
    // shown cost to measure. When a measured row is not the height it was laid out at, the rows
    // are laid out again with the first row in view measured before where it was (rows measured
    // above it grow upwards), or at the end for a list scrolled to its end.
    void doItemsLayout() override;

Q_SIGNALS:
    void stepRequested(const QString& lineId, int change);
    void removeRequested(const QString& lineId);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // A changed row in view is measured at once; the rows are laid out again only when its
    // height changed. Changed rows out of view are measured when they come into view.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void scrollContentsBy(int dx, int dy) override;
    // A change of width lays the rows out again (their heights follow it); of height alone, the
    // rows that come into view are measured.
    void resizeEvent(QResizeEvent* event) override;
    // Rows that changed while the list was hidden are measured when it shows.
    void showEvent(QShowEvent* event) override;

private:
    // The first and the last row in view; -1 for none.
    std::pair<int, int> _rowsInView() const;
    void _measureRowsInView();
    HoveredStepper _stepperAt(const QPoint& point) const;
    void _setHovered(const HoveredStepper& hovered);
    // What the row's line allows (CartItem::canStepUp and the like); nothing for no row.
    bool _allows(const QModelIndex& row, CartLineDelegate::Stepper stepper) const;
    bool _removable(const QModelIndex& row) const;
    void _updateRow(const QModelIndex& row);

    SwipeToDelete _swipe;
    HoveredStepper _hovered;
    HoveredStepper _pressed;
    bool _measuring = false;
};
