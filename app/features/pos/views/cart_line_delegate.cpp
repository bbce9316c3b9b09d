/*
 * Lays out and paints one cart row: the texts wrap in the width left of a fixed stepper, and the
 * pills and stepper buttons are painted from pixmaps of real widgets rendered offscreen and cached
 * in _stamps. Heights come in two steps: sizeHint gives the height the model keeps for the row at
 * the viewport width, or an estimate with one line per text, while measure wraps the texts, stores
 * the true height in the model and reports whether it differs, so the view can lay out again. The
 * fonts are built once, on first use, from the view's font.
 */
#include "features/pos/views/cart_line_delegate.h"

#include <algorithm>

#include <QPainter>
#include <QToolButton>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/screen_ui.h"
#include "features/pos/controllers/cart_lines_model.h"
#include "features/pos/controllers/order_cart_logic.h"
#include "features/pos/views/cart_lines_view.h"
#include "features/pos/views/line_list.h"
#include "features/pos/views/swipe_to_delete.h"
#include "platform/widgets/pill.h"

namespace {

using line_list::drawLines;
using line_list::wrapped;

// The horizontal margins frame the texts and stepper; the vertical ones go above and below the
// taller of the two. With these values the stepper takes 3 × 12 + 2 × 32 + 28 = 128 pixels at the
// right.
constexpr int kMarginX = 16;
constexpr int kMarginY = 12;
constexpr int kSpacing = 12; // between the texts and each part of the stepper
constexpr int kTextGap = 3;
constexpr int kPillGap = 6;
constexpr int kStepper = 32;
constexpr int kQuantityWidth = 28;
constexpr int kPillTextSize = 10;
// The stepper and its spacing at the right of the texts.
constexpr int kStepperWidth = 3 * kSpacing + 2 * kStepper + kQuantityWidth;

// The fresh ("New") kind, and any value outside the listed kinds, falls through to green.
QColor pillColor(CartLinePill::Kind kind) {
    switch (kind) {
    case CartLinePill::Kind::roundLocked:
        return ScreenColors::orange();
    case CartLinePill::Kind::roundOpen:
        return ScreenColors::accent();
    case CartLinePill::Kind::locked:
        return ScreenColors::red();
    case CartLinePill::Kind::fresh:
        break;
    }
    return ScreenColors::green();
}

// What a widget that is never shown looks like, on a transparent ground.
QPixmap stamp(QWidget& widget, qreal devicePixelRatio) {
    // Polishing applies the style before a widget that was never shown is rendered. The pixmap has
    // device pixels but a set ratio, so it draws sharp at the widget's logical size, and the
    // transparent fill keeps what the widget leaves unpainted see-through.
    widget.ensurePolished();
    QPixmap image(widget.size() * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The texts get the row's width less both margins and the stepper. A 400-pixel row leaves 400 − 32
// − 128 = 240, and the floor of 20 keeps wrapping at a positive width on a narrow row.
int textsWidth(int rowWidth) {
    return std::max(20, rowWidth - 2 * kMarginX - kStepperWidth);
}

// Texts 50 high give 50 + 24 = 74; texts 20 high give the stepper's 32 + 24 = 56. The divider
// above a row is not included.
int rowHeightOf(int textsHeight) {
    return std::max(kStepper, textsHeight) + 2 * kMarginY;
}

} // namespace

// The fonts of a row's texts and the height of one line of each, as the panel's labels show them.
struct CartLineDelegate::Fonts {
    QFont name;
    QFont small;
    QFont price;
    QFont quantity;
    int nameLine = 0;
    int smallLine = 0;
    int priceLine = 0;
    int pillHeight = 0;

    // The height of a row's texts of so many lines each.
    int textsHeight(qsizetype nameLines, qsizetype addonLines, qsizetype priceLines,
                    bool pills) const {
        // The name has no gap before it. The add-ons, price and pills each bring a 3-pixel gap.
        // With one name line of 20, no add-ons, one price line of 17 and no pills, the height is
        // 20 + 3 + 17 = 40.
        int height = nameLine * int(nameLines);
        if (addonLines > 0) {
            height += kTextGap + smallLine * int(addonLines);
        }
        height += kTextGap + priceLine * int(priceLines);
        if (pills) {
            height += kTextGap + pillHeight;
        }
        return height;
    }
};

// A row's texts as laid out at a width.
struct CartLineDelegate::Texts {
    QStringList name;
    QStringList addons;
    QStringList price; // the figures whole: the line wraps between words rather than cut one
    QList<CartLinePill> pills;
    int height = 0;
};

CartLineDelegate::CartLineDelegate(CartLinesView* view) : QStyledItemDelegate(view), _view(view) {}

// Rows after the first begin with a 1-pixel divider, which is skipped before the buttons are
// centred vertically. For a row from x 0 to 399, plus starts at 400 − 16 − 32 = 352 and minus at
// 352 − 24 − 28 − 32 = 268, leaving the 28-pixel quantity box with 12 pixels on each side.
// Stepper::none gives an empty rect.
QRect CartLineDelegate::stepperRect(const QRect& rowRect, bool firstRow, Stepper stepper) {
    const int top = rowRect.top() + (firstRow ? 0 : 1);
    const int y = top + (rowRect.bottom() + 1 - top - kStepper) / 2;
    const int plusLeft = rowRect.right() + 1 - kMarginX - kStepper;
    if (stepper == Stepper::plus) {
        return {plusLeft, y, kStepper, kStepper};
    }
    if (stepper == Stepper::minus) {
        return {plusLeft - 2 * kSpacing - kQuantityWidth - kStepper, y, kStepper, kStepper};
    }
    return {};
}

// The pill height is read from the stamp of a "New" pill, which also leaves that stamp cached for
// painting.
const CartLineDelegate::Fonts& CartLineDelegate::_fonts() const {
    if (!_measuredFonts) {
        auto fonts = std::make_shared<Fonts>();
        const QFont base = _view->font();
        fonts->name = AppFonts::sized(base, 15, QFont::DemiBold);
        fonts->small = AppFonts::sized(base, 12, QFont::Normal);
        fonts->price = AppFonts::sized(base, 13, QFont::DemiBold);
        fonts->quantity = AppFonts::sized(base, 15, QFont::Bold);
        fonts->nameLine = line_list::lineHeight(fonts->name);
        fonts->smallLine = line_list::lineHeight(fonts->small);
        fonts->priceLine = line_list::lineHeight(fonts->price);
        fonts->pillHeight = _pillStamp(QStringLiteral("New"), int(CartLinePill::Kind::fresh))
                                .deviceIndependentSize()
                                .toSize()
                                .height();
        _measuredFonts = std::move(fonts);
    }
    return *_measuredFonts;
}

// An add-on list is wrapped only when the line has add-ons, so a line without them has no add-on
// gap in its height.
CartLineDelegate::Texts CartLineDelegate::_texts(const CartItem& line, int width) const {
    const Fonts& fonts = _fonts();
    Texts texts;
    texts.name = wrapped(line.displayName(), fonts.name, width);
    if (!line.addons.isEmpty()) {
        texts.addons = wrapped(cartLineAddonsText(line), fonts.small, width);
    }
    texts.price = wrapped(cartLinePriceText(line), fonts.price, width);
    texts.pills = cartLinePills(line);
    texts.height = fonts.textsHeight(texts.name.size(), texts.addons.size(), texts.price.size(),
                                     !texts.pills.isEmpty());
    return texts;
}

// A negative kept height means the model has none for this width, and the estimate is used
// instead. The divider is not part of either height.
int CartLineDelegate::_laidHeight(int row, int width) const {
    const auto* model = static_cast<const CartLinesModel*>(_view->model());
    const CartLinesModel::RowHeight kept = model->rowHeight(row, width);
    if (kept.height >= 0) {
        return kept.height;
    }
    const CartItem& line = model->line(row);
    return rowHeightOf(
        _fonts().textsHeight(1, line.addons.isEmpty() ? 0 : 1, 1, cartLineHasPills(line)));
}

QSize CartLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // Rows are as wide as the list shows them, whatever width the list asks with (its layout
    // and its painting ask with two), so a measured row stays measured.
    Q_UNUSED(option);
    const int width = _view->viewport()->width();
    // The divider above the row is not memorised: the row may become the first.
    return {width, _laidHeight(index.row(), width) + (index.row() > 0 ? 1 : 0)};
}

// The height is compared with the one the row was laid out at before the new one is stored, so the
// result tells the view that its layout is now stale. The width is the viewport's, the same width
// sizeHint gives every row and paint wraps at.
bool CartLineDelegate::measure(int row) const {
    const auto* model = static_cast<const CartLinesModel*>(_view->model());
    const int width = _view->viewport()->width();
    const int laid = _laidHeight(row, width);
    const int height = rowHeightOf(_texts(model->line(row), textsWidth(width)).height);
    model->setMeasuredHeight(row, width, height);
    return height != laid;
}

// Hover is part of the key only on an enabled button, so disabled buttons share one stamp.
// WA_UnderMouse makes the style draw the hover look without a real mouse. The button has no parent
// and is deleted after rendering.
QPixmap CartLineDelegate::_stepperStamp(Stepper stepper, bool enabled, bool hovered) const {
    const QString key = QStringLiteral("stepper %1 %2 %3")
                            .arg(int(stepper))
                            .arg(int(enabled))
                            .arg(int(hovered && enabled));
    const auto found = _stamps.constFind(key);
    if (found != _stamps.constEnd()) {
        return *found;
    }
    std::unique_ptr<QToolButton> button(
        stepperButton(stepper == Stepper::minus ? QStringLiteral("remove") : QStringLiteral("add"),
                      QString(), nullptr, kStepper));
    button->setEnabled(enabled);
    button->setAttribute(Qt::WA_UnderMouse, hovered && enabled);
    const QPixmap image = stamp(*button, _view->devicePixelRatioF());
    _stamps.insert(key, image);
    return image;
}

// A widget that is never shown has no size, so the pill is resized to its hint before rendering.
// Stamps are keyed by kind and text.
QPixmap CartLineDelegate::_pillStamp(const QString& text, int kind) const {
    const QString key = QStringLiteral("pill %1 ").arg(kind) + text;
    const auto found = _stamps.constFind(key);
    if (found != _stamps.constEnd()) {
        return *found;
    }
    Pill pill(text, pillColor(CartLinePill::Kind(kind)), Pill::Style::tinted);
    pill.setFont(_view->font());
    pill.setTextSize(kPillTextSize);
    pill.resize(pill.sizeHint());
    const QPixmap image = stamp(pill, _view->devicePixelRatioF());
    _stamps.insert(key, image);
    return image;
}

// The divider takes the first pixel row of every row but the first, and the row is trimmed below
// it. While the row is dragged left, the band is drawn at the row's place, and then the row is
// moved by the offset and filled with the card colour so the band shows only where the row has
// left.
void CartLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const bool first = index.row() == 0;
    painter->save();
    if (!first) {
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 1),
                          ScreenColors::border());
    }
    QRect row = option.rect.adjusted(0, first ? 0 : 1, 0, 0);
    const SwipeToDelete& swipe = _view->swipe();
    if (swipe.isDragging(index) && swipe.offset() < 0) {
        SwipeToDelete::paintBand(painter, row, _view->devicePixelRatioF());
        row.translate(swipe.offset(), 0);
        painter->fillRect(row, AppTheme::cardColor());
    }

    const Fonts& fonts = _fonts();
    const CartItem& line = static_cast<const CartLinesModel*>(index.model())->line(index.row());
    const Texts texts = _texts(line, textsWidth(row.width()));
    const int left = row.left() + kMarginX;
    const int width = textsWidth(row.width());
    // The y steps match textsHeight, so the painted texts end where the measured height expects.
    int y = row.top() + kMarginY;
    painter->setPen(AppTheme::textPrimary());
    painter->setFont(fonts.name);
    drawLines(painter, texts.name, QRect(left, y, width, 0), fonts.nameLine);
    y += fonts.nameLine * int(texts.name.size());
    if (!texts.addons.isEmpty()) {
        painter->setPen(ScreenColors::neutral());
        painter->setFont(fonts.small);
        drawLines(painter, texts.addons, QRect(left, y + kTextGap, width, 0), fonts.smallLine);
        y += kTextGap + fonts.smallLine * int(texts.addons.size());
    }
    painter->setPen(ScreenColors::accent());
    painter->setFont(fonts.price);
    drawLines(painter, texts.price, QRect(left, y + kTextGap, width, 0), fonts.priceLine);
    y += kTextGap + fonts.priceLine * int(texts.price.size());
    int x = left;
    // Pills are drawn from left to right with 6 pixels between them, in one row under the price.
    for (const CartLinePill& pill : texts.pills) {
        const QPixmap image = _pillStamp(pill.text, int(pill.kind));
        painter->drawPixmap(x, y + kTextGap, image);
        x += int(image.deviceIndependentSize().width()) + kPillGap;
    }

    const CartLinesView::HoveredStepper hovered = _view->hoveredStepper();
    // firstRow is true because the divider is already trimmed from `row`. A stepper is drawn
    // hovered only when it is the one under the mouse in this row, and enabled as the line allows
    // stepping up or down.
    for (const Stepper stepper : {Stepper::minus, Stepper::plus}) {
        const QRect box = stepperRect(row, true, stepper);
        const bool over = hovered.row == index && hovered.stepper == stepper;
        const bool enabled = stepper == Stepper::plus ? line.canStepUp() : line.canStepDown();
        painter->drawPixmap(box.topLeft(), _stepperStamp(stepper, enabled, over));
    }
    const QRect minus = stepperRect(row, true, Stepper::minus);
    painter->setPen(AppTheme::textPrimary());
    painter->setFont(fonts.quantity);
    // The quantity is centred in the 28-pixel box that starts 12 pixels right of the minus button.
    painter->drawText(QRect(minus.right() + 1 + kSpacing, minus.top(), kQuantityWidth, kStepper),
                      Qt::AlignCenter, QString::number(line.quantity));
    painter->restore();
}
