#include "platform/network/download_cache.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <QCoro/QCoroNetworkReply>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>

QString DownloadCache::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/download_cache");
}

DownloadCache::DownloadCache(QString directory, std::optional<QNetworkProxy> proxy)
    : _network(std::make_unique<QNetworkAccessManager>())
    , _disk(std::make_unique<QNetworkDiskCache>()) {
    _disk->setCacheDirectory(directory);
    if (proxy) {
        _network->setProxy(*proxy);
    }
}

DownloadCache::~DownloadCache() = default;

QCoro::Task<void> DownloadCache::download(QString address, QString cacheKey, qint64 maxBytes) {
    const QUrl url(address);
    const QUrl key(cacheKey.isEmpty() ? address : cacheKey);
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        _network->get(request), [](QNetworkReply* r) { r->deleteLater(); });
    auto tooLarge = std::make_shared<bool>(false);
    if (maxBytes >= 0) {
        QNetworkReply* watched = reply.get();
        QObject::connect(watched, &QNetworkReply::downloadProgress, watched,
                         [watched, maxBytes, tooLarge](qint64 received, qint64 total) {
                             if (!*tooLarge && (received > maxBytes || total > maxBytes)) {
                                 *tooLarge = true;
                                 watched->abort();
                             }
                         });
    }
    co_await reply.get();
    if (*tooLarge) {
        throw DownloadFailure("the download of " + address.toStdString() + " is larger than " +
                                  std::to_string(maxBytes) + " bytes",
                              true);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        // A client error is the server's word on the address; a request that timed out or came
        // too often is not.
        const bool lasting = status >= 400 && status <= 499 && status != 408 && status != 429;
        throw DownloadFailure(reply->errorString().toStdString(), lasting);
    }
    const QByteArray body = reply->readAll();
    QNetworkCacheMetaData meta;
    meta.setUrl(key);
    meta.setSaveToDisk(true);
    meta.setLastModified(QDateTime::currentDateTimeUtc());
    meta.setRawHeaders(reply->rawHeaderPairs());
    QIODevice* device = _disk->prepare(meta);
    if (!device) {
        throw DownloadFailure("the download cache cannot keep " + address.toStdString(), false);
    }
    device->write(body);
    _disk->insert(device);
}

std::optional<QByteArray> DownloadCache::cached(const QString& cacheKey) const {
    std::unique_ptr<QIODevice> device(_disk->data(QUrl(cacheKey)));
    if (!device) {
        return std::nullopt;
    }
    return device->readAll();
}
