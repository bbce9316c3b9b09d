#pragma once

#include "platform/widgets/placing_widget.h"

// Stacks its widgets top to bottom at its own width, each as tall as it asks to be for that
// width, with `spacing` between them. A layout in the column would measure each of its items
// again for each width a long list of columns is asked. UI thread only.
class StackColumn final : public PlacingWidget {
    Q_OBJECT
public:
    explicit StackColumn(int spacing, QWidget* parent = nullptr);

    // Takes `widget` in as the last item.
    void add(QWidget* widget);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    int place(int width, bool apply) const override;
    void itemsChanged() override;

private:
    // The widest of the visible items' `hint` widths.
    int _widest(QSize (*hint)(const QWidget*)) const;

    mutable QSize _sizeHint;
    mutable QSize _minimumSizeHint;
};
