#include "features/pos/views/menu_item_card.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/bounded_number.h"
#include "core/utils/money.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/figure_label.h"
#include "core/widgets/menu_image.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/pos/controllers/menu_grid_logic.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/wrap_row.h"

namespace {

constexpr int kCardRadius = 16;
constexpr int kBorder = 2; // room for the thicker border, so the content never moves
constexpr int kMarkSize = 28;
constexpr int kDetailsMargin = 12; // left and right of the texts
constexpr int kPriceSize = 15;
constexpr int kPriceWeight = 800;
constexpr int kPriceGap = 6; // between the price and the mark
constexpr int kBadgeSize = 10;

Pill* badge(const QString& text, const QColor& color, QWidget* parent, const QString& objectName) {
    auto* pill = new Pill(text, color, Pill::Style::tinted, parent);
    pill->setObjectName(objectName);
    pill->setTextSize(kBadgeSize);
    pill->setTintOpacity(0.12, 0.3);
    return pill;
}

// The round mark beside the price: amber with "tune" when a tap opens the customisation sheet,
// accent with "add" when it adds the item.
class AddMark final : public QWidget {
public:
    explicit AddMark(QWidget* parent) : QWidget(parent) {
        setFixedSize(kMarkSize, kMarkSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setCustomize(bool customize) {
        setObjectName(customize ? QStringLiteral("customizeMark") : QStringLiteral("addMark"));
        _customize = customize;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_customize ? ScreenColors::amber() : ScreenColors::accent());
        painter.drawEllipse(rect());
        const int icon = 18;
        painter.drawPixmap(
            (width() - icon) / 2, (height() - icon) / 2,
            AppIcons::pixmap(_customize ? QStringLiteral("tune") : QStringLiteral("add"), Qt::white,
                             icon, devicePixelRatioF()));
    }

private:
    bool _customize = false;
};

// Half of the page's colour over the whole card: an unavailable item reads as drawn at 50 %
// opacity, without rendering the card off-screen on every paint.
class DimVeil final : public QWidget {
public:
    explicit DimVeil(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("unavailableDim"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
        painter.fillPath(shape, ScreenColors::withAlpha(palette().color(QPalette::Window), 0.5));
    }
};

} // namespace

MenuItemCard::MenuItemCard(std::shared_ptr<DownloadCache> downloads, QWidget* parent)
    : TapFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorder, kBorder, kBorder, 10);
    layout->setSpacing(6);

    _image = new MenuImage(std::move(downloads), std::nullopt, kCardRadius - kBorder, this);
    _image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _image->installEventFilter(this);
    _veil = new QLabel(QStringLiteral("UNAVAILABLE"), _image);
    _veil->setObjectName(QStringLiteral("unavailableVeil"));
    _veil->setAlignment(Qt::AlignCenter);
    // Black at 50 % over the picture, its top corners the picture's (the card's less its border).
    setStyleProperty(_veil, "veil", QStringLiteral("unavailable"));
    _quantityPill = new Pill(QString(), ScreenColors::accent(), Pill::Style::filled, _image);
    _quantityPill->setObjectName(QStringLiteral("menuItemQty"));
    _quantityPill->setTextSize(12);
    _quantityPill->setPadding(9, 3);
    layout->addWidget(_image, 1);

    auto* details = new QVBoxLayout;
    details->setContentsMargins(kDetailsMargin, 2, kDetailsMargin, 0);
    details->setSpacing(6);
    _name = new ElidedLabel(QString(), this);
    _name->setObjectName(QStringLiteral("menuItemName"));
    setTextStyle(_name, TextStyle::bold14);
    details->addWidget(_name);
    // A badge that does not fit beside the other wraps; one wider than the card is cut at a
    // word by the pill itself.
    _badges = new WrapRow(6, this);
    _badges->setObjectName(QStringLiteral("menuItemBadges"));
    _sizesBadge = badge(QStringLiteral("Multiple Sizes"), ScreenColors::green(), _badges,
                        QStringLiteral("multipleSizesBadge"));
    _badges->add(_sizesBadge);
    _addonsBadge = badge(QStringLiteral("Add-ons"), ScreenColors::amber(), _badges,
                         QStringLiteral("addonsBadge"));
    _badges->add(_addonsBadge);
    details->addWidget(_badges);
    auto* priceRow = new QHBoxLayout;
    priceRow->setSpacing(kPriceGap);
    // The grid keeps cards wide enough for the largest price; a zone's mark-up beyond it draws
    // the figure smaller rather than cutting it.
    _price = new FigureLabel(QString(), this);
    _price->setObjectName(QStringLiteral("menuItemPrice"));
    // kPriceSize and kPriceWeight, which neededWidth() measures with.
    setTextStyle(_price, TextStyle::extraBold15, Tone::accent);
    priceRow->addWidget(_price, 1);
    _mark = new AddMark(this);
    priceRow->addWidget(_mark);
    details->addLayout(priceRow);
    layout->addLayout(details);

    _dim = new DimVeil(this);
    _dim->hide();
}

int MenuItemCard::neededWidth(const QFont& font) {
    QFont price = font;
    price.setPixelSize(kPriceSize);
    price.setWeight(QFont::Weight(kPriceWeight));
    const int priceRow =
        QFontMetrics(price).horizontalAdvance(formatRupees(number_bounds::kMaxAmount)) + kPriceGap +
        kMarkSize;
    // The widest badge, as its pill measures it.
    Pill sizes(QStringLiteral("Multiple Sizes"), ScreenColors::green());
    sizes.setFont(font);
    sizes.setTextSize(kBadgeSize);
    return std::max(priceRow, sizes.sizeHint().width()) + 2 * kDetailsMargin + 2 * kBorder;
}

MenuItemCard::MenuItemCard(const MenuItem& item, int quantityInCart,
                           std::shared_ptr<DownloadCache> downloads, QWidget* parent)
    : MenuItemCard(std::move(downloads), parent) {
    setItem(item, quantityInCart);
}

void MenuItemCard::setItem(const MenuItem& item, int quantityInCart) {
    _item = item;
    setObjectName(QStringLiteral("menuItemCard_%1").arg(item.id));
    _image->setPath(item.imagePath);
    _name->setFullText(item.name);
    const bool addons = hasAvailableAddons(item);
    _sizesBadge->setVisible(item.hasVariations);
    _addonsBadge->setVisible(addons);
    _badges->setVisible(item.hasVariations || addons);
    _badges->relayout();
    _price->setText(formatRupees(item.price));
    static_cast<AddMark*>(_mark)->setCustomize(needsCustomization(item));
    _mark->setVisible(item.isAvailable);
    _veil->setVisible(!item.isAvailable);
    setEnabled(item.isAvailable);
    setCursor(item.isAvailable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    _dim->setVisible(!item.isAvailable);
    _dim->raise();
    _quantity = -1;
    setQuantity(quantityInCart);
}

void MenuItemCard::setQuantity(int quantity) {
    if (quantity == _quantity) {
        return;
    }
    _quantity = quantity;
    setProperty("quantity", quantity);
    _quantityPill->setText(QString::number(quantity));
    _quantityPill->setVisible(quantity > 0);
    _quantityPill->adjustSize();
    _quantityPill->move(_image->width() - _quantityPill->width() - 8, 8);
    update();
}

void MenuItemCard::paintEvent(QPaintEvent*) {
    // A 1-point border sits inside a 1-point margin so that the 2-point one takes its place;
    // the keyboard's focus draws the thicker one in the accent colour itself.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool inCart = _quantity >= 1;
    const bool thick = inCart || hasFocus();
    const qreal pen = thick ? 2 : 1;
    const qreal inset = thick ? pen / 2 : 1 + pen / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QColor outline = ScreenColors::border();
    if (hasFocus()) {
        outline = ScreenColors::accent();
    } else if (inCart) {
        outline = ScreenColors::withAlpha(ScreenColors::accent(), 0.5);
    }
    painter.setPen(QPen(outline, pen));
    painter.setBrush(AppTheme::cardColor());
    painter.drawRoundedRect(box, kCardRadius - inset, kCardRadius - inset);
}

void MenuItemCard::resizeEvent(QResizeEvent* event) {
    TapFrame::resizeEvent(event);
    _dim->setGeometry(rect());
}

bool MenuItemCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _image && event->type() == QEvent::Resize) {
        _veil->setGeometry(_image->rect());
        _quantityPill->adjustSize();
        _quantityPill->move(_image->width() - _quantityPill->width() - 8, 8);
    }
    return TapFrame::eventFilter(watched, event);
}
