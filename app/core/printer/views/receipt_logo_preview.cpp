/*
 * Implements the receipt logo preview on top of a ShownPicture, which does the loading. setLogo
 * sends the trimmed path to the picture as a web address, a local file, or a clear. Each new image
 * triggers a repaint. paintEvent reads the picture's current image every time and draws a tinted
 * rounded square. On top of that it draws the fitted image, or the letter when no path is set, and
 * finally an outline.
 */
#include "core/printer/views/receipt_logo_preview.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_theme.h"
#include "core/widgets/shown_picture.h"

namespace {

bool isWebAddress(const QString& path) {
    return path.startsWith(u"http://") || path.startsWith(u"https://");
}

} // namespace

ReceiptLogoPreview::ReceiptLogoPreview(std::shared_ptr<DownloadCache> downloads, QWidget* parent)
    : QWidget(parent)
    , _picture(new ShownPicture(std::move(downloads), scaled_picture::Fit::contain, this))
    , _letter(QStringLiteral("R")) {
    setObjectName(QStringLiteral("receiptLogoPreview"));
    setFixedSize(side, side);
    // paintEvent reads _picture->image() directly, so each new image only needs a repaint.
    connect(_picture, &ShownPicture::imageChanged, this, qOverload<>(&QWidget::update));
    connect(_picture, &ShownPicture::failed, this,
            [this](const QString& error) {
                // Failures for web addresses are not logged; only local file paths are.
                if (!isWebAddress(_path)) {
                    qDebug().noquote()
                        << QStringLiteral("Logo image load error: %1 — path: %2").arg(error, _path);
                }
            });
}

bool ReceiptLogoPreview::hasImage() const {
    return !_picture->image().isNull();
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
    // An unchanged trimmed path skips the reload, but a new letter still repaints.
    if (trimmed != _path) {
        _path = trimmed;
        if (_path.isEmpty()) {
            _picture->clear();
        } else if (isWebAddress(_path)) {
            _picture->showAddress(_path);
        } else {
            _picture->showFile(_path);
        }
    }
    update();
}

void ReceiptLogoPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The box is in device pixels so the decode matches the physical size; for example, 54 at a
    // ratio of 2 gives 108 x 108.
    _picture->setBox(size() * devicePixelRatioF());
}

void ReceiptLogoPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A half-pixel inset keeps the 1-pixel outline inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(area, 12, 12);
    QColor tint = AppTheme::primaryColor();
    tint.setAlphaF(0.10f);
    painter.fillPath(clip, tint);
    const QImage& image = _picture->image();
    if (!image.isNull()) {
        painter.save();
        painter.setClipPath(clip);
        // For example, a 200 x 100 image in the 53 x 53 area scales to 53 x 26.5, and its top sits
        // at 0.5 + 13.25.
        const QSizeF scaled = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.left() + (area.width() - scaled.width()) / 2,
                            area.top() + (area.height() - scaled.height()) / 2, scaled.width(),
                            scaled.height());
        painter.drawImage(target, image);
        painter.restore();
    } else if (_path.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(22);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(AppTheme::primaryColor());
        painter.drawText(rect(), Qt::AlignCenter, _letter);
    }
    // The outline is drawn last so it sits over the image.
    QColor outline = AppTheme::primaryColor();
    outline.setAlphaF(0.25f);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clip);
}
