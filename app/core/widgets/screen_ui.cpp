/*
 * Gathers the widget builders the screens share. Most are stateless factories that set an object
 * name and style properties and leave the look to the style sheet. Three keep state across events.
 * ScrollBarMargin is an event filter owned by its scroll area that trims a layout margin on each
 * viewport resize. KeptFocus records a focused child's object name before an area's children are
 * swapped, then looks that name up again. TapFrame turns mouse presses, releases, a timer and keys
 * into clicked and longPressed signals.
 */
#include "core/widgets/screen_ui.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/screen_message.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/circular_progress_indicator.h"
#include "platform/widgets/snack_bar.h"

namespace {

// How long a left press must be held before it counts as a long press.
constexpr int kLongPressMs = 500;

// Gives the scrolled widget's layout the width the scroll bar takes out of its right margin.
class ScrollBarMargin final : public QObject {
public:
    // Reads the right margin as it is at this moment, so the scroll area's widget and its layout
    // must already exist. That margin is the most room the bar may take. The scroll area is the
    // parent and deletes the filter.
    explicit ScrollBarMargin(QScrollArea* scroll)
        : QObject(scroll)
        , _scroll(scroll)
        , _margin(scroll->widget()->layout()->contentsMargins().right()) {
        // The viewport resizes whenever the vertical bar shows or hides, because the bar takes its
        // width from the viewport.
        scroll->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            _fit();
        }
        // Returns false, so the viewport still handles every event itself.
        return false;
    }

private:
    void _fit() {
        QLayout* layout = _scroll->widget() ? _scroll->widget()->layout() : nullptr;
        if (!layout) {
            return;
        }
        // maximumViewportSize is the width with no bars, so the difference is the bar's width, and
        // 0 when the bar is hidden. Example: a margin of 24 and a viewport of 400 out of 412 give
        // bar 12 and a right margin of 12. A bar wider than the margin clamps the margin to 0.
        const int bar = _scroll->maximumViewportSize().width() - _scroll->viewport()->width();
        QMargins margins = layout->contentsMargins();
        margins.setRight(std::max(0, _margin - bar));
        // Only a real change is applied, so a viewport resize that does not move the bar does not
        // lay out the content again.
        if (margins != layout->contentsMargins()) {
            layout->setContentsMargins(margins);
            // Now: a layout changed while hidden waits for a request that never comes.
            layout->activate();
        }
    }

    QScrollArea* _scroll;
    // The original right margin, restored in full when the bar is hidden.
    int _margin;
};

} // namespace

QColor tableStatusColor(const QString& status) {
    if (status == u"Available") {
        return ScreenColors::green();
    }
    if (status == u"Occupied") {
        return ScreenColors::red();
    }
    if (status == u"Reserved") {
        return ScreenColors::orange();
    }
    return ScreenColors::neutral();
}

// Only tags the label with the style name; the look comes from rules that match "textStyle". Plain
// text keeps data from being read as markup.
QLabel* styledLabel(const QString& text, const char* textStyle, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("textStyle", QString::fromLatin1(textStyle));
    return label;
}

QLabel* iconLabel(const QString& iconName, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Rendered at the label's device pixel ratio so it stays sharp on dense screens; the fixed
    // size is the logical size.
    label->setPixmap(AppIcons::pixmap(iconName, color, size, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    setStyleProperty(label, "iconLabel", true);
    return label;
}

QToolButton* iconButton(const QString& iconName, const QColor& color, const QString& objectName,
                        QWidget* parent, int iconSize) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(AppIcons::icon(iconName, color, iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setCursor(Qt::PointingHandCursor);
    // Auto-raise draws no button frame until the pointer hovers over it.
    button->setAutoRaise(true);
    return button;
}

QToolButton* stepperButton(const QString& iconName, const QString& objectName, QWidget* parent,
                           int size) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    QIcon icon;
    // The glyph is 9/16 of the button, with integer division: 32 gives 18 and 40 gives 22.
    const int iconSize = size * 9 / 16;
    // Gives explicit Normal and Disabled pixmaps at 1x and 2x, so a disabled button shows the grey
    // glyph rather than a dimmed accent one.
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(AppIcons::pixmap(iconName, ScreenColors::accent(), iconSize, ratio),
                       QIcon::Normal);
        icon.addPixmap(AppIcons::pixmap(iconName, ScreenColors::neutral(), iconSize, ratio),
                       QIcon::Disabled);
    }
    button->setIcon(icon);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setFixedSize(size, size);
    button->setCursor(Qt::PointingHandCursor);
    setStyleProperty(button, "variant", QStringLiteral("stepper"));
    return button;
}

QWidget* progressIndicator(QWidget* parent, int diameter, const QColor& color) {
    auto* spinner = new CircularProgressIndicator(parent);
    spinner->setObjectName(QStringLiteral("progressIndicator"));
    spinner->setDiameter(diameter);
    // A thicker stroke from 30 px up: the default 36 gets 4, and a 20 px spinner gets 2.5.
    spinner->setStrokeWidth(diameter >= 30 ? 4 : 2.5);
    // An invalid colour, the default argument, means the accent colour.
    spinner->setColor(color.isValid() ? color : ScreenColors::accent());
    return spinner;
}

QScrollArea* plainScroll(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    stylePlainScroll(scroll);
    return scroll;
}

void stylePlainScroll(QScrollArea* scroll) {
    // The content widget follows the viewport's size, so only vertical scrolling is needed and the
    // horizontal bar stays off.
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus); // the controls in it take the keyboard, not the area
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
}

void keepScrollBarInMargin(QScrollArea* scroll) {
    // The scroll area owns and deletes the filter, so nothing is returned or kept.
    new ScrollBarMargin(scroll);
}

void keepRoomWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

QWidget* loadingState(QWidget* parent) {
    auto* loading = new QWidget(parent);
    auto* layout = new QVBoxLayout(loading);
    layout->addWidget(progressIndicator(loading), 0, Qt::AlignCenter);
    return loading;
}

QLabel* errorState(const QString& objectName, QWidget* parent) {
    auto* error = new QLabel(parent);
    error->setTextFormat(Qt::PlainText);
    error->setObjectName(objectName);
    error->setAlignment(Qt::AlignCenter);
    error->setWordWrap(true);
    // Created empty; the caller sets the error text later.
    setTextStyle(error, TextStyle::medium14, Tone::red);
    return error;
}

QScrollArea* emptyState(const QString& objectName, const QString& iconName,
                        const QList<QLabel*>& lines, QWidget* parent) {
    QScrollArea* scroll = plainScroll(parent);
    auto* empty = new QWidget(scroll);
    empty->setObjectName(objectName);
    auto* layout = new QVBoxLayout(empty);
    layout->addStretch();
    layout->addWidget(
        iconLabel(iconName, ScreenColors::withAlpha(ScreenColors::neutral(), 0.6), 64, empty), 0,
        Qt::AlignHCenter);
    for (QLabel* line : lines) {
        // Each caller's label is reparented into the content widget, and so becomes owned by the
        // scroll area.
        line->setParent(empty);
        layout->addWidget(line, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    // Set after the layout is filled. Because the widget is resizable, the two stretches centre
    // the content when it fits, and it scrolls when it does not.
    scroll->setWidget(empty);
    // Unfilled, so the page background shows through, as it does through the viewport.
    empty->setAutoFillBackground(false);
    return scroll;
}

QWidget* grabHandle(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    // 10 above and 6 below the 40 by 4 bar.
    layout->setContentsMargins(0, 10, 0, 6);
    auto* bar = new QFrame(holder);
    bar->setObjectName(QStringLiteral("grabHandle"));
    bar->setFixedSize(40, 4);
    setStyleProperty(bar, "line", QStringLiteral("grabHandle"));
    layout->addWidget(bar, 0, Qt::AlignHCenter);
    return holder;
}

QFrame* divider(QWidget* parent, Qt::Orientation orientation) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("divider"));
    // Fixed only across the line; along it the layout stretches it.
    if (orientation == Qt::Horizontal) {
        line->setFixedHeight(1);
    } else {
        line->setFixedWidth(1);
    }
    setStyleProperty(line, "line", QStringLiteral("divider"));
    return line;
}

void showScreenMessage(const QWidget* anchor, const ScreenMessage& message,
                       const QWidget* keepClear) {
    SnackBarTone tone = SnackBarTone::plain;
    // Each message tone maps to the snack bar tone of the same name; plain keeps the default.
    switch (message.tone) {
    case MessageTone::plain:
        break;
    case MessageTone::success:
        tone = SnackBarTone::success;
        break;
    case MessageTone::error:
        tone = SnackBarTone::error;
        break;
    case MessageTone::warning:
        tone = SnackBarTone::warning;
        break;
    case MessageTone::info:
        tone = SnackBarTone::info;
        break;
    case MessageTone::accent:
        tone = SnackBarTone::accent;
        break;
    }
    SnackBarRequest request{message.text, tone};
    request.keepClear = keepClear;
    showSnackBar(anchor, request);
}

int windowWidthOf(const QWidget* widget) {
    // The width of the top-level window, not of the widget itself.
    return widget->window()->width();
}

void focusShownPage(QWidget* page) {
    const QWidget* focus = QApplication::focusWidget();
    // Leaves the focus where it is when it is on the page, inside the page, on a bottom sheet, or
    // where BottomSheet::of finds one, so showing a page does not take the focus out of an open
    // sheet.
    if (focus && (focus == page || page->isAncestorOf(focus) ||
                  qobject_cast<const BottomSheet*>(focus) || BottomSheet::of(focus))) {
        return;
    }
    page->setFocus(Qt::OtherFocusReason);
}

KeptFocus::KeptFocus(QWidget* area, QWidget* holder) : _area(area) {
    const QWidget* focus = QApplication::focusWidget();
    // Only a named widget is remembered, because restore finds the replacement by object name.
    // With an unnamed one nothing moves, and restore does nothing.
    if (focus && area->isAncestorOf(focus) && !focus->objectName().isEmpty()) {
        _name = focus->objectName();
        // The holder takes the focus now, before the old children are hidden or deleted.
        holder->setFocus(Qt::OtherFocusReason);
    }
}

void KeptFocus::restore() {
    if (_name.isEmpty()) {
        return;
    }
    // If no visible widget has the name, the focus stays on the holder.
    for (QWidget* w : _area->findChildren<QWidget*>(_name)) {
        if (w->isVisibleTo(_area)) { // not one of the widgets that go
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

TapFrame::TapFrame(QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

// A left press clears the fired flag and, when long press is on, arms the timer. A right press
// fires longPressed at once.
void TapFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        _longPressFired = false;
        if (_longPressEnabled) {
            _pressTimer = startTimer(kLongPressMs);
        }
    } else if (event->button() == Qt::RightButton && _longPressEnabled) {
        Q_EMIT longPressed();
    }
    // Accepted, so the press does not travel on to the parent.
    event->accept();
}

void TapFrame::mouseReleaseEvent(QMouseEvent* event) {
    // A release before 500 ms cancels the timer, so no long press fires.
    if (_pressTimer) {
        killTimer(_pressTimer);
        _pressTimer = 0;
    }
    // Clicked only for a left release inside the frame with no long press during this hold.
    // Releasing after dragging out of the frame gives no click.
    if (event->button() == Qt::LeftButton && !_longPressFired &&
        rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
    event->accept();
}

// Enter and Space click even with long press off; the Menu key long-presses only when long press
// is on.
void TapFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        Q_EMIT clicked();
        return;
    }
    if (event->key() == Qt::Key_Menu && _longPressEnabled) {
        Q_EMIT longPressed();
        return;
    }
    // Other keys, Tab among them, go to QFrame.
    QFrame::keyPressEvent(event);
}

// Killing the timer on its first tick makes it single-shot. _longPressFired stops the release that
// follows from also clicking.
void TapFrame::timerEvent(QTimerEvent* event) {
    if (event->timerId() == _pressTimer) {
        killTimer(_pressTimer);
        _pressTimer = 0;
        _longPressFired = true;
        Q_EMIT longPressed();
        return;
    }
    // Timers other than the press timer go to the base class.
    QFrame::timerEvent(event);
}
