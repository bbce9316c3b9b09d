/*
 * Shows a sheet made of a full-window child that paints the veil and the panel's shadow, with the
 * content laid out in a framed panel on top. Event filters on the window and the content run the
 * layout again on a resize or a layout request. The layout picks bottom or dialog placement and
 * hands the rectangle to _placePanel, which repaints the old and new shadow areas. close() hides
 * the sheet, announces the change and defers deletion. The keyboard is kept inside through
 * focusChanged and focusNextPrevChild.
 */
#include "platform/widgets/bottom_sheet.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/widgets/snack_bar.h"

namespace {

// Caps a content-sized sheet that is not scrollControlled: in a window 800 high, the cap is 450.
constexpr double kDefaultHeightShare = 9.0 / 16.0;
// Shared by the panel's style sheet and the shadow, so their corners match.
constexpr int kCornerRadius = 20;

} // namespace

BottomSheet* BottomSheet::open(QWidget* anchor, QWidget* content, BottomSheetOptions options) {
    Q_ASSERT(anchor && content);
    // The sheet becomes a child of the anchor's top-level window, not of the anchor, so it covers
    // the whole window.
    return new BottomSheet(anchor->window(), content, options);
}

// The shadow falls downward for a dialog and upward for a bottom sheet, whose lower edge is the
// window's. Only a dialog's shadow rounds its bottom corners.
BottomSheet::BottomSheet(QWidget* window, QWidget* content, BottomSheetOptions options)
    : QWidget(window)
    , _window(window)
    , _panel(new QFrame(this))
    , _content(content)
    , _options(options)
    , _shadow({.blurRadius = 32,
               .offset = QPoint(0, options.centered ? 4 : -4),
               .color = QColor(0, 0, 0, 60),
               .cornerRadius = kCornerRadius,
               .roundedBottom = options.centered}) {
    setObjectName(QStringLiteral("bottomSheet"));
    // No background is filled beneath paintEvent, so only the translucent veil covers the window
    // below.
    setAttribute(Qt::WA_NoSystemBackground);
    // The field the content focused while it was built, before it had a window; moving the
    // content into the sheet forgets it.
    const QPointer<QWidget> chosen = content->focusWidget();
    // Lets the sheet itself hold the keyboard when nothing in the content can, so Escape still
    // reaches keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);

    _panel->setObjectName(QStringLiteral("bottomSheetPanel"));
    _panel->setAttribute(Qt::WA_StyledBackground);
    // A bottom sheet rounds only its top corners, because its bottom sits on the window's edge.
    const QString corners = options.centered ? QStringLiteral("border-radius: %1px;")
                                             : QStringLiteral("border-top-left-radius: %1px; "
                                                              "border-top-right-radius: %1px;");
    _panel->setStyleSheet(
        QStringLiteral("QFrame#bottomSheetPanel { background-color: palette(base); %1 }")
            .arg(corners.arg(kCornerRadius)));
    auto* layout = new QVBoxLayout(_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The panel, and with it the content, becomes the sheet's child, so both are deleted with the
    // sheet.
    content->setParent(_panel);
    layout->addWidget(content);

    // The window's resizes and the content's layout requests both reach eventFilter.
    window->installEventFilter(this);
    content->installEventFilter(this);
    // Covering the whole window is what lets the veil take every click meant for the window below.
    setGeometry(window->rect());
    _layoutPanel();
    raise();
    show();
    _layoutPanel(); // shown, the content knows its polished size
    // The QPointer is null if that field was deleted meanwhile, and the ancestor check drops a
    // field that is no longer inside the content.
    if (chosen && content->isAncestorOf(chosen)) {
        chosen->setFocus(Qt::OtherFocusReason);
    } else {
        content->setFocus(Qt::OtherFocusReason);
    }
    // When neither the content nor any child of it took the keyboard, the sheet takes it itself.
    if (!content->hasFocus() && !content->isAncestorOf(QApplication::focusWidget())) {
        setFocus(Qt::OtherFocusReason);
    }
    // The keyboard stays in the sheet, so that Escape reaches it: a step that deletes the
    // focused control would hand the keyboard to the page behind.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Reacts only when focus went nowhere or to a widget of this window outside the sheet. The
        // zero-delay timer runs the check after the focus change, and any deletion that caused it,
        // has finished.
        if (!now || (now->window() == _window && !isAncestorOf(now))) {
            QTimer::singleShot(0, this, &BottomSheet::_keepFocus);
        }
    });
    // Lets the window's snack bar place itself again now that a sheet covers the window.
    _announce();
}

void BottomSheet::_keepFocus() {
    const QWidget* focus = QApplication::focusWidget();
    // Nothing to do if this sheet is going away, hidden, or over an inactive window, or if focus
    // already sits in another window or inside this sheet.
    if (_closing || !isVisible() || QApplication::activeWindow() != _window ||
        (focus && (focus->window() != _window || isAncestorOf(focus)))) {
        return;
    }
    // The last sheet opened over the window takes it.
    const QList<BottomSheet*> sheets =
        _window->findChildren<BottomSheet*>(QString(), Qt::FindDirectChildrenOnly);
    // Walks from the topmost sheet, since raise() moves each new sheet to the end of the window's
    // children.
    for (auto it = sheets.crbegin(); it != sheets.crend(); ++it) {
        if ((*it)->isVisible() && !(*it)->isClosing()) {
            // Only the topmost live sheet takes the keyboard; a sheet beneath it returns without
            // acting.
            if (*it == this) {
                setFocus(Qt::OtherFocusReason);
            }
            return;
        }
    }
}

void BottomSheet::_announce() {
    if (_window) {
        SnackBarHost::placeAgainIn(_window);
    }
}

BottomSheet* BottomSheet::of(const QWidget* widget) {
    // Starts at the parent, so a sheet passed in finds a sheet above it, not itself.
    for (QObject* o = widget ? widget->parent() : nullptr; o; o = o->parent()) {
        if (auto* sheet = qobject_cast<BottomSheet*>(o)) {
            return sheet;
        }
    }
    return nullptr;
}

bool BottomSheet::closeSheetOf(const QWidget* widget) {
    BottomSheet* sheet = of(widget);
    if (!sheet) {
        return false;
    }
    sheet->close();
    return true;
}

void BottomSheet::close() {
    // A second call, such as Escape after a click outside the panel, does nothing and emits
    // nothing.
    if (_closing) {
        return;
    }
    _closing = true;
    // Hidden at once so the veil goes. The window filter is removed, and the content's filter is
    // left to the early return in eventFilter.
    hide();
    if (_window) {
        _window->removeEventFilter(this);
    }
    _announce();
    Q_EMIT closed();
    // Deletion waits for the event loop, so the caller of close() and the slots of closed() still
    // see a live sheet.
    deleteLater();
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (_closing) {
        // Once closing, the filter only passes events on.
        return QWidget::eventFilter(watched, event);
    }
    if (watched == _window && event->type() == QEvent::Resize) {
        setGeometry(_window->rect());
        _dialogTop.reset(); // a dialog takes the middle of the new size
        _layoutPanel();
        _announce();
    } else if (watched == _content && event->type() == QEvent::LayoutRequest) {
        _layoutPanel(); // the content's height may have changed
        _announce();
    }
    // No event is eaten; the window and the content still handle their own resizes and layouts.
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::_layoutPanel() {
    if (_options.centered) {
        _layoutDialogPanel();
        return;
    }
    const int windowWidth = width();
    const int windowHeight = height();
    // For example, a window 1000 wide gives 640 by default, and one 500 wide gives 500.
    const int panelWidth = std::min(windowWidth, _options.maxWidth.value_or(defaultMaxWidth));
    int panelHeight = 0;
    if (_options.heightFactor) {
        // For example, a factor of 0.5 in a window 801 high gives lround(400.5), which is 401.
        panelHeight = int(std::lround(windowHeight * *_options.heightFactor));
    } else {
        QWidget* c = _content;
        // heightForWidth lets wrapped text grow the panel to what it needs at the panel's width.
        panelHeight =
            c->hasHeightForWidth() ? c->heightForWidth(panelWidth) : c->sizeHint().height();
        const int cap =
            _options.scrollControlled ? windowHeight : int(windowHeight * kDefaultHeightShare);
        panelHeight = std::min(panelHeight, cap);
    }
    if (_options.maxHeight) {
        panelHeight = std::min(panelHeight, *_options.maxHeight);
    }
    // Keeps a heightFactor above 1, or a negative value, inside the window.
    panelHeight = std::clamp(panelHeight, 0, windowHeight);
    _placePanel(
        QRect((windowWidth - panelWidth) / 2, windowHeight - panelHeight, panelWidth, panelHeight));
}

void BottomSheet::_layoutDialogPanel() {
    // The room inside the insets, never negative in a tiny window.
    const int roomWidth = std::max(width() - 2 * _options.sideInset, 0);
    const int roomHeight = std::max(height() - 2 * _options.verticalInset, 0);
    const int panelWidth = std::min(roomWidth, _options.maxWidth.value_or(defaultMaxWidth));
    QWidget* c = _content;
    int panelHeight =
        c->hasHeightForWidth() ? c->heightForWidth(panelWidth) : c->sizeHint().height();
    panelHeight =
        std::min(panelHeight, std::min(roomHeight, _options.maxHeight.value_or(roomHeight)));
    // Centred at first: with a height of 600 and a panel 300 high, top is 150.
    int top = (height() - panelHeight) / 2;
    if (_dialogTop) {
        // It grows downward, and moves up only when the bottom would leave the window.
        const int inset = std::min(_options.verticalInset, top);
        // For example, with a height of 600, an inset of 24 and a kept top of 100, a panel that
        // grows to 500 is clamped to max(24, 76), so it moves up to 76.
        top = std::clamp(*_dialogTop, inset, std::max(inset, height() - inset - panelHeight));
    }
    // The top is kept only once the sheet is shown, so the layouts before show() still centre the
    // dialog freely.
    if (isVisible()) {
        _dialogTop = top;
    }
    _placePanel(QRect((width() - panelWidth) / 2, top, panelWidth, panelHeight));
}

void BottomSheet::_placePanel(const QRect& geometry) {
    const QRect before = _panel->geometry();
    // A layout request that changes nothing causes no repaint.
    if (geometry == before) {
        return;
    }
    _panel->setGeometry(geometry);
    // Repaints the union of the old and new shadow areas, so the old shadow is erased.
    update(_shadow.area(before) | _shadow.area(geometry));
}

void BottomSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138)); // the usual 54 % veil
    // The shadow is painted on the sheet beneath the panel child, at the device pixel ratio, so
    // the blur is sharp on high-DPI screens.
    _shadow.paint(painter, _panel->geometry(), devicePixelRatioF());
}

void BottomSheet::mousePressEvent(QMouseEvent* event) {
    // A click outside the panel closes the sheet only if it is dismissible. The event is accepted
    // either way, so it never reaches the window below.
    if (!_panel->geometry().contains(event->position().toPoint()) && _options.dismissible) {
        close();
    }
    event->accept();
}

bool BottomSheet::focusNextPrevChild(bool next) {
    // The panel's controls in the window's tab order; the sheet itself holds the keyboard only
    // while none of them does.
    QList<QWidget*> stops;
    // Walks the focus chain from the panel until it comes back round to it.
    for (QWidget* w = _panel->nextInFocusChain(); w != _panel; w = w->nextInFocusChain()) {
        // Keeps only enabled, visible widgets inside the panel that take Tab and have no focus
        // proxy.
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
            w->isEnabled() && _panel->isAncestorOf(w) && w->isVisibleTo(_panel)) {
            stops << w;
        }
    }
    if (stops.isEmpty()) {
        // Returning true with no stops keeps the keyboard where it is instead of letting Qt move
        // it to the window below.
        return true;
    }
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    qsizetype to = next ? 0 : stops.size() - 1;
    if (at >= 0) {
        // When focus is outside the stops, Tab goes to the first and Shift+Tab to the last. With
        // three stops and focus on the last, Tab gives (2 + 1) % 3 = 0; Shift+Tab from the first
        // gives (0 + 2) % 3 = 2.
        to = (at + (next ? 1 : stops.size() - 1)) % stops.size();
    }
    QWidget* target = stops.at(to);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Scrolls every scroll area between the target and the panel, so a field below the fold comes
    // into view.
    for (QWidget* p = target->parentWidget(); p && p != _panel; p = p->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
            scroll->ensureWidgetVisible(target);
        }
    }
    return true;
}

void BottomSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && _options.dismissible) {
        close();
        return;
    }
    // Other keys go to QWidget, which passes them on unhandled.
    QWidget::keyPressEvent(event);
}
