/*
 * Shows a menu item's picture, with a tinted placeholder icon under it until the picture has
 * loaded. MenuItemImage stacks three layers of its own size: the placeholder, a MenuImage that
 * loads the path through the download cache, and an optional overlay kept on top. setImage decides
 * whether the path is worth loading at all. Each imageChanged from the picture hides or shows the
 * placeholder, and its failed signal is passed on unchanged.
 */
#include "features/manager/views/menu_item_image.h"

#include <algorithm>

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_icons.h"
#include "core/widgets/menu_image.h"
#include "core/widgets/screen_ui.h"

MenuItemImagePlaceholder::MenuItemImagePlaceholder(bool available, int topRadius, QWidget* parent)
    : QWidget(parent), _available(available), _radius(topRadius) {
    setObjectName(QStringLiteral("menuItemImagePlaceholder"));
}

void MenuItemImagePlaceholder::setAvailable(bool available) {
    // Repaints only when the value actually changes.
    if (available != _available) {
        _available = available;
        update();
    }
}

void MenuItemImagePlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QPainterPath shape;
    // The rounded shape runs _radius past the bottom and is then clipped to the widget, so only
    // the top corners show rounded.
    shape.addRoundedRect(area.adjusted(0, 0, 0, _radius), _radius, _radius);
    painter.setClipRect(area);
    const QColor accent = ScreenColors::accent();
    const QColor grey = ScreenColors::neutral();
    // An unavailable item gets a grey wash instead of the light accent one.
    painter.fillPath(shape, _available ? ScreenColors::withAlpha(accent, 0.06)
                                       : ScreenColors::withAlpha(grey, 0.10));
    // The icon is a third of the shorter side, at least 20 px. Example: 120 × 90 gives 30, and 48
    // × 48 gives 20 instead of 16.
    const int size = std::max(20, int(std::min(width(), height()) / 3));
    const QPixmap icon = AppIcons::pixmap(QStringLiteral("restaurant_menu"),
                                          _available ? ScreenColors::withAlpha(accent, 0.30)
                                                     : ScreenColors::withAlpha(grey, 0.35),
                                          size, devicePixelRatioF());
    painter.drawPixmap((width() - size) / 2, (height() - size) / 2, icon);
}

MenuItemImage::MenuItemImage(std::shared_ptr<DownloadCache> downloads, int topRadius,
                             QWidget* parent)
    : QWidget(parent)
    , _placeholder(new MenuItemImagePlaceholder(true, topRadius, this))
    , _picture(new MenuImage(std::move(downloads), std::nullopt, topRadius, this)) {
    // The picture lies over the placeholder and draws nothing until it has come: a picture
    // still decoding must know the size it is drawn at.
    _picture->setPlaceholderShown(false);
    _picture->hide();
    connect(_picture, &MenuImage::imageChanged, this, &MenuItemImage::_showCurrent);
    connect(_picture, &MenuImage::failed, this, &MenuItemImage::failed);
}

void MenuItemImage::setOverlay(QWidget* overlay) {
    _overlay = overlay;
    // The overlay is reparented and sized to cover the image, and raised above both the
    // placeholder and the picture.
    overlay->setParent(this);
    overlay->setGeometry(rect());
    overlay->show();
    overlay->raise();
}

// Keeps every layer covering the whole widget as it resizes.
void MenuItemImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeholder->setGeometry(rect());
    _picture->setGeometry(rect());
    if (_overlay) {
        _overlay->setGeometry(rect());
    }
}

bool MenuItemImage::hasImage() const {
    return _picture->hasImage();
}

void MenuItemImage::_showCurrent() {
    // The placeholder hides only once the picture actually holds an image.
    _placeholder->setVisible(!_picture->hasImage());
}

void MenuItemImage::setImage(const std::optional<QString>& path, bool available) {
    _placeholder->setAvailable(available);
    // A path counts only if it is non-empty and is either an http or https address (checked
    // trimmed and lower-cased) or a file that exists. Anything else shows the placeholder without
    // trying to load.
    bool picture = path && !path->isEmpty();
    if (picture) {
        const QString lower = path->trimmed().toLower();
        const bool web = lower.startsWith(u"http://") || lower.startsWith(u"https://");
        picture = web || QFileInfo::exists(*path);
    }
    // A path that does not count is cleared from the picture and the picture is hidden, so nothing
    // is loaded for it.
    _picture->setPath(picture ? path : std::nullopt);
    _picture->setVisible(picture);
    _showCurrent();
}

MenuItemImage* buildMenuItemImage(const std::shared_ptr<DownloadCache>& downloads,
                                  const std::optional<QString>& path, bool available, int topRadius,
                                  QWidget* parent) {
    auto* image = new MenuItemImage(downloads, topRadius, parent);
    image->setImage(path, available);
    return image;
}
