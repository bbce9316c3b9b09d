#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkDiskCache;

// A download that failed. Lasting when asking again would get the same answer (a client error
// such as 404, a body over the size cap); not when it may pass (no answer, a time-out, a server
// error, a cache that could not keep the file).
class DownloadFailure final : public std::runtime_error {
public:
    DownloadFailure(const std::string& what, bool lasting)
        : std::runtime_error(what), _lasting(lasting) {}
    bool lasting() const { return _lasting; }

private:
    bool _lasting;
};

namespace download_cache_detail {

// One fetch on its way, and what it gave, for everyone who waits on it.
class Fetch final : public QObject {
    Q_OBJECT
public:
    bool done = false;
    QByteArray body;
    std::exception_ptr error;
Q_SIGNALS:
    void finished();
};

} // namespace download_cache_detail

// Files fetched from web addresses and kept on disk under a key (normally the address), so that
// pictures fetched while online also show offline. Use from the UI thread; the cache must
// outlive the downloads it is awaiting.
class DownloadCache final {
public:
    // "download_cache" in the application's cache folder.
    static QString defaultDirectory();

    explicit DownloadCache(QString directory = defaultDirectory(),
                           std::optional<QNetworkProxy> proxy = std::nullopt);
    ~DownloadCache();
    DownloadCache(const DownloadCache&) = delete;
    DownloadCache& operator=(const DownloadCache&) = delete;

    // Fetches `address`, keeps the answer under `cacheKey` (the address when empty), replacing
    // an earlier copy, and gives its body. Throws DownloadFailure when the fetch fails, its
    // status is not a success, or its body grows past `maxBytes` (when not negative; the
    // transfer is then cut short); nothing is stored then. A call while the same fetch (address,
    // key and cap) is on its way waits on that one and gets its answer: a screen of cards
    // showing one address makes one request. A caller that stops waiting cancels nothing.
    QCoro::Task<QByteArray> download(QString address, QString cacheKey = {}, qint64 maxBytes = -1);
    // The bytes kept under `cacheKey`, or none.
    std::optional<QByteArray> cached(const QString& cacheKey) const;

private:
    QCoro::Task<> _fetch(std::shared_ptr<download_cache_detail::Fetch> fetch, QString address,
                         QUrl key, qint64 maxBytes);

    std::unique_ptr<QNetworkAccessManager> _network;
    std::unique_ptr<QNetworkDiskCache> _disk;
    // By address, key and cap.
    QHash<QString, std::shared_ptr<download_cache_detail::Fetch>> _fetches;
};
