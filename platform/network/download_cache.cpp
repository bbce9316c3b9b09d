/*
 * Fetches web addresses through a QNetworkAccessManager and stores each successful body in a
 * QNetworkDiskCache under a key. download() looks up a shared Fetch record by address, key and
 * cap. The first caller starts _fetch, and every caller waits on that record's finished signal
 * until done is set, then rethrows its error or copies its body. _fetch fills the record, removes
 * it from _fetches and then emits, so the hash only ever holds fetches still in progress.
 */
#include "platform/network/download_cache.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>

namespace {

// Calls that name the same fetch share it.
QString fetchId(const QString& address, const QUrl& key, qint64 maxBytes) {
    // The key here is already the address when cacheKey was empty, so download("a") and
    // download("a", "a") get the same id and share one fetch.
    return address + u'\n' + key.toString() + u'\n' + QString::number(maxBytes);
}

} // namespace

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

QCoro::Task<QByteArray> DownloadCache::download(QString address, QString cacheKey,
                                                qint64 maxBytes) {
    using download_cache_detail::Fetch;
    // cached() builds QUrl(cacheKey) the same way, so a lookup by the same text finds the entry
    // that _fetch stores under this key.
    const QUrl key(cacheKey.isEmpty() ? address : cacheKey);
    const QString id = fetchId(address, key, maxBytes);
    std::shared_ptr<Fetch> fetch = _fetches.value(id);
    if (!fetch) {
        fetch = std::make_shared<Fetch>();
        _fetches.insert(id, fetch);
        // The returned task is dropped. QCoro tasks start at once, so _fetch runs up to its first
        // co_await before this call goes on.
        _fetch(fetch, address, key, maxBytes); // runs on by itself, whoever stops waiting
    }
    // If _fetch already finished without suspending, done is true and no signal will come, so the
    // check comes before any wait.
    while (!fetch->done) {
        co_await qCoro(fetch.get(), &Fetch::finished);
    }
    if (fetch->error) {
        std::rethrow_exception(fetch->error);
    }
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
    co_return QByteArray(fetch->body);
}

QCoro::Task<> DownloadCache::_fetch(std::shared_ptr<download_cache_detail::Fetch> fetch,
                                    QString address, QUrl key, qint64 maxBytes) {
    const QString id = fetchId(address, key, maxBytes);
    try {
        QNetworkRequest request{QUrl(address)};
        // The reply fails when no data moves for 30000 ms.
        request.setTransferTimeout(30000);
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
            _network->get(request), [](QNetworkReply* r) { r->deleteLater(); });
        // Shared with the progress lambda so the coroutine can read the flag after it resumes.
        // With a cap of 1000, a reply that announces a total of 5000 is aborted at its first
        // progress report.
        auto tooLarge = std::make_shared<bool>(false);
        if (maxBytes >= 0) {
            QNetworkReply* watched = reply.get();
            QObject::connect(watched, &QNetworkReply::downloadProgress, watched,
                             [watched, maxBytes, tooLarge](qint64 received, qint64 total) {
                                 // total is -1 when the size is unknown, and then only the
                                 // received count can pass the cap.
                                 if (!*tooLarge && (received > maxBytes || total > maxBytes)) {
                                     *tooLarge = true;
                                     watched->abort();
                                 }
                             });
        }
        co_await reply.get();
        // Checked before the reply's error, which after abort() is a cancellation, so the failure
        // is reported as a lasting size failure.
        if (*tooLarge) {
            throw DownloadFailure("the download of " + address.toStdString() + " is larger than " +
                                      std::to_string(maxBytes) + " bytes",
                                  true);
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
            // A client error is the server's word on the address; a request that timed out or
            // came too often is not.
            const bool lasting = status >= 400 && status <= 499 && status != 408 && status != 429;
            throw DownloadFailure(reply->errorString().toStdString(), lasting);
        }
        fetch->body = reply->readAll();
        QNetworkCacheMetaData meta;
        meta.setUrl(key);
        meta.setSaveToDisk(true);
        meta.setLastModified(QDateTime::currentDateTimeUtc());
        meta.setRawHeaders(reply->rawHeaderPairs());
        QIODevice* device = _disk->prepare(meta);
        if (!device) {
            throw DownloadFailure("the download cache cannot keep " + address.toStdString(), false);
        }
        device->write(fetch->body);
        _disk->insert(device);
    } catch (...) {
        // Waiters never see a partial body next to an error.
        fetch->body.clear();
        fetch->error = std::current_exception();
    }
    // Gone from the list first: a call from now on asks again.
    _fetches.remove(id);
    // Set before the signal, so a waiter resumed by it leaves its loop.
    fetch->done = true;
    Q_EMIT fetch->finished();
}

// The device comes from the disk cache and is owned by the caller, so the unique_ptr deletes it.
std::optional<QByteArray> DownloadCache::cached(const QString& cacheKey) const {
    std::unique_ptr<QIODevice> device(_disk->data(QUrl(cacheKey)));
    if (!device) {
        return std::nullopt;
    }
    return device->readAll();
}
