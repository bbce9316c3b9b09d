#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// Pictures decoded no larger than they are drawn: a phone photo of 12 megapixels shown 200 px
// wide costs what a thumbnail costs. Safe on any thread.
namespace scaled_picture {

// What one picture may allocate once decoded: a 12-megapixel photo fits.
constexpr int kAllocationLimitMb = 64;
// Larger pictures are not decoded at all: a few kilobytes of a compressed bomb would otherwise
// cost seconds of work. A JPEG decodes straight to an eighth of its size, so a 108-megapixel
// phone photo still shows.
constexpr qint64 kMaxPixels = 50'000'000;
constexpr qint64 kMaxJpegPixels = 120'000'000;

enum class Fit {
    cover,   // fills the box, cropped
    contain, // fits inside the box whole
};

struct Decoded {
    QImage image; // null when the picture could not be read
    QString error;
};

// The smallest size of a `full`-sized picture that still covers or fits into `box`; never larger
// than `full`.
QSize scaledSize(QSize full, QSize box, Fit fit);

// The picture read from `device`, upright, at scaledSize() for `box` (in device pixels). A
// damaged file, one that is no picture and one past the limits above give a null image.
Decoded read(QIODevice* device, QSize box, Fit fit);
Decoded readFile(const QString& path, QSize box, Fit fit);

// Writes `source` to `target` at most `maxWidth` pixels wide, upright, in the source's own
// format; a narrower picture, or one that cannot be read or written scaled, is copied unchanged.
// `source` is never changed. False when nothing could be written.
bool storeNarrowed(const QString& source, const QString& target, int maxWidth);

} // namespace scaled_picture
