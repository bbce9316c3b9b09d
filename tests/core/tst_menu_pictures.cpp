// Menu pictures decoded off the window's thread at the size drawn: a photo comes at the card's
// size and from memory the next time; a decompression bomb, a cut JPEG and a file that is no
// picture leave the placeholder, without a memory jump.
#include "core/utils/scaled_picture.h"
#include "core/widgets/menu_image.h"
#include "core/widgets/shown_picture.h"
#include "support/test_environment.h"

#include <array>

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

// This process's peak resident memory in megabytes (VmHWM).
double peakMemoryMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    std::array<char, 4> number{};
    QByteArray chunk;
    qToBigEndian(quint32(data.size()), number.data());
    chunk.append(number.data(), 4);
    chunk.append(type + data);
    qToBigEndian(crc32(type + data), number.data());
    chunk.append(number.data(), 4);
    return chunk;
}

// A 20,000 x 20,000 black PNG of one bit a pixel: about 50 kB that decode to 50 MB (400 million
// pixels).
QByteArray pngBomb() {
    constexpr int side = 20000;
    QByteArray header(13, '\0');
    qToBigEndian(quint32(side), header.data());
    qToBigEndian(quint32(side), header.data() + 4);
    header[8] = 1; // bit depth
    header[9] = 0; // greyscale
    const QByteArray rows(qsizetype(side) * (1 + side / 8), '\0');
    const QByteArray zlib = qCompress(rows, 9).mid(4); // without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib) +
           pngChunk("IEND", {});
}

// A JPEG photo of noise, as hard to compress as a real one.
QByteArray jpegPhoto(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            line[x] = qRgb(int(noise.bounded(256)), 120, 200);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

} // namespace

class TestMenuPictures : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = _dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // A card-sized picture on screen, showing nothing yet.
    static std::unique_ptr<MenuImage> shownImage() {
        auto image = std::make_unique<MenuImage>(nullptr, std::nullopt, 8);
        image->resize(200, 150);
        image->show();
        if (!QTest::qWaitForWindowExposed(image.get())) {
            return nullptr;
        }
        return image;
    }

private Q_SLOTS:
    void aPhotoIsDecodedAtTheSizeDrawnAndKept() {
        const QString path = write(QStringLiteral("photo.jpg"), jpegPhoto(QSize(4000, 3000)));
        const std::unique_ptr<MenuImage> first = shownImage();
        QVERIFY(first);
        first->setPath(path);
        QCOMPARE(first->source(), QStringLiteral("file"));
        QVERIFY(!first->hasImage()); // the placeholder stands while it decodes
        QTRY_VERIFY_WITH_TIMEOUT(first->hasImage(), 20000);
        auto* picture = first->findChild<ShownPicture*>();
        QCOMPARE(picture->image().size(), QSize(200, 150) * first->devicePixelRatio());
        QVERIFY(!picture->loading());

        // Another card at the same size takes it from memory at once.
        const std::unique_ptr<MenuImage> second = shownImage();
        QVERIFY(second);
        second->setPath(path);
        QVERIFY(second->hasImage());
    }

    void unreadablePicturesLeaveThePlaceholder_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("bomb") << pngBomb();
        const QByteArray photo = jpegPhoto(QSize(1600, 1200));
        QTest::newRow("cut JPEG") << photo.left(photo.size() * 3 / 5);
        QTest::newRow("no picture") << QByteArray("this is a menu, not a picture\n");
        QTest::newRow("empty") << QByteArray();
    }
    void unreadablePicturesLeaveThePlaceholder() {
        QFETCH(QByteArray, bytes);
        const QString path = write(QStringLiteral("bad-%1").arg(QTest::currentDataTag()), bytes);
        QVERIFY(!scaled_picture::readFile(path, QSize(200, 150), scaled_picture::Fit::cover)
                     .error.isEmpty());

        const std::unique_ptr<MenuImage> image = shownImage();
        QVERIFY(image);
        auto* picture = image->findChild<ShownPicture*>();
        QSignalSpy failed(picture, &ShownPicture::failed);
        const double peakBefore = peakMemoryMb();
        image->setPath(path);
        QCOMPARE(image->source(), QStringLiteral("file"));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
        QVERIFY(!image->hasImage());
        QVERIFY(!picture->loading());
        // The bomb is turned away before anything near its 50 MB is allocated.
        QVERIFY2(peakMemoryMb() - peakBefore < 30, qPrintable(QString::number(peakMemoryMb())));
    }
};

VANDRELL_TEST_MAIN(TestMenuPictures)
#include "tst_menu_pictures.moc"
