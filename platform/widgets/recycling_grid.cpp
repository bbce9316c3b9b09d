#include "platform/widgets/recycling_grid.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemModel>
#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace {
constexpr int kFrameMs = 16;
constexpr int kScrollStep = 20;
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
            connect(model, &QAbstractItemModel::rowsInserted, this, reset),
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
    const int width = viewport()->width() - _margins.left() - _margins.right();
    const double tileWidth = std::max(0.0, double(width - _hSpacing * (_columns - 1)) / _columns);
    const double tileHeight = _fixedHeight > 0 ? _fixedHeight : tileWidth / _aspectRatio;
    return {int(tileWidth), int(std::round(tileHeight))};
}

QRect RecyclingGrid::tileRect(int row) const {
    const QSize tile = _tileSize();
    const int line = row / _columns;
    const int column = row % _columns;
    return {_margins.left() + column * (tile.width() + _hSpacing),
            _margins.top() + line * (tile.height() + _vSpacing) - verticalScrollBar()->value(),
            tile.width(), tile.height()};
}

void RecyclingGrid::_updateScrollRange() {
    const int lines = (_count() + _columns - 1) / _columns;
    const int tileHeight = _tileSize().height();
    const int content = _margins.top() + lines * tileHeight + std::max(0, lines - 1) * _vSpacing +
                        _margins.bottom();
    const int page = viewport()->height();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, std::max(0, content - page));
}

void RecyclingGrid::_place(bool rebind) {
    const int count = _count();
    const QSize tile = _tileSize();
    int first = 0;
    int last = -1;
    if (count > 0 && !tile.isEmpty() && _binder && _factory) {
        const int pitch = tile.height() + _vSpacing;
        const int scroll = verticalScrollBar()->value();
        const int firstLine = std::max(0, (scroll - _margins.top()) / pitch);
        const int lastLine =
            std::max(0, (scroll + viewport()->height() - 1 - _margins.top()) / pitch);
        first = std::min(count, firstLine * _columns);
        last = std::min(count - 1, (lastLine + 1) * _columns - 1);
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
    // The range may move the scroll position: the cards are placed once, after it.
    _resetting = true;
    _updateScrollRange();
    _resetting = false;
    _place(true);
}

void RecyclingGrid::_relayout() {
    _resetting = true;
    _updateScrollRange();
    _resetting = false;
    _place(false);
}

void RecyclingGrid::_dataChanged(int first, int last) {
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
    const QRect tile = tileRect(row);
    QScrollBar* bar = verticalScrollBar();
    if (tile.top() < 0) {
        bar->setValue(bar->value() + tile.top());
    } else if (tile.bottom() >= viewport()->height()) {
        bar->setValue(bar->value() + tile.bottom() + 1 - viewport()->height());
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

void RecyclingGrid::scrollContentsBy(int, int) {
    if (!_resetting) {
        _place(false);
    }
}

bool RecyclingGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        _veil->setGeometry(viewport()->rect());
        _relayout();
    }
    return QAbstractScrollArea::viewportEvent(event);
}
