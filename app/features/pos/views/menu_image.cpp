/*
 * Puts an item's picture, or a placeholder, into a widget whose top corners are rounded and whose
 * bottom ones are square. The constructor sorts the path into three cases: none, a local file read
 * at once, or a network address. For an address it uses a cached copy when there is one and
 * otherwise starts a download. Whatever arrives goes through _setImage, which stores it and
 * schedules a repaint. paintEvent draws whichever image is held, or the placeholder until one
 * arrives.
 */
#include "features/pos/views/menu_image.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

#include "core/theme/app_icons.h"
#include "features/pos/views/pos_ui.h"
#include "platform/images/network_image_cache.h"

namespace {

// Started and never awaited. The QPointer turns null if the widget is destroyed during the
// download, so apply is skipped then. A null image, meaning a failed load, also leaves the
// placeholder in place.
QCoro::Task<> loadInto(QPointer<MenuImage> target, QUrl url,
                       std::function<void(MenuImage*, QImage)> apply) {
    const QImage image = co_await NetworkImageCache::instance().load(url);
    if (target && !image.isNull()) {
        apply(target.data(), image);
    }
}

} // namespace

MenuImage::MenuImage(const std::optional<QString>& path, int cornerRadius, QWidget* parent)
    : QWidget(parent), _source(QStringLiteral("placeholder")), _radius(cornerRadius) {
    setObjectName(QStringLiteral("menuImage"));
    const QString trimmed = path ? path->trimmed() : QString();
    if (trimmed.isEmpty()) {
        return;
    }
    // Only the scheme test uses the lower-cased copy; each URL is built from the trimmed text, so
    // the case of the rest of the address is kept.
    const QString lower = trimmed.toLower();
    QUrl networkUrl;
    if (lower.startsWith(u"http://") || lower.startsWith(u"https://")) {
        networkUrl = QUrl(trimmed);
    } else {
        const QString file = lower.startsWith(u"file://") ? QUrl(trimmed).toLocalFile() : trimmed;
        if (QFileInfo::exists(file)) {
            _source = QStringLiteral("file");
            _setImage(decodeImageBytes([&file] {
                QFile f(file);
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            }()));
            return;
        }
        networkUrl = QUrl(trimmed); // a missing file: the loader fails and the icon stays
    }
    _source = QStringLiteral("network");
    // A cached image is shown synchronously, so no coroutine starts and the card never flashes the
    // placeholder.
    const QImage cached = NetworkImageCache::instance().cached(networkUrl);
    if (!cached.isNull()) {
        _setImage(cached);
        return;
    }
    loadInto(QPointer<MenuImage>(this), networkUrl,
             [](MenuImage* self, QImage image) { self->_setImage(image); });
}

void MenuImage::_setImage(const QImage& image) {
    _image = image;
    update();
}

void MenuImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    const QRectF area = rect();
    clip.moveTo(area.bottomLeft());
    clip.lineTo(area.left(), area.top() + _radius);
    clip.quadTo(area.topLeft(), QPointF(area.left() + _radius, area.top()));
    clip.lineTo(area.right() - _radius, area.top());
    clip.quadTo(area.topRight(), QPointF(area.right(), area.top() + _radius));
    clip.lineTo(area.bottomRight());
    clip.closeSubpath();
    painter.setClipPath(clip);
    if (_image.isNull()) {
        painter.fillRect(area, PosColors::withAlpha(PosColors::neutral(), 0.10));
        // For example, a 120×90 area gives max(24, 90 / 3) = 30, a 30-pixel icon centred in the
        // area.
        const int size = std::max(24, std::min(width(), height()) / 3);
        const QPixmap icon = AppIcons::pixmap(QStringLiteral("restaurant"),
                                              PosColors::withAlpha(PosColors::neutral(), 0.7), size,
                                              devicePixelRatioF());
        painter.drawPixmap((width() - size) / 2, (height() - size) / 2, icon);
        return;
    }
    // The image covers the whole area and is centred, and the clip path crops the overflow. A
    // 200×100 image in a 100×100 area scales to 200×100 at x = −50, losing 50 pixels on each side.
    const QSizeF scaled = QSizeF(_image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2,
                        scaled.width(), scaled.height());
    painter.drawImage(target, _image);
}
