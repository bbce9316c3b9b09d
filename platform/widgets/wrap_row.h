#pragma once

#include <QList>
#include <QWidget>

// Lays its widgets out left to right at their preferred sizes, wrapping onto new rows, each
// widget centred in the height of its row; a widget wider than the row gets the row's width.
// Widgets added with addAtEnd() stand together at the end of the last row when it has room for
// all of them, and wrap from the start of the next row when it does not. Has a height for its
// width. UI thread only.
class WrapRow final : public QWidget {
    Q_OBJECT
public:
    explicit WrapRow(int spacing, QWidget* parent = nullptr);

    // Takes `widget` in as the last item.
    void add(QWidget* widget);
    // Takes `widget` in as the last item of the group at the end of the row.
    void addAtEnd(QWidget* widget);
    // Places the items again after some were shown or hidden.
    void relayout();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Forgets the measured heights after the items changed.
    void _itemsChanged();
    // Places the items for `width` (or only measures them) and gives the height they take.
    int _place(int width, bool apply) const;

    int _spacing;
    QList<QWidget*> _items;
    // The items from this index on form the group at the end.
    qsizetype _endFrom = -1;
    // The last height measured and its width: a list of rows asks each the same on every pass.
    mutable int _measuredWidth = -1;
    mutable int _measuredHeight = 0;
};
