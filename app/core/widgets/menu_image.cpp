/*
 * Shows an item's picture in a widget. setPath sorts a path into placeholder, local file or
 * network address and hands it to a ShownPicture child, which loads and decodes it. resizeEvent
 * gives the child the widget's size in device pixels as the box to decode for. The child's
 * imageChanged repaints the widget and is re-emitted, and its failures are forwarded. paintEvent
 * clips to a shape with rounded top corners and square bottom, then draws the picture scaled to
 * cover and centred, or, with no picture and placeholders on, a faint fill with a centred icon.
 */
#include "core/widgets/menu_image.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include "core/theme/app_icons.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/shown_picture.h"

MenuImage::MenuImage(std::shared_ptr<DownloadCache> downloads, const std::optional<QString>& path,
                     int cornerRadius, QWidget* parent)
    : QWidget(parent)
    , _picture(new ShownPicture(std::move(downloads), scaled_picture::Fit::cover, this))
    , _source(QStringLiteral("placeholder"))
    , _radius(cornerRadius) {
    setObjectName(QStringLiteral("menuImage"));
    connect(_picture, &ShownPicture::imageChanged, this, [this] {
        update();
        Q_EMIT imageChanged();
    });
    connect(_picture, &ShownPicture::failed, this, &MenuImage::failed);
    setPath(path);
}

bool MenuImage::hasImage() const {
    return !_picture->image().isNull();
}

void MenuImage::setPlaceholderShown(bool shown) {
    _placeholderShown = shown;
    update();
}

void MenuImage::setPath(const std::optional<QString>& path) {
    // A null optional and a whitespace-only path both become the placeholder and clear any picture
    // already shown.
    const QString trimmed = path ? path->trimmed() : QString();
    if (trimmed.isEmpty()) {
        _source = QStringLiteral("placeholder");
        _picture->clear();
        return;
    }
    const QString lower = trimmed.toLower();
    if (!lower.startsWith(u"http://") && !lower.startsWith(u"https://")) {
        // QUrl parses the trimmed text, not the lowered copy, so the local path keeps its case.
        const QString file = lower.startsWith(u"file://") ? QUrl(trimmed).toLocalFile() : trimmed;
        if (QFileInfo::exists(file)) {
            _source = QStringLiteral("file");
            _picture->showFile(file);
            return;
        }
    }
    // Reached by http(s) addresses and also by local paths that do not exist, which are passed to
    // showAddress as they are.
    _source = QStringLiteral("network");
    _picture->showAddress(trimmed);
}

void MenuImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A 100x80 widget at ratio 2 asks for a 200x160 box.
    _picture->setBox(size() * devicePixelRatioF());
}

void MenuImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    const QRectF area = rect();
    // Top corners are quadratic curves whose control point is the corner itself, _radius along
    // each edge; the bottom corners stay square.
    clip.moveTo(area.bottomLeft());
    clip.lineTo(area.left(), area.top() + _radius);
    clip.quadTo(area.topLeft(), QPointF(area.left() + _radius, area.top()));
    clip.lineTo(area.right() - _radius, area.top());
    clip.quadTo(area.topRight(), QPointF(area.right(), area.top() + _radius));
    clip.lineTo(area.bottomRight());
    clip.closeSubpath();
    painter.setClipPath(clip);
    const QImage& image = _picture->image();
    if (image.isNull()) {
        if (!_placeholderShown) {
            return;
        }
        painter.fillRect(area, ScreenColors::withAlpha(ScreenColors::neutral(), 0.10));
        // The icon is a third of the shorter side, at least 24: 90x120 gives 30, and 60x60 gives
        // 20, raised to 24.
        const int size = std::max(24, std::min(width(), height()) / 3);
        const QPixmap icon = AppIcons::pixmap(QStringLiteral("restaurant"),
                                              ScreenColors::withAlpha(ScreenColors::neutral(), 0.7),
                                              size, devicePixelRatioF());
        painter.drawPixmap((width() - size) / 2, (height() - size) / 2, icon);
        return;
    }
    // The image covers the area: a 400x200 image in 100x100 scales to 200x100 at x = -50, so its
    // sides fall outside and are cut off.
    const QSizeF scaled = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2,
                        scaled.width(), scaled.height());
    painter.drawImage(target, image);
}
