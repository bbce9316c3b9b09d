#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// Pictures decoded no larger than they are drawn: a phone photo of 12 megapixels shown 200 px
// wide costs what a thumbnail costs. Safe on any thread.
namespace scaled_picture {

// What decoding one picture may take at most, its decoded image included: a progressive
// 108-megapixel phone photo fits, as does a 16-bit PNG of the most pixels allowed below.
constexpr qint64 kMaxNeedBytes = 512LL * 1024 * 1024;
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

// The memory that read() of the same picture takes at its height, in bytes, judged generously
// from its header: a progressive JPEG's decoder holds the whole picture's coefficients, a 16-bit
// PNG is read whole before it is scaled, a baseline JPEG or an 8-bit PNG only about what comes
// out. 0 for what read() refuses at once.
qint64 need(QIODevice* device, QSize box, Fit fit);
qint64 fileNeed(const QString& path, QSize box, Fit fit);

// The picture read from `device`, upright, at scaledSize() for `box` (in device pixels). A
// damaged file, one that is no picture and one past the limits above give a null image.
Decoded read(QIODevice* device, QSize box, Fit fit);
Decoded readFile(const QString& path, QSize box, Fit fit);

struct Stored {
    bool stored = false;
    QString unreadable; // why the picture cannot be read, when that kept it from being stored
};

// Writes `source` to `target` at most `maxWidth` pixels wide, upright, in the source's own
// format. A narrower picture, or one in a format that cannot be written, is copied unchanged once
// it has been read through; a picture that cannot be read is not stored. `source` is never
// changed.
Stored storeNarrowed(const QString& source, const QString& target, int maxWidth);
// The memory storeNarrowed() takes at its height.
qint64 storeNeed(const QString& source, int maxWidth);

// What the operator reads when a picked picture cannot be shown, `reason` being read()'s error.
QString cannotShowMessage(const QString& reason);

} // namespace scaled_picture
