#pragma once

#include <functional>
#include <utility>

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>

class QTimer;

// A scrolling grid of equal tiles (or a column of tiles of their own heights), one per row of a
// list model, whose cards exist only for the tiles on screen: scrolling, filtering or reloading
// the model binds the few cards in view to their rows again, and cards that leave the view are
// kept for reuse. Its cost follows what is visible, not the length of the list. The cards are
// the caller's widgets: the factory makes a blank card, the binder shows a row on it. Home and
// End scroll to the first and the last tile. UI thread only.
class RecyclingGrid final : public QAbstractScrollArea {
    Q_OBJECT
public:
    using CardFactory = std::function<QWidget*(QWidget* parent)>;
    using CardBinder = std::function<void(QWidget* card, int row)>;
    using RowHeight = std::function<int(int row, int width)>;

    explicit RecyclingGrid(QWidget* parent = nullptr);

    // The grid does not own the model.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return _model; }
    void setCardFactory(CardFactory factory);
    void setCardBinder(CardBinder binder);

    void setColumnCount(int columns); // at least 1
    int columnCount() const { return _columns; }
    void setAspectRatio(double ratio); // tile width / height
    double aspectRatio() const { return _aspectRatio; }
    void setTileHeight(int height); // a fixed height instead of the ratio
    // Tiles of their own heights, one a line: `height(row, width)` is asked once for each row at
    // the tile width (again when the width or the row's data changes), for the rows in view at
    // once and for the others while the window is idle; until then a row takes the mean height
    // of those asked. A far scroll asks the rows it reaches, not those it passes; rows asked
    // above the view later leave the tiles in view where they are. Then the column count,
    // ratio and fixed height are not used. A grid that is not shown (its page or an ancestor
    // hidden) asks no heights: what changes meanwhile is caught up when it shows again.
    void setRowHeight(RowHeight height);
    // How wide the header or the footer lies: centred at its size hint (a busy sign), or as wide
    // as the tiles at its height for that width (a block of content).
    enum class Band { centred, tileWidth };
    // A widget above the first tile, scrolled with the tiles, the vertical spacing between
    // them. The grid places it and follows its height; the caller keeps it.
    void setHeader(QWidget* header, Band band = Band::tileWidth);
    // A widget below the last tile, scrolled with the tiles while setFooterShown(true). The
    // grid places it and follows its height; the caller keeps it.
    void setFooter(QWidget* footer, Band band = Band::centred);
    void setFooterShown(bool shown);
    void setSpacings(int horizontal, int vertical);
    // Room around the tiles inside the scrolled area (the bottom one keeps the last row clear
    // of a floating button).
    void setContentMargins(int left, int top, int right, int bottom);

    // The card showing `row`, or null when the row is not in view.
    QWidget* cardForRow(int row) const;
    // The row a card shows, or -1 for a card kept for reuse.
    int rowOfCard(const QWidget* card) const;
    // The cards in view, by row.
    QList<QWidget*> cards() const;
    // Where `row`'s tile lies, in the viewport's coordinates.
    QRect tileRect(int row) const;

    // Binds the cards in view again, for a change the model does not announce.
    void refreshCards();
    void scrollToTop();
    // Scrolls as little as needed for `row`'s whole tile to show.
    void scrollToRow(int row);
    // Fades the cards now in view in, one after the other (`stepMs` apart, `durationMs` each);
    // cards that scroll into view later show at once.
    void playEntrance(int stepMs, int durationMs);
    bool isPlayingEntrance() const;

protected:
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class EntranceVeil;
    // A row's tile top in the viewport, to keep it there while heights change; or the end of the
    // scroll range, for a view scrolled to its end.
    struct Anchor {
        int row = -1;
        int top = 0;
        bool atEnd = false;
    };

    int _count() const;
    QSize _tileSize() const;
    // The tile size when the viewport is `viewportWidth` wide.
    QSize _tileSizeAt(int viewportWidth) const;
    void _updateScrollRange();
    // Places the cards for the rows in view; with `rebind`, every card shows its row anew.
    void _place(bool rebind);
    void _modelReset();
    void _relayout();
    void _startEntrance();
    void _dataChanged(int first, int last);
    void _rowsInserted(int first);
    QWidget* _takeCard();
    bool _ownHeights() const { return bool(_rowHeight); }
    // Whether the grid asks heights but is not shown: its changes wait until it shows.
    bool _waitsForShow() const { return _ownHeights() && !_shown; }
    // Hides the cards of the rows from `first` to `last` and keeps them for reuse.
    void _releaseCards(int first, int last);
    // Forgets the heights from row `first` on (of every row when the width changed): they are
    // guessed until asked again.
    void _measureFrom(int first);
    void _ask(int row);
    // Asks the heights of the rows from `first` to `last` not asked yet; whether there were any.
    bool _askRows(int first, int last);
    // Asks a few more rows while the window is idle.
    void _measureSome();
    std::pair<int, int> _rowsInView() const;
    Anchor _anchorAt(int row) const;
    // Scrolls so that the anchor's row is back where it was (or to the end), without placing.
    void _keepInPlace(const Anchor& anchor);
    void _placeTopsFrom(int first);
    void _applyScrollRange();
    // The rows whose tiles cross the content's band from `top` to `bottom`.
    std::pair<int, int> _rowsIn(int top, int bottom) const;
    int _contentHeight() const;
    // Whether the scroll bar, hidden, would be needed again: tiles that keep their aspect grow
    // with the width the bar gives back, and may then overflow the page.
    bool _barComesBack() const;
    // The room the header takes above the first tile, its spacing included.
    int _headerBlock() const;
    // Measures the header and the footer at the tile width; whether either changed.
    bool _measureBands();
    void _placeBands();

    QPointer<QAbstractItemModel> _model;
    CardFactory _factory;
    CardBinder _binder;
    int _columns = 1;
    double _aspectRatio = 1.0;
    int _fixedHeight = 0;
    int _hSpacing = 12;
    int _vSpacing = 12;
    QMargins _margins;
    RowHeight _rowHeight;
    QList<int> _heights; // by row, with _rowHeight
    QList<int> _tops;    // by row: the tile's top below the top margin
    QList<bool> _asked;  // by row: its height was asked at the current width, not guessed
    int _measured = 0;   // the rows from the top whose heights were all asked
    QTimer* _measureTimer = nullptr;
    int _measuredWidth = -1;
    QPointer<QWidget> _header;
    Band _headerBand = Band::tileWidth;
    int _headerHeight = 0;
    QPointer<QWidget> _footer;
    Band _footerBand = Band::centred;
    int _footerHeight = 0;
    bool _footerShown = false;
    QHash<int, QWidget*> _bound; // row -> card
    QList<QWidget*> _spare;
    EntranceVeil* _veil = nullptr;
    QTimer* _veilTimer = nullptr;
    QElapsedTimer _entranceClock;
    QHash<int, int> _entranceDelays; // row -> delay in ms
    int _entranceMs = 0;
    int _entranceStepMs = 0;
    bool _entrancePending = false;
    bool _resetting = false;
    bool _settlingBar = false; // the scroll bar comes or goes at once, the viewport resized
    bool _barKept = false;     // shown with nothing to scroll, as hiding it would bring it back
    // Changes met while hidden: the rows were reset (every height asked again), or the rows'
    // places and sizes are to be laid out again.
    bool _staleRows = false;
    bool _staleLayout = false;
    // From the show event on, until hidden: the viewport and the scroll bar have their sizes.
    bool _shown = false;
    QList<QMetaObject::Connection> _modelConnections;
};
