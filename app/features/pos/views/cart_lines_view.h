#pragma once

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

    // Rows measured before are laid out at once, so a change of one line leaves the list where
    // it is; with many rows still to measure (an order just loaded, another width) the list is
    // laid out in batches and the window keeps answering meanwhile.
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
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    HoveredStepper _stepperAt(const QPoint& point) const;
    void _setHovered(const HoveredStepper& hovered);
    // What the row's line allows (CartItem::canStepUp and the like); nothing for no row.
    bool _allows(const QModelIndex& row, CartLineDelegate::Stepper stepper) const;
    bool _removable(const QModelIndex& row) const;
    void _updateRow(const QModelIndex& row);

    SwipeToDelete _swipe;
    HoveredStepper _hovered;
    HoveredStepper _pressed;
};
