/*
 * A square label showing the app logo clipped to a circle. The logo is decoded once and kept in
 * the global QPixmapCache under its resource path. preload() can start that decode early on the
 * background pool. roundPixmap() uses the preloaded image only if it has already finished,
 * otherwise it loads the file at once, then paints a circle at the requested device pixel ratio.
 */
#include "core/widgets/app_logo.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/threads/background_pool.h"

namespace {

QFuture<QImage>& preloading() {
    // Invalid until preload() first runs; since preload() only starts a decode while this is
    // invalid, at most one is started.
    static QFuture<QImage> decoding;
    return decoding;
}

} // namespace

AppLogo::AppLogo(int size, QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("appLogo"));
    setFixedSize(size, size);
    setPixmap(roundPixmap(size, devicePixelRatioF()));
}

QString AppLogo::resourcePath() {
    return QStringLiteral(":/assets/logos/logo.png");
}

void AppLogo::preload() {
    if (!preloading().isValid()) {
        preloading() = QtConcurrent::run(backgroundPool(), [] { return QImage(resourcePath()); });
    }
}

QPixmap AppLogo::roundPixmap(int size, qreal devicePixelRatio) {
    // Side in device pixels: size 40 at ratio 2.5 gives a 100 x 100 pixmap.
    const int pixels = qRound(size * devicePixelRatio);
    QPixmap result(pixels, pixels);
    result.fill(Qt::transparent);
    // Decoded once: every app bar and drawer (and each theme change) draws the same logo.
    QPixmap source;
    if (!QPixmapCache::find(resourcePath(), &source)) {
        const QFuture<QImage>& preloaded = preloading();
        if (preloaded.isValid() && preloaded.isFinished()) {
            source = QPixmap::fromImage(preloaded.result());
        } else {
            source.load(resourcePath()); // not started or not done: never waits for it
        }
        // If the cache later evicts it, the next call reaches this branch again and reuses the
        // finished preload or loads anew.
        QPixmapCache::insert(resourcePath(), source);
    }
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, pixels, pixels));
    painter.setClipPath(circle);
    painter.drawPixmap(QRect(0, 0, pixels, pixels), source);
    painter.end();
    // With the ratio set, the 100-pixel image paints as 40 logical pixels.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}
