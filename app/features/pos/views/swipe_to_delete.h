#pragma once

#include <QPersistentModelIndex>

class QPainter;
class QRect;

// Swiping a row of a list away: the row follows the pointer from where it was pressed towards
// the leading edge, over a red band with a bin icon; let go past 40 % of the row's width it is
// dismissed, else it springs back. The row is followed by its model index, so a change of the
// list above it during the drag does not move the gesture to another row.
class SwipeToDelete final {
public:
    void press(const QModelIndex& row, int x);
    // Moves the pressed row with the pointer; false when no row is pressed.
    bool move(int x);
    // Ends the gesture: the row to dismiss, or an invalid index when it springs back.
    QModelIndex release(int rowWidth);

    bool isDragging(const QModelIndex& row) const { return _row.isValid() && _row == row; }
    QModelIndex row() const { return _row; }
    int offset() const { return _offset; } // 0 or less: how far the row is moved

    // The red band with the bin icon, behind a row moved away.
    static void paintBand(QPainter* painter, const QRect& rect, qreal devicePixelRatio);

private:
    QPersistentModelIndex _row;
    int _pressX = 0;
    int _offset = 0;
};
