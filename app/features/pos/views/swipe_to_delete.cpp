/*
 * Keeps the state of one swipe gesture for a list drawn by a delegate. press records the row and
 * the pointer's x, move turns the pointer's travel into the row's offset, and release decides the
 * outcome and resets the state. paintBand draws what shows behind the moved row.
 */
#include "features/pos/views/swipe_to_delete.h"

#include <algorithm>

#include <QPainter>

#include "core/theme/app_icons.h"
#include "core/widgets/screen_ui.h"

namespace {

constexpr double kDismissShare = 0.4;
constexpr int kBinSize = 24;
constexpr int kBinMargin = 20;

} // namespace

void SwipeToDelete::press(const QModelIndex& row, int x) {
    _row = row;
    _pressX = x;
    _offset = 0;
}

bool SwipeToDelete::move(int x) {
    if (!_row.isValid()) {
        return false;
    }
    // Clamped at 0, so only travel towards the left edge moves the row.
    _offset = std::min(0, x - _pressX);
    return true;
}

QModelIndex SwipeToDelete::release(int rowWidth) {
    const QModelIndex row = _row;
    // With a row 400 wide, the row is dismissed only when it has moved more than 160 to the left.
    const bool dismiss = row.isValid() && -_offset > rowWidth * kDismissShare;
    _row = QPersistentModelIndex();
    _offset = 0;
    return dismiss ? row : QModelIndex();
}

void SwipeToDelete::paintBand(QPainter* painter, const QRect& rect, qreal devicePixelRatio) {
    painter->fillRect(rect, ScreenColors::red());
    const QPixmap bin =
        AppIcons::pixmap(QStringLiteral("delete"), Qt::white, kBinSize, devicePixelRatio);
    painter->drawPixmap(rect.right() + 1 - kBinSize - kBinMargin,
                        rect.top() + (rect.height() - kBinSize) / 2, bin);
}
