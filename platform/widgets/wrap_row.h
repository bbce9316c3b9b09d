#pragma once

#include "platform/widgets/placing_widget.h"

// Lays its widgets out left to right at their preferred sizes, wrapping onto new rows, each
// widget centred in the height of its row; a widget wider than the row gets the row's width.
// Widgets added with addAtEnd() stand together at the end of the last row when it has room for
// all of them, and wrap from the start of the next row when it does not. UI thread only.
class WrapRow final : public PlacingWidget {
    Q_OBJECT
public:
    explicit WrapRow(int spacing, QWidget* parent = nullptr);

    // Takes `widget` in as the last item.
    void add(QWidget* widget);
    // Takes `widget` in as the last item of the group at the end of the row.
    void addAtEnd(QWidget* widget);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    int place(int width, bool apply) const override;
    void itemRemoved(qsizetype index) override;

private:
    // The items from this index on form the group at the end.
    qsizetype _endFrom = -1;
};
