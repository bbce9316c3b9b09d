/*
 * Tests how the receipt header is built. It covers how logo bytes are decoded, scaled, padded to a
 * multiple of 8 dots and turned into black and white; how restaurant and branch names are cleaned
 * and fall back; and how the printer service caches a logo read from a file or downloaded over
 * HTTP. Helpers build a PNG by hand, so a huge image still costs little memory, and read back the
 * size of the first raster in printed bytes. The service tests drive a PrinterRig through runTask
 * and inspect the jobs its plugin received, so each print finishes before the next measurement.
 */
#include "core/printer/printer_exception.h"
#include "core/printer/receipt_header.h"
#include "platform/escpos/escpos_generator.h"
#include "platform/network/download_cache.h"
#include "printer_test_support.h"
#include "support/loopback_http_server.h"
#include "support/picture_bytes.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QFile>
#include <QNetworkProxy>
#include <QPainter>

namespace C = DesktopPrinterChannel;

namespace {

// Bitwise reflected CRC-32, as PNG chunks require: the register starts as all ones, each byte is
// XORed in and shifted out eight times, and the result is inverted. 0u - (crc & 1u) is all ones
// when the low bit is set and zero otherwise, so the polynomial is XORed in without a branch.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Writes the four bytes most significant first, as PNG stores lengths and sizes: 0x01020304
// becomes 01 02 03 04.
void appendBigEndian(QByteArray& out, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.append(char((value >> shift) & 0xFF));
    }
}

// One PNG chunk: the data length (type excluded), the four-letter type, the data, then a CRC over
// type and data only.
void appendChunk(QByteArray& out, const QByteArray& type, const QByteArray& data) {
    appendBigEndian(out, quint32(data.size()));
    out += type + data;
    appendBigEndian(out, crc32(type + data));
}

// A valid, small PNG file of a large all-black RGBA image.
QByteArray largeBlackPng(int width, int height) {
    // The IHDR body: width and height big-endian, then five fixed bytes copied as they stand.
    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    header.append("\x08\x06\x00\x00\x00", 5);
    // Rows of filter byte 0 and zero pixels: transparent black, nothing else.
    const QByteArray rows((qsizetype(width) * 4 + 1) * height, '\0');
    // Every chunk follows the PNG signature.
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    appendChunk(out, "IHDR", header);
    // qCompress puts a four-byte length before its zlib stream, and mid(4) drops it so IDAT holds
    // the bare stream. All-zero rows compress to very little, so even 4200 by 4200 (16801 * 4200 =
    // 70,564,200 raw bytes) stays small as a file.
    appendChunk(out, "IDAT", qCompress(rows).mid(4));
    appendChunk(out, "IEND", QByteArray());
    return out;
}

// The size of the first GS v 0 raster in `bytes`: width in dots and height, or none.
std::optional<QSize> rasterSize(const QByteArray& bytes) {
    // Only the first raster command is found; any later one is ignored.
    const qsizetype at = bytes.indexOf(QByteArray("\x1dv0\x00", 4));
    if (at < 0) {
        return std::nullopt;
    }
    const auto byte = [&](int i) { return int(quint8(bytes.at(at + 4 + i))); };
    // The first two bytes after the four-byte marker are the row width in bytes, low byte first,
    // so times 8 gives dots; the next two are the height in rows. Bytes 47, 0, 185, 0 give 376 by
    // 185.
    return QSize((byte(0) + 256 * byte(1)) * 8, byte(2) + 256 * byte(3));
}

} // namespace

// Qt Test slots; each _data slot feeds rows to the slot of the same name without the suffix, one
// run per row.
class TestReceiptHeader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The aspect ratio is kept: 1136 by 560 halves to 568 by 280 on 80 mm, and on 58 mm shrinks by
    // 376/1136, so 560 becomes 185. The square source is bound by its height. Small logos keep
    // their size, but the width rounds up to a multiple of 8: 100 becomes 104, 1 becomes 8.
    void logoIsScaledToThePaper_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("width"); // PrinterWidth
        QTest::addColumn<QSize>("visible");
        QTest::addColumn<int>("paddedWidth");
        const int mm58 = int(PrinterWidth::mm58);
        const int mm80 = int(PrinterWidth::mm80);
        QTest::newRow("wide on 80 mm") << QSize(1136, 560) << mm80 << QSize(568, 280) << 568;
        QTest::newRow("wide on 58 mm") << QSize(1136, 560) << mm58 << QSize(376, 185) << 376;
        QTest::newRow("square on 80 mm") << QSize(1000, 1000) << mm80 << QSize(280, 280) << 280;
        QTest::newRow("small is not enlarged") << QSize(100, 50) << mm80 << QSize(100, 50) << 104;
        QTest::newRow("one pixel") << QSize(1, 1) << mm58 << QSize(1, 1) << 8;
    }
    void logoIsScaledToThePaper() {
        QFETCH(QSize, source);
        QFETCH(int, width);
        QFETCH(QSize, visible);
        QFETCH(int, paddedWidth);
        // Uses the paper's own limits, as the service does, so the rows hold only for those
        // limits.
        const LogoLimits limits = logoLimits(PrinterWidth(width));
        const auto data =
            processReceiptLogo(pngBytes(source, Qt::black), limits.maxWidth, limits.maxHeight);
        QVERIFY(data);
        QCOMPARE(data->width, paddedWidth);
        QCOMPARE(data->height, visible.height());
        // Four bytes per pixel over the padded width: 568 by 280 gives 636,160 bytes.
        QCOMPARE(data->rgbaBytes.size(), qsizetype(paddedWidth) * visible.height() * 4);
        const QImage image = imageFromPreparedLogo(*data);
        // Visible pixels print black, filler columns white.
        QCOMPARE(image.pixel(visible.width() - 1, visible.height() - 1), qRgb(0, 0, 0));
        // Only rows with padding have filler columns to check.
        if (paddedWidth > visible.width()) {
            QCOMPARE(image.pixel(visible.width(), 0), qRgb(255, 255, 255));
            QCOMPARE(image.pixel(paddedWidth - 1, visible.height() - 1), qRgb(255, 255, 255));
        }
    }

    void luminanceThreshold() {
        // Grey 170 prints black, 171 white; red (luminance 76) black, a pale yellow white.
        const QList<QColor> colours{QColor(170, 170, 170), QColor(171, 171, 171),
                                    QColor(255, 0, 0),     QColor(255, 255, 120),
                                    QColor(0, 0, 0, 0),    QColor(0, 0, 0, 40)};
        // One expected red byte per colour, in order; both transparent pixels, including black at
        // alpha 40, come out white.
        const QList<int> expected{0, 255, 0, 255, 255, 255};
        QImage image(colours.size(), 1, QImage::Format_ARGB32);
        for (int x = 0; x < colours.size(); ++x) {
            image.setPixelColor(x, 0, colours.at(x));
        }
        // The six-pixel strip fits well inside 568 by 280 and is not enlarged, so output pixel x
        // is colour x.
        const auto data = processReceiptLogo(pngBytes(image), 568, 280);
        QVERIFY(data);
        for (int x = 0; x < colours.size(); ++x) {
            // Byte x*4 is the red channel and x*4+3 the alpha; every output pixel is opaque, black
            // or white.
            QCOMPARE(int(quint8(data->rgbaBytes.at(x * 4))), expected.at(x));
            QCOMPARE(int(quint8(data->rgbaBytes.at(x * 4 + 3))), 255);
        }
    }

    void fullyTransparentLogoIsWhite() {
        const auto data = processReceiptLogo(pngBytes(QSize(20, 10), QColor(0, 0, 0, 0)), 376, 200);
        QVERIFY(data);
        QVERIFY(data->rgbaBytes == QByteArray(data->rgbaBytes.size(), char(255)));
        // and prints no dot
        const QByteArray raster =
            EscPosGenerator(EscPosPaperSize::mm58).imageRaster(imageFromPreparedLogo(*data));
        // Twenty dots pad to 24, so each of the 10 rows is 3 bytes; the 30 bytes checked start 10
        // bytes into the generator's output and may hold no fully set byte.
        QVERIFY(!raster.mid(10, 3 * 10).contains(char(0xFF)));
    }

    void unusableBytesGiveNoLogo() {
        // Empty input and bytes no decoder reads both give no logo rather than an exception.
        QVERIFY(!processReceiptLogo(QByteArray(), 376, 200));
        QVERIFY(!processReceiptLogo(QByteArray("not an image"), 376, 200));
        // A valid file whose image needs more memory than the decoder may take is refused.
        QVERIFY(processReceiptLogo(largeBlackPng(2000, 2000), 376, 200));
        // Both files are small; only the decoded size differs: 2000 by 2000 is 16,000,000 bytes of
        // pixels, 4200 by 4200 is 70,560,000.
        QVERIFY(!processReceiptLogo(largeBlackPng(4200, 4200), 376, 200));
    }

    // Text is trimmed; blank text and the words null, undefined and object in any case give
    // nothing, while the same word inside a longer name is kept.
    void sanitizesNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // null: none
        QTest::newRow("plain") << " Spice Hub "
                               << "Spice Hub";
        QTest::newRow("blank") << "   " << QString();
        QTest::newRow("null word") << " NULL " << QString();
        QTest::newRow("undefined") << "Undefined" << QString();
        QTest::newRow("object") << "object" << QString();
        QTest::newRow("word inside") << "Null Bistro"
                                     << "Null Bistro";
    }
    void sanitizesNames() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto result = sanitizeReceiptText(text);
        // A null expected string stands for no result, so presence is compared first.
        QCOMPARE(result.has_value(), !expected.isNull());
        if (result) {
            QCOMPARE(*result, expected);
        }
        QVERIFY(!sanitizeReceiptText(std::nullopt));
    }

    // receiptHeaderBytes takes the generator, an optional logo, the restaurant name, the branch
    // and the subtitle.
    void headerLinesAndFallbacks() {
        const EscPosGenerator g(EscPosPaperSize::mm58);
        const EscPosStyles title =
            EscPosStyles().withBold().withAlign(EscPosAlign::Center).withSize(2, 2);
        const EscPosStyles subtitle = EscPosStyles().withBold().withAlign(EscPosAlign::Center);

        // A name that cleans away gives way to the branch; the title is uppercased and printed
        // bold, centred and at double size, the subtitle bold and centred.
        QCOMPARE(receiptHeaderBytes(g, std::nullopt, QStringLiteral(" null "),
                                    QStringLiteral("spice hub"), QStringLiteral("TAX INVOICE")),
                 g.text(QStringLiteral("SPICE HUB"), title) +
                     g.text(QStringLiteral("TAX INVOICE"), subtitle));
        // With neither name usable the title falls back to RESTAURANT, and a blank subtitle adds
        // no line.
        QCOMPARE(receiptHeaderBytes(g, std::nullopt, std::nullopt, QStringLiteral("string"),
                                    QStringLiteral("   ")),
                 g.text(QStringLiteral("RESTAURANT"), title));
        QImage logo(8, 2, QImage::Format_ARGB32);
        logo.fill(Qt::black);
        // A logo prints as a raster and one fed line before the title; uppercasing keeps the
        // accent, and an empty subtitle adds nothing.
        QCOMPARE(receiptHeaderBytes(g, logo, QStringLiteral("Café"), std::nullopt, QString()),
                 g.imageRaster(logo) + g.feed(1) + g.text(QStringLiteral("CAFÉ"), title));
    }

    // The printed header carries the logo; the cache serves it until the width or the
    // branding changes.
    void logoCacheFollowsWidthAndBranding() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logo.png"));
        // Overwrites the same path, so a later print shows whether the file was read again.
        const auto writeLogo = [&](int w, int h) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pngBytes(QSize(w, h), Qt::black));
        };
        writeLogo(1136, 560);
        PrinterRig rig;
        rig.start();
        rig.service->setRestaurantBranding(QStringLiteral("Spice Hub"), path);
        connectSystemPrinter(rig);
        // Clears earlier jobs and prints one test receipt; any count other than one job gives -1
        // by -1, so the comparison fails instead of measuring a missing job.
        const auto printAndMeasure = [&]() -> std::optional<QSize> {
            rig.plugin.printed.clear();
            runTask(rig.service->printTestReceipt(std::nullopt));
            if (rig.plugin.printed.size() != 1) {
                return QSize(-1, -1);
            }
            return rasterSize(rig.plugin.printed.first());
        };

        // The service starts at 58 mm here: the 1136 by 560 logo scales to 376 by 185.
        QCOMPARE(printAndMeasure(), QSize(376, 185));
        QVERIFY(rig.plugin.printed.first().contains("SPICE HUB"));
        QVERIFY(rig.plugin.printed.first().contains("Paper: 58mm"));
        writeLogo(80, 40);
        QCOMPARE(printAndMeasure(), QSize(376, 185));     // from the cache
        rig.service->setPrinterWidth(PrinterWidth::mm58); // same width: cache kept
        QCOMPARE(printAndMeasure(), QSize(376, 185));
        rig.service->setPrinterWidth(PrinterWidth::mm80);
        // A new width rebuilds the logo from the file, now 80 by 40, which fits and is already a
        // multiple of 8.
        QCOMPARE(printAndMeasure(), QSize(80, 40));
        QVERIFY(rig.plugin.printed.first().contains("Paper: 80mm"));
        writeLogo(16, 4);
        // Setting the branding again, even with the same name, drops the cached logo, so the 16 by
        // 4 file is read.
        rig.service->setRestaurantBranding(QStringLiteral("Spice Hub"));
        QCOMPARE(printAndMeasure(), QSize(16, 4));
        QFile::remove(path);
        rig.service->setRestaurantBranding(QStringLiteral("Spice Hub"));
        QCOMPARE(printAndMeasure(), std::nullopt); // a missing file: no logo, still printed
    }

    // A loopback server serves a small logo and a body one byte past maxLogoBytes; downloads go
    // through a DownloadCache in a temporary directory with no proxy.
    void webLogoIsDownloadedOnceAndCapped() {
        LoopbackHttpServer server;
        server.on("GET", "/logo.png",
                  ScriptedResponse::text(200, pngBytes(QSize(40, 16), Qt::black), "image/png"));
        server.on("GET", "/huge.png",
                  ScriptedResponse::text(200, QByteArray(PrinterService::maxLogoBytes + 1, 'x'),
                                         "image/png"));
        QTemporaryDir cacheDir;
        auto downloads =
            std::make_shared<DownloadCache>(cacheDir.path(), QNetworkProxy(QNetworkProxy::NoProxy));
        PrinterRig rig;
        // The rig's logo loader reads through the shared download cache, so the test can inspect
        // what it keeps.
        rig.start(
            [downloads](QString url) { return readLogoThroughDownloadCache(downloads, url); });
        // Blanks around the URL are trimmed before use, since the logo still loads.
        rig.service->setRestaurantBranding(QStringLiteral("Spice Hub"),
                                           " " + server.url("/logo.png").toString() + " ");
        connectSystemPrinter(rig);
        runTask(rig.service->printTestReceipt(std::nullopt));
        runTask(rig.service->printTestReceipt(std::nullopt));
        rig.service->setPrinterWidth(PrinterWidth::mm80); // rebuilt from the download cache
        runTask(rig.service->printTestReceipt(std::nullopt));
        // Three prints and a width change cost one request: the rebuild at 80 mm reads the
        // downloaded bytes. 40 by 16 is inside both limits and a multiple of 8, so it prints the
        // same at either width.
        QCOMPARE(server.requests("GET", "/logo.png").size(), 1);
        QCOMPARE(rig.plugin.printed.size(), 3);
        for (const QByteArray& receipt : rig.plugin.printed) {
            QCOMPARE(rasterSize(receipt), QSize(40, 16));
        }

        // A logo past the cap is cut short: no logo, and the receipt still prints.
        rig.service->setRestaurantBranding(QStringLiteral("Spice Hub"),
                                           server.url("/huge.png").toString());
        // Captures log lines from here on, so only the failure of the huge logo is counted.
        LogCapture log;
        runTask(rig.service->printTestReceipt(std::nullopt));
        QCOMPARE(rig.plugin.printed.size(), 4);
        QCOMPARE(rasterSize(rig.plugin.printed.last()), std::nullopt);
        QCOMPARE(log.matching(QStringLiteral("Failed to load receipt logo: ")).size(), 1);
        QVERIFY(log.matching(QStringLiteral("Failed to load receipt logo: "))
                    .first()
                    .contains(QStringLiteral("the download of %1 is larger than %2 bytes")
                                  .arg(server.url("/huge.png").toString())
                                  .arg(PrinterService::maxLogoBytes)));
        // The refused download is not kept in the cache.
        QVERIFY(!downloads->cached(server.url("/huge.png").toString()));
    }

    void oversizedLogoFileIsNotRead() {
        QTemporaryDir dir;
        // One byte past maxLogoBytes: the size alone refuses it, and resize fills with zeros, so
        // no real image is needed.
        const QString path = dir.filePath(QStringLiteral("huge.png"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(PrinterService::maxLogoBytes + 1));
        }
        PrinterRig rig;
        rig.start();
        rig.service->setRestaurantBranding(QStringLiteral("Spice Hub"), path);
        connectSystemPrinter(rig);
        runTask(rig.service->printTestReceipt(std::nullopt));
        // The receipt still prints once, with no raster.
        QCOMPARE(rig.plugin.printed.size(), 1);
        QCOMPARE(rasterSize(rig.plugin.printed.first()), std::nullopt);
    }
};

VANDRELL_TEST_MAIN(TestReceiptHeader)
#include "tst_receipt_header.moc"
