#include "platform/widgets/snack_bar.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRect>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kFloatingMargin = 16;
constexpr int kFloatingMaxWidth = 600;
constexpr int kFloatingMinWidth = 280; // narrower beside a control, the bar goes above it

} // namespace

QColor snackBarToneColor(SnackBarTone tone, const QPalette& palette) {
    switch (tone) {
    case SnackBarTone::success:
        return QColor(0x22, 0xC5, 0x5E);
    case SnackBarTone::error:
        return QColor(0xEF, 0x44, 0x44);
    case SnackBarTone::warning:
        return QColor(0xF9, 0x73, 0x16);
    case SnackBarTone::info:
        return QColor(0x3B, 0x82, 0xF6);
    case SnackBarTone::accent:
        return QColor(0x63, 0x66, 0xF1);
    case SnackBarTone::plain:
        break;
    }
    return palette.color(QPalette::ToolTipBase);
}

void showSnackBar(const QWidget* anchor, SnackBarRequest request) {
    SnackBarHost::of(anchor)->enqueue(std::move(request));
}

SnackBarHost* SnackBarHost::of(const QWidget* anchor) {
    Q_ASSERT(anchor);
    QWidget* window = anchor->window();
    if (auto* host = window->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly)) {
        return host;
    }
    return new SnackBarHost(window);
}

SnackBarHost::SnackBarHost(QWidget* window)
    : QObject(window), _window(window), _timer(new QTimer(this)) {
    setObjectName(QStringLiteral("snackBarHost"));
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &SnackBarHost::dismissCurrent);
    window->installEventFilter(this);
}

void SnackBarHost::enqueue(SnackBarRequest request) {
    _pending.append(std::move(request));
    if (!_current) {
        _showNext();
    }
}

void SnackBarHost::dismissCurrent() {
    _timer->stop();
    if (_bar) {
        _bar->hide();
        _bar->deleteLater();
        _bar = nullptr;
        _label = nullptr;
    }
    _current.reset();
    if (!_pending.isEmpty()) {
        _showNext();
    }
}

void SnackBarHost::_showNext() {
    if (_pending.isEmpty() || !_window) {
        return;
    }
    _current = _pending.takeFirst();
    const bool floating = _current->behavior == SnackBarBehavior::floating;
    const QColor background = snackBarToneColor(_current->tone, _window->palette());
    const QColor foreground = _current->tone == SnackBarTone::plain
                                  ? _window->palette().color(QPalette::ToolTipText)
                                  : QColor(Qt::white);

    _bar = new QFrame(_window);
    _bar->setObjectName(QStringLiteral("snackBar"));
    _bar->setProperty("tone", int(_current->tone));
    _bar->setAttribute(Qt::WA_StyledBackground);
    _bar->setStyleSheet(QStringLiteral("QFrame#snackBar { background-color: %1; border-radius: "
                                       "%2px; } QLabel { color: %3; background: transparent; "
                                       "font-size: 14px; }")
                            .arg(background.name(QColor::HexArgb))
                            .arg(floating ? 8 : 0)
                            .arg(foreground.name(QColor::HexArgb)));
    auto* layout = new QHBoxLayout(_bar);
    layout->setContentsMargins(16, 14, 16, 14);
    _label = new QLabel(_current->message, _bar);
    _label->setTextFormat(Qt::PlainText); // messages carry names of tables, items and files
    _label->setObjectName(QStringLiteral("snackBarMessage"));
    _label->setWordWrap(true);
    _label->setTextInteractionFlags(Qt::NoTextInteraction);
    layout->addWidget(_label);
    _place();
    _bar->show();
    _bar->raise();
    _timer->start(_current->duration);
    Q_EMIT shown(*_current);
}

void SnackBarHost::_place() {
    if (!_bar || !_window || !_current) {
        return;
    }
    const QRect area = _window->rect();
    const bool floating = _current->behavior == SnackBarBehavior::floating;
    const int width =
        floating ? std::min(area.width() - 2 * kFloatingMargin, kFloatingMaxWidth) : area.width();
    const int height =
        _bar->heightForWidth(width) > 0 ? _bar->heightForWidth(width) : _bar->sizeHint().height();
    const int x = (area.width() - width) / 2;
    const int y = area.height() - height - (floating ? kFloatingMargin : 0);
    QRect bar(x, y, width, height);
    const QWidget* clear = _current->keepClear;
    if (floating && clear && clear->isVisible() && clear->window() == _window) {
        const QRect avoid(clear->mapTo(_window, QPoint(0, 0)), clear->size());
        if (bar.intersects(avoid)) {
            bar = _placedClearOf(avoid, area, bar);
        }
    }
    _bar->setGeometry(bar);
}

QRect SnackBarHost::_placedClearOf(const QRect& avoid, const QRect& area, const QRect& bar) const {
    // Beside the control, centred in the wider free side, when that side is wide enough.
    const int leftRoom = avoid.left() - 2 * kFloatingMargin;
    const int rightRoom = area.width() - avoid.right() - 1 - 2 * kFloatingMargin;
    const int room = std::max(leftRoom, rightRoom);
    if (room >= kFloatingMinWidth) {
        const int width = std::min(room, kFloatingMaxWidth);
        const int height = _bar->heightForWidth(width) > 0 ? _bar->heightForWidth(width)
                                                           : _bar->sizeHint().height();
        const int left = leftRoom >= rightRoom ? 0 : avoid.right() + 1;
        const int span = leftRoom >= rightRoom ? avoid.left() : area.width() - left;
        return {left + (span - width) / 2, area.height() - height - kFloatingMargin, width, height};
    }
    // Else above it, where there is room.
    const int y = avoid.top() - bar.height() - kFloatingMargin;
    return y >= 0 ? QRect(bar.x(), y, bar.width(), bar.height()) : bar;
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::Resize) {
        _place();
    }
    return QObject::eventFilter(watched, event);
}
