#include "core/utils/scaled_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include "core/utils/picture_header.h"

namespace scaled_picture {
namespace {

// A picture stored unchanged is first read through at this size: enough to find it damaged.
constexpr int kCheckSide = 64;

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

// `image` smoothly scaled to `size`. Qt's smooth scaling first copies a picture with an alpha
// channel to its premultiplied form; at the same depth that is done here in place, so a large
// picture is never held twice at full size.
QImage shrunk(QImage image, QSize size) {
    switch (image.format()) {
    case QImage::Format_ARGB32:
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        break;
    case QImage::Format_RGBA8888:
        image.convertTo(QImage::Format_RGBA8888_Premultiplied);
        break;
    case QImage::Format_RGBA64:
        image.convertTo(QImage::Format_RGBA64_Premultiplied);
        break;
    default:
        break;
    }
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A reader of `device`, set up to decode at `box`; `scaled` tells whether it will decode smaller
// than the picture, `limit` how many pixels its format may have.
struct Reading {
    explicit Reading(QIODevice* device)
        : layout(picture_header::read(device)), watch(device), reader(&watch) {
        reader.setAllocationLimit(int(kMaxNeedBytes / (1024 * 1024)));
        reader.setAutoTransform(true);
        format = reader.format(); // asked later, it reads the device again
        full = reader.size();
        target = full;
        nativeScaling = reader.supportsOption(QImageIOHandler::ScaledSize);
        limit = format == "jpeg" ? kMaxJpegPixels : kMaxPixels;
        tooLarge = full.isValid() && qint64(full.width()) * full.height() > limit;
    }
    // Qt reads these whole before it scales them: they are scaled here.
    bool readWhole() const { return !nativeScaling || layout.pngReadWhole; }
    void aimAt(QSize box, Fit fit) {
        if (!full.isValid() || box.isEmpty()) {
            return;
        }
        // Scaling comes before turning an upright-marked photo: the box turns instead.
        turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize size = scaledSize(full, turned ? box.transposed() : box, fit);
        if (size != full) {
            target = size;
            scaled = true;
            if (!readWhole()) {
                reader.setScaledSize(size);
            }
        }
    }
    qint64 need() {
        if (!full.isValid() || tooLarge) {
            return 0;
        }
        const qint64 out = qint64(target.width()) * target.height() * 4;
        if (!readWhole()) {
            // A JPEG is decoded at up to twice the size asked each way, then smoothed down to it;
            // a PNG of 8 bits or fewer is read a row at a time.
            return layout.jpegCoefficientBytes + out * (format == "jpeg" ? 5 : 2);
        }
        const qint64 pixels = qint64(full.width()) * full.height();
        const int depth =
            std::max(8, int(QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel()));
        // Under 32 bits a pixel, it is converted to 32 before scaling.
        return pixels * depth / 8 + (depth < 32 ? pixels * 4 : 0) + out * 2;
    }
    Decoded read() {
        if (tooLarge) {
            return {{}, QStringLiteral("the picture has more than %1 pixels").arg(limit)};
        }
        if (const qint64 bytes = need(); bytes > kMaxNeedBytes) {
            return {{}, QStringLiteral("the picture needs %1 MB to decode").arg(bytes >> 20)};
        }
        Decoded result{reader.read(), QString()};
        if (result.image.isNull()) {
            result.error = reader.errorString();
        } else if (format == "jpeg" && watch.starved()) {
            result = {{}, QStringLiteral("the picture is cut short")};
        } else if (scaled && readWhole()) {
            result.image = shrunk(std::move(result.image), turned ? target.transposed() : target);
        }
        return result;
    }

    picture_header::Layout layout;
    EndWatch watch;
    QImageReader reader;
    QByteArray format;
    QSize full;
    QSize target; // before turning
    qint64 limit = kMaxPixels;
    bool nativeScaling = false;
    bool tooLarge = false;
    bool scaled = false;
    bool turned = false;
};

// Aims a reading of a picture to store: at `maxWidth` when it is wider, else at a size that only
// checks it. True when the stored copy is to be narrowed.
bool aimAtStored(Reading& reading, int maxWidth) {
    reading.aimAt(QSize(maxWidth, std::numeric_limits<int>::max()), Fit::contain);
    if (reading.scaled) {
        return true;
    }
    reading.aimAt(QSize(kCheckSide, kCheckSide), Fit::contain);
    return false;
}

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

namespace {

// `use(reading)` of the picture in `device`, aimed at `box`.
template <typename Use> auto aimedAt(QIODevice* device, QSize box, Fit fit, Use use) {
    Reading reading(device);
    reading.aimAt(box, fit);
    return use(reading);
}

} // namespace

qint64 need(QIODevice* device, QSize box, Fit fit) {
    return aimedAt(device, box, fit, [](Reading& reading) { return reading.need(); });
}

qint64 fileNeed(const QString& path, QSize box, Fit fit) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? need(&file, box, fit) : 0;
}

Decoded read(QIODevice* device, QSize box, Fit fit) {
    return aimedAt(device, box, fit, [](Reading& reading) { return reading.read(); });
}

Decoded readFile(const QString& path, QSize box, Fit fit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {{}, file.errorString()};
    }
    return read(&file, box, fit);
}

Stored storeNarrowed(const QString& source, const QString& target, int maxWidth) {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        return {false, file.errorString()};
    }
    Reading reading(&file);
    const bool narrowed = aimAtStored(reading, maxWidth);
    const Decoded decoded = reading.read();
    if (decoded.image.isNull()) {
        return {false, decoded.error};
    }
    if (narrowed) {
        QImageWriter writer(target, reading.format);
        if (reading.format == "jpeg") {
            writer.setQuality(90);
        }
        if (writer.canWrite() && writer.write(decoded.image)) {
            return {true, QString()};
        }
        QFile::remove(target);
    }
    file.close();
    return {QFile::copy(source, target), QString()};
}

qint64 storeNeed(const QString& source, int maxWidth) {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    Reading reading(&file);
    aimAtStored(reading, maxWidth);
    return reading.need();
}

QString cannotShowMessage(const QString& reason) {
    return QStringLiteral("The picked file cannot be shown as a picture (%1).").arg(reason);
}

} // namespace scaled_picture
