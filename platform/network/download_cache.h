#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkProxy>
#include <QString>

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

    // Fetches `address` and keeps the answer under `cacheKey` (the address when empty),
    // replacing an earlier copy. Throws DownloadFailure when the fetch fails, its status is not
    // a success, or its body grows past `maxBytes` (when not negative; the transfer is then cut
    // short); nothing is stored then.
    QCoro::Task<void> download(QString address, QString cacheKey = {}, qint64 maxBytes = -1);
    // The bytes kept under `cacheKey`, or none.
    std::optional<QByteArray> cached(const QString& cacheKey) const;

private:
    std::unique_ptr<QNetworkAccessManager> _network;
    std::unique_ptr<QNetworkDiskCache> _disk;
};
