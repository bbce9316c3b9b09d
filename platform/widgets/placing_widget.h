#pragma once

#include <QList>
#include <QWidget>

// A widget that places its own items, with `spacing` between them, and has a height for its
// width. What it measured is remembered for the last few widths until an item changes: a long
// list of them is asked the same widths on every layout pass. An item deleted leaves it. A
// subclass says how the items are placed. UI thread only.
class PlacingWidget : public QWidget {
    Q_OBJECT
public:
    // Places the items again after some were shown or hidden.
    void relayout();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    PlacingWidget(int spacing, QWidget* parent);

    // Takes `widget` in at `index` of the items.
    void insertItem(qsizetype index, QWidget* widget);
    const QList<QWidget*>& items() const { return _items; }
    int spacing() const { return _spacing; }

    // Places the items for `width` (or only measures them) and gives the height they take.
    virtual int place(int width, bool apply) const = 0;
    // After the items changed, before the layout around asks again.
    virtual void itemsChanged() {}
    // After the item at `index` left.
    virtual void itemRemoved(qsizetype index) { Q_UNUSED(index); }

    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void _changed();

    struct Measured {
        int width;
        int height;
    };

    int _spacing;
    QList<QWidget*> _items;
    mutable QList<Measured> _heights; // the latest first
};
