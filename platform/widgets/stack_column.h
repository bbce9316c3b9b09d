#pragma once

#include <QList>
#include <QWidget>

// Stacks its widgets top to bottom at its own width, each as tall as it asks to be for that
// width, with `spacing` between them. Has a height for its width, remembered for the last few
// widths until an item changes: a long list of columns is asked the same widths on every layout
// pass, and a layout in the column would measure each of its items again for each width. UI
// thread only.
class StackColumn final : public QWidget {
    Q_OBJECT
public:
    explicit StackColumn(int spacing, QWidget* parent = nullptr);

    // Takes `widget` in as the last item.
    void add(QWidget* widget);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Forgets what was measured after the items changed.
    void _itemsChanged();
    // Places the items for `width` (or only measures them) and gives the height they take.
    int _place(int width, bool apply) const;
    // The widest of the visible items' `hint` widths.
    int _widest(QSize (*hint)(const QWidget*)) const;

    struct Measured {
        int width;
        int height;
    };

    int _spacing;
    QList<QWidget*> _items;
    mutable QList<Measured> _heights; // the latest first
    mutable QSize _sizeHint;
    mutable QSize _minimumSizeHint;
};
