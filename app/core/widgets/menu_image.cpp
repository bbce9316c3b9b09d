#include "core/widgets/menu_image.h"

#include <QBuffer>
#include <QCache>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

#include "core/theme/app_icons.h"
#include "core/widgets/screen_ui.h"
#include "platform/network/download_cache.h"

namespace {

constexpr int kDecodedCacheKb = 48 * 1024;

QCache<QString, QImage>& decodedImages() {
    static QCache<QString, QImage> cache(kDecodedCacheKb);
    return cache;
}

QImage decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(MenuImage::decodeAllocationLimitMb);
    reader.setAutoTransform(true);
    return reader.read();
}

// The decoded picture under `key`, decoding `bytes()` and keeping the result on a miss.
template <typename Bytes> QImage decodedOnce(const QString& key, Bytes bytes) {
    if (const QImage* hit = decodedImages().object(key)) {
        return *hit;
    }
    const QImage image = decode(bytes());
    if (!image.isNull()) {
        decodedImages().insert(key, new QImage(image),
                               std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    }
    return image;
}

} // namespace

MenuImage::MenuImage(std::shared_ptr<DownloadCache> downloads, const std::optional<QString>& path,
                     int cornerRadius, QWidget* parent)
    : QWidget(parent)
    , _downloads(std::move(downloads))
    , _source(QStringLiteral("placeholder"))
    , _radius(cornerRadius) {
    setObjectName(QStringLiteral("menuImage"));
    setPath(path);
}

void MenuImage::setPath(const std::optional<QString>& path) {
    const QString trimmed = path ? path->trimmed() : QString();
    if (trimmed == _path && _resolved && (hasImage() || _source != u"file")) {
        return; // the same picture, shown or on its way
    }
    ++_generation;
    _path = trimmed;
    _resolved = true;
    _setImage(QImage());
    _source = QStringLiteral("placeholder");
    if (trimmed.isEmpty()) {
        return;
    }
    const QString lower = trimmed.toLower();
    if (!lower.startsWith(u"http://") && !lower.startsWith(u"https://")) {
        const QString file = lower.startsWith(u"file://") ? QUrl(trimmed).toLocalFile() : trimmed;
        const QFileInfo info(file);
        if (info.exists()) {
            _source = QStringLiteral("file");
            const QString key = QStringLiteral("file:%1@%2")
                                    .arg(info.absoluteFilePath(),
                                         QString::number(info.lastModified().toMSecsSinceEpoch()));
            _setImage(decodedOnce(key, [&file] {
                QFile f(file);
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            }));
            return;
        }
    }
    _source = QStringLiteral("network");
    if (!_downloads) {
        return;
    }
    if (const std::optional<QByteArray> cached = _downloads->cached(trimmed)) {
        _setImage(decodedOnce(trimmed, [&cached] { return *cached; }));
        if (hasImage()) {
            return;
        }
    }
    _download(QPointer<MenuImage>(this), _generation, _downloads, trimmed);
}

QCoro::Task<> MenuImage::_download(QPointer<MenuImage> target, quint64 generation,
                                   std::shared_ptr<DownloadCache> downloads, QString address) {
    try {
        auto downloading = downloads->download(address, address, maxDownloadBytes);
        co_await downloading;
    } catch (const std::exception& e) {
        qDebug().noquote() << "Menu image failed for" << address << e.what();
        co_return;
    }
    // A card shown again for another item meanwhile wants another picture.
    if (!target || target->_generation != generation) {
        co_return;
    }
    if (const std::optional<QByteArray> bytes = downloads->cached(address)) {
        target->_setImage(decodedOnce(address, [&bytes] { return *bytes; }));
    }
}

void MenuImage::_setImage(const QImage& image) {
    const bool changed = image.isNull() != _image.isNull() || !image.isNull();
    _image = image;
    update();
    if (changed) {
        Q_EMIT imageChanged();
    }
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
        painter.fillRect(area, ScreenColors::withAlpha(ScreenColors::neutral(), 0.10));
        const int size = std::max(24, std::min(width(), height()) / 3);
        const QPixmap icon = AppIcons::pixmap(QStringLiteral("restaurant"),
                                              ScreenColors::withAlpha(ScreenColors::neutral(), 0.7),
                                              size, devicePixelRatioF());
        painter.drawPixmap((width() - size) / 2, (height() - size) / 2, icon);
        return;
    }
    const QSizeF scaled = QSizeF(_image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2,
                        scaled.width(), scaled.height());
    painter.drawImage(target, _image);
}
