#include "features/manager/views/menu_item_cards.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/manager/controllers/menu_item_management.h"
#include "features/manager/views/menu_item_image.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/wrap_row.h"

using namespace menu_item_management;

namespace {

constexpr int kTileRadius = 16;
constexpr int kRowImageWidth = 88;

QColor prepTimeColor() {
    return ScreenColors::materialOrange700();
}

QColor addonColor() {
    return ScreenColors::materialBlue();
}

QLabel* priceLabel(QWidget* parent, TextStyle style) {
    auto* price = new QLabel(parent);
    price->setObjectName(QStringLiteral("managedItemPrice"));
    price->setTextFormat(Qt::PlainText);
    setTextStyle(price, style, Tone::accent);
    // A price is never cut: it keeps the width of its text.
    price->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return price;
}

} // namespace

// The picture's upper layer on a grid card: the category in a small pill at the top left and,
// for an unavailable item, a dark veil with a red "Unavailable" pill in the middle.
class MenuItemImageOverlay final : public QWidget {
public:
    explicit MenuItemImageOverlay(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("imageOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        _category = new Pill(QString(), QColor(0, 0, 0, 150), Pill::Style::filled, this);
        _category->setObjectName(QStringLiteral("menuItemCategory"));
        _category->setTextSize(10);
        _unavailable =
            new Pill(QStringLiteral("Unavailable"), ScreenColors::red(), Pill::Style::filled, this);
        _unavailable->setObjectName(QStringLiteral("unavailableBadge"));
    }
    void showItem(const QString& category, bool available) {
        _category->setText(category);
        _available = available;
        _unavailable->setVisible(!available);
        _place();
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override { _place(); }
    void paintEvent(QPaintEvent*) override {
        if (_available) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath veil;
        const int r = kTileRadius - 1;
        veil.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
        painter.setClipRect(rect());
        painter.fillPath(veil, QColor(0, 0, 0, 89)); // 35 %
    }

private:
    void _place() {
        const int room = std::max(0, width() - 16);
        const QSize category = _category->sizeHint();
        _category->setGeometry(8, 8, std::min(category.width(), room), category.height());
        const QSize unavailable = _unavailable->sizeHint();
        _unavailable->setGeometry((width() - unavailable.width()) / 2,
                                  (height() - unavailable.height()) / 2, unavailable.width(),
                                  unavailable.height());
    }

    Pill* _category;
    Pill* _unavailable;
    bool _available = true;
};

ManagedMenuItemCard::ManagedMenuItemCard(std::shared_ptr<DownloadCache> downloads, QWidget* parent)
    : QFrame(parent), _downloads(std::move(downloads)) {}

void ManagedMenuItemCard::bindRow(const QJsonObject& row, std::optional<qint64> id,
                                  const QString& cardPrefix) {
    _row = row;
    _id = id;
    const QString key = QString::number(id.value_or(0));
    setObjectName(cardPrefix + key);
    _edit->setObjectName(QStringLiteral("menuItemEdit_") + key);
    _delete->setObjectName(QStringLiteral("menuItemDelete_") + key);
}

QToolButton* ManagedMenuItemCard::editButton(int iconSize) {
    _edit = iconButton(QStringLiteral("edit"), ScreenColors::accent(), QString(), this, iconSize);
    _edit->setToolTip(QStringLiteral("Edit"));
    connect(_edit, &QToolButton::clicked, this, [this] { Q_EMIT editRequested(_row); });
    return _edit;
}

QToolButton* ManagedMenuItemCard::deleteButton(int iconSize) {
    _delete = iconButton(QStringLiteral("delete"), ScreenColors::red(), QString(), this, iconSize);
    _delete->setToolTip(QStringLiteral("Delete"));
    connect(_delete, &QToolButton::clicked, this, [this] { Q_EMIT deleteRequested(_id); });
    return _delete;
}

Pill* ManagedMenuItemCard::badge(const QColor& color) {
    auto* pill =
        new Pill(QString(), ScreenColors::withAlpha(color, 0.8), Pill::Style::tinted, this);
    pill->setTextSize(10);
    pill->setTintOpacity(0.125, 0.0); // 10 % of the full colour under 80 % text
    pill->setPadding(6, 2);
    return pill;
}

void ManagedMenuItemCard::showBadge(Pill* badge, const std::optional<QString>& text) {
    if (text) {
        badge->setText(*text);
    }
    badge->setObjectName(text ? QStringLiteral("badge_") + *text : QString());
    badge->setVisible(text.has_value());
}

// ---- List row ----

ManagedMenuItemRow::ManagedMenuItemRow(std::shared_ptr<DownloadCache> downloads, QWidget* parent)
    : ManagedMenuItemCard(std::move(downloads), parent) {
    setProperty("card", true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 0, 8);
    layout->setSpacing(12);
    _image = new MenuItemImage(_downloads, 0, this);
    _image->setFixedWidth(kRowImageWidth);
    layout->addWidget(_image);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    _name = new ElidedLabel(QString(), this);
    _name->setObjectName(QStringLiteral("managedItemName"));
    setTextStyle(_name, TextStyle::bold15);
    titleRow->addWidget(_name, 1);
    _price = priceLabel(this, TextStyle::extraBold15);
    titleRow->addWidget(_price);
    middle->addLayout(titleRow);
    _category = new ElidedLabel(QString(), this);
    _category->setObjectName(QStringLiteral("menuItemCategory"));
    setTint(_category, "category", Tone::secondary);
    setTextStyle(_category, TextStyle::regular11, Tone::secondary);
    auto* categoryRow = new QHBoxLayout;
    categoryRow->addWidget(_category);
    categoryRow->addStretch(1);
    middle->addLayout(categoryRow);
    _badges = new WrapRow(6, this);
    _unavailable = badge(ScreenColors::red());
    _addon = badge(addonColor());
    _variations = badge(ScreenColors::accent());
    _prepTime = badge(prepTimeColor());
    for (Pill* pill : {_unavailable, _addon, _variations, _prepTime}) {
        _badges->add(pill);
    }
    middle->addWidget(_badges);
    middle->addStretch();
    layout->addLayout(middle, 1);

    _actions = new QWidget(this);
    auto* actionRow = new QHBoxLayout(_actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(0);
    actionRow->addWidget(divider(_actions, Qt::Vertical));
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    QToolButton* edit = editButton(24);
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QToolButton* remove = deleteButton(24);
    remove->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    edit->setParent(_actions);
    remove->setParent(_actions);
    column->addWidget(edit, 1);
    column->addWidget(divider(_actions));
    column->addWidget(remove, 1);
    actionRow->addLayout(column);
    layout->addWidget(_actions);
}

void ManagedMenuItemRow::bind(const QJsonObject& row, bool canManage) {
    const MenuItemCardData data = menuItemCardData(row);
    bindRow(row, data.id, QStringLiteral("menuItemRow_"));
    _image->setImage(data.imagePath, data.available);
    _name->setFullText(data.name);
    _price->setText(data.priceText);
    _category->setFullText(data.categoryName);
    showBadge(_unavailable, data.available ? std::nullopt
                                           : std::optional<QString>(QStringLiteral("Unavailable")));
    showBadge(_addon, data.addon ? std::optional<QString>(QStringLiteral("Add-on")) : std::nullopt);
    showBadge(_variations, data.variations ? std::optional<QString>(QStringLiteral("Variations"))
                                           : std::nullopt);
    showBadge(_prepTime, data.prepTimeBadge);
    _badges->relayout();
    _actions->setVisible(canManage);
}

// ---- Grid tile ----

ManagedMenuItemTile::ManagedMenuItemTile(std::shared_ptr<DownloadCache> downloads, QWidget* parent)
    : ManagedMenuItemCard(std::move(downloads), parent) {
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 10);
    layout->setSpacing(8);

    _image = new MenuItemImage(_downloads, kTileRadius - 1, this);
    _image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _overlay = new MenuItemImageOverlay(_image);
    _image->setOverlay(_overlay);
    layout->addWidget(_image, 1);

    _name = new ElidedLabel(QString(), this);
    _name->setObjectName(QStringLiteral("managedItemName"));
    setTextStyle(_name, TextStyle::bold15);
    auto* nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(12, 0, 12, 0);
    nameRow->addWidget(_name);
    layout->addLayout(nameRow);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 0, 6, 0);
    bottom->setSpacing(2);
    _priceAndBadges = new WrapRow(5, this);
    _price = priceLabel(_priceAndBadges, TextStyle::extraBold14);
    _priceAndBadges->add(_price);
    _addon = badge(addonColor());
    _variations = badge(ScreenColors::accent());
    _prepTime = badge(prepTimeColor());
    for (Pill* pill : {_addon, _variations, _prepTime}) {
        _priceAndBadges->add(pill);
    }
    bottom->addWidget(_priceAndBadges, 1, Qt::AlignVCenter);
    _controls = new QBoxLayout(QBoxLayout::LeftToRight);
    _controls->setSpacing(0);
    _controls->addWidget(editButton(18));
    _controls->addWidget(deleteButton(18));
    bottom->addLayout(_controls);
    bottom->setAlignment(_controls, Qt::AlignTop);
    layout->addLayout(bottom);
}

void ManagedMenuItemTile::resizeEvent(QResizeEvent* event) {
    ManagedMenuItemCard::resizeEvent(event);
    _arrangeControls();
}

void ManagedMenuItemTile::_arrangeControls() {
    // Side by side when the price fits beside them, else one above the other, so that the
    // price is never cut on a narrow tile.
    const int controls = _edit->sizeHint().width() + _delete->sizeHint().width();
    const int room = width() - 12 - 6 - 2 - controls;
    _controls->setDirection(room >= _price->sizeHint().width() ? QBoxLayout::LeftToRight
                                                               : QBoxLayout::TopToBottom);
}

void ManagedMenuItemTile::bind(const QJsonObject& row, bool canManage) {
    const MenuItemCardData data = menuItemCardData(row);
    bindRow(row, data.id, QStringLiteral("menuItemTile_"));
    _image->setImage(data.imagePath, data.available);
    static_cast<MenuItemImageOverlay*>(_overlay)->showItem(data.categoryName, data.available);
    _name->setFullText(data.name);
    _price->setText(data.priceText);
    showBadge(_addon, data.addon ? std::optional<QString>(QStringLiteral("Add-on")) : std::nullopt);
    showBadge(_variations,
              data.variations ? std::optional<QString>(QStringLiteral("Var")) : std::nullopt);
    showBadge(_prepTime, data.prepTimeBadge);
    _priceAndBadges->relayout();
    _edit->setVisible(canManage);
    _delete->setVisible(canManage);
    _arrangeControls();
}
