/*
 * Places its items in a grid of equal tiles. columnsFor picks the column count for a content
 * width, either fixed or from the maximum and optional minimum tile widths. _tileWidthFor shares
 * the width among the columns, and tileSizeFor adds a height that is fixed or follows the aspect
 * ratio. setGeometry and heightForWidth both use these functions, so the height given for a width
 * matches the tiles placed at it. The setters clamp their inputs and invalidate the layout; a
 * fixed column count and a maximum width replace each other, as do a fixed height and an aspect
 * ratio.
 */
#include "platform/widgets/tile_grid_layout.h"

#include <algorithm>
#include <cmath>

#include <QWidget>

TileGridLayout::TileGridLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
}

TileGridLayout::~TileGridLayout() {
    // The layout owns its items and deletes them here; deleting a widget item leaves its widget
    // alone.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void TileGridLayout::setColumnCount(int columns) {
    _columns = std::max(1, columns);
    // Clearing the maximum switches to a fixed column count.
    _maxTileWidth = 0;
    invalidate();
}

void TileGridLayout::setMaxTileWidth(int maxWidth) {
    _maxTileWidth = std::max(1, maxWidth);
    invalidate();
}

void TileGridLayout::setMinTileWidth(int minWidth) {
    minWidth = std::max(0, minWidth);
    if (minWidth != _minTileWidth) {
        _minTileWidth = minWidth;
        invalidate();
    }
}

void TileGridLayout::setTileHeight(int height) {
    _tileHeight = std::max(1, height);
    invalidate();
}

void TileGridLayout::setAspectRatio(double ratio) {
    _aspectRatio = ratio > 0 ? ratio : 1.0;
    // A tile height of 0 makes heights follow the ratio.
    _tileHeight = 0;
    invalidate();
}

void TileGridLayout::setSpacings(int horizontal, int vertical) {
    _hSpacing = horizontal;
    _vSpacing = vertical;
    invalidate();
}

int TileGridLayout::columnsFor(int width) const {
    if (_maxTileWidth <= 0) {
        return _columns;
    }
    // n tiles fit at most max wide when n * max + (n - 1) * spacing >= width.
    int columns =
        std::max(1, int(std::ceil(double(width + _hSpacing) / double(_maxTileWidth + _hSpacing))));
    if (_minTileWidth > 0) {
        // and at least min wide when n * min + (n - 1) * spacing <= width.
        columns = std::min(columns, std::max(1, (width + _hSpacing) / (_minTileWidth + _hSpacing)));
    }
    return columns;
}

double TileGridLayout::_tileWidthFor(int width, int columns) const {
    // Clamped at 0 for widths too narrow for the spacing.
    const double shared = std::max(0.0, double(width - _hSpacing * (columns - 1)) / columns);
    if (_maxTileWidth > 0 && _minTileWidth > 0) {
        // The cap applies only when both a maximum and a minimum are set.
        return std::min(shared, double(std::max(_maxTileWidth, _minTileWidth)));
    }
    return shared;
}

QSize TileGridLayout::tileSizeFor(int width) const {
    const int columns = columnsFor(width);
    const double tileWidth = _tileWidthFor(width, columns);
    const double tileHeight = _tileHeight > 0 ? _tileHeight : tileWidth / _aspectRatio;
    // The width is truncated and the height rounded.
    return {int(tileWidth), int(std::round(tileHeight))};
}

void TileGridLayout::addItem(QLayoutItem* item) {
    _items.append(item);
}

QLayoutItem* TileGridLayout::itemAt(int index) const {
    return index >= 0 && index < _items.size() ? _items.at(index) : nullptr;
}

QLayoutItem* TileGridLayout::takeAt(int index) {
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

int TileGridLayout::count() const {
    return int(_items.size());
}

int TileGridLayout::_contentHeight(int width) const {
    if (_items.isEmpty()) {
        return 0;
    }
    const int columns = columnsFor(width);
    // This is a rounded-up division: 7 items in 3 columns take 3 rows.
    const int rows = int((_items.size() + columns - 1) / columns);
    return rows * tileSizeFor(width).height() + (rows - 1) * _vSpacing;
}

int TileGridLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return _contentHeight(width - m.left() - m.right()) + m.top() + m.bottom();
}

QSize TileGridLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    const int width = 400;
    // The preferred size is the height at a content width of 400 px; heightForWidth removes the
    // margins added here.
    return {width + m.left() + m.right(), heightForWidth(width + m.left() + m.right())};
}

QSize TileGridLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    // Tiles can only be held to a minimum width when a maximum is set; the layout asks for no
    // height of its own.
    const int tile = _maxTileWidth > 0 ? _minTileWidth : 0;
    return {tile + m.left() + m.right(), m.top() + m.bottom()};
}

void TileGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int columns = columnsFor(area.width());
    const double tileWidth = _tileWidthFor(area.width(), columns);
    const int tileHeight = tileSizeFor(area.width()).height();
    for (int i = 0; i < _items.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        // Both edges come from the unrounded tile width, so widths differ by at most a pixel and
        // the gaps stay even: with 325.33 and spacing 12, column 1 runs from 337 to 663, so it is
        // 326 wide.
        const int x = area.x() + int(std::round(column * (tileWidth + _hSpacing)));
        const int nextX = area.x() + int(std::round(column * (tileWidth + _hSpacing) + tileWidth));
        _items.at(i)->setGeometry(
            QRect(x, area.y() + row * (tileHeight + _vSpacing), nextX - x, tileHeight));
    }
}
