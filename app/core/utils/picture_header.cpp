#include "core/utils/picture_header.h"

#include <algorithm>

#include <QIODevice>
#include <QtEndian>

namespace picture_header {
namespace {

// A scan through markers stops here: a frame header comes before the picture's data, after at
// most a few application segments (EXIF with its thumbnail, colour profiles).
constexpr int kMaxMarkers = 64;

quint16 bigEndian16(const QByteArray& bytes, qsizetype at) {
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

qint64 roundUp(qint64 value, qint64 step) {
    return (value + step - 1) / step * step;
}

// The coefficient buffer of a progressive frame header's body (after its length): as libjpeg
// allocates it, each component's blocks rounded up to whole MCUs.
qint64 coefficientBytes(const QByteArray& frame) {
    if (frame.size() < 6) {
        return 0;
    }
    const qint64 height = bigEndian16(frame, 1);
    const qint64 width = bigEndian16(frame, 3);
    const int components = quint8(frame.at(5));
    if (frame.size() < 6 + components * 3) {
        return 0;
    }
    int maxH = 1;
    int maxV = 1;
    for (int c = 0; c < components; ++c) {
        const quint8 sampling = quint8(frame.at(6 + c * 3 + 1));
        maxH = std::max(maxH, sampling >> 4);
        maxV = std::max(maxV, sampling & 0x0F);
    }
    qint64 bytes = 0;
    for (int c = 0; c < components; ++c) {
        const quint8 sampling = quint8(frame.at(6 + c * 3 + 1));
        const int h = std::max(1, sampling >> 4);
        const int v = std::max(1, sampling & 0x0F);
        const qint64 blocksAcross = (width * h + maxH * 8 - 1) / (maxH * 8);
        const qint64 blocksDown = (height * v + maxV * 8 - 1) / (maxV * 8);
        bytes += roundUp(blocksAcross, h) * roundUp(blocksDown, v) * 64 * 2;
    }
    return bytes;
}

void readJpeg(QIODevice* device, Layout& layout) {
    if (!device->seek(device->pos() + 2)) { // past SOI
        return;
    }
    for (int markers = 0; markers < kMaxMarkers; ++markers) {
        const QByteArray head = device->read(4);
        if (head.size() < 4 || quint8(head.at(0)) != 0xFF) {
            return;
        }
        const quint8 marker = quint8(head.at(1));
        const qint64 length = bigEndian16(head, 2);
        if (marker == 0xFF || length < 2) {
            return; // fill bytes or a damaged segment: not worth reading on
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            const bool progressive =
                marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            if (progressive) {
                layout.jpegCoefficientBytes = coefficientBytes(device->read(length - 2));
            }
            return;
        }
        if (marker == 0xDA || !device->seek(device->pos() + length - 2)) {
            return; // the picture's data began without a frame header
        }
    }
}

void readPng(const QByteArray& start, Layout& layout) {
    // Signature, IHDR's length and type, width, height, then depth at 24, interlacing at 28.
    if (start.size() < 29 || start.mid(12, 4) != "IHDR") {
        return;
    }
    layout.pngDeep = quint8(start.at(24)) > 8;
    layout.pngReadWhole = layout.pngDeep || quint8(start.at(28)) != 0;
}

} // namespace

Layout read(QIODevice* device) {
    Layout layout;
    if (device->isSequential()) {
        return layout;
    }
    const qint64 start = device->pos();
    const QByteArray first = device->peek(29);
    if (first.startsWith("\xFF\xD8")) {
        readJpeg(device, layout);
    } else if (first.startsWith("\x89PNG\r\n\x1A\n")) {
        readPng(first, layout);
    }
    device->seek(start);
    return layout;
}

} // namespace picture_header
