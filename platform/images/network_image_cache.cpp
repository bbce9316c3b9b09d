/*
 * Fetches images over http or https and decodes them under an allocation limit. Decoded images are
 * kept in a memory cache keyed by the URL string, with the network manager's disk cache
 * underneath. One shared instance is made on first use and parented to the application. load()
 * checks memory, then requests with PreferCache, aborts past maxDownloadBytes and stores only
 * images that decode; cached() reads memory without loading.
 */
#include "platform/images/network_image_cache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>

namespace {

// QCache cost is counted in KB, so about 48 MB of decoded pixels stay in memory.
constexpr int kMemoryCostLimitKb = 48 * 1024;
constexpr int kTransferTimeoutMs = 15000;

// Rounded down but at least 1: a 100 x 100 ARGB32 image of 40000 bytes costs 39.
int costKb(const QImage& image) {
    return std::max(1, int(image.sizeInBytes() / 1024));
}

} // namespace

QImage decodeImageBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit is in megabytes; a larger decode fails and yields a null image.
    reader.setAllocationLimit(NetworkImageCache::decodeAllocationLimitMb);
    reader.setAutoTransform(true);
    return reader.read();
}

NetworkImageCache& NetworkImageCache::instance() {
    // QPointer turns null if the instance is destroyed, so the next call makes a new one.
    static QPointer<NetworkImageCache> shared;
    if (!shared) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                               QStringLiteral("/network_images");
        shared = new NetworkImageCache(folder, QCoreApplication::instance());
    }
    return *shared;
}

NetworkImageCache::NetworkImageCache(const QString& cacheDirectory, QObject* parent)
    : QObject(parent), _network(new QNetworkAccessManager(this)) {
    auto* disk = new QNetworkDiskCache(_network);
    disk->setCacheDirectory(cacheDirectory);
    _network->setCache(disk);
    _memory.setMaxCost(kMemoryCostLimitKb);
}

NetworkImageCache::~NetworkImageCache() = default;

QImage NetworkImageCache::cached(const QUrl& url) const {
    const QImage* image = _memory.object(url.toString());
    return image ? *image : QImage();
}

QCoro::Task<QImage> NetworkImageCache::load(QUrl url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https")) {
        co_return QImage();
    }
    if (const QImage* hit = _memory.object(url.toString())) {
        co_return *hit;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(kTransferTimeoutMs);
    QPointer<NetworkImageCache> self(this);
    QPointer<QNetworkReply> reply = _network->get(request);
    // Deletes the reply however the load ends, unless the cache (its owner) went first.
    const std::shared_ptr<void> cleanup(nullptr, [reply](void*) {
        if (reply) {
            reply->deleteLater();
        }
    });
    QNetworkReply* raw = reply.data();
    // Abort makes the reply finish with an error, which the check below turns into a null image.
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64) {
        if (received > maxDownloadBytes) {
            raw->abort();
        }
    });
    co_await qCoro(raw).waitForFinished();
    // self is null when the cache was destroyed during the wait, and reply is null when it was
    // deleted.
    if (!self || !reply || reply->error() != QNetworkReply::NoError) {
        co_return QImage();
    }
    const QByteArray bytes = reply->readAll();
    if (bytes.size() > maxDownloadBytes) {
        co_return QImage();
    }
    QImage image = decodeImageBytes(bytes);
    // Failed decodes are not stored, so the next load tries again.
    if (!image.isNull()) {
        _memory.insert(url.toString(), new QImage(image), costKb(image));
    }
    co_return image;
}
