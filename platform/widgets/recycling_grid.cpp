#include "platform/widgets/recycling_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

#include <QAbstractItemModel>
#include <QEasingCurve>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace {
constexpr int kFrameMs = 16;
constexpr int kScrollStep = 20;
constexpr int kIdleSliceMs = 4;
} // namespace

// Covers the cards that have not finished entering with the window colour, fading away: on the
// plain page behind the grid this is the cards fading in, drawn by one widget instead of an
// off-screen pass per card.
class RecyclingGrid::EntranceVeil final : public QWidget {
public:
    explicit EntranceVeil(RecyclingGrid* grid) : QWidget(grid->viewport()), _grid(grid) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor window = palette().color(QPalette::Window);
        const qint64 now = _grid->_entranceClock.elapsed();
        const QEasingCurve curve(QEasingCurve::OutCubic);
        for (auto it = _grid->_entranceDelays.cbegin(); it != _grid->_entranceDelays.cend(); ++it) {
            const double t =
                std::clamp(double(now - it.value()) / std::max(1, _grid->_entranceMs), 0.0, 1.0);
            if (t >= 1.0 || !_grid->cardForRow(it.key())) {
                continue;
            }
            QColor veil = window;
            veil.setAlphaF(float(1.0 - curve.valueForProgress(t)));
            painter.fillRect(_grid->tileRect(it.key()), veil);
        }
    }

private:
    RecyclingGrid* _grid;
};

RecyclingGrid::RecyclingGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kScrollStep);
    _veil = new EntranceVeil(this);
    _measureTimer = new QTimer(this);
    _measureTimer->setSingleShot(true);
    _measureTimer->setInterval(0);
    connect(_measureTimer, &QTimer::timeout, this, &RecyclingGrid::_measureSome);
    _veilTimer = new QTimer(this);
    _veilTimer->setInterval(kFrameMs);
    connect(_veilTimer, &QTimer::timeout, this, [this] {
        int end = 0;
        for (const int delay : std::as_const(_entranceDelays)) {
            end = std::max(end, delay + _entranceMs);
        }
        if (_entranceClock.elapsed() >= end) {
            _veilTimer->stop();
            _entranceDelays.clear();
            _veil->hide();
        }
        _veil->update();
    });
}

void RecyclingGrid::setModel(QAbstractItemModel* model) {
    for (const QMetaObject::Connection& connection : std::as_const(_modelConnections)) {
        disconnect(connection);
    }
    _modelConnections.clear();
    _model = model;
    if (model) {
        const auto reset = [this] { _modelReset(); };
        _modelConnections = {
            connect(model, &QAbstractItemModel::modelReset, this, reset),
            connect(model, &QAbstractItemModel::layoutChanged, this, reset),
            connect(model, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex&, int first) { _rowsInserted(first); }),
            connect(model, &QAbstractItemModel::rowsRemoved, this, reset),
            connect(model, &QAbstractItemModel::rowsMoved, this, reset),
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& first, const QModelIndex& last) {
                        _dataChanged(first.row(), last.row());
                    }),
        };
    }
    _modelReset();
}

void RecyclingGrid::setCardFactory(CardFactory factory) {
    _factory = std::move(factory);
}

void RecyclingGrid::setCardBinder(CardBinder binder) {
    _binder = std::move(binder);
}

void RecyclingGrid::setColumnCount(int columns) {
    columns = std::max(1, columns);
    if (columns != _columns) {
        _columns = columns;
        _relayout();
    }
}

void RecyclingGrid::setAspectRatio(double ratio) {
    ratio = ratio > 0 ? ratio : 1.0;
    if (ratio != _aspectRatio || _fixedHeight != 0) {
        _aspectRatio = ratio;
        _fixedHeight = 0;
        _relayout();
    }
}

void RecyclingGrid::setTileHeight(int height) {
    height = std::max(1, height);
    if (height != _fixedHeight) {
        _fixedHeight = height;
        _relayout();
    }
}

void RecyclingGrid::setRowHeight(RowHeight height) {
    _rowHeight = std::move(height);
    _heights.clear();
    _tops.clear();
    _asked.clear();
    _measuredWidth = -1;
    _relayout();
}

void RecyclingGrid::setHeader(QWidget* header, Band band) {
    _header = header;
    _headerBand = band;
    if (header) {
        header->setParent(viewport());
        header->show();
        _veil->raise();
    }
    _relayout();
}

void RecyclingGrid::setFooter(QWidget* footer, Band band) {
    _footer = footer;
    _footerBand = band;
    if (footer) {
        footer->setParent(viewport());
        footer->setVisible(_footerShown);
        _veil->raise();
    }
    _relayout();
}

void RecyclingGrid::setFooterShown(bool shown) {
    if (shown == _footerShown) {
        return;
    }
    _footerShown = shown;
    if (_footer) {
        _footer->setVisible(shown);
    }
    _relayout();
}

void RecyclingGrid::_measureFrom(int first) {
    const int count = _count();
    const int width = _tileSize().width();
    if (width != _measuredWidth) {
        _measuredWidth = width;
        first = 0;
    }
    first = std::clamp(first, 0, int(std::min(_heights.size(), qsizetype(count))));
    _measured = std::min(_measured, first);
    _heights.resize(count);
    _tops.resize(count);
    _asked.resize(count);
    std::fill(_asked.begin() + first, _asked.end(), false);
    if (count > 0 && !_asked.at(0)) {
        _ask(0);
    }
    qint64 sum = 0;
    int asked = 0;
    for (int row = 0; row < count; ++row) {
        sum += _asked.at(row) ? _heights.at(row) : 0;
        asked += _asked.at(row) ? 1 : 0;
    }
    const int guess = asked > 0 ? int(sum / asked) : 1;
    for (int row = first; row < count; ++row) {
        _heights[row] = _asked.at(row) ? _heights.at(row) : guess;
    }
    _placeTopsFrom(first);
    if (_measured < count) {
        _measureTimer->start();
    }
}

void RecyclingGrid::_ask(int row) {
    _heights[row] = std::max(1, _rowHeight(row, _measuredWidth));
    _asked[row] = true;
}

bool RecyclingGrid::_askRows(int first, int last) {
    int changed = -1;
    for (int row = std::max(0, first); row <= std::min(last, int(_asked.size()) - 1); ++row) {
        if (!_asked.at(row)) {
            _ask(row);
            changed = changed < 0 ? row : changed;
        }
    }
    if (changed >= 0) {
        _placeTopsFrom(changed);
    }
    return changed >= 0;
}

void RecyclingGrid::_measureSome() {
    if (!_shown) {
        return; // taken up again when the grid shows
    }
    while (_measured < _asked.size() && _asked.at(_measured)) {
        ++_measured; // asked already, when it came into view
    }
    if (!_ownHeights() || _measured >= _heights.size() || _measuredWidth <= 0) {
        return; // a grid not laid out yet asks when it gets its width
    }
    // Rows a few milliseconds at a time: the window answers between them. The rows in view are
    // asked already; rows asked above them would move them, so the scroll position follows.
    const Anchor anchor = _anchorAt(_rowsInView().first);
    QElapsedTimer clock;
    clock.start();
    const int from = _measured;
    while (_measured < _heights.size() && (_measured == from || clock.elapsed() < kIdleSliceMs)) {
        if (!_asked.at(_measured)) {
            _ask(_measured);
        }
        ++_measured;
    }
    _placeTopsFrom(from);
    _applyScrollRange();
    _keepInPlace(anchor);
    _place(false);
    if (_measured < _heights.size()) {
        _measureTimer->start();
    }
}

std::pair<int, int> RecyclingGrid::_rowsInView() const {
    const int scroll = verticalScrollBar()->value() - _margins.top() - _headerBlock();
    return _rowsIn(scroll, scroll + viewport()->height());
}

RecyclingGrid::Anchor RecyclingGrid::_anchorAt(int row) const {
    const QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->maximum() > 0 && bar->value() == bar->maximum();
    if (row < 0 || row >= _tops.size()) {
        return {-1, 0, atEnd};
    }
    return {row, tileRect(row).top(), atEnd};
}

void RecyclingGrid::_keepInPlace(const Anchor& anchor) {
    QScrollBar* bar = verticalScrollBar();
    int value = bar->value();
    if (anchor.atEnd) {
        value = bar->maximum();
    } else if (anchor.row >= 0 && anchor.row < _tops.size()) {
        value += tileRect(anchor.row).top() - anchor.top;
    }
    const bool resetting = std::exchange(_resetting, true);
    bar->setValue(value);
    _resetting = resetting;
}

void RecyclingGrid::_placeTopsFrom(int first) {
    for (int row = first; row < _tops.size(); ++row) {
        _tops[row] = row == 0 ? 0 : _tops.at(row - 1) + _heights.at(row - 1) + _vSpacing;
    }
}

std::pair<int, int> RecyclingGrid::_rowsIn(int top, int bottom) const {
    // The first tile ending below `top`, then on while tiles start above `bottom`.
    const auto firstBelow = std::partition_point(_tops.cbegin(), _tops.cend(), [&](const int& t) {
        const auto row = &t - _tops.constData();
        return t + _heights.at(row) <= top;
    });
    const int first = int(firstBelow - _tops.cbegin());
    const auto end = std::partition_point(_tops.cbegin() + first, _tops.cend(),
                                          [&](int t) { return t < bottom; });
    return {first, int(end - _tops.cbegin()) - 1};
}

int RecyclingGrid::_headerBlock() const {
    if (!_header) {
        return 0;
    }
    const bool below = _count() > 0 || (_footer && _footerShown);
    return _headerHeight + (below ? _vSpacing : 0);
}

bool RecyclingGrid::_measureBands() {
    const int width = _tileSize().width();
    const auto measure = [width](QWidget* band, Band kind) {
        if (!band) {
            return 0;
        }
        band->ensurePolished(); // the sheet gives its texts their fonts
        if (kind == Band::tileWidth && band->hasHeightForWidth()) {
            return band->heightForWidth(width);
        }
        return band->sizeHint().height();
    };
    const int header = measure(_header, _headerBand);
    const int footer = measure(_footer, _footerBand);
    const bool changed = header != _headerHeight || footer != _footerHeight;
    _headerHeight = header;
    _footerHeight = footer;
    return changed;
}

int RecyclingGrid::_contentHeight() const {
    int content = _margins.top() + _margins.bottom() + _headerBlock();
    const int count = _count();
    if (_ownHeights()) {
        content += count > 0 ? _tops.at(count - 1) + _heights.at(count - 1) : 0;
    } else {
        const int lines = (count + _columns - 1) / _columns;
        content += lines * _tileSize().height() + std::max(0, lines - 1) * _vSpacing;
    }
    if (_footer && _footerShown) {
        content += (count > 0 ? _vSpacing : 0) + _footerHeight;
    }
    return content;
}

void RecyclingGrid::_placeBands() {
    const int width = viewport()->width() - _margins.left() - _margins.right();
    const auto place = [this, width](QWidget* band, Band kind, int top, int height) {
        const int bandWidth = kind == Band::tileWidth ? width : band->sizeHint().width();
        band->setGeometry(_margins.left() + (width - bandWidth) / 2, top, bandWidth, height);
    };
    const int scroll = verticalScrollBar()->value();
    if (_header) {
        place(_header, _headerBand, _margins.top() - scroll, _headerHeight);
    }
    if (_footer && _footerShown) {
        const int bottom = _contentHeight() - _margins.bottom() - scroll;
        place(_footer, _footerBand, bottom - _footerHeight, _footerHeight);
    }
}

void RecyclingGrid::setSpacings(int horizontal, int vertical) {
    _hSpacing = horizontal;
    _vSpacing = vertical;
    _relayout();
}

void RecyclingGrid::setContentMargins(int left, int top, int right, int bottom) {
    _margins = QMargins(left, top, right, bottom);
    _relayout();
}

QWidget* RecyclingGrid::cardForRow(int row) const {
    return _bound.value(row);
}

int RecyclingGrid::rowOfCard(const QWidget* card) const {
    for (auto it = _bound.cbegin(); it != _bound.cend(); ++it) {
        if (it.value() == card) {
            return it.key();
        }
    }
    return -1;
}

QList<QWidget*> RecyclingGrid::cards() const {
    QList<int> rows = _bound.keys();
    std::sort(rows.begin(), rows.end());
    QList<QWidget*> shown;
    shown.reserve(rows.size());
    for (const int row : rows) {
        shown << _bound.value(row);
    }
    return shown;
}

int RecyclingGrid::_count() const {
    return _model ? _model->rowCount() : 0;
}

QSize RecyclingGrid::_tileSize() const {
    return _tileSizeAt(viewport()->width());
}

QSize RecyclingGrid::_tileSizeAt(int viewportWidth) const {
    const int width = viewportWidth - _margins.left() - _margins.right();
    const double tileWidth = std::max(0.0, double(width - _hSpacing * (_columns - 1)) / _columns);
    const double tileHeight = _fixedHeight > 0 ? _fixedHeight : tileWidth / _aspectRatio;
    return {int(tileWidth), int(std::round(tileHeight))};
}

QRect RecyclingGrid::tileRect(int row) const {
    const QSize tile = _tileSize();
    if (_ownHeights()) {
        if (row < 0 || row >= _heights.size()) {
            return {};
        }
        return {_margins.left(),
                _margins.top() + _headerBlock() + _tops.at(row) - verticalScrollBar()->value(),
                tile.width(), _heights.at(row)};
    }
    const int line = row / _columns;
    const int column = row % _columns;
    return {_margins.left() + column * (tile.width() + _hSpacing),
            _margins.top() + _headerBlock() + line * (tile.height() + _vSpacing) -
                verticalScrollBar()->value(),
            tile.width(), tile.height()};
}

void RecyclingGrid::_updateScrollRange() {
    std::optional<Anchor> anchor;
    if (_ownHeights()) {
        if (_tileSize().width() != _measuredWidth && !_tops.isEmpty()) {
            // Every row is guessed again at the new width: the row at the top stays there.
            anchor = _anchorAt(_rowsInView().first);
        }
        _measureFrom(int(_heights.size()));
    }
    _applyScrollRange();
    if (anchor) {
        _keepInPlace(*anchor);
    }
}

void RecyclingGrid::_applyScrollRange() {
    // A range that moves the scroll position places the cards once, after it.
    const bool resetting = std::exchange(_resetting, true);
    const int content = _contentHeight();
    const int page = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(page);
    bar->setRange(0, std::max(0, content - page));
    _resetting = resetting;
    // The scroll area shows or hides a bar "as needed" on a later turn of the event loop, after
    // a frame may have drawn the rows at the width they are about to lose (and at the heights
    // of that width). Laid out now, the viewport takes its width at once (a hidden grid when it
    // shows) and the rows are measured and placed at it before they show.
    const bool needed = bar->maximum() > bar->minimum();
    const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
    if (policy != Qt::ScrollBarAsNeeded && !(_barKept && policy == Qt::ScrollBarAlwaysOn)) {
        _barKept = false; // the owner's own policy
        return;
    }
    if (_settlingBar) {
        return;
    }
    // A bar whose going would bring it back (the tiles grow with the width it gives back) stays,
    // with nothing to scroll: it would otherwise come and go on every turn of the event loop,
    // and the window would never answer again.
    const bool keep = !needed && bar->isVisibleTo(this) && _barComesBack();
    if (keep != _barKept) {
        _barKept = keep;
        _settlingBar = true;
        setVerticalScrollBarPolicy(keep ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        _settlingBar = false;
    }
    if (!_barKept && bar->isVisibleTo(this) != needed) {
        _settlingBar = true;
        setViewportMargins(viewportMargins()); // lays the bar and the viewport out now
        _settlingBar = false;
    }
}

bool RecyclingGrid::_barComesBack() const {
    if (_ownHeights() || _fixedHeight > 0) {
        return false; // heights that do not follow the width
    }
    const int count = _count();
    const int lines = (count + _columns - 1) / _columns;
    const int widened = viewport()->width() + verticalScrollBar()->width();
    const int content =
        _contentHeight() - lines * _tileSize().height() + lines * _tileSizeAt(widened).height();
    return content > viewport()->height();
}

void RecyclingGrid::_place(bool rebind) {
    const int count = _count();
    const QSize tile = _tileSize();
    int first = 0;
    int last = -1;
    const int above = _margins.top() + _headerBlock(); // the content above the first tile
    if (_ownHeights() && count > 0 && tile.width() > 0 && _binder && _factory) {
        // Rows coming into view are asked their heights before they show, and only they: a far
        // drag costs a screen of rows, not every row it passes. The rows shown before keep their
        // places (a view at its end stays there), so a tile shown never moves when a row that
        // comes in above it is asked. Asked again when the range they make brings or takes the
        // scroll bar, which changes the width.
        for (;;) {
            std::tie(first, last) = _rowsInView();
            int shown = first;
            while (shown <= last && !_asked.at(shown)) {
                ++shown;
            }
            const Anchor anchor = _anchorAt(shown <= last ? shown : first);
            if (!_askRows(first, last)) {
                break;
            }
            _applyScrollRange();
            _keepInPlace(anchor);
        }
    } else if (!_ownHeights() && count > 0 && !tile.isEmpty() && _binder && _factory) {
        const int pitch = tile.height() + _vSpacing;
        const int scroll = verticalScrollBar()->value();
        const int firstLine = std::max(0, (scroll - above) / pitch);
        const int lastLine = (scroll + viewport()->height() - 1 - above) / pitch;
        if (scroll + viewport()->height() > above) {
            first = std::min(count, firstLine * _columns);
            last = std::min(count - 1, (lastLine + 1) * _columns - 1);
        }
    }
    QHash<int, QWidget*> kept;
    QList<QWidget*> released;
    for (auto it = _bound.cbegin(); it != _bound.cend(); ++it) {
        if (!rebind && it.key() >= first && it.key() <= last) {
            kept.insert(it.key(), it.value());
        } else {
            released << it.value();
        }
    }
    for (int row = first; row <= last; ++row) {
        QWidget* card = kept.value(row);
        if (!card) {
            // A card leaving the view shows the new row at once, without being hidden first.
            card = !released.isEmpty() ? released.takeLast() : _takeCard();
            _binder(card, row);
            kept.insert(row, card);
        }
        card->setGeometry(tileRect(row));
        if (card->isHidden()) {
            card->show();
        }
    }
    for (QWidget* card : std::as_const(released)) {
        card->hide();
        _spare << card;
    }
    _bound = kept;
    _placeBands();
    if (_entrancePending && !_bound.isEmpty()) {
        _startEntrance();
    } else if (_veil->isVisible()) {
        _veil->update();
    }
}

QWidget* RecyclingGrid::_takeCard() {
    if (!_spare.isEmpty()) {
        return _spare.takeLast();
    }
    QWidget* card = _factory(viewport());
    _veil->raise();
    return card;
}

void RecyclingGrid::_modelReset() {
    if (_waitsForShow()) {
        _staleRows = true;
        _releaseCards(0, std::numeric_limits<int>::max()); // none shows a row that may be gone
        return;
    }
    _staleRows = false;
    _staleLayout = false;
    _heights.clear();
    _tops.clear();
    _asked.clear();
    _updateScrollRange();
    _place(true);
}

void RecyclingGrid::_relayout() {
    if (_waitsForShow()) {
        _staleLayout = true;
        return;
    }
    if (_staleRows) {
        _measureBands();
        _modelReset();
        return;
    }
    _staleLayout = false;
    _measureBands();
    _updateScrollRange();
    _place(false);
}

void RecyclingGrid::_rowsInserted(int first) {
    if (!_ownHeights()) {
        _modelReset();
        return;
    }
    // Rows added after every card in view leave the cards as they are.
    int lastBound = -1;
    for (auto it = _bound.cbegin(); it != _bound.cend(); ++it) {
        lastBound = std::max(lastBound, it.key());
    }
    if (lastBound < 0 || first <= lastBound || first > _heights.size()) {
        _modelReset();
        return;
    }
    _relayout();
}

void RecyclingGrid::_dataChanged(int first, int last) {
    if (_waitsForShow()) {
        // Asked again, and shown again, once the grid shows.
        if (!_staleRows && first >= 0 && last < _asked.size()) {
            std::fill(_asked.begin() + first, _asked.begin() + last + 1, false);
            _measured = std::min(_measured, first);
            _releaseCards(first, last);
            _staleLayout = true;
        }
        return;
    }
    if (_ownHeights() && first >= 0 && last < _heights.size()) {
        // A changed row may ask for another height; rows not asked yet are asked later anyway.
        bool moved = false;
        for (int row = first; row <= last; ++row) {
            if (!_asked.at(row)) {
                continue;
            }
            const int height = _heights.at(row);
            _ask(row);
            moved = moved || height != _heights.at(row);
        }
        if (moved) {
            _placeTopsFrom(first);
            _applyScrollRange();
            _place(false);
        }
    }
    for (auto it = _bound.cbegin(); it != _bound.cend(); ++it) {
        if (it.key() >= first && it.key() <= last) {
            _binder(it.value(), it.key());
        }
    }
}

void RecyclingGrid::refreshCards() {
    for (auto it = _bound.cbegin(); it != _bound.cend(); ++it) {
        _binder(it.value(), it.key());
    }
}

void RecyclingGrid::scrollToTop() {
    verticalScrollBar()->setValue(0);
}

void RecyclingGrid::scrollToRow(int row) {
    if (row < 0 || row >= _count()) {
        return;
    }
    if (_ownHeights() && _askRows(row, row)) {
        _applyScrollRange();
    }
    // Twice for tiles of their own heights: rows that come into view above the row as it
    // scrolls are asked then, and may move it.
    for (int pass = 0; pass < (_ownHeights() ? 2 : 1); ++pass) {
        const QRect tile = tileRect(row);
        QScrollBar* bar = verticalScrollBar();
        if (tile.top() < 0) {
            bar->setValue(bar->value() + tile.top());
        } else if (tile.bottom() >= viewport()->height()) {
            bar->setValue(bar->value() + tile.bottom() + 1 - viewport()->height());
        }
    }
}

void RecyclingGrid::playEntrance(int stepMs, int durationMs) {
    _entranceStepMs = stepMs;
    _entranceMs = durationMs;
    _entrancePending = true;
    if (!_bound.isEmpty()) {
        _startEntrance();
    }
}

void RecyclingGrid::_startEntrance() {
    _entrancePending = false;
    _entranceDelays.clear();
    QList<int> rows = _bound.keys();
    std::sort(rows.begin(), rows.end());
    for (int i = 0; i < rows.size(); ++i) {
        _entranceDelays.insert(rows.at(i), i * _entranceStepMs);
    }
    _entranceClock.start();
    _veil->setGeometry(viewport()->rect());
    _veil->raise();
    _veil->show();
    _veilTimer->start();
}

bool RecyclingGrid::isPlayingEntrance() const {
    return _entrancePending || _veilTimer->isActive();
}

void RecyclingGrid::_releaseCards(int first, int last) {
    for (auto it = _bound.begin(); it != _bound.end();) {
        if (it.key() >= first && it.key() <= last) {
            it.value()->hide();
            _spare << it.value();
            it = _bound.erase(it);
        } else {
            ++it;
        }
    }
}

void RecyclingGrid::scrollContentsBy(int, int) {
    if (_resetting) {
        return;
    }
    if (_waitsForShow()) {
        _staleLayout = true; // the rows it reaches are asked when the grid shows
        return;
    }
    _place(false);
}

void RecyclingGrid::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    _shown = true;
    if (_staleRows || _staleLayout) {
        _relayout();
    } else if (_ownHeights() && _measured < _heights.size()) {
        _measureTimer->start(); // the rows out of view, left while the grid was hidden
    }
}

void RecyclingGrid::hideEvent(QHideEvent* event) {
    QAbstractScrollArea::hideEvent(event);
    _shown = false;
}

void RecyclingGrid::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::ControlModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        verticalScrollBar()->triggerAction(event->key() == Qt::Key_Home
                                               ? QAbstractSlider::SliderToMinimum
                                               : QAbstractSlider::SliderToMaximum);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool RecyclingGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        _veil->setGeometry(viewport()->rect());
        if (_settlingBar) {
            // Whoever brought the bar places the cards next; the bands take the new width now.
            _measureBands();
            _updateScrollRange();
        } else {
            _relayout();
        }
    } else if (event->type() == QEvent::LayoutRequest && _measureBands()) {
        // The header or the footer asks for another height: the tiles below it move.
        _relayout();
    }
    return QAbstractScrollArea::viewportEvent(event);
}
