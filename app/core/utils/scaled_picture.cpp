#include "core/utils/scaled_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFile>
#include <QImageReader>
#include <QImageWriter>

namespace scaled_picture {
namespace {

// Passes reads through to another device and notes when the decoder asked past its end. The
// JPEG decoder pads a cut file out with grey and calls it whole; asking for more than the file
// holds is what gives the cut away.
class EndWatch final : public QIODevice {
public:
    explicit EndWatch(QIODevice* inner) : _inner(inner) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool starved() const { return _starved; }
    bool isSequential() const override { return _inner->isSequential(); }
    qint64 size() const override { return _inner->size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && _inner->seek(pos); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 read = _inner->read(data, maxSize);
        if (read <= 0 && maxSize > 0) {
            _starved = true;
        }
        return read;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* _inner;
    bool _starved = false;
};

// A reader of `device`, set up to decode at `box`; `scaled` tells whether it will decode smaller
// than the picture, `limit` how many pixels its format may have.
struct Reading {
    explicit Reading(QIODevice* device) : watch(device), reader(&watch) {
        reader.setAllocationLimit(kAllocationLimitMb);
        reader.setAutoTransform(true);
        format = reader.format(); // asked later, it reads the device again
        full = reader.size();
        limit = format == "jpeg" ? kMaxJpegPixels : kMaxPixels;
        tooLarge = full.isValid() && qint64(full.width()) * full.height() > limit;
    }
    void aimAt(QSize box, Fit fit) {
        if (!full.isValid() || box.isEmpty()) {
            return;
        }
        // Scaling comes before turning an upright-marked photo: the box turns instead.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize size = scaledSize(full, turned ? box.transposed() : box, fit);
        if (size != full) {
            reader.setScaledSize(size);
            scaled = true;
        }
    }
    Decoded read() {
        if (tooLarge) {
            return {{}, QStringLiteral("the picture has more than %1 pixels").arg(limit)};
        }
        Decoded result{reader.read(), QString()};
        if (result.image.isNull()) {
            result.error = reader.errorString();
        } else if (format == "jpeg" && watch.starved()) {
            result = {{}, QStringLiteral("the picture is cut short")};
        }
        return result;
    }

    EndWatch watch;
    QImageReader reader;
    QByteArray format;
    QSize full;
    qint64 limit = kMaxPixels;
    bool tooLarge = false;
    bool scaled = false;
};

} // namespace

QSize scaledSize(QSize full, QSize box, Fit fit) {
    if (full.isEmpty() || box.isEmpty()) {
        return full;
    }
    const double across = double(box.width()) / full.width();
    const double down = double(box.height()) / full.height();
    const double scale = fit == Fit::cover ? std::max(across, down) : std::min(across, down);
    if (scale >= 1.0) {
        return full;
    }
    return QSize(std::max(1, int(std::ceil(full.width() * scale))),
                 std::max(1, int(std::ceil(full.height() * scale))));
}

Decoded read(QIODevice* device, QSize box, Fit fit) {
    Reading reading(device);
    reading.aimAt(box, fit);
    return reading.read();
}

Decoded readFile(const QString& path, QSize box, Fit fit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {{}, file.errorString()};
    }
    return read(&file, box, fit);
}

bool storeNarrowed(const QString& source, const QString& target, int maxWidth) {
    QFile file(source);
    if (file.open(QIODevice::ReadOnly)) {
        Reading reading(&file);
        reading.aimAt(QSize(maxWidth, std::numeric_limits<int>::max()), Fit::contain);
        if (reading.scaled) {
            const Decoded decoded = reading.read();
            QImageWriter writer(target, reading.format);
            if (reading.format == "jpeg") {
                writer.setQuality(90);
            }
            if (!decoded.image.isNull() && writer.canWrite() && writer.write(decoded.image)) {
                return true;
            }
            QFile::remove(target);
        }
    }
    return QFile::copy(source, target);
}

} // namespace scaled_picture
