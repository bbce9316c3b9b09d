#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// `image` as the bytes of a PNG file, as a server or a file would hold them.
inline QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture of `size` filled with `colour` (transparent where it is), as PNG bytes.
inline QByteArray pngBytes(QSize size, const QColor& colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return pngBytes(image);
}
