#include "features/pos/views/menu_item_card.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/screen_ui.h"
#include "features/pos/controllers/menu_grid_logic.h"
#include "features/pos/views/menu_image.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/wrap_row.h"

namespace {

constexpr int kCardRadius = 16;
constexpr int kBorder = 2; // room for the thicker border, so the content never moves

Pill* badge(const QString& text, const QColor& color, QWidget* parent, const QString& objectName) {
    auto* pill = new Pill(text, color, Pill::Style::tinted, parent);
    pill->setObjectName(objectName);
    pill->setTextSize(10);
    pill->setTintOpacity(0.12, 0.3);
    return pill;
}

} // namespace

MenuItemCard::MenuItemCard(const MenuItem& item, int quantityInCart,
                           std::shared_ptr<DownloadCache> downloads, QWidget* parent)
    : TapFrame(parent), _item(item) {
    setObjectName(QStringLiteral("menuItemCard_%1").arg(item.id));
    setAttribute(Qt::WA_StyledBackground);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(kBorder, kBorder, kBorder, 10);
    _layout->setSpacing(6);

    auto* image = new MenuImage(std::move(downloads), item.imagePath, kCardRadius - kBorder, this);
    image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* imageLayout = new QVBoxLayout(image);
    imageLayout->setContentsMargins(8, 8, 8, 8);
    _quantityPill = new Pill(QString(), ScreenColors::accent(), Pill::Style::filled, image);
    _quantityPill->setObjectName(QStringLiteral("menuItemQty"));
    _quantityPill->setTextSize(12);
    _quantityPill->setPadding(9, 3);
    imageLayout->addWidget(_quantityPill, 0, Qt::AlignTop | Qt::AlignRight);
    imageLayout->addStretch();
    if (!item.isAvailable) {
        auto* veil = new QLabel(QStringLiteral("UNAVAILABLE"), image);
        veil->setObjectName(QStringLiteral("unavailableVeil"));
        veil->setAlignment(Qt::AlignCenter);
        veil->setStyleSheet(QStringLiteral("QLabel#unavailableVeil { background-color: rgba(0, 0, "
                                           "0, 128); color: white; font-weight: 800; font-size: "
                                           "13px; border-top-left-radius: %1px; "
                                           "border-top-right-radius: %1px; }")
                                .arg(kCardRadius - kBorder));
        imageLayout->setContentsMargins(0, 0, 0, 0);
        imageLayout->insertWidget(0, veil, 1);
    }
    _layout->addWidget(image, 1);

    auto* details = new QVBoxLayout;
    details->setContentsMargins(12, 2, 12, 0);
    details->setSpacing(6);
    auto* name = new ElidedLabel(item.name, this);
    name->setObjectName(QStringLiteral("menuItemName"));
    setLabelStyle(name, AppTheme::textPrimary(), 14, 700);
    details->addWidget(name);
    const bool addons = hasAvailableAddons(item);
    if (item.hasVariations || addons) {
        // A badge that does not fit beside the other wraps; one wider than the card is cut
        // at a word by the pill itself.
        auto* badges = new WrapRow(6, this);
        badges->setObjectName(QStringLiteral("menuItemBadges"));
        if (item.hasVariations) {
            badges->add(badge(QStringLiteral("Multiple Sizes"), ScreenColors::green(), badges,
                              QStringLiteral("multipleSizesBadge")));
        }
        if (addons) {
            badges->add(badge(QStringLiteral("Add-ons"), ScreenColors::amber(), badges,
                              QStringLiteral("addonsBadge")));
        }
        details->addWidget(badges);
    }
    auto* priceRow = new QHBoxLayout;
    auto* price = new QLabel(formatRupees(item.price), this);
    price->setObjectName(QStringLiteral("menuItemPrice"));
    setLabelStyle(price, ScreenColors::accent(), 15, 800);
    priceRow->addWidget(price, 1);
    if (item.isAvailable) {
        const bool sheet = needsCustomization(item);
        auto* mark = new QLabel(this);
        mark->setObjectName(sheet ? QStringLiteral("customizeMark") : QStringLiteral("addMark"));
        mark->setFixedSize(28, 28);
        mark->setAlignment(Qt::AlignCenter);
        mark->setPixmap(AppIcons::pixmap(sheet ? QStringLiteral("tune") : QStringLiteral("add"),
                                         Qt::white, 18, mark->devicePixelRatioF()));
        mark->setStyleSheet(
            QStringLiteral("QLabel#%1 { background-color: %2; border-radius: "
                           "14px; }")
                .arg(mark->objectName(),
                     ScreenColors::css(sheet ? ScreenColors::amber() : ScreenColors::accent())));
        priceRow->addWidget(mark);
    }
    details->addLayout(priceRow);
    _layout->addLayout(details);

    if (!item.isAvailable) {
        setEnabled(false);
        setCursor(Qt::ArrowCursor);
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.5);
        setGraphicsEffect(dim);
    }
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
    const bool inCart = quantity >= 1;
    // A 1-point border sits inside a 1-point margin so that the 2-point one takes its place.
    setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: %2; border: %3px solid %4; "
                       "border-radius: %5px; margin: %6px; }")
            .arg(objectName(), ScreenColors::css(AppTheme::cardColor()))
            .arg(inCart ? 2 : 1)
            .arg(ScreenColors::css(inCart ? ScreenColors::withAlpha(ScreenColors::accent(), 0.5)
                                          : ScreenColors::border()))
            .arg(kCardRadius)
            .arg(inCart ? 0 : 1));
}
