/*
 * A list of cart lines that lays rows out at their kept or estimated heights and measures only the
 * rows on screen. Measuring runs after each full layout, on showing, on a vertical scroll, on a
 * height-only resize and on a visible data change. When a measured height differs, it lays out
 * again and keeps the first measured row in view in place. A press either picks an enabled stepper
 * or starts a swipe on a removable line; the release emits removeRequested for a dismissed swipe,
 * or stepRequested when it ends on the stepper that was pressed. Delete, Backspace, plus and minus
 * do the same for the current row.
 */
#include "features/pos/views/cart_lines_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include "features/pos/controllers/cart_lines_model.h"
#include "features/pos/views/line_list.h"

using Stepper = CartLineDelegate::Stepper;

namespace {

// Layouts after measuring the rows in view: each may bring a few more rows into view.
constexpr int kMeasuringLayouts = 4;

} // namespace

CartLinesView::CartLinesView(CartLinesModel* model, QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("cartLines"));
    line_list::configure(this);
    // Laying out costs no measuring, so the rows are laid out at once.
    setLayoutMode(QListView::SinglePass);
    setFocusPolicy(Qt::ClickFocus);
    // Tracking lets the hovered stepper follow the mouse with no button held.
    setMouseTracking(true);
    setItemDelegate(new CartLineDelegate(this));
    setModel(model);
}

// Every full layout is followed by measuring the rows it brought into view.
void CartLinesView::doItemsLayout() {
    QListView::doItemsLayout();
    _measureRowsInView();
}

// The first row is the one at the viewport's top, or row 0 when that point hits none. The last row
// grows while the next row's top lies above the viewport's bottom. An empty model gives {-1, -1}.
std::pair<int, int> CartLinesView::_rowsInView() const {
    const int count = model() ? model()->rowCount() : 0;
    if (count == 0) {
        return {-1, -1};
    }
    const QModelIndex top = indexAt(QPoint(0, 0));
    const int first = top.isValid() ? top.row() : 0;
    int last = first;
    const int bottom = viewport()->height();
    while (last + 1 < count && visualRect(model()->index(last + 1, 0)).top() < bottom) {
        ++last;
    }
    return {first, last};
}

// The flag stops re-entry, for instance from the scroll bar moves below, and the rollback clears
// it on every return. A hidden view is left alone, since showEvent measures it.
void CartLinesView::_measureRowsInView() {
    if (_measuring || !isVisible()) {
        return;
    }
    const QScopedValueRollback measuring(_measuring, true);
    const auto* lines = static_cast<const CartLinesModel*>(model());
    const auto* delegate = static_cast<const CartLineDelegate*>(itemDelegate());
    const int width = viewport()->width();
    for (int layout = 0; layout < kMeasuringLayouts; ++layout) {
        const auto [first, last] = _rowsInView();
        int anchor = -1;
        bool moved = false;
        // The anchor is the first row in view that was already measured, because its place on
        // screen is the one kept. The bound row >= 0 makes the {-1, -1} case run no rows.
        for (int row = first; row >= 0 && row <= last; ++row) {
            if (lines->rowHeight(row, width).measured) {
                anchor = anchor < 0 ? row : anchor;
            } else {
                moved = delegate->measure(row) || moved;
            }
        }
        if (!moved) {
            return;
        }
        QScrollBar* bar = verticalScrollBar();
        // A view scrolled to the bottom stays at the bottom. A maximum of 0 means the list does
        // not scroll and so is not counted as at the end.
        const bool atEnd = bar->maximum() > 0 && bar->value() == bar->maximum();
        const QModelIndex kept = model()->index(anchor < 0 ? first : anchor, 0);
        const int top = visualRect(kept).top();
        QListView::doItemsLayout();
        // If the anchor's top moves from 10 to 70 because rows above it grew by 60, the scroll
        // value rises by 60, which puts the anchor back at 10.
        bar->setValue(atEnd ? bar->maximum() : bar->value() + visualRect(kept).top() - top);
    }
}

void CartLinesView::resizeEvent(QResizeEvent* event) {
    // A new width uses QListView's handling, which lays every row out again at that width.
    if (event->size().width() != event->oldSize().width()) {
        QListView::resizeEvent(event);
        return;
    }
    // Not QListView's: it lays every row out again also when only the height changed.
    QAbstractItemView::resizeEvent(event);
    _measureRowsInView();
}

void CartLinesView::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    _measureRowsInView();
}

void CartLinesView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    // Only a vertical scroll can bring unmeasured rows into view.
    if (dy != 0) {
        _measureRowsInView();
    }
}

QRect CartLinesView::stepperRect(int row, Stepper stepper) const {
    const QModelIndex index = model()->index(row, 0);
    // Passing row == 0 matches the divider offset that paint uses, so hit tests agree with what is
    // drawn.
    return CartLineDelegate::stepperRect(visualRect(index), row == 0, stepper);
}

bool CartLinesView::_allows(const QModelIndex& row, Stepper stepper) const {
    if (!row.isValid()) {
        return false;
    }
    const CartItem& line = static_cast<const CartLinesModel*>(model())->line(row.row());
    return stepper == Stepper::plus ? line.canStepUp() : line.canStepDown();
}

bool CartLinesView::_removable(const QModelIndex& row) const {
    return row.isValid() &&
           static_cast<const CartLinesModel*>(model())->line(row.row()).canRemove();
}

void CartLinesView::_updateRow(const QModelIndex& row) {
    if (row.isValid()) {
        viewport()->update(visualRect(row));
    }
}

// Only an enabled stepper counts, so a disabled one is never hovered or pressed.
CartLinesView::HoveredStepper CartLinesView::_stepperAt(const QPoint& point) const {
    const QModelIndex row = indexAt(point);
    for (const Stepper stepper : {Stepper::minus, Stepper::plus}) {
        if (_allows(row, stepper) && stepperRect(row.row(), stepper).contains(point)) {
            return {QPersistentModelIndex(row), stepper};
        }
    }
    return {};
}

// Both the row left and the row entered are repainted. The cursor is a pointing hand only over a
// stepper.
void CartLinesView::_setHovered(const HoveredStepper& hovered) {
    if (hovered.row == _hovered.row && hovered.stepper == _hovered.stepper) {
        return;
    }
    const QModelIndex before = _hovered.row;
    _hovered = hovered;
    _updateRow(before);
    _updateRow(_hovered.row);
    viewport()->setCursor(_hovered.row.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool CartLinesView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) {
        // Leaving the viewport clears the hover, so no stepper stays lit.
        _setHovered({});
    }
    return QListView::viewportEvent(event);
}

// The event is accepted without QListView's handling. A swipe starts only away from a stepper and
// on a line that can be removed.
void CartLinesView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    const QModelIndex row = indexAt(point);
    if (row.isValid()) {
        setCurrentIndex(row);
    }
    _pressed = _stepperAt(point);
    if (!_pressed.row.isValid() && _removable(row)) {
        _swipe.press(row, point.x());
    }
    event->accept();
}

void CartLinesView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // While a swipe is being dragged, it takes the move; otherwise the move updates the hover.
    if (_swipe.move(point.x())) {
        _updateRow(_swipe.row());
    } else {
        _setHovered(_stepperAt(point));
    }
    event->accept();
}

void CartLinesView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    // The press is cleared before anything is emitted. A dismissed swipe wins over a step, and a
    // step needs the release on the same row and stepper as the press, as a button click does.
    const HoveredStepper pressed = _pressed;
    _pressed = {};
    const QModelIndex swiped = _swipe.row();
    const QModelIndex dismissed = _swipe.release(viewport()->width());
    _updateRow(swiped);
    event->accept();
    if (dismissed.isValid()) {
        Q_EMIT removeRequested(dismissed.data(CartLinesModel::LineIdRole).toString());
        return;
    }
    const HoveredStepper released = _stepperAt(point);
    if (pressed.row.isValid() && released.row == pressed.row &&
        released.stepper == pressed.stepper) {
        Q_EMIT stepRequested(pressed.row.data(CartLinesModel::LineIdRole).toString(),
                             pressed.stepper == Stepper::plus ? 1 : -1);
    }
}

void CartLinesView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second tap on a stepper is one more step, as on a button.
    mousePressEvent(event);
}

void CartLinesView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex row = currentIndex();
    // With no current row, lineId is empty, but every action here then fails its check. Delete,
    // Backspace, plus and minus are accepted even when not allowed, so the list does not act on
    // them.
    const QString lineId = row.data(CartLinesModel::LineIdRole).toString();
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (_removable(row)) {
            Q_EMIT removeRequested(lineId);
        }
        event->accept();
        return;
    case Qt::Key_Plus:
    case Qt::Key_Minus: {
        const Stepper stepper = event->key() == Qt::Key_Plus ? Stepper::plus : Stepper::minus;
        if (_allows(row, stepper)) {
            Q_EMIT stepRequested(lineId, stepper == Stepper::plus ? 1 : -1);
        }
        event->accept();
        return;
    }
    default:
        QListView::keyPressEvent(event);
    }
}

void CartLinesView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                const QList<int>& roles) {
    // Not QListView's: it lays every row out again at any change.
    if (!isVisible()) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return; // laid out and measured when shown
    }
    // Only the rows in view are drawn again: QAbstractItemView asks every changed row for its
    // place, thousands when a write marks the whole cart.
    const auto [first, last] = _rowsInView();
    // The change is clamped to the rows in view. Rows 0 to 5000 changing while 40 to 55 show
    // repaints and measures only 40 to 55; with no overlap, nothing happens.
    const int from = std::max(first, topLeft.row());
    const int to = std::min(last, bottomRight.row());
    if (from < 0 || from > to) {
        return;
    }
    QAbstractItemView::dataChanged(model()->index(from, 0), model()->index(to, 0), roles);
    const auto* delegate = static_cast<const CartLineDelegate*>(itemDelegate());
    bool moved = false;
    for (int row = from; row <= to; ++row) {
        moved = delegate->measure(row) || moved;
    }
    // The layout is delayed, so several changes cost one new layout.
    if (moved) {
        scheduleDelayedItemsLayout();
    }
}
