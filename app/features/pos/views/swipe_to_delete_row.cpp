/*
 * Wraps one content widget and lays it at a horizontal offset, reporting the content's size hints
 * as its own, so layouts size the row as if it were the content. Mouse press, move and release
 * drive the offset. The release resets it and emits dismissed past the threshold, and paintEvent
 * fills the area the moved content leaves open.
 */
#include "features/pos/views/swipe_to_delete_row.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/theme/app_icons.h"
#include "core/widgets/screen_ui.h"

namespace {

constexpr double kDismissShare = 0.4;

} // namespace

SwipeToDeleteRow::SwipeToDeleteRow(QWidget* content, bool swipeEnabled, QWidget* parent)
    : QWidget(parent), _content(content), _enabled(swipeEnabled) {
    content->setParent(this);
    content->move(0, 0);
    // A click gives focus only when swiping is on, so Delete or Backspace can then reach
    // keyPressEvent. A disabled row never takes focus.
    setFocusPolicy(swipeEnabled ? Qt::ClickFocus : Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width is passed on so that wrapping content sets the row's height at its width.
    policy.setHeightForWidth(content->hasHeightForWidth());
    setSizePolicy(policy);
}

QSize SwipeToDeleteRow::sizeHint() const {
    return _content->sizeHint();
}

QSize SwipeToDeleteRow::minimumSizeHint() const {
    return _content->minimumSizeHint();
}

bool SwipeToDeleteRow::hasHeightForWidth() const {
    return _content->hasHeightForWidth();
}

int SwipeToDeleteRow::heightForWidth(int width) const {
    return _content->heightForWidth(width);
}

void SwipeToDeleteRow::resizeEvent(QResizeEvent*) {
    // A resize keeps the content at the current offset and at the row's full size.
    _content->setGeometry(_offset, 0, width(), height());
}

void SwipeToDeleteRow::_setOffset(int offset) {
    _offset = offset;
    _content->setGeometry(_offset, 0, width(), height());
    update();
}

void SwipeToDeleteRow::mousePressEvent(QMouseEvent* event) {
    if (_enabled && event->button() == Qt::LeftButton) {
        _dragging = true;
        _pressX = int(event->position().x());
        event->accept();
        return;
    }
    event->ignore();
}

void SwipeToDeleteRow::mouseMoveEvent(QMouseEvent* event) {
    if (!_dragging) {
        event->ignore();
        return;
    }
    // Clamped at 0: the content moves only towards the left edge.
    _setOffset(std::min(0, int(event->position().x()) - _pressX));
    event->accept();
}

void SwipeToDeleteRow::mouseReleaseEvent(QMouseEvent* event) {
    if (!_dragging) {
        event->ignore();
        return;
    }
    _dragging = false;
    // With a width of 300, an offset of -121 dismisses and -120 springs back. The offset is reset
    // before dismissed is emitted, so the content is back in place when a receiver keeps the row.
    const bool dismiss = -_offset > width() * kDismissShare;
    _setOffset(0);
    event->accept();
    if (dismiss) {
        Q_EMIT dismissed();
    }
}

void SwipeToDeleteRow::keyPressEvent(QKeyEvent* event) {
    if (_enabled && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        Q_EMIT dismissed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SwipeToDeleteRow::paintEvent(QPaintEvent*) {
    // Nothing is moved, so no band shows. Otherwise the whole row is filled and the content covers
    // all but the part it has left open at the right.
    if (_offset >= 0) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), ScreenColors::red());
    const QPixmap bin =
        AppIcons::pixmap(QStringLiteral("delete"), Qt::white, 24, devicePixelRatioF());
    painter.drawPixmap(width() - 24 - 20, (height() - 24) / 2, bin);
}
