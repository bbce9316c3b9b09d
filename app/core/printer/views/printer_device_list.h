#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include "core/printer/printer_models.h"

class StyledFrame;

// The icon of a connection type: a wired printer for system and direct USB printers, Bluetooth
// otherwise.
QString printerTypeIcon(PrinterConnectionType type);

// Draws a device of PrinterDevicesModel as a tile: a rounded frame (the connected device's with
// an accent border and tint), the type's icon on a tinted disc, the name over the address, and
// a mark at the right (green for the connected device). Text is drawn as plain text, cut at a
// word to fit. Each row is a tile and the gap below it.
class PrinterDeviceDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PrinterDeviceDelegate(QAbstractItemView* view);

    static constexpr int gap = 8; // between two tiles

    // The tile of a row drawn in `rect` (the row without its gap).
    QRect tileRect(const QModelIndex& index, const QRect& rect) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Layout;
    Layout _layout(const QModelIndex& index, const QRect& rect) const;

    QAbstractItemView* _view;
    // Frames never shown, styled as a tile and as its icon disc, plain and connected: the
    // style draws each tile's frame as it draws theirs.
    StyledFrame* _tiles[2];
    StyledFrame* _discs[2];
};

// The list of found printers. A left click released on the tile it was pressed on, or Enter or
// Space on the current row, taps the row's device.
class PrinterDeviceList final : public QListView {
    Q_OBJECT
public:
    explicit PrinterDeviceList(QWidget* parent = nullptr);

Q_SIGNALS:
    void deviceTapped(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QModelIndex _tileAt(const QPoint& position) const;

    PrinterDeviceDelegate* _delegate;
    QPersistentModelIndex _pressed;
};
