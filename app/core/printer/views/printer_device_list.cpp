/*
 * Shows found printers as tiles and turns clicks and keys into taps on a row. For each row the
 * delegate computes one Layout from the model's connected flag, the view's font and the row
 * rectangle. The size hint, the painting and the hit test all use this Layout, so they agree. The
 * tile and disc looks come from hidden StyledFrame widgets, one plain and one connected for each
 * shape, which the style sheet styles through a property; painting asks the style to draw those
 * frames at each tile's place. The list remembers the tile pressed with the left button and emits
 * deviceTapped only when the release lands on that same tile.
 */
#include "core/printer/views/printer_device_list.h"

#include <algorithm>

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include "core/printer/printer_devices_model.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/screen_ui.h"
#include "platform/widgets/elided_text.h"

namespace {

// Pixel sizes: the free strip right of each tile, the padding inside its frame, the disc's
// diameter, the icon's size, the gap between disc, text and mark, and the gap between name and
// address.
constexpr int kRightMargin = 4;
constexpr int kPaddingX = 14;
constexpr int kPaddingY = 12;
constexpr int kDisc = 40;
constexpr int kIcon = 22;
constexpr int kSpacing = 12;
constexpr int kTextGap = 2;

} // namespace

QString printerTypeIcon(PrinterConnectionType type) {
    return type == PrinterConnectionType::bluetooth ? QStringLiteral("bluetooth")
                                                    : QStringLiteral("print");
}

// A frame that is never shown, styled by the application's sheet through one property; the
// style draws other rectangles as it draws this frame.
class StyledFrame final : public QFrame {
public:
    // Hidden at once, so the frame is never drawn as a child of the view. ensurePolished applies
    // the style sheet now, so frameWidth() and painting see the styled values.
    StyledFrame(const char* property, const QString& value, QWidget* parent) : QFrame(parent) {
        hide();
        setProperty(property, value);
        ensurePolished();
    }

    // The background and the frame, as a QFrame of that place and size paints them: from its
    // own origin (rounded edges are smoothed a little differently elsewhere) and inside it.
    void paintAt(QPainter* painter, const QRect& rect) const {
        painter->save();
        // Translating puts the frame's origin at the tile's corner; the style then draws as if the
        // frame were a widget of the tile's size.
        painter->translate(rect.topLeft());
        QStyleOption background;
        background.initFrom(this);
        background.rect = QRect(QPoint(0, 0), rect.size());
        // Clipping keeps the background from spilling outside the tile.
        painter->setClipRect(background.rect, Qt::IntersectClip);
        // PE_Widget draws the style sheet background; CE_ShapedFrame below then draws the border
        // over it.
        style()->drawPrimitive(QStyle::PE_Widget, &background, painter, this);
        QStyleOptionFrame frame;
        initStyleOption(&frame);
        frame.rect = background.rect;
        style()->drawControl(QStyle::CE_ShapedFrame, &frame, painter, this);
        painter->restore();
    }
};

// The rectangles of one row in view coordinates: the tile, and inside it the disc, the two text
// lines and the mark at the right.
struct PrinterDeviceDelegate::Layout {
    bool connected = false;
    QFont nameFont;
    QFont addressFont;
    QRect tile;
    QRect disc;
    QRect name;
    QRect address;
    QRect mark;
};

PrinterDeviceDelegate::PrinterDeviceDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), _view(view) {
    // The arrays are indexed by the connected flag: 0 is plain, 1 is connected. The frames are
    // children of the view, so they go away with it.
    for (const bool connected : {false, true}) {
        const QString look = connected ? QStringLiteral("connected") : QStringLiteral("plain");
        _tiles[connected] = new StyledFrame("deviceTile", look, view);
        _discs[connected] = new StyledFrame("deviceDisc", look, view);
    }
}

PrinterDeviceDelegate::Layout PrinterDeviceDelegate::_layout(const QModelIndex& index,
                                                             const QRect& rect) const {
    Layout layout;
    layout.connected = index.data(PrinterDevicesModel::ConnectedRole).toBool();
    layout.nameFont = AppFonts::sized(_view->font(), 15, QFont::DemiBold);
    layout.addressFont = AppFonts::sized(_view->font(), 12, QFont::Normal);
    const int nameHeight = QFontMetrics(layout.nameFont).height();
    const int addressHeight = QFontMetrics(layout.addressFont).height();
    // The content row is the taller of the disc and the two text lines. For example, a 20 px name,
    // a 2 px gap and a 16 px address give 38, so the row is 40.
    const int row = std::max(kDisc, nameHeight + kTextGap + addressHeight);
    // The tile's frame width depends on the look, so a connected tile can have a border of a
    // different thickness.
    const int frame = _tiles[layout.connected]->frameWidth();

    // A zero-width rect falls back to the viewport's width. For example, 400 gives a 396-wide
    // tile; with row 40 and a 1 px frame, the tile is 40 + 2 × (12 + 1) = 66 high.
    const int width = rect.width() > 0 ? rect.width() : _view->viewport()->width();
    layout.tile = QRect(rect.left(), rect.top(), std::max(0, width - kRightMargin),
                        row + 2 * (kPaddingY + frame));
    const QRect inner = layout.tile.adjusted(frame + kPaddingX, frame + kPaddingY,
                                             -frame - kPaddingX, -frame - kPaddingY);
    // The disc sits at the left of the row and is centred vertically; the mark below is at the
    // right and also centred.
    layout.disc = QRect(inner.left(), inner.top() + (row - kDisc) / 2, kDisc, kDisc);
    layout.mark = QRect(inner.right() + 1 - kIcon, inner.top() + (row - kIcon) / 2, kIcon, kIcon);
    const int textLeft = layout.disc.right() + 1 + kSpacing;
    // The text fills the room between the disc and the mark and is clamped to 0 when the tile is
    // too narrow.
    const int textWidth = std::max(0, layout.mark.left() - kSpacing - textLeft);
    layout.name = QRect(textLeft, inner.top(), textWidth, nameHeight);
    layout.address = QRect(textLeft, layout.name.bottom() + 1 + kTextGap, textWidth, addressHeight);
    return layout;
}

QRect PrinterDeviceDelegate::tileRect(const QModelIndex& index, const QRect& rect) const {
    return _layout(index, rect).tile;
}

QSize PrinterDeviceDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const Layout layout = _layout(index, QRect(0, 0, option.rect.width(), 0));
    // The right margin and the gap are added back, so a row's rectangle is larger than its tile;
    // tileRect leaves them out, so clicks there hit nothing.
    return {layout.tile.width() + kRightMargin, layout.tile.height() + gap};
}

void PrinterDeviceDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const Layout layout = _layout(index, option.rect);
    const QColor accent = ScreenColors::accent();
    const QColor neutral = ScreenColors::neutral();
    const qreal ratio = _view->devicePixelRatioF();
    painter->save();
    _tiles[layout.connected]->paintAt(painter, layout.tile);
    _discs[layout.connected]->paintAt(painter, layout.disc);
    // The icon is centred on the disc, (40 − 22) / 2 = 9 px in from each edge.
    const QPoint iconAt = layout.disc.topLeft() + QPoint((kDisc - kIcon) / 2, (kDisc - kIcon) / 2);
    painter->drawPixmap(iconAt,
                        AppIcons::pixmap(printerTypeIcon(PrinterConnectionType(
                                             index.data(PrinterDevicesModel::TypeRole).toInt())),
                                         layout.connected ? accent : neutral, kIcon, ratio));
    painter->drawPixmap(
        layout.mark.topLeft(),
        layout.connected
            ? AppIcons::pixmap(QStringLiteral("check_circle"), ScreenColors::green(), kIcon, ratio)
            : AppIcons::pixmap(QStringLiteral("radio_button_unchecked"),
                               ScreenColors::withAlpha(neutral, 0.6), kIcon, ratio));
    // Text is drawn left to right and cut at a word boundary to fit its line.
    const auto text = [painter](const QString& full, const QFont& font, const QColor& color,
                                const QRect& rect) {
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight,
                          elideAtWord(full, QFontMetrics(font), rect.width()));
    };
    // The display role holds the device's name.
    text(index.data().toString(), layout.nameFont, AppTheme::textPrimary(), layout.name);
    text(index.data(PrinterDevicesModel::AddressRole).toString(), layout.addressFont, neutral,
         layout.address);
    painter->restore();
}

PrinterDeviceList::PrinterDeviceList(QWidget* parent)
    : QListView(parent), _delegate(new PrinterDeviceDelegate(this)) {
    setItemDelegate(_delegate);
    setFrameShape(QFrame::NoFrame);
    // With no selection and no editing, rows react only through deviceTapped.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
}

QModelIndex PrinterDeviceList::_tileAt(const QPoint& position) const {
    // indexAt also returns a row for points in its gap or right margin; the tile check rejects
    // those.
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || !_delegate->tileRect(index, visualRect(index)).contains(position)) {
        return {};
    }
    return index;
}

void PrinterDeviceList::mousePressEvent(QMouseEvent* event) {
    // A press with another button clears the remembered tile, so its release cannot tap.
    _pressed = QPersistentModelIndex(
        event->button() == Qt::LeftButton ? _tileAt(event->position().toPoint()) : QModelIndex());
    QListView::mousePressEvent(event);
}

void PrinterDeviceList::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    // The press is copied and cleared before emitting, so the handler starts from a clean state. A
    // persistent index follows its row when rows move and becomes invalid when the row is removed,
    // so no tap follows.
    const QPersistentModelIndex pressed = _pressed;
    _pressed = QPersistentModelIndex();
    if (event->button() == Qt::LeftButton && pressed.isValid() &&
        _tileAt(event->position().toPoint()) == pressed) {
        Q_EMIT deviceTapped(pressed.row());
    }
}

void PrinterDeviceList::keyPressEvent(QKeyEvent* event) {
    // Return, Enter and Space tap the current row and are consumed; other keys keep the list's
    // usual navigation.
    const bool tap = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                     event->key() == Qt::Key_Space;
    if (tap && currentIndex().isValid()) {
        Q_EMIT deviceTapped(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}
