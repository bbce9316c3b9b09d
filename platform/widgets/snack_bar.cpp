/*
 * Shows short messages one at a time at the bottom of a window. showSnackBar gets the window's
 * single host, which is a QObject child of the window. enqueue adds the request to a queue and
 * shows it at once only when no bar is current. _showNext builds a QFrame holding a word-wrapped
 * label, places it, and starts a single-shot timer whose timeout calls dismissCurrent; that
 * deletes the bar and shows the next request. _place runs again on window resizes, caught by the
 * event filter, and through placeAgainIn. It starts from the bottom centre and, through _keptClear
 * and _placedClear, moves away from controls and sheet buttons.
 */
#include "platform/widgets/snack_bar.h"

#include <algorithm>

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include "platform/widgets/bottom_sheet.h"

namespace {

constexpr int kFloatingMargin = 16;
constexpr int kFloatingMaxWidth = 600;
// Used only by _placedClear: a free side narrower than this gets no bar beside the control.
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
    // plain falls through to the palette, as would any tone not listed.
    return palette.color(QPalette::ToolTipBase);
}

void showSnackBar(const QWidget* anchor, SnackBarRequest request) {
    SnackBarHost::of(anchor)->enqueue(std::move(request));
}

SnackBarHost* SnackBarHost::of(const QWidget* anchor) {
    Q_ASSERT(anchor);
    QWidget* window = anchor->window();
    // The host is always created as a direct child of the window, so looking only at direct
    // children finds it and keeps one host per window.
    if (auto* host = window->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly)) {
        return host;
    }
    // The window owns the host as its QObject parent and deletes it with itself.
    return new SnackBarHost(window);
}

SnackBarHost::SnackBarHost(QWidget* window)
    : QObject(window), _window(window), _timer(new QTimer(this)) {
    setObjectName(QStringLiteral("snackBarHost"));
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &SnackBarHost::dismissCurrent);
    // The filter is on the window so that resizes can move the bar.
    window->installEventFilter(this);
}

void SnackBarHost::enqueue(SnackBarRequest request) {
    _pending.append(std::move(request));
    // While a bar is on screen the request waits; dismissCurrent picks it up when that bar goes.
    if (!_current) {
        _showNext();
    }
}

void SnackBarHost::dismissCurrent() {
    _timer->stop();
    if (_bar) {
        _bar->hide();
        // Hidden at once, destroyed later from the event loop; the pointers are cleared so _place
        // does nothing until the next bar exists.
        _bar->deleteLater();
        _bar = nullptr;
        _label = nullptr;
    }
    // With _current empty, the next enqueue shows its request at once.
    _current.reset();
    if (!_pending.isEmpty()) {
        _showNext();
    }
}

void SnackBarHost::_showNext() {
    // If the window is gone, the requests stay queued and nothing is shown.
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
    // HexArgb keeps the colour's alpha; floating bars get 8 px corners and fixed ones square
    // corners.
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
    // The label is in the layout before placing, so the height for the width counts the wrapped
    // message; the bar is shown only once it is at its final place.
    _place();
    _bar->show();
    _bar->raise();
    // Each bar's duration counts from its own appearance, not from when it was queued.
    _timer->start(_current->duration);
    Q_EMIT shown(*_current);
}

void SnackBarHost::placeAgainIn(QWidget* window) {
    if (!window) {
        return;
    }
    // Does nothing when the window has no host yet; _place itself does nothing when no bar is
    // shown.
    if (auto* host = window->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly)) {
        host->_place();
    }
}

int SnackBarHost::_heightFor(int width) const {
    const int height = _bar->heightForWidth(width);
    // heightForWidth gives -1 when the bar has no height for its width; the size hint's height is
    // used then.
    return height > 0 ? height : _bar->sizeHint().height();
}

void SnackBarHost::_place() {
    if (!_bar || !_window || !_current) {
        return;
    }
    const QRect area = _window->rect();
    const bool floating = _current->behavior == SnackBarBehavior::floating;
    // For example, a 1000 px window gives a floating width of min(968, 600) = 600, and a 400 px
    // window gives 368; fixed bars take the full width.
    const int width =
        floating ? std::min(area.width() - 2 * kFloatingMargin, kFloatingMaxWidth) : area.width();
    const int height = _heightFor(width);
    // Centred horizontally: 1000 px wide with a 600 px bar gives x = 200. The bottom sits 16 px
    // above the window's bottom for floating bars and flush with it for fixed ones.
    const QRect usual((area.width() - width) / 2,
                      area.height() - height - (floating ? kFloatingMargin : 0), width, height);
    _bar->setGeometry(_placedClear(usual, floating));
    _bar->raise(); // also over a sheet opened after it
}

SnackBarHost::KeptClear SnackBarHost::_keptClear() const {
    // Each as far as it shows.
    const auto shownRect = [this](const QWidget* widget) {
        // Intersecting with each ancestor up to the window drops the parts clipped away, such as
        // those scrolled out of view.
        QRect rect(widget->mapTo(_window, QPoint(0, 0)), widget->size());
        for (const QWidget* p = widget->parentWidget(); p && p != _window; p = p->parentWidget()) {
            rect &= QRect(p->mapTo(_window, QPoint(0, 0)), p->size());
        }
        return rect;
    };
    KeptClear kept;
    const QWidget* clear = _current->keepClear;
    // keepClear is a QPointer, so a destroyed control reads as null; it counts only while visible
    // in this very window.
    if (clear && clear->isVisible() && clear->window() == _window) {
        kept.controls << shownRect(clear);
    }
    for (const BottomSheet* sheet :
         _window->findChildren<BottomSheet*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A closing sheet no longer pushes the bar aside.
        if (!sheet->isVisible() || sheet->isClosing()) {
            continue;
        }
        kept.panels << shownRect(sheet->panel());
        // Buttons at any depth in the panel count; hidden ones and those clipped to nothing are
        // skipped.
        for (const QAbstractButton* button : sheet->panel()->findChildren<QAbstractButton*>()) {
            const QRect rect = button->isVisible() ? shownRect(button) : QRect();
            if (!rect.isEmpty()) {
                kept.controls << rect;
            }
        }
    }
    return kept;
}

QRect SnackBarHost::_placedClear(const QRect& usual, bool floating) const {
    const KeptClear kept = _keptClear();
    const QList<QRect>& controls = kept.controls;
    const QList<QRect>& panels = kept.panels;
    const auto covers = [&controls](const QRect& bar) {
        return std::any_of(controls.cbegin(), controls.cend(),
                           [&bar](const QRect& control) { return bar.intersects(control); });
    };
    // The usual place is kept whenever it touches no control.
    if (!covers(usual)) {
        return usual;
    }
    // The union of every control the usual place would touch.
    QRect covered;
    for (const QRect& control : controls) {
        if (usual.intersects(control)) {
            covered |= control;
        }
    }
    const QRect area = _window->rect();
    const int margin = floating ? kFloatingMargin : 0;
    QList<QRect> candidates;
    if (floating) {
        // Beside what it would cover (beside its whole sheet), centred in the wider free side,
        // when that side is wide enough for a bar.
        QRect beside = covered;
        for (const QRect& panel : panels) {
            if (panel.intersects(covered)) {
                // Widened to the full width of each panel it touches, at the covered rows' height,
                // so the bar goes beside the whole sheet.
                beside |= QRect(panel.left(), covered.top(), panel.width(), covered.height());
            }
        }
        // Each side loses a margin on both sides of the bar. With a 1200 px window and beside
        // spanning 400..899, leftRoom is 400 - 32 = 368 and rightRoom is 1200 - 900 - 32 = 268, so
        // the bar is 368 wide on the left, at x = 0 + (400 - 368) / 2 = 16.
        const int leftRoom = beside.left() - 2 * kFloatingMargin;
        const int rightRoom = area.width() - beside.right() - 1 - 2 * kFloatingMargin;
        const int room = std::max(leftRoom, rightRoom);
        if (room >= kFloatingMinWidth) {
            const int width = std::min(room, kFloatingMaxWidth);
            const int height = _heightFor(width);
            const int left = leftRoom >= rightRoom ? 0 : beside.right() + 1;
            const int span = leftRoom >= rightRoom ? beside.left() : area.width() - left;
            candidates << QRect(left + (span - width) / 2, area.height() - height - margin, width,
                                height);
        }
    }
    for (const QRect& panel : panels) {
        if (panel.intersects(covered)) {
            // QRect's bottom is top + height - 1, so the extra 1 puts the bar's lower edge exactly
            // a margin above the panel's top.
            candidates << usual.translated(0, panel.top() - margin - usual.bottom() - 1);
        }
    }
    // Above the covered controls themselves, then at the top of the window.
    candidates << usual.translated(0, covered.top() - margin - usual.bottom() - 1);
    candidates << usual.translated(0, margin - usual.top());
    // The candidates are tried in order (beside, above a sheet, above the controls, top), and the
    // first that lies inside the window and touches no control wins.
    for (const QRect& candidate : candidates) {
        if (area.contains(candidate) && !covers(candidate)) {
            return candidate;
        }
    }
    // When none fits, the bar covers the control at its usual place.
    return usual;
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::Resize) {
        _place();
    }
    // Returns the base result, so events on the window still go through.
    return QObject::eventFilter(watched, event);
}
