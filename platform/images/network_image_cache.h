#pragma once

#include <memory>

#include <QCache>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Images from the web, fetched through a disk cache and kept decoded in memory, shared by the
// whole program (menu images, receipt logos). UI thread only.
class NetworkImageCache final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxDownloadBytes = 10 * 1024 * 1024;
    static constexpr int decodeAllocationLimitMb = 64;

    // The program's cache, in the "network_images" folder of the cache location; created on
    // first use and deleted with the application object.
    static NetworkImageCache& instance();

    explicit NetworkImageCache(const QString& cacheDirectory, QObject* parent = nullptr);
    ~NetworkImageCache() override;

    // The image at an http or https address; a null image when the address has another scheme,
    // the download fails or is too large, or the bytes do not decode. Never throws.
    QCoro::Task<QImage> load(QUrl url);
    // The decoded image when this cache already holds it, else a null image.
    QImage cached(const QUrl& url) const;

private:
    QNetworkAccessManager* _network;
    QCache<QString, QImage> _memory;
};

// Decodes image bytes within the allocation limit; a null image when they do not decode.
QImage decodeImageBytes(const QByteArray& bytes);
