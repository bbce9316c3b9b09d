#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out in rows of equal tiles, left to right, top to bottom. The number of
// columns is either fixed or follows the width (as many as needed so that no tile is wider than
// a maximum); a tile's height is either fixed or follows its width by an aspect ratio
// (width / height). Has a height for its width, so a resizable scroll area sizes it right.
class TileGridLayout final : public QLayout {
    Q_OBJECT
public:
    explicit TileGridLayout(QWidget* parent = nullptr);
    ~TileGridLayout() override;

    void setColumnCount(int columns);   // fixed count (at least 1)
    void setMaxTileWidth(int maxWidth); // count from the width instead
    void setTileHeight(int height);     // fixed height
    void setAspectRatio(double ratio);  // height = width / ratio instead
    void setSpacings(int horizontal, int vertical);
    // With a maximum: no tile narrower than `minWidth` (0: no minimum). Where the maximum would
    // make them narrower the row has fewer columns, each no wider than the larger of the two,
    // and the room left over stays at the row's end.
    void setMinTileWidth(int minWidth);

    int columnCount() const { return _columns; }
    double aspectRatio() const { return _aspectRatio; }
    // Columns and tile size for a width of the layout's contents.
    int columnsFor(int width) const;
    QSize tileSizeFor(int width) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    int _contentHeight(int width) const;
    double _tileWidthFor(int width, int columns) const;

    QList<QLayoutItem*> _items;
    int _columns = 1;
    int _maxTileWidth = 0; // 0: fixed column count
    int _tileHeight = 0;   // 0: from the aspect ratio
    double _aspectRatio = 1.0;
    int _hSpacing = 12;
    int _vSpacing = 12;
    int _minTileWidth = 0;
};
