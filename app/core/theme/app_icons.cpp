#include "core/theme/app_icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmapCache>
#include <QStandardPaths>

namespace {

struct LoadedFont {
    QString path;
    QString family;
};

const LoadedFont& loadedFont() {
    static const LoadedFont loaded = [] {
        LoadedFont result;
        // Debian's fonts-material-design-icons-iconfont; found through the XDG data folders.
        result.path = QStandardPaths::locate(
            QStandardPaths::GenericDataLocation,
            QStringLiteral(
                "fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
        if (result.path.isEmpty()) {
            return result;
        }
        // Added after the system's fonts are listed, the file wins over a copy of the same font
        // that the system may hold in a compressed web format (slow to open on every start).
        QFontDatabase::hasFamily(QStringLiteral("Material Icons"));
        const int id = QFontDatabase::addApplicationFont(result.path);
        if (id >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) {
                result.family = families.first();
            }
        }
        return result;
    }();
    return loaded;
}

} // namespace

bool AppIcons::ensureLoaded() {
    return !loadedFont().family.isEmpty();
}

QString AppIcons::fontPath() {
    return loadedFont().path;
}

QString AppIcons::family() {
    return loadedFont().family;
}

QFont AppIcons::font(int pixelSize) {
    QFont font(family());
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QPixmap AppIcons::pixmap(const QString& name, const QColor& color, int size,
                         qreal devicePixelRatio) {
    if (!ensureLoaded() || size <= 0 || devicePixelRatio <= 0) {
        return {};
    }
    // Cards and rows draw the same few icons over and over: each is drawn from the font once.
    const QString key = QStringLiteral("appIcon/%1/%2/%3/%4")
                            .arg(name)
                            .arg(color.rgba(), 0, 16)
                            .arg(size)
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    const int side = qRound(size * devicePixelRatio);
    pixmap = QPixmap(side, side);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(size));
    painter.setPen(color);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, name);
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon AppIcons::icon(const QString& name, const QColor& color, int size) {
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap drawn = pixmap(name, color, size, ratio);
        if (!drawn.isNull()) {
            icon.addPixmap(drawn);
        }
    }
    return icon;
}
