#include "core/printer/views/receipt_logo_preview.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_theme.h"
#include "platform/network/download_cache.h"

namespace {

constexpr int kAllocationLimitMb = 64;

bool isWebAddress(const QString& path) {
    return path.startsWith(u"http://") || path.startsWith(u"https://");
}

QImage decode(QIODevice* device, QString* error) {
    QImageReader reader(device);
    reader.setAllocationLimit(kAllocationLimitMb);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() && error) {
        *error = reader.errorString();
    }
    return image;
}

} // namespace

ReceiptLogoPreview::ReceiptLogoPreview(std::shared_ptr<DownloadCache> downloads, QWidget* parent)
    : QWidget(parent), _downloads(std::move(downloads)), _letter(QStringLiteral("R")) {
    setObjectName(QStringLiteral("receiptLogoPreview"));
    setFixedSize(side, side);
}

QString ReceiptLogoPreview::source() const {
    if (_path.isEmpty()) {
        return QStringLiteral("letter");
    }
    return isWebAddress(_path) ? QStringLiteral("network") : QStringLiteral("file");
}

void ReceiptLogoPreview::setLogo(const QString& path, const QString& letter) {
    _letter = letter;
    const QString trimmed = path.trimmed();
    if (trimmed != _path) {
        _path = trimmed;
        _load();
    }
    update();
}

void ReceiptLogoPreview::_load() {
    ++_generation;
    _image = QImage();
    if (_path.isEmpty()) {
        return;
    }
    if (isWebAddress(_path)) {
        if (_downloads) {
            if (const std::optional<QByteArray> cached = _downloads->cached(_path)) {
                QBuffer buffer;
                buffer.setData(*cached);
                buffer.open(QIODevice::ReadOnly);
                _image = decode(&buffer, nullptr);
            }
            if (_image.isNull()) {
                _download(QPointer<ReceiptLogoPreview>(this), _downloads, _path, _generation);
            }
        }
        return;
    }
    QFile file(_path);
    QString error;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
    } else {
        _image = decode(&file, &error);
    }
    if (_image.isNull()) {
        qDebug().noquote()
            << QStringLiteral("Logo image load error: %1 — path: %2").arg(error, _path);
    }
}

QCoro::Task<> ReceiptLogoPreview::_download(QPointer<ReceiptLogoPreview> target,
                                            std::shared_ptr<DownloadCache> downloads,
                                            QString address, int generation) {
    try {
        auto downloading = downloads->download(address, address, maxDownloadBytes);
        co_await downloading;
    } catch (const std::exception&) {
        co_return; // the preview stays empty
    }
    const std::optional<QByteArray> bytes = downloads->cached(address);
    if (!target || target->_generation != generation || !bytes) {
        co_return;
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    target->_image = decode(&buffer, nullptr);
    target->update();
}

void ReceiptLogoPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(area, 12, 12);
    QColor tint = AppTheme::primaryColor();
    tint.setAlphaF(0.10f);
    painter.fillPath(clip, tint);
    if (!_image.isNull()) {
        painter.save();
        painter.setClipPath(clip);
        const QSizeF scaled = QSizeF(_image.size()).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.left() + (area.width() - scaled.width()) / 2,
                            area.top() + (area.height() - scaled.height()) / 2, scaled.width(),
                            scaled.height());
        painter.drawImage(target, _image);
        painter.restore();
    } else if (_path.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(22);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(AppTheme::primaryColor());
        painter.drawText(rect(), Qt::AlignCenter, _letter);
    }
    QColor outline = AppTheme::primaryColor();
    outline.setAlphaF(0.25f);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clip);
}
