// Menu pictures decoded off the window's thread at the size drawn: a photo comes at the card's
// size and from memory the next time; a progressive photo and a 16-bit PNG come too, one decode
// at a time; a decompression bomb, a cut JPEG and a file that is no picture leave the
// placeholder, without a memory jump; a web picture that failed is asked for again only when the
// failure may pass; cards showing one address share its request.
#include "core/utils/scaled_picture.h"
#include "core/widgets/menu_image.h"
#include "core/widgets/shown_picture.h"
#include "platform/network/download_cache.h"
#include "support/loopback_http_server.h"
#include "support/picture_bytes.h"
#include "support/test_environment.h"

#include <array>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTimer>
#include <QtEndian>

namespace {

// A memory figure of this process's status file in megabytes ("VmHWM:" the peak, "VmRSS:" the
// resident memory now).
double statusMb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

double peakMemoryMb() {
    return statusMb("VmHWM:");
}

double residentMb() {
    return statusMb("VmRSS:");
}

// How far resident memory rose above where it stood when this was made, sampled every few
// milliseconds on the window's thread (which only waits while pictures decode on the pool).
class ResidentGrowth final {
public:
    ResidentGrowth() {
        QObject::connect(&_timer, &QTimer::timeout,
                         [this] { _peak = std::max(_peak, residentMb()); });
        _timer.start(2);
    }
    double mb() const { return _peak - _start; }

private:
    QTimer _timer;
    double _start = residentMb();
    double _peak = _start;
};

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

// A 4000 x 3000 gradient as a progressive JPEG, or as a PNG of 16 bits a channel.
QByteArray largePicture(const QByteArray& kind) {
    const bool deep = kind == "png16";
    QImage image(4000, 3000, deep ? QImage::Format_RGBA64 : QImage::Format_RGB32);
    QLinearGradient across(0, 0, image.width(), 0);
    across.setColorAt(0, QColor(0, 90, 160));
    across.setColorAt(1, QColor(255, 90, 160));
    QPainter(&image).fillRect(image.rect(), across);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, deep ? "png" : "jpeg");
    writer.setProgressiveScanWrite(!deep);
    writer.write(image);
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

    // Both keep what their decoders hold whatever the size asked: the whole photo's coefficients,
    // the whole picture at 8 bytes a pixel. Several cards at once decode them one at a time.
    void largePicturesArriveAtCardSizeOneAtATime_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("cards");
        QTest::newRow("progressive JPEG") << QByteArray("jpeg") << 6;
        QTest::newRow("16-bit PNG") << QByteArray("png16") << 2;
    }
    void largePicturesArriveAtCardSizeOneAtATime() {
        QFETCH(QByteArray, kind);
        QFETCH(int, cards);
        const QByteArray bytes = largePicture(kind);
        std::vector<std::unique_ptr<MenuImage>> shown;
        QStringList paths;
        for (int i = 0; i < cards; ++i) {
            paths << write(QStringLiteral("large-%1-%2").arg(QString::fromLatin1(kind)).arg(i),
                           bytes);
            shown.push_back(shownImage());
            QVERIFY(shown.back());
        }
        const QSize card = QSize(200, 150) * shown.front()->devicePixelRatio();
        const double oneDecodeMb =
            double(scaled_picture::fileNeed(paths.first(), card, scaled_picture::Fit::cover)) /
            (1024 * 1024);
        QVERIFY2(oneDecodeMb > 30, qPrintable(QString::number(oneDecodeMb)));

        const ResidentGrowth growth;
        for (int i = 0; i < cards; ++i) {
            shown[i]->setPath(paths[i]);
        }
        for (const auto& image : shown) {
            QTRY_VERIFY_WITH_TIMEOUT(image->hasImage(), 60000);
            QCOMPARE(image->findChild<ShownPicture*>()->image().size(), card);
        }
        // The colours survive the trip (the gradient's middle).
        const QColor middle = shown.front()->findChild<ShownPicture*>()->image().pixelColor(
            card.width() / 2, card.height() / 2);
        QVERIFY2(std::abs(middle.red() - 127) < 12 && std::abs(middle.blue() - 160) < 12,
                 qPrintable(middle.name()));
#ifndef __SANITIZE_ADDRESS__ // its allocator holds freed memory back: resident memory tells nothing
        QVERIFY2(growth.mb() < oneDecodeMb * 1.5,
                 qPrintable(QStringLiteral("%1 MB more at the peak; one decode needs %2 MB")
                                .arg(growth.mb())
                                .arg(oneDecodeMb)));
#endif
    }

    // An answer that asking again will not change (not found, past the size cap, no picture) is
    // asked for once while the program runs, however often its card shows. One that failed for a
    // network reason (a server error, a dropped connection) is asked for again when shown once
    // the wait is over, not before, and shows now that the network is back. Another address is
    // asked for.
    void aWebPictureThatFailedIsAskedForAgainOnlyAfterANetworkFailure_data() {
        QTest::addColumn<int>("status"); // 0: the connection is dropped without an answer
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("asksAgain");
        QTest::newRow("not found") << 404 << QByteArray("gone") << false;
        QTest::newRow("too large")
            << 200 << QByteArray(ShownPicture::maxDownloadBytes + 1, 'x') << false;
        QTest::newRow("no picture") << 200 << QByteArray("<html>menu</html>") << false;
        QTest::newRow("server error") << 503 << QByteArray("busy") << true;
        QTest::newRow("dropped") << 0 << QByteArray() << true;
    }
    void aWebPictureThatFailedIsAskedForAgainOnlyAfterANetworkFailure() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, asksAgain);
        qint64 now = 0;
        ShownPicture::setRetryClock([&now] { return now; });
        const auto steadyClock = qScopeGuard([] { ShownPicture::setRetryClock(nullptr); });
        LoopbackHttpServer server;
        const QByteArray goodBytes = pngBytes(QSize(40, 30), Qt::darkGreen);
        bool back = false; // the network
        server.on("GET", "/dish.png", [&](const RecordedRequest&) {
            if (back) {
                return ScriptedResponse::text(200, goodBytes, "image/png");
            }
            return status == 0 ? ScriptedResponse::closeConnection()
                               : ScriptedResponse::text(status, body, "image/png");
        });
        server.on("GET", "/other.png", ScriptedResponse::text(200, goodBytes, "image/png"));
        QTemporaryDir cacheDir;
        auto downloads = std::make_shared<DownloadCache>(cacheDir.path());
        const QString address = server.url(QStringLiteral("/dish.png")).toString();
        // Requests, not asks: the network manager sends a dropped request once more by itself.
        const auto requests = [&server] { return server.requests("GET", "/dish.png").size(); };

        const auto card = [&downloads] {
            auto image = std::make_unique<MenuImage>(downloads, std::nullopt, 8);
            image->resize(200, 150);
            image->show();
            return image;
        };
        const std::unique_ptr<MenuImage> first = card();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        first->setPath(address);
        auto* picture = first->findChild<ShownPicture*>();
        QTRY_VERIFY_WITH_TIMEOUT(!picture->loading(), 20000);
        QVERIFY(!first->hasImage());
        const qsizetype once = requests();
        QVERIFY(once > 0);

        // Shown again, on this card and another: nothing is asked for.
        first->setPath(std::nullopt);
        first->setPath(address);
        QVERIFY(!picture->loading());
        const std::unique_ptr<MenuImage> second = card();
        QVERIFY(QTest::qWaitForWindowExposed(second.get()));
        second->setPath(address);
        QVERIFY(!second->findChild<ShownPicture*>()->loading());
        QVERIFY(!second->hasImage());

        QCOMPARE(requests(), once);

        // Shown again as a grid shows it, just before the wait is over and then once it is, with
        // the network back.
        back = true;
        now += ShownPicture::networkRetryMs - 1;
        first->setPath(address);
        QVERIFY(!picture->loading());
        QCOMPARE(requests(), once);
        now += 1;
        first->setPath(address);
        if (asksAgain) {
            QTRY_VERIFY_WITH_TIMEOUT(first->hasImage(), 20000);
            QCOMPARE(requests(), once + 1);
        } else {
            QVERIFY(!picture->loading());
            QVERIFY(!first->hasImage());
            QCOMPARE(requests(), once);
        }

        // Its address changed: the new one is asked for and shows.
        const qsizetype before = requests();
        first->setPath(server.url(QStringLiteral("/other.png")).toString());
        QTRY_VERIFY_WITH_TIMEOUT(first->hasImage(), 20000);
        QCOMPARE(requests(), before);
    }

    // Sixty cards of a grid showing one address while its server stalls make one request,
    // however often they are shown again meanwhile (for another picture and back, for none and
    // back) and though some go away; another address is answered meanwhile. Once the stalled one
    // answers, every card still there gets the answer, each picture at its card's size.
    void cardsShowingOneAddressShareOneRequest_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("picture") << 200;
        QTest::newRow("server error") << 503;
    }
    void cardsShowingOneAddressShareOneRequest() {
        QFETCH(int, status);
        LoopbackHttpServer server;
        const QByteArray picture = pngBytes(QSize(400, 300), Qt::darkGreen);
        server.on(
            "GET", "/stalled.png",
            ScriptedResponse::text(status, status == 200 ? picture : "busy", "image/png").held());
        server.on("GET", "/other.png", ScriptedResponse::text(200, picture, "image/png"));
        const auto stalledRequests = [&server] {
            return server.requests("GET", "/stalled.png").size();
        };
        QTemporaryDir cacheDir;
        auto downloads = std::make_shared<DownloadCache>(cacheDir.path());
        const QString stalled = server.url(QStringLiteral("/stalled.png")).toString();
        const QString other = server.url(QStringLiteral("/other.png")).toString();

        QWidget grid;
        grid.resize(1000, 560);
        std::vector<QPointer<MenuImage>> cards;
        for (int i = 0; i < 60; ++i) {
            auto* card = new MenuImage(downloads, std::nullopt, 8, &grid);
            const QSize size = i % 2 == 0 ? QSize(96, 72) : QSize(72, 54); // two card sizes
            card->setGeometry((i % 10) * 100, (i / 10) * 80, size.width(), size.height());
            cards.emplace_back(card);
        }
        auto* otherCard = new MenuImage(downloads, std::nullopt, 8, &grid);
        otherCard->setGeometry(0, 490, 96, 72);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        for (const auto& card : cards) {
            card->setPath(stalled);
        }
        QTRY_COMPARE(server.heldCount(), 1);
        // Shown again as a recycling grid shows its cards while it scrolls.
        for (std::size_t i = 0; i < cards.size(); ++i) {
            cards[i]->setPath(i % 2 == 0 ? std::optional(other) : std::nullopt);
            cards[i]->setPath(stalled);
        }
        for (std::size_t i = 0; i < 10; ++i) {
            delete cards[i];
        }
        otherCard->setPath(other);
        QTRY_VERIFY_WITH_TIMEOUT(otherCard->hasImage(), 10000);
        QCOMPARE(stalledRequests(), 1);
        for (std::size_t i = 10; i < cards.size(); ++i) {
            QVERIFY(cards[i]->findChild<ShownPicture*>()->loading());
        }

        server.releaseHeld();
        for (std::size_t i = 10; i < cards.size(); ++i) {
            auto* shown = cards[i]->findChild<ShownPicture*>();
            QTRY_VERIFY_WITH_TIMEOUT(!shown->loading(), 10000);
            if (status == 200) {
                QCOMPARE(shown->image().size(), cards[i]->size() * cards[i]->devicePixelRatioF());
            } else {
                QVERIFY(shown->image().isNull());
            }
        }
        QCOMPARE(stalledRequests(), 1);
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
