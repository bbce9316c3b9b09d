#pragma once

#include <QtGlobal>

class QIODevice;

// What a picture's first bytes tell of the memory its decoder will hold, read without decoding
// it. Safe on any thread.
namespace picture_header {

struct Layout {
    // A progressive JPEG: libjpeg keeps every coefficient of the whole picture (two bytes each)
    // whatever the size asked for. 0 for any other picture.
    qint64 jpegCoefficientBytes = 0;
    // A PNG of 16 bits a channel, or an interlaced one: Qt reads it whole before scaling it.
    bool pngReadWhole = false;
    bool pngDeep = false;
};

// Reads from the device's current position and puts it back there.
Layout read(QIODevice* device);

} // namespace picture_header
